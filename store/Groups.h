#pragma once

#include <QList>
#include <QString>
#include <optional>

class TStore;

// The product groups (Q_TaokeGroup). Each function raises StoreError.
namespace Groups {

struct TGroupRow {
    qint64 GId = 0;
    QString GName;
};

// The groups in the order of their keys, as the tree and the group selectors list them.
QList<TGroupRow> All(TStore& store);
std::optional<TGroupRow> Find(TStore& store, qint64 group);
int Count(TStore& store);

// The default name of a group added to a tree that shows nodeCount groups: "新建分组#" + n + 1.
QString NewGroupName(int nodeCount);

// Inserts a group under the trimmed name and reads back the newest key; nothing when the
// read-back finds no single row.
std::optional<qint64> Add(TStore& store, const QString& name);
void Rename(TStore& store, qint64 group, const QString& name);
// Deletes the group's products and the group; its articles, codes and accounts stay.
void Delete(TStore& store, qint64 group);

}  // namespace Groups
