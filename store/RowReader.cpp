#include "store/RowReader.h"

#include <sqlite3.h>

#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <memory>

#include "store/Connection.h"
#include "store/Store.h"
#include "store/StoreError.h"

namespace {

struct StatementDeleter {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};

// The result's column of each wanted name, ignoring case; raises StoreError for a name it lacks.
std::vector<int> ColumnIndexes(const QStringList& columns, int count,
                               const std::function<QString(int)>& nameAt, const QString& sql) {
    std::vector<int> indexes;
    for (const QString& column : columns) {
        int found = -1;
        for (int c = 0; c < count && found < 0; ++c) {
            if (column.compare(nameAt(c), Qt::CaseInsensitive) == 0) {
                found = c;
            }
        }
        if (found < 0) {
            throw StoreError("no column " + column + " in: " + sql);
        }
        indexes.push_back(found);
    }
    return indexes;
}

// Any other engine: through the driver, still converting only the named columns. The rows are
// read whole before the first is handed on: a handler may handle window events, and a statement
// run meanwhile on the same connection would drop the rest of a read still under way; and the
// connection is free again meanwhile.
std::vector<std::vector<QByteArray>> ReadThroughDriver(
    const TStore& store, const QString& sql, const QStringList& columns,
    const QList<QPair<QString, QVariant>>& params) {
    store.EnterUse();
    const auto release = qScopeGuard([&store] { store.LeaveUse(); });
    QSqlQuery query(store.Database());
    query.setForwardOnly(true);
    if (!query.prepare(sql)) {
        throw StoreError(query.lastError().text() + " in: " + sql);
    }
    for (const auto& [name, value] : params) {
        query.bindValue(":" + name, value);
    }
    if (!query.exec()) {
        throw StoreError(query.lastError().text() + " in: " + sql);
    }
    const QSqlRecord record = query.record();
    const std::vector<int> indexes = ColumnIndexes(
        columns, record.count(), [&record](int c) { return record.fieldName(c); }, sql);
    std::vector<std::vector<QByteArray>> rows;
    while (query.next()) {
        std::vector<QByteArray>& values = rows.emplace_back(indexes.size());
        for (size_t i = 0; i < indexes.size(); ++i) {
            const QVariant value = query.value(indexes[i]);
            // An empty text stays apart from a NULL: it has data.
            values[i] = value.isNull() ? QByteArray() : value.toString().toUtf8();
            if (!value.isNull() && values[i].isNull()) {
                values[i] = QByteArray("");
            }
        }
    }
    if (query.lastError().isValid()) {
        throw StoreError(query.lastError().text() + " in: " + sql);
    }
    // The query goes before the connection is given back (release).
    query = QSqlQuery();
    return rows;
}

}  // namespace

void TRowReader::Read(const TStore& store, const QString& sql, const QStringList& columns,
                      const RowHandler& handler, const QList<QPair<QString, QVariant>>& params) {
    if (store.Postgres()) {
        Values views;
        for (const std::vector<QByteArray>& values :
             ReadThroughDriver(store, sql, columns, params)) {
            views.assign(values.begin(), values.end());
            if (!handler(views)) {
                return;
            }
        }
        return;
    }
    sqlite3* db = StoreConnection::Handle(store.Database());
    if (db == nullptr) {
        throw StoreError("the store's driver gives no SQLite handle");
    }
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, text.constData(), static_cast<int>(text.size()), &raw, nullptr) !=
        SQLITE_OK) {
        throw StoreError(QString::fromUtf8(sqlite3_errmsg(db)) + " in: " + sql);
    }
    const std::unique_ptr<sqlite3_stmt, StatementDeleter> statement(raw);
    for (const auto& [name, value] : params) {
        const int index = sqlite3_bind_parameter_index(raw, (":" + name).toUtf8().constData());
        const bool number =
            value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int;
        const QByteArray bytes = number ? QByteArray() : value.toString().toUtf8();
        const int bound = index <= 0 ? SQLITE_ERROR
                          : number
                              ? sqlite3_bind_int64(raw, index, value.toLongLong())
                              : sqlite3_bind_text(raw, index, bytes.constData(),
                                                  static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
        if (bound != SQLITE_OK) {
            throw StoreError("cannot bind :" + name + " in: " + sql);
        }
    }
    const std::vector<int> indexes = ColumnIndexes(
        columns, sqlite3_column_count(raw),
        [raw](int c) { return QString::fromUtf8(sqlite3_column_name(raw, c)); }, sql);
    Values values(indexes.size());
    for (;;) {
        const int step = sqlite3_step(raw);
        if (step == SQLITE_DONE) {
            return;
        }
        if (step != SQLITE_ROW) {
            throw StoreError(QString::fromUtf8(sqlite3_errmsg(db)) + " in: " + sql);
        }
        for (size_t i = 0; i < indexes.size(); ++i) {
            const int c = indexes[i];
            if (sqlite3_column_type(raw, c) == SQLITE_NULL) {
                values[i] = QByteArrayView();
                continue;
            }
            const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(raw, c));
            // Only a failed allocation gives no text for a value that is not NULL.
            if (bytes == nullptr) {
                throw StoreError(QString::fromUtf8(sqlite3_errmsg(db)) + " in: " + sql);
            }
            values[i] = QByteArrayView(bytes, sqlite3_column_bytes(raw, c));
        }
        if (!handler(values)) {
            return;
        }
    }
}
