#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>

// veltro-cli fetch-codes --group GID --cookie TEXT: the affiliate code fetch that a harvest
// starts, for the unprocessed products of a group, with TEXT as the log-in cookie string. The
// browser tab's log lines go to standard output. Returns the exit status: 0 when the run ended
// (also when nothing was queued), 1 when the store failed, 130 after Ctrl-C. Bad arguments set
// error, touch nothing and return 2.
int FetchCodes(QCoreApplication& app, const QStringList& args, QString& error);
