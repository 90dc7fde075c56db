#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>

// veltro-cli fetch-codes --group GID --cookie-file FILE [--retry-failed] [--retries N]: the
// affiliate code fetch that a harvest starts, for the unprocessed products of a group (with
// --retry-failed, its failed ones first become unprocessed again), with the log-in cookie
// string read from FILE. The browser tab's log lines go to standard output. Returns the exit
// status: 0 when every product was done and stored (also when nothing was queued), 1 when one
// failed, could not be stored or the site could not be reached, or the store failed,
// 128 + the signal after one. Bad arguments set error, touch nothing and return 2.
int FetchCodes(QCoreApplication& app, const QStringList& args, QString& error);
