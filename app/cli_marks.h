#pragma once

#include <QStringList>

// veltro-cli marks: the posts whose outcome is unknown, and the user's decision on them.
int Marks(const QStringList& args, QString& error);
// veltro-cli history: every post attempt as tab-separated lines.
int History(const QStringList& args, QString& error);
