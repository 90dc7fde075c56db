#include "store/RecordCommands.h"

#include "store/Statements.h"
#include "store/dm.h"

namespace RecordCommands {

namespace {

void Exec(TQuery& q, const QString& sql) {
    q.Clear();
    q.Add(sql);
    q.ExecSQL();
}

}  // namespace

QString NewGroupName(int nodeCount) {
    return "新建分组#" + QString::number(nodeCount + 1);
}

std::optional<qint64> AddGroup(TDM1& dm, const QString& name) {
    TQuery& q = dm.qry1;
    q.Clear();
    q.Add(Sql::AddGroup());
    q.SetParam("gname", name.trimmed());
    q.ExecSQL();
    q.Clear();
    q.Add(Sql::NewestGroup());
    q.Open();
    std::optional<qint64> group;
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
