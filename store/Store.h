#pragma once

#include <QSqlDatabase>
#include <QString>
#include <memory>

#include "store/Connection.h"

struct TPreparedStatements;

// A connection to the store for the thread that makes it, opened with its first statement on that
// thread. On SQLite the connection is the object's own for its life; afterwards it is kept, with
// its prepared statements, for the next store of the same file, unless the file or its schema
// changed meanwhile (opening a connection costs more than a posting task's statements). On
// PostgreSQL, where a new connection costs a server process, the connection is borrowed from the
// process's idle ones for each statement or transaction and given back after it, so thirty posting
// tasks share a few connections and a run after the first finds them open. Every gateway function
// (groups, products, articles, codes, rules, accounts, posting marks, settings) takes the caller's
// store and runs statements of its own on it; nothing of a statement outlives the call. Used on its
// own thread only.
class TStore {
  public:
    // On the store the program uses (StoreConnection::Use), or on the one at address.
    TStore();
    explicit TStore(StoreConnection::TAddress address);
    ~TStore();
    TStore(const TStore&) = delete;
    TStore& operator=(const TStore&) = delete;

    const QString& ConnectionName() const { return m_connection; }
    const StoreConnection::TAddress& Address() const { return m_address; }
    bool Postgres() const { return m_address.Engine == StoreConnection::TEngine::Postgres; }
    // The statements prepared on this connection, kept for its life: a statement run again is
    // only bound and run.
    TPreparedStatements& Prepared() const;

    // When the server went away under the connection (PostgreSQL), closes it so that the next
    // statement opens a new one; inside a transaction it raises StoreError instead, since the
    // transaction's work is lost with the connection.
    void ReopenIfLost() const;
    // The connection, opened on first use (again after a loss). Raises StoreError.
    QSqlDatabase Database() const;
    void EnterTransaction() const { ++m_transactions; }
    void LeaveTransaction() const { --m_transactions; }
    // A statement or a read uses the connection from EnterUse to LeaveUse; uses nest (a list
    // read handles window events, and a click may run a statement meanwhile).
    void EnterUse() const { ++m_uses; }
    void LeaveUse() const {
        --m_uses;
        Release();
    }
    // Outside a transaction and every use, gives a PostgreSQL connection back to the idle ones
    // (closed when the server is gone or it is not idle); nothing on SQLite.
    void Release() const;
    // Closes the process's idle PostgreSQL connections (the end of a program).
    static void CloseIdle();

  private:
    void Borrow() const;
    // SQLite: takes a kept connection of the file, if there is one at rest on the same schema.
    void TakeKeptSqlite() const;
    // SQLite: keeps the connection for the next store; false when it must be closed instead.
    bool KeepSqlite() const;

    mutable QString m_connection;
    // PostgreSQL: a connection is borrowed. SQLite: a kept connection was looked for.
    mutable bool m_holding = false;
    StoreConnection::TAddress m_address;
    mutable std::unique_ptr<TPreparedStatements> m_prepared;
    mutable int m_transactions = 0;
    mutable int m_uses = 0;
    mutable qint64 m_session = 0;  // the server session the prepared statements belong to
    // SQLite: the file the connection was opened on and the schema's version then; empty until
    // a connection is open.
    mutable QString m_file;
    mutable qint64 m_schemaVersion = -1;
    // SQLite: whom the connection is kept for, by the settings it was opened with.
    mutable QString m_keptKey;
};
