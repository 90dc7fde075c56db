/*
 * Reads and writes settings rows one statement at a time; Read turns a missing row into an empty
 * string by way of Find.
 */
#include "store/Settings.h"

#include "store/Sql.h"
#include "store/Statement.h"
#include "store/Store.h"

namespace Settings {

QString Read(TStore& store, const QString& key) {
    return Find(store, key).value_or(QString());
}

std::optional<QString> Find(TStore& store, const QString& key) {
    TStatement q(store, Sql::kReadSetting);
    q.Bind("ParamName", key).Open();
    // No row means the key is absent, while a row holding null still counts as found.
    if (q.RecordCount() == 0) {
        return std::nullopt;
    }
    return q.Field(0).toString();
}

void Save(TStore& store, const QString& key, const QString& value) {
    // Only an UPDATE: for a key with no row it changes nothing and raises no error.
    TStatement(store, Sql::kSaveSetting).Bind("Content", value).Bind("ParamName", key).Exec();
}

}  // namespace Settings
