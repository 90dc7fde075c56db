/*
 * Thin wrappers that each run one statement from Sql on the store, binding the code's key, title,
 * text or group by name. Find reads the opened row into a TCodeRow, and List hands the named
 * columns of the group's rows to the handler through TRowReader.
 */
#include "store/Codes.h"

#include "store/Sql.h"
#include "store/Statement.h"
#include "store/Store.h"

namespace Codes {

qint64 Add(TStore& store, qint64 group, const QString& title, const QString& code) {
    TStatement q(store, Sql::kAddCode);
    q.Bind("TTitle", title).Bind("TCode", code).Bind("Gid", group);
    return q.Insert("TId");
}

bool Save(TStore& store, qint64 code, const QString& title, const QString& html) {
    TStatement q(store, Sql::kSaveCode);
    q.Bind("TTitle", title).Bind("TCode", html).Bind("TId", code).Exec();
    // RowsAffected is zero when no row has the key, which Save reports as false rather than
    // raising.
    return q.RowsAffected() > 0;
}

void Delete(TStore& store, qint64 code) {
    TStatement(store, Sql::kDeleteCode).Bind("TId", code).Exec();
}

std::optional<TCodeRow> Find(TStore& store, qint64 code) {
    TStatement q(store, Sql::kCode);
    q.Bind("TId", code).Open();
    if (q.RecordCount() == 0) {
        return std::nullopt;
    }
    return TCodeRow{q.FieldByName("TId").toLongLong(), q.FieldByName("TTitle").toString(),
                    q.FieldByName("TCode").toString(), q.FieldByName("Gid").toLongLong()};
}

int Count(TStore& store) {
    return TStatement(store, Sql::kCountCodes).Open().Field(0).toInt();
}

void List(TStore& store, qint64 group, const QStringList& columns,
          const TRowReader::RowHandler& handler) {
    TRowReader::Read(store, Sql::kCodeList, columns, handler, {{"Gid", group}});
}

}  // namespace Codes
