/*
 * Lists, adds, renames and deletes product groups, each call running its statements straight on
 * the store with no transaction of its own; Find scans the full list that All reads.
 */
#include "store/Groups.h"

#include "store/Sql.h"
#include "store/Statement.h"
#include "store/Store.h"

namespace Groups {

QList<TGroupRow> All(TStore& store) {
    QList<TGroupRow> groups;
    TStatement q(store, Sql::kGroups);
    for (q.Open(); !q.Eof(); q.Next()) {
        groups.push_back({q.Field(0).toLongLong(), q.Field(1).toString()});
    }
    return groups;
}

std::optional<TGroupRow> Find(TStore& store, qint64 group) {
    // Reads every group and compares keys in memory, so each lookup costs one full list query.
    for (const TGroupRow& row : All(store)) {
        if (row.GId == group) {
            return row;
        }
    }
    return std::nullopt;
}

int Count(TStore& store) {
    return TStatement(store, Sql::kCountGroups).Open().Field(0).toInt();
}

QString NewGroupName(int nodeCount) {
    // The number follows the shown count: a tree with 3 groups proposes the suffix 4.
    return "新建分组#" + QString::number(nodeCount + 1);
}

std::optional<qint64> Add(TStore& store, const QString& name) {
    // The new row's own key: on a shared store another machine may add a group meanwhile.
    TStatement q(store, Sql::kAddGroup);
    const qint64 group = q.Bind("gname", name.trimmed()).Insert("GId");
    // A key of 0 or below counts as no row, and the caller gets nothing.
    if (group <= 0) {
        return std::nullopt;
    }
    return group;
}

void Rename(TStore& store, qint64 group, const QString& name) {
    TStatement(store, Sql::kRenameGroup).Bind("gname", name.trimmed()).Bind("GId", group).Exec();
}

void Delete(TStore& store, qint64 group) {
    TStatement(store, Sql::kDeleteGroupProducts).Bind("GId", group).Exec();
    TStatement(store, Sql::kDeleteGroup).Bind("GId", group).Exec();
}

}  // namespace Groups
