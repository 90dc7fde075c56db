#pragma once

#include <QStringList>

// veltro-cli store: which store this data folder uses, choosing one, and moving the folder's own
// store into a shared PostgreSQL one.
int StoreCommand(const QStringList& args, QString& error);
