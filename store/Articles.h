#pragma once

#include <QList>
#include <QString>
#include <optional>
#include <vector>

#include "store/RowReader.h"

class TStore;

// The collected blog articles (Q_QAticles); their texts live in side files. Each function
// raises StoreError.
namespace Articles {

struct TArticleRow {
    qint64 AId = 0;
    qint64 GId = 0;
    QString ATitle;
    QString ALink;
    bool IsChuli = false;
    bool IsSuccess = false;
    bool IsPost = false;
    QString AddDate;
};

// The result lists: whether the group holds an article of this title, adding one (returns its
// key), refreshing the one with this link.
bool TitleInGroup(TStore& store, qint64 group, const QString& title);
qint64 Add(TStore& store, qint64 group, const QString& title, const QString& link);
void Refresh(TStore& store, qint64 group, const QString& title, const QString& link);

// The content phase: the group's unprocessed articles in key order; the outcomes.
struct TToFetch {
    qint64 AId = 0;
    QString ALink;
};
std::vector<TToFetch> ToFetch(TStore& store, qint64 group);
// The text is stored: processed, successful and ready to post.
void ContentStored(TStore& store, qint64 article);
// The page held no text or carried affiliate links: processed, failed, not to post.
void ContentFailed(TStore& store, qint64 article);

std::optional<TArticleRow> Find(TStore& store, qint64 article);
int Count(TStore& store);

// The article editor's title and flags; false when no row has the key.
// The group's failed articles (not reached, missing, or carrying others' affiliate links)
// become unprocessed again, for the next collection; how many.
int RetryFailed(TStore& store, qint64 group);
bool Save(TStore& store, qint64 article, const QString& title, bool processed, bool succeeded,
          bool posted);
// Deletes exactly these articles, in one transaction; an empty list touches nothing.
void Delete(TStore& store, const QList<qint64>& articles);

// Publishing: up to count articles ready to post that the account has not posted, in random
// or key order; of the group alone when one is given.
struct TUnposted {
    qint64 AId = 0;
    QString ATitle;
};
std::vector<TUnposted> Unposted(TStore& store, qint64 account, int count, bool random,
                                qint64 group = 0);

// The article list: the named columns of the group's articles, in key order.
void List(TStore& store, qint64 group, const QStringList& columns,
          const TRowReader::RowHandler& handler);

}  // namespace Articles
