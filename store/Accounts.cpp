#include "store/Accounts.h"

#include "store/Statements.h"
#include "store/TextFunctions.h"
#include "store/dm.h"

namespace Accounts {

QString ReadSetting(TDM1& dm, const QString& key) {
    TQuery& q = dm.qry1;
    q.Clear();
    q.Add(Sql::ReadSetting());
    q.SetParam("ParamName", key);
    q.Open();
    const QString value = q.RecordCount() > 0 ? q.Field(0).toString() : QString();
    q.Close();
    return value;
}

void SaveSetting(TDM1& dm, const QString& key, const QString& value) {
    TQuery& q = dm.qry1;
    q.Clear();
    q.Add(Sql::SaveSetting());
    q.SetParam("Content", value);
    q.SetParam("ParamName", key);
    q.ExecSQL();
}

QString BlogTypeName(int type) {
    return type == 0 ? "网易博客" : "新浪博客";
}

QString ListStatement(qint64 group, bool byName) {
    return Sql::MaskedAccountList(group, byName, kMaskedPassword);
}

std::optional<TAccount> ReadAccount(TDM1& dm, qint64 account) {
    TQuery& q = dm.qry1;
    q.Clear();
    q.Add(Sql::OpenAccount(account));
    q.Open();
    if (q.RecordCount() == 0) {
        q.Close();
        return std::nullopt;
    }
    TAccount stored;
    stored.UId = q.FieldByName("UId").toLongLong();
    stored.Group = q.FieldByName("GId").toLongLong();
    stored.BlogType = q.FieldByName("BlogType").toInt();
    stored.UserName = q.FieldByName("BlogUserName").toString();
    const QString scrambled = q.FieldByName("BlogPassWord").toString();
    stored.Title = q.FieldByName("BlogTitle").toString();
    stored.Active = q.FieldByName("Active").toInt() != 0;
    q.Close();
    stored.Password = FromNarrow(Unscramble(scrambled, kBlogPasswordKey));
    return stored;
}

qint64 SaveAccount(TDM1& dm, const TAccount& account) {
    TQuery& q = dm.qry1;
    q.Clear();
    q.Add(account.UId > 0 ? Sql::SaveAccount(account.UId, account.Group, account.BlogType)
                          : Sql::AddAccount(account.Group, account.BlogType));
    q.SetParam("BlogUserName", account.UserName);
    q.SetParam("BlogPassWord", Scramble(ToNarrow(account.Password), kBlogPasswordKey));
    q.SetParam("BlogTitle", account.Title);
    q.SetParam("Active", account.Active);
    q.ExecSQL();
    if (account.UId > 0) {
        return q.RowsAffected() > 0 ? account.UId : 0;
    }
    return q.LastInsertId();
}

void DeleteAccount(TDM1& dm, qint64 account) {
    TQuery& q = dm.qry1;
    q.Clear();
    q.Add(Sql::DeleteAccount(account));
    q.ExecSQL();
}

void DeleteAccounts(TDM1& dm, const QList<qint64>& accounts) {
    if (accounts.isEmpty()) {
        return;
    }
    TQuery& q = dm.qry1;
    q.Clear();
    q.Add(Sql::DeleteAccounts(accounts));
    q.ExecSQL();
}

int CountListed(TDM1& dm, qint64 group, const QString& search) {
    TQuery& q = dm.qry1;
    q.Clear();
    q.Add(Sql::AccountList(group, !search.isEmpty()));
    if (!search.isEmpty()) {
        q.SetParam("BlogUserNamePart", Sql::LikeContains(search));
    }
    q.Open();
    const int count = q.RecordCount();
    q.Close();
    return count;
}

void DeleteListed(TDM1& dm, qint64 group, const QString& search) {
    TQuery& q = dm.qry1;
    q.Clear();
    q.Add(Sql::DeleteListedAccounts(group, !search.isEmpty()));
    if (!search.isEmpty()) {
        q.SetParam("BlogUserNamePart", Sql::LikeContains(search));
    }
    q.ExecSQL();
}

}  // namespace Accounts
