#pragma once

// The PostgreSQL store of a benchmark: bench.sh starts a throw-away server and names it in
// VELTRO_BENCH_POSTGRES; each call makes a new empty database on it. Nothing when the variable is
// not set (a benchmark then measures the data folder's SQLite store only).
#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <cstdio>
#include <optional>

#include "store/Connection.h"

inline std::optional<StoreConnection::TAddress> NewBenchPostgresStore() {
    static int counter = 0;
    const QString server = qEnvironmentVariable("VELTRO_BENCH_POSTGRES");
    if (server.isEmpty()) {
        return std::nullopt;
    }
    StoreConnection::TAddress address = StoreConnection::ParseAddress(server);
    const QString name =
        QString("bench_%1_%2").arg(QCoreApplication::applicationPid()).arg(++counter);
    bool made = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QPSQL", "bench-server");
        db.setHostName(address.Host);
        db.setPort(address.Port);
        db.setUserName(address.User);
        db.setDatabaseName(address.Database);
        made = db.open() && QSqlQuery(db).exec("CREATE DATABASE " + name);
        if (!made) {
            std::fprintf(stderr, "bench: no database on %s: %s\n", qPrintable(server),
                         qPrintable(db.lastError().text()));
        }
    }
    QSqlDatabase::removeDatabase("bench-server");
    if (!made) {
        std::exit(1);
    }
    address.Database = name;
    return address;
}
