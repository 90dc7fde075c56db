#pragma once

#include <QString>
#include <QTemporaryDir>
#include <functional>

// A fresh data folder for one test; the store and the side files go there.
class TempDataFolder {
  public:
    TempDataFolder();
    QString Path() const { return m_dir.path(); }

  private:
    QTemporaryDir m_dir;
};

// Runs the event loop of the window thread until the condition holds or the time is up;
// returns the condition's last value.
bool PumpUntil(const std::function<bool()>& condition, int timeoutMs = 10000);

// Runs the event loop for a while.
void PumpFor(int ms);

#include <QVariant>
#include <ostream>

// Readable values in test failures.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QVariant& value, std::ostream* os) {
    *os << value.typeName() << "(" << value.toString().toStdString() << ")";
}

// Runs the sqlite3 tool on the store's file, as another program of the user would, and returns
// what it printed; a failure of the tool fails the test.
QString SqliteTool(const QString& script);

#include "store/Connection.h"

namespace StoreConnection {
inline void PrintTo(TEngine engine, std::ostream* os) {
    *os << (engine == TEngine::Postgres ? "PostgreSQL" : "SQLite");
}
}  // namespace StoreConnection

// A new empty database on the PostgreSQL server the tests start (the CTest fixture "postgres"),
// or on the server whose address the file names, as a store address; a test that needs one
// fails when the server is not there.
StoreConnection::TAddress NewPostgresStore(const QString& serverAddressFile = {});

// A PostgreSQL server of one test's own, which the test may stop and start again; removed with
// the object.
class PrivateServer {
  public:
    PrivateServer();
    ~PrivateServer();
    PrivateServer(const PrivateServer&) = delete;
    PrivateServer& operator=(const PrivateServer&) = delete;
    bool Start();
    bool Stop();
    QString AddressFile() const { return m_dir.filePath("address"); }

  private:
    QTemporaryDir m_dir;
};

// The store of the connections opened while it lives: the given address, then the data
// folder's SQLite file again.
class UsingStore {
  public:
    explicit UsingStore(const StoreConnection::TAddress& address) { StoreConnection::Use(address); }
    ~UsingStore() { StoreConnection::Use({}); }
    UsingStore(const UsingStore&) = delete;
    UsingStore& operator=(const UsingStore&) = delete;
};
