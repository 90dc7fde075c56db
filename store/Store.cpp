#include "store/Store.h"

#include <QAtomicInteger>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QThread>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

#include "store/AppFolder.h"
#include "store/Connection.h"
#include "store/Prepared.h"
#include "store/StoreError.h"

namespace {

QString NewConnectionName() {
    static QAtomicInteger<quint64> counter;
    return QString("veltro-store-%1").arg(counter.fetchAndAddRelaxed(1));
}

// At most this many connections of one address are in use at once, and at most this many kept
// idle: a statement takes a few milliseconds, so a handful serve thirty workers. Past the wait
// a store opens one more connection rather than wait longer (no store ever blocks another for
// good, whatever it holds).
constexpr int kInUse = 6;
constexpr size_t kKeptIdle = 12;
constexpr std::chrono::milliseconds kWait(2000);
// SQLite connections cost no server, and each posting task holds one for its whole life: as
// many are kept as a run has tasks at once.
constexpr size_t kKeptSqlite = 32;

// A connection between two users, with the statements prepared on it. While idle its driver
// belongs to no thread, so that whichever thread takes it next can adopt it.
struct TIdleConnection {
    QSqlDatabase Db;
    QString Name;
    QString Address;  // with the session settings it was opened with (PoolKey, SqliteKey)
    std::unique_ptr<TPreparedStatements> Prepared;
    // PostgreSQL: the server session. SQLite: the schema's version when it was opened.
    qint64 Session = 0;
};

class TIdleConnections {
  public:
    // An idle connection of the address, or nothing: the caller opens one. Counts the caller
    // as a user of the address until Given or Returned.
    std::optional<TIdleConnection> Take(const QString& address) {
        std::unique_lock<std::mutex> lock(m_lock);
        TAddressUse& use = m_uses[address];
        use.Freed.wait_for(lock, kWait, [&] { return Find(address) >= 0 || use.InUse < kInUse; });
        ++use.InUse;
        return Remove(address);
    }
    // An idle connection of the address, or nothing, without waiting or counting: a SQLite
    // connection is its store's for the store's whole life.
    std::optional<TIdleConnection> TakeKept(const QString& address) {
        std::lock_guard<std::mutex> lock(m_lock);
        return Remove(address);
    }
    // The idle connections of keys beginning with prefix but not ending in "|" identity: those
    // of a file since removed (identity empty) or replaced, for the caller to close.
    std::vector<TIdleConnection> TakeStale(const QString& prefix, const QString& identity) {
        std::vector<TIdleConnection> stale;
        std::lock_guard<std::mutex> lock(m_lock);
        for (size_t i = m_idle.size(); i-- > 0;) {
            const QString& key = m_idle[i].Address;
            if (key.startsWith(prefix) && (identity.isEmpty() || !key.endsWith('|' + identity))) {
                stale.push_back(std::move(m_idle[i]));
                m_idle.erase(m_idle.begin() + static_cast<qsizetype>(i));
            }
        }
        return stale;
    }
    // Keeps the connection for the next user. When enough are kept already, one of another
    // address (or, failing that, this one) is handed back for the caller to close.
    std::optional<TIdleConnection> Give(TIdleConnection&& idle) {
        return Keep(std::move(idle), kKeptIdle, true);
    }
    // The same with a number of its own to keep, for a connection that was counted as in use
    // (PostgreSQL) or not (SQLite).
    std::optional<TIdleConnection> Keep(TIdleConnection&& idle, size_t kept, bool counted) {
        std::optional<TIdleConnection> surplus;
        std::lock_guard<std::mutex> lock(m_lock);
        // Only connections counted in use have waiters (a SQLite one has none).
        if (counted) {
            Freed(idle.Address);
        }
        {
            if (m_idle.size() >= kept) {
                size_t oldest = 0;
                for (size_t i = 0; i < m_idle.size(); ++i) {
                    if (m_idle[i].Address != idle.Address) {
                        oldest = i;
                        break;
                    }
                }
                surplus = std::move(m_idle[oldest]);
                m_idle.erase(m_idle.begin() + static_cast<qsizetype>(oldest));
            }
            m_idle.push_back(std::move(idle));
        }
        return surplus;
    }
    // A connection in use was closed instead of given back.
    void Returned(const QString& address) {
        std::lock_guard<std::mutex> lock(m_lock);
        Freed(address);
    }
    std::vector<TIdleConnection> TakeAll() {
        std::lock_guard<std::mutex> lock(m_lock);
        return std::exchange(m_idle, {});
    }

