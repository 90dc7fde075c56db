/*
 * Reads and writes the rules with one TStatement per call, binding parameters by name. The rule
 * list goes through TRowReader, which hands each row to the caller's handler.
 */
#include "store/Rules.h"

#include "store/Sql.h"
#include "store/Statement.h"
#include "store/Store.h"

namespace Rules {

QList<TRuleRow> All(TStore& store) {
    QList<TRuleRow> rules;
    TStatement q(store, Sql::kRules);
    for (q.Open(); !q.Eof(); q.Next()) {
        rules.push_back({q.Field(0).toLongLong(), q.Field(1).toString(), q.Field(2).toString()});
    }
    return rules;
}

// Reads every rule, then scans them in memory; the first matching key is returned.
std::optional<TRuleRow> Find(TStore& store, qint64 rule) {
    for (const TRuleRow& row : All(store)) {
        if (row.RId == rule) {
            return row;
        }
    }
    return std::nullopt;
}

qint64 Add(TStore& store, const QString& name, const QString& code) {
    TStatement q(store, Sql::kAddRule);
    q.Bind("Rname", name).Bind("RCode", code);
    // Insert returns the key that the store generated for the new row.
    return q.Insert("RId");
}

bool Save(TStore& store, qint64 rule, const QString& name, const QString& code) {
    TStatement q(store, Sql::kSaveRule);
    q.Bind("Rname", name).Bind("RCode", code).Bind("RId", rule).Exec();
    // No row with that key means nothing changed, so the result is false.
    return q.RowsAffected() > 0;
}

void Delete(TStore& store, qint64 rule) {
    TStatement(store, Sql::kDeleteRule).Bind("RId", rule).Exec();
}

void List(TStore& store, const QStringList& columns, const TRowReader::RowHandler& handler) {
    // The handler can stop the read early by returning false.
    TRowReader::Read(store, Sql::kRuleList, columns, handler);
}

}  // namespace Rules
