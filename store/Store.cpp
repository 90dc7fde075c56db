#include "store/Store.h"

#include <QAtomicInteger>

#include "store/Connection.h"

namespace {

QString NewConnectionName() {
    static QAtomicInteger<quint64> counter;
    return QString("veltro-store-%1").arg(counter.fetchAndAddRelaxed(1));
}

}  // namespace

TStore::TStore() : m_connection(NewConnectionName()) {}

TStore::~TStore() {
    StoreConnection::Close(m_connection);
}