  private:
    // The users of one address, and their waiters.
    struct TAddressUse {
        int InUse = 0;
        std::condition_variable Freed;
    };

    // A connection of the address in use was given back or closed; under m_lock. Every
    // waiter of an address waits for the same thing, so one woken is enough: waking them all
    // sends the others back to sleep. Notified under the lock, as the waiter's state lives in
    // m_uses.
    void Freed(const QString& address) {
        TAddressUse& use = m_uses[address];
        --use.InUse;
        use.Freed.notify_one();
    }
    // The last kept connection of the address, out of the list; under m_lock.
    std::optional<TIdleConnection> Remove(const QString& address) {
        const int found = Find(address);
        if (found < 0) {
            return std::nullopt;
        }
        TIdleConnection idle = std::move(m_idle[found]);
        m_idle.erase(m_idle.begin() + found);
        return idle;
    }
    int Find(const QString& address) const {
        for (size_t i = m_idle.size(); i-- > 0;) {
            if (m_idle[i].Address == address) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }

    std::mutex m_lock;
    std::vector<TIdleConnection> m_idle;
    // Node-based, so that a waiter's entry stays where it is while others are added.
    std::unordered_map<QString, TAddressUse> m_uses;
};

TIdleConnections& Idle() {
    // Never freed: workers may give a connection back after the statics have gone.
    static auto* idle = new TIdleConnections;
    return *idle;
}

// Connections are shared between stores of the same address opened with the same settings.
QString PoolKey(const StoreConnection::TAddress& address) {
    return address.Text() + '|' + QString::number(StoreConnection::BusyTimeoutMs());
}

// A SQLite connection is kept for stores of the same file, opened with the same settings: a
// file put in its place, or opened read-only, is another. The key ends in the file's identity.
QString SqliteKey(const StoreConnection::TAddress& address, const QString& fileIdentity) {
    return PoolKey(address) + (StoreConnection::ReadOnly() ? "|ro|" : "|rw|") + fileIdentity;
}

// What every key of the file at address begins with, whatever its settings and identity.
QString SqlitePathKey(const StoreConnection::TAddress& address) {
    return address.Text() + '|';
}

// Adopts an idle connection on this thread and closes it.
void CloseAdopted(TIdleConnection& idle) {
    idle.Db.driver()->moveToThread(QThread::currentThread());
    idle.Prepared.reset();
    idle.Db = QSqlDatabase();
    StoreConnection::Close(idle.Name);
}

}  // namespace

TStore::TStore() : TStore(StoreConnection::Address()) {}

TStore::TStore(StoreConnection::TAddress address)
    : m_connection(NewConnectionName()), m_address(std::move(address)) {}

TStore::~TStore() {
    if (Postgres()) {
        m_transactions = 0;
        Release();
        return;
    }
    if (KeepSqlite()) {
        return;
    }
    // No statement may be left on a connection that is closed.
    m_prepared.reset();
    StoreConnection::Close(m_connection);
}

void TStore::TakeKeptSqlite() const {
    m_holding = true;
    const QString file = StoreConnection::SqliteFileIdentity();
    // Connections to a file since removed or replaced hold it, and its space, for nobody.
    for (TIdleConnection& stale : Idle().TakeStale(SqlitePathKey(m_address), file)) {
        CloseAdopted(stale);
    }
    if (file.isEmpty()) {
        return;
    }
    const QString key = SqliteKey(m_address, file);
    while (std::optional<TIdleConnection> idle = Idle().TakeKept(key)) {
        idle->Db.driver()->moveToThread(QThread::currentThread());
        // A schema changed since (by another program) is checked and upgraded by a new one.
        if (StoreConnection::SqliteAtRest(idle->Db) &&
            StoreConnection::SqliteSchemaVersion(idle->Db) == idle->Session) {
            // As an opening does: a side-file folder removed meanwhile is made again.
            AppFolder::EnsureLayout();
            m_connection = idle->Name;
            m_prepared = std::move(idle->Prepared);
            m_file = file;
            m_keptKey = key;
            m_schemaVersion = idle->Session;
            return;
        }
        CloseAdopted(*idle);
    }
}

bool TStore::KeepSqlite() const {
    // A file removed or replaced while the store used it is held by nobody afterwards.
    if (m_file.isEmpty() || !QSqlDatabase::contains(m_connection) ||
        StoreConnection::SqliteFileIdentity() != m_file) {
        return false;
    }
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    // A connection with a transaction or a statement still open would show the next store an
    // old state of the file.
    if (!StoreConnection::SqliteAtRest(db)) {
        return false;
    }
    // The pages it read go back; what it keeps is its schema and its prepared statements.
    StoreConnection::SqliteReleaseMemory(db);
    db.driver()->moveToThread(nullptr);
    TIdleConnection idle{db, m_connection, m_keptKey, std::move(m_prepared), m_schemaVersion};
    db = QSqlDatabase();
    if (std::optional<TIdleConnection> surplus = Idle().Keep(std::move(idle), kKeptSqlite, false)) {
        CloseAdopted(*surplus);
    }
    return true;
}

void TStore::Borrow() const {
    std::optional<TIdleConnection> idle = Idle().Take(PoolKey(m_address));
    m_holding = true;
    m_prepared.reset();
    m_session = 0;
    if (idle) {
        idle->Db.driver()->moveToThread(QThread::currentThread());
        if (StoreConnection::Usable(idle->Db)) {
            m_connection = idle->Name;
            m_prepared = std::move(idle->Prepared);
            m_session = idle->Session;
            return;
        }
        // The server closed it while it lay idle.
        CloseAdopted(*idle);
    }
    m_connection = NewConnectionName();
}

void TStore::Release() const {
    if (!Postgres() || !m_holding || m_transactions > 0 || m_uses > 0) {
        return;
    }
    m_holding = false;
    const QString key = PoolKey(m_address);
    if (QSqlDatabase::contains(m_connection)) {
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        if (StoreConnection::Usable(db)) {
            db.driver()->moveToThread(nullptr);
            TIdleConnection idle{db, m_connection, key, std::move(m_prepared), m_session};
            db = QSqlDatabase();
            m_session = 0;
            if (std::optional<TIdleConnection> surplus = Idle().Give(std::move(idle))) {
                CloseAdopted(*surplus);
            }
            return;
        }
    }
    m_prepared.reset();
    m_session = 0;
    StoreConnection::Close(m_connection);
    Idle().Returned(key);
}

void TStore::CloseIdle() {
    for (TIdleConnection& idle : Idle().TakeAll()) {
        CloseAdopted(idle);
    }
}

TPreparedStatements& TStore::Prepared() const {
    if (!m_prepared) {
        m_prepared = std::make_unique<TPreparedStatements>();
    }
    return *m_prepared;
}

QSqlDatabase TStore::Database() const {
    if (!m_holding) {
        if (Postgres()) {
            Borrow();
        } else {
            TakeKeptSqlite();
        }
    }
    ReopenIfLost();
    QSqlDatabase db = StoreConnection::Open(m_connection, m_address);
    if (m_session == 0) {
        m_session = StoreConnection::Session(db);
    }
    if (!Postgres() && m_file.isEmpty()) {
        // Opened here: the file and schema it was opened on, set up and upgraded.
        m_file = StoreConnection::SqliteFileIdentity();
        m_keptKey = SqliteKey(m_address, m_file);
        m_schemaVersion = StoreConnection::SqliteSchemaVersion(db);
    }
    return db;
}

void TStore::ReopenIfLost() const {
    if (!Postgres() || !QSqlDatabase::contains(m_connection)) {
        return;
    }
    {
        const QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        // The driver may have connected again by itself after a failure: the statements
        // prepared on the old session are gone with it.
        if (!StoreConnection::Lost(db) && StoreConnection::Session(db) == m_session) {
            return;
        }
    }
    m_prepared.reset();
    m_session = 0;
    StoreConnection::Close(m_connection);
    if (m_transactions > 0) {
        throw StoreError("与数据库的连接已断开");
    }
}
