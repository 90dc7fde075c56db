#include "store/Store.h"

#include <QAtomicInteger>
#include <QSqlDatabase>

#include "store/Connection.h"
#include "store/Prepared.h"
#include "store/StoreError.h"

namespace {

QString NewConnectionName() {
    static QAtomicInteger<quint64> counter;
    return QString("veltro-store-%1").arg(counter.fetchAndAddRelaxed(1));
}

}  // namespace

TStore::TStore() : TStore(StoreConnection::Address()) {}

TStore::TStore(StoreConnection::TAddress address)
    : m_connection(NewConnectionName()), m_address(std::move(address)) {}

TStore::~TStore() {
    // No statement may be left on a connection that is closed.
    m_prepared.reset();
    StoreConnection::Close(m_connection);
}

TPreparedStatements& TStore::Prepared() const {
    if (!m_prepared) {
        m_prepared = std::make_unique<TPreparedStatements>();
    }
    return *m_prepared;
}

QSqlDatabase TStore::Database() const {
    ReopenIfLost();
    QSqlDatabase db = StoreConnection::Open(m_connection, m_address);
    if (m_session == 0) {
        m_session = StoreConnection::Session(db);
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
