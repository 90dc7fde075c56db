#pragma once

#include <QSqlDatabase>
#include <QString>

struct sqlite3;

// Opening the store's connections. Every connection gets the same set-up: write-ahead
// journal and a long busy wait, so that the posting tasks' concurrent inserts queue up instead
// of failing, and case-insensitive text rules for letters of every script: the text columns
// are declared NOCASE, and the program's connections replace SQLite's NOCASE (ASCII only) and
// LIKE with Unicode-aware ones. Other SQLite tools still open and read the file. An empty store
// gets the schema, the two settings rows and the side-file folders.
namespace StoreConnection {

// The database file inside the data folder.
QString DatabasePath();

// Opens the named connection on the calling thread on first use and returns it; raises
// StoreError when the store cannot be opened. A connection belongs to the thread that opened it.
QSqlDatabase Open(const QString& name);

// The SQLite handle of an open connection, nullptr when the driver gives none.
sqlite3* Handle(const QSqlDatabase& db);

// Runs one statement without parameters on an open connection; raises StoreError.
void Exec(QSqlDatabase& db, const QString& text);

// Closes and forgets the named connection; no statement object may be left on it.
void Close(const QString& name);

// How long a statement waits for a concurrent writer before it fails.
constexpr int kBusyTimeoutMs = 60000;
// The wait of connections opened from now on (tests shorten it); kBusyTimeoutMs by default.
void SetBusyTimeoutMs(int ms);
// Connections opened from now on read the store only, as SQLite does with a file it cannot write
// (tests: a store the program may not write, whatever the user running the tests may do).
void SetReadOnly(bool readOnly);
int BusyTimeoutMs();

}  // namespace StoreConnection
