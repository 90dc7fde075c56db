#pragma once

#include <QList>
#include <QString>
#include <optional>

class TDM1;

// The store side of the group tree's and the record lists' commands, on the shared statement
// object qry1. Each raises StoreError; the window shows the general error message.
namespace RecordCommands {

struct TGroupRow {
    qint64 GId = 0;
    QString GName;
};
struct TRuleRow {
    qint64 RId = 0;
    QString RName;
    QString RCode;
};

// The groups in the order of their keys, as the tree and the group selectors list them.
QList<TGroupRow> Groups(TDM1& dm);
std::optional<TGroupRow> FindGroup(TDM1& dm, qint64 group);
// The rules in the order of their keys, as the rule selectors list them.
QList<TRuleRow> Rules(TDM1& dm);
std::optional<TRuleRow> FindRule(TDM1& dm, qint64 rule);
// The products among these keys that are not stored.
QList<qint64> MissingProducts(TDM1& dm, const QList<qint64>& products);

// The default name of a group added to a tree that shows nodeCount groups: "新建分组#" + n + 1.
QString NewGroupName(int nodeCount);

// Inserts a group under the trimmed name and reads back the newest key; nothing when the
// read-back finds no single row.
std::optional<qint64> AddGroup(TDM1& dm, const QString& name);
void RenameGroup(TDM1& dm, qint64 group, const QString& name);
// Deletes the group's products and the group; its articles, codes and accounts stay.
void DeleteGroup(TDM1& dm, qint64 group);
void DeleteFailedProducts(TDM1& dm, qint64 group);
void DeleteAllProducts(TDM1& dm, qint64 group);
void DeleteCode(TDM1& dm, qint64 code);
void DeleteRule(TDM1& dm, qint64 rule);
// Does nothing for an empty list.
void DeleteArticles(TDM1& dm, const QList<qint64>& articles);

}  // namespace RecordCommands
