#pragma once

#include <QSqlDatabase>
#include <QString>

struct sqlite3;

// Opening the store's connections. The store is the data folder's SQLite file, or a PostgreSQL
// database that several machines share (chosen at start with --store).
//
// A SQLite connection gets a write-ahead journal and a long busy wait, so that the posting tasks'
// concurrent inserts queue up instead of failing, and case-insensitive text rules for letters
// of every script: the text columns are declared NOCASE, and the program's connections replace
// SQLite's NOCASE (ASCII only) and LIKE with Unicode-aware ones. Other SQLite tools still open
// and read the file. A PostgreSQL connection gets the machine's time zone (the stored dates are
// local times) and the same long wait for locks. An empty store gets the schema, the two
// settings rows and, on SQLite, the side-file folders.
namespace StoreConnection {

enum class TEngine { Sqlite, Postgres };

// Where the store is.
struct TAddress {
    TEngine Engine = TEngine::Sqlite;
    // PostgreSQL: the user, the server (a host name, an address or a socket folder), its port
    // (-1: the default) and the database. A password is never part of an address: libpq reads
    // it from ~/.pgpass or the file PGPASSFILE names.
    QString User;
    QString Host;
    int Port = -1;
    QString Database;

    // "postgresql://USER@HOST[:PORT]/DB", or the data folder's file for SQLite.
    QString Text() const;
    bool operator==(const TAddress&) const = default;
};

// Reads "postgresql://USER@HOST[:PORT]/DB" (or "postgres://"; a socket folder may be given as
// "?host=/folder", as libpq reads it). Raises StoreError with a message for the user on anything
// else, a password in the address included.
TAddress ParseAddress(const QString& text);

// The store of the connections opened from now on; the data folder's SQLite file until set.
// Set at start, or by tests between cases, while no connection is open.
void Use(const TAddress& address);
TAddress Address();
TEngine Engine();
// Whether the store is shared by several machines: texts then live in it, not in side files.
inline bool Shared() {
    return Engine() == TEngine::Postgres;
}

// Opens a connection to the address, checks that it can be used and closes it again; an
// empty text when it can, the reason otherwise. For the settings tab's test button.
QString Try(const TAddress& address);

// The database file inside the data folder.
QString DatabasePath();

// Opens the named connection to the store at address on the calling thread on first use and
// returns it; raises StoreError when the store cannot be opened. A connection belongs to the
// thread that opened it.
QSqlDatabase Open(const QString& name, const TAddress& address);

// The SQLite handle of an open connection, nullptr when the driver gives none.
sqlite3* Handle(const QSqlDatabase& db);

// Runs one statement without parameters on an open connection; raises StoreError.
void Exec(QSqlDatabase& db, const QString& text);

// Whether the server went away under an open connection (PostgreSQL; SQLite never does). The
// next statement on the connection's store then opens it again.
bool Lost(const QSqlDatabase& db);
// Whether a connection that has lain idle can still be used: whatever the server sent meanwhile
// is read without waiting, so a server that closed the connection (a restart) is noticed here
// rather than by the next statement. PostgreSQL; SQLite connections always can.
bool Usable(const QSqlDatabase& db);
// The server's session of an open connection (PostgreSQL's backend process); 0 on SQLite.
qint64 Session(const QSqlDatabase& db);

// SQLite: the database file as the system knows it ("device:inode"), empty when there is none.
// A file put in another's place has another.
QString SqliteFileIdentity();
// SQLite: the schema's version, which every change of the schema by any connection raises.
qint64 SqliteSchemaVersion(const QSqlDatabase& db);
// SQLite: whether an open connection is at rest: no transaction open, no statement running.
bool SqliteAtRest(const QSqlDatabase& db);
// SQLite: gives back the memory of the pages the connection keeps in its cache.
void SqliteReleaseMemory(const QSqlDatabase& db);

// Closes and forgets the named connection; no statement object may be left on it.
void Close(const QString& name);

// How long a statement waits for a concurrent writer before it fails.
constexpr int kBusyTimeoutMs = 60000;
// The wait of connections opened from now on (tests shorten it); kBusyTimeoutMs by default.
void SetBusyTimeoutMs(int ms);
// Connections opened from now on read the store only, as SQLite does with a file it cannot write
// (tests: a store the program may not write, whatever the user running the tests may do).
void SetReadOnly(bool readOnly);
bool ReadOnly();
int BusyTimeoutMs();

}  // namespace StoreConnection
