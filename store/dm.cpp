/*
 * Builds the window's and each task's connection holders, each under its own name, and closes
 * their statements before the connection itself.
 */
#include "store/dm.h"

#include <QAtomicInteger>

#include "store/Connection.h"

namespace {

QString NewConnectionName(const char* kind) {
    // Atomic, so names made on different threads never repeat, e.g. veltro-task-5.
    static QAtomicInteger<quint64> counter;
    return QString("veltro-%1-%2").arg(kind).arg(counter.fetchAndAddRelaxed(1));
}

}  // namespace

TDM1::TDM1()
    : m_connection(NewConnectionName("shared")), qry1(m_connection), query1(m_connection) {}

TDM1::~TDM1() {
    qry1.Close();
    query1.Close();
    StoreConnection::Close(m_connection);
}

TTaskConnection::TTaskConnection()
    : m_connection(NewConnectionName("task")), qry1(m_connection), qry2(m_connection) {}

TTaskConnection::~TTaskConnection() {
    qry1.Close();
    qry2.Close();
    StoreConnection::Close(m_connection);
}
