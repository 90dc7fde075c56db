/*
 * Keeps the collected article rows of a group, each by AId with its title, link and flags
 * (IsChuli, IsSuccess, IsPost). The functions wrap statements from Sql: adding and title checks,
 * fetching content and marking the outcome, saving the flags, picking unposted articles for an
 * account, listing, counting and deleting.
 */
#include "store/Articles.h"

#include "store/Sql.h"
#include "store/Statement.h"
#include "store/Store.h"

namespace Articles {

// True when the statement finds at least one row in the group for this exact title.
bool TitleInGroup(TStore& store, qint64 group, const QString& title) {
    TStatement q(store, Sql::kArticleTitleInGroup);
    q.Bind("kqtitle", title).Bind("GId", group).Open();
    return q.RecordCount() > 0;
}

qint64 Add(TStore& store, qint64 group, const QString& title, const QString& link) {
    TStatement q(store, Sql::kAddArticle);
    q.Bind("GId", group).Bind("ATitle", title).Bind("ALink", link);
    // Returns the AId the insert generated.
    return q.Insert("AId");
}

void Refresh(TStore& store, qint64 group, const QString& title, const QString& link) {
    // The link is bound under two names, ALink and kqlink, which are separate parameters of the
    // statement.
    TStatement(store, Sql::kRefreshArticle)
        .Bind("ATitle", title)
        .Bind("ALink", link)
        .Bind("kqlink", link)
        .Bind("GId", group)
        .Exec();
}

// Each row yields its key and link, in the order the statement returns them.
std::vector<TToFetch> ToFetch(TStore& store, qint64 group) {
    std::vector<TToFetch> articles;
    TStatement q(store, Sql::kArticlesToFetch);
    for (q.Bind("GId", group).Open(); !q.Eof(); q.Next()) {
        articles.push_back({q.FieldByName("AId").toLongLong(), q.FieldByName("ALink").toString()});
    }
    return articles;
}

void ContentStored(TStore& store, qint64 article) {
    TStatement(store, Sql::kContentStored).Bind("AId", article).Exec();
}

void ContentFailed(TStore& store, qint64 article) {
    TStatement(store, Sql::kContentFailed).Bind("AId", article).Exec();
}

std::optional<TArticleRow> Find(TStore& store, qint64 article) {
    TStatement q(store, Sql::kArticle);
    q.Bind("AId", article).Open();
    if (q.RecordCount() == 0) {
        return std::nullopt;
    }
    TArticleRow row;
    row.AId = q.FieldByName("AId").toLongLong();
    row.GId = q.FieldByName("GId").toLongLong();
    row.ATitle = q.FieldByName("ATitle").toString();
    row.ALink = q.FieldByName("ALink").toString();
    row.IsChuli = q.FieldByName("IsChuli").toInt() != 0;
    row.IsSuccess = q.FieldByName("IsSuccess").toInt() != 0;
    row.IsPost = q.FieldByName("IsPost").toInt() != 0;
    row.AddDate = q.FieldByName("AddDate").toString();
    return row;
}

int Count(TStore& store) {
    return TStatement(store, Sql::kCountArticles).Open().Field(0).toInt();
}

// Returns how many rows the statement changed, 0 when none matched.
int RetryFailed(TStore& store, qint64 group) {
    TStatement q(store, Sql::kRetryFailedArticles);
    q.Bind("GId", group).Exec();
    return q.RowsAffected();
}

// False when no row has the key, since nothing was changed then.
bool Save(TStore& store, qint64 article, const QString& title, bool processed, bool succeeded,
          bool posted) {
    TStatement q(store, Sql::kSaveArticle);
    q.Bind("ATitle", title)
        .Bind("IsPost", posted)
        .Bind("IsChuli", processed)
        .Bind("IsSuccess", succeeded)
        .Bind("AId", article)
        .Exec();
    return q.RowsAffected() > 0;
}

void Delete(TStore& store, const QList<qint64>& articles) {
    if (articles.isEmpty()) {
        return;
    }
    // All deletes are committed together, and an empty list never opens a transaction.
    TTransaction transaction(store);
    for (qint64 article : articles) {
        TStatement(store, Sql::kDeleteArticle).Bind("AId", article).Exec();
    }
    transaction.Commit();
}

std::vector<TUnposted> Unposted(TStore& store, qint64 account, int count, bool random,
                                qint64 group) {
    std::vector<TUnposted> articles;
    // Sql picks the statement shape: random ordering or not, and with or without a group
    // condition. A group of 0 leaves GId unbound, matching the shape without it.
    TStatement q(store, Sql::UnpostedArticles(random, group > 0));
    q.Bind("UId", account).Bind("Count", count);
    if (group > 0) {
        q.Bind("GId", group);
    }
    for (q.Open(); !q.Eof(); q.Next()) {
        articles.push_back({q.FieldByName("AId").toLongLong(), q.FieldByName("ATitle").toString()});
    }
    return articles;
}

void List(TStore& store, qint64 group, const QStringList& columns,
          const TRowReader::RowHandler& handler) {
    // The group is the only parameter, given as a name-value pair.
    TRowReader::Read(store, Sql::kArticleList, columns, handler, {{"GId", group}});
}

}  // namespace Articles
