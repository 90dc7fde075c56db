/*
 * Runs the group, rule, product, code and article commands on dm.qry1, the one statement object
 * every function here shares. Reads clear it, add the statement, open it, walk the rows and close
 * it. Writes go through Exec or bind a name first. Lookups by key read the whole list and scan it
 * in memory.
 */
#include "store/RecordCommands.h"

#include <QSet>

#include "store/Statements.h"
#include "store/dm.h"

namespace RecordCommands {

namespace {

// Runs a statement that returns no rows, clearing the shared object first as every command here
// does.
void Exec(TQuery& q, const QString& sql) {
    q.Clear();
    q.Add(sql);
    q.ExecSQL();
}

// Returns the first row whose member named by key equals wanted, such as &TGroupRow::GId. With
// duplicate keys the earliest row wins, and nothing is returned when no row matches.
template <typename Row>
std::optional<Row> FindByKey(const QList<Row>& rows, qint64 Row::*key, qint64 wanted) {
    for (const Row& row : rows) {
        if (row.*key == wanted) {
            return row;
        }
    }
    return std::nullopt;
}

}  // namespace

QList<TGroupRow> Groups(TDM1& dm) {
    QList<TGroupRow> groups;
    TQuery& q = dm.qry1;
    q.Clear();
    q.Add(Sql::GroupTree());
    q.Open();
    for (q.First(); !q.Eof(); q.Next()) {
        // Fields are taken by position: 0 is the key and 1 is the name.
        groups.push_back({q.Field(0).toLongLong(), q.Field(1).toString()});
    }
    q.Close();
    return groups;
}

// Each call reads every group again.
std::optional<TGroupRow> FindGroup(TDM1& dm, qint64 group) {
    return FindByKey(Groups(dm), &TGroupRow::GId, group);
}

QList<TRuleRow> Rules(TDM1& dm) {
    QList<TRuleRow> rules;
    TQuery& q = dm.qry1;
    q.Clear();
    q.Add(Sql::RuleSelector());
    q.Open();
    for (q.First(); !q.Eof(); q.Next()) {
        rules.push_back({q.Field(0).toLongLong(), q.Field(1).toString(), q.Field(2).toString()});
    }
    q.Close();
    return rules;
}

std::optional<TRuleRow> FindRule(TDM1& dm, qint64 rule) {
    return FindByKey(Rules(dm), &TRuleRow::RId, rule);
}

// An empty list returns before any statement runs. For products {5, 7, 5, 9} with only 7 found,
// the result is {5, 9}: the order of first appearance, each key once.
QList<qint64> MissingProducts(TDM1& dm, const QList<qint64>& products) {
    if (products.isEmpty()) {
        return {};
    }
    QSet<qint64> found;
    TQuery& q = dm.qry1;
    q.Clear();
    q.Add(Sql::TickedProducts(products));
    q.Open();
    for (q.First(); !q.Eof(); q.Next()) {
        // Read by column name, unlike the positional reads above.
        found.insert(q.FieldByName("AId").toLongLong());
    }
    q.Close();
    QList<qint64> missing;
    for (qint64 product : products) {
        if (!found.contains(product) && !missing.contains(product)) {
            missing << product;
        }
    }
    return missing;
}

QString NewGroupName(int nodeCount) {
    // For nodeCount 3 the name ends in "#4". Nothing checks whether a group already has that name.
    return "新建分组#" + QString::number(nodeCount + 1);
}

std::optional<qint64> AddGroup(TDM1& dm, const QString& name) {
    TQuery& q = dm.qry1;
    q.Clear();
    q.Add(Sql::AddGroup());
    q.SetParam("gname", name.trimmed());
    q.ExecSQL();
    // The key is read back in a second statement after the insert.
    q.Clear();
    q.Add(Sql::NewestGroup());
    q.Open();
    std::optional<qint64> group;
    // Zero rows or several rows both leave the result empty.
    if (q.RecordCount() == 1) {
        group = q.Field(0).toLongLong();
    }
    q.Close();
    return group;
}

void RenameGroup(TDM1& dm, qint64 group, const QString& name) {
    TQuery& q = dm.qry1;
    q.Clear();
    q.Add(Sql::RenameGroup(group));
    q.SetParam("gname", name.trimmed());
    q.ExecSQL();
}

void DeleteGroup(TDM1& dm, qint64 group) {
    // The group's products are deleted first, then the group itself.
    Exec(dm.qry1, Sql::DeleteGroupProducts(group));
    Exec(dm.qry1, Sql::DeleteGroup(group));
}

void DeleteFailedProducts(TDM1& dm, qint64 group) {
    Exec(dm.qry1, Sql::DeleteFailedProducts(group));
}

void DeleteAllProducts(TDM1& dm, qint64 group) {
    Exec(dm.qry1, Sql::DeleteAllProducts(group));
}

void DeleteCode(TDM1& dm, qint64 code) {
    Exec(dm.qry1, Sql::DeleteCode(code));
}

void DeleteRule(TDM1& dm, qint64 rule) {
    Exec(dm.qry1, Sql::DeleteRule(rule));
}

void DeleteArticles(TDM1& dm, const QList<qint64>& articles) {
    if (!articles.isEmpty()) {
        Exec(dm.qry1, Sql::DeleteArticles(articles));
    }
}

}  // namespace RecordCommands
