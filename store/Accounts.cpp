/*
 * Reads and writes the blog account rows through TStatement and TRowReader, with the SQL text
 * taken from Sql. Passwords go in through Scramble(ToNarrow()) with kBlogPasswordKey and come back
 * out through Unscramble and FromNarrow. The filtered count, list and delete share one filter: Sql
 * builds the statement's shape from whether a group (above 0) and a search text are given, and
 * only the parameters that shape names are bound. Deleting several accounts runs inside one
 * transaction.
 */
#include "store/Accounts.h"

#include "store/Sql.h"
#include "store/Statement.h"
#include "store/Store.h"
#include "store/TextFunctions.h"

namespace Accounts {

namespace {

// Binds only what the statement built with the same two tests expects: group 0 and an empty search
// bind nothing, and group 5 with "li" binds GId and the LIKE pattern. These tests must match the
// ones passed to Sql.
TStatement& BindFilter(TStatement& q, qint64 group, const QString& search) {
    if (group > 0) {
        q.Bind("GId", group);
    }
    if (!search.isEmpty()) {
        q.Bind("BlogUserNamePart", Sql::LikeContains(search));
    }
    return q;
}

}  // namespace

QString BlogTypeName(int type) {
    return type == 0 ? "网易博客" : "新浪博客";
}

void List(TStore& store, qint64 group, const QString& search, const QStringList& columns,
          const TRowReader::RowHandler& handler) {
    // The mask travels as a query parameter, so the password column of each row carries "******"
    // and never the scrambled text.
    QList<QPair<QString, QVariant>> params{{"Mask", QString(kMaskedPassword)}};
    if (group > 0) {
        params.append({"GId", group});
    }
    if (!search.isEmpty()) {
        params.append({"BlogUserNamePart", Sql::LikeContains(search)});
    }
    TRowReader::Read(store, Sql::MaskedAccountList(group, !search.isEmpty()), columns, handler,
                     params);
}

std::vector<TActiveAccount> Active(TStore& store, qint64 group) {
    std::vector<TActiveAccount> accounts;
    TStatement q(store, Sql::kActiveAccounts);
    for (q.Bind("GId", group).Open(); !q.Eof(); q.Next()) {
        accounts.push_back(
            {q.FieldByName("UId").toLongLong(), q.FieldByName("BlogUserName").toString(),
             q.FieldByName("BlogPassWord").toString(), q.FieldByName("BlogType").toInt()});
    }
    return accounts;
}

int Count(TStore& store) {
    return TStatement(store, Sql::kCountAccounts).Open().Field(0).toInt();
}

QStringList StoredPasswords(TStore& store) {
    QStringList passwords;
    TStatement q(store, Sql::kStoredPasswords);
    for (q.Open(); !q.Eof(); q.Next()) {
        passwords << q.Field(0).toString();
    }
    return passwords;
}

// A key with no row gives nullopt. The stored password is read scrambled and reversed only after
// the other fields are filled in.
std::optional<TAccount> ReadAccount(TStore& store, qint64 account) {
    TStatement q(store, Sql::kAccount);
    q.Bind("UId", account).Open();
    if (q.RecordCount() == 0) {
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
    stored.Password = FromNarrow(Unscramble(scrambled, kBlogPasswordKey));
    return stored;
}

// A UId above 0 picks the update statement keyed by UId, and any other UId picks the insert, which
// returns the new key.
qint64 SaveAccount(TStore& store, const TAccount& account) {
    TStatement q(store, account.UId > 0 ? Sql::kSaveAccount : Sql::kAddAccount);
    q.Bind("GId", account.Group)
        .Bind("BlogType", account.BlogType)
        .Bind("BlogUserName", account.UserName)
        .Bind("BlogPassWord", Scramble(ToNarrow(account.Password), kBlogPasswordKey))
        .Bind("BlogTitle", account.Title)
        .Bind("Active", account.Active);
    if (account.UId > 0) {
        q.Bind("UId", account.UId);
    }
    if (account.UId > 0) {
        q.Exec();
        // Zero rows changed means the row to update is gone, so 0 is returned.
        return q.RowsAffected() > 0 ? account.UId : 0;
    }
    return q.Insert("UId");
}

void DeleteAccount(TStore& store, qint64 account) {
    TStatement(store, Sql::kDeleteAccount).Bind("UId", account).Exec();
}

void DeleteAccounts(TStore& store, const QList<qint64>& accounts) {
    if (accounts.isEmpty()) {
        return;
    }
    // All deletes are committed together. If one of them raises, Commit is never reached.
    TTransaction transaction(store);
    for (qint64 account : accounts) {
        DeleteAccount(store, account);
    }
    transaction.Commit();
}

// Counts the rows the unmasked list statement returns under the shared filter.
int CountListed(TStore& store, qint64 group, const QString& search) {
    TStatement q(store, Sql::AccountList(group, !search.isEmpty()));
    BindFilter(q, group, search).Open();
    return q.RecordCount();
}

void DeleteListed(TStore& store, qint64 group, const QString& search) {
    TStatement q(store, Sql::DeleteListedAccounts(group, !search.isEmpty()));
    BindFilter(q, group, search).Exec();
}

}  // namespace Accounts
