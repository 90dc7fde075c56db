#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "store/RowReader.h"

class TStore;

// The code format rules (Q_Rules). Each function raises StoreError.
namespace Rules {

struct TRuleRow {
    qint64 RId = 0;
    QString RName;
    QString RCode;
};

// The rules in the order of their keys, as the rule selectors list them.
QList<TRuleRow> All(TStore& store);
std::optional<TRuleRow> Find(TStore& store, qint64 rule);
// Returns the new key.
qint64 Add(TStore& store, const QString& name, const QString& code);
// False when no row has the key.
bool Save(TStore& store, qint64 rule, const QString& name, const QString& code);
void Delete(TStore& store, qint64 rule);

// The rule list: the named columns of every rule, in key order.
void List(TStore& store, const QStringList& columns, const TRowReader::RowHandler& handler);

}  // namespace Rules
