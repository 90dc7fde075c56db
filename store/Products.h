#pragma once

#include <QList>
#include <QString>
#include <optional>
#include <vector>

#include "store/RowReader.h"

class TStore;

// The promoted products (Q_Aticles). Each function raises StoreError.
namespace Products {

// What a harvest reads for one product from the affiliate list page.
struct TListedValues {
    QString ADetailLink;
    QString AImageLink;
    QString ATitle;
    QString ATaokeCode;
    QString ATuiCount;
    QString APrice;
    QString AYongjin;
};

struct TProductRow {
    qint64 AId = 0;
    qint64 GId = 0;
    QString ATitle;
    QString ADetailLink;
    QString AImageLink;
    QString ATaokeCode;
    QString APrice;
    QString AYongjin;
    QString ATuiCount;
    bool IsShop = false;
    QString ATaokeLink;
    QString AHtmlContent;
    bool IsChuli = false;
    bool IsSuccess = false;
    QString AddDate;
};

// The harvest: whether the group holds the product, adding it, refreshing it (IsShop, the
// processed flags and the fetched link stay).
bool Exists(TStore& store, qint64 group, const QString& taokeCode);
// Returns the new key.
qint64 Add(TStore& store, qint64 group, bool shop, const TListedValues& values);
void Refresh(TStore& store, qint64 group, const TListedValues& values);
// Adds the product to the group, or refreshes it when the group holds it: true when added. The
// test and the write are one step, so that two machines harvesting one group on a shared store
// never both add a product.
bool AddOrRefresh(TStore& store, qint64 group, bool shop, const TListedValues& values);

// The code fetch: the group's unprocessed products, the highest key first; the outcomes.
std::vector<TProductRow> ToFetch(TStore& store, qint64 group);
void FetchSucceeded(TStore& store, qint64 product, const QString& link, const QString& html);
void FetchFailed(TStore& store, qint64 product);

std::optional<TProductRow> Find(TStore& store, qint64 product);
// These products as stored, in key order; keys without a row are left out.
std::vector<TProductRow> Some(TStore& store, const QList<qint64>& products);
// The products among these keys that are not stored.
QList<qint64> Missing(TStore& store, const QList<qint64>& products);
// Up to count processed and successful products of every group (or of the group alone when
// one is given), in random order.
std::vector<TProductRow> Random(TStore& store, int count, qint64 group = 0);
int Count(TStore& store);

// The product editor's fields; false when no row has the key.
bool Save(TStore& store, qint64 product, const QString& title, const QString& html,
          const QString& image, const QString& link);
void DeleteFailed(TStore& store, qint64 group);
// The group's failed products become unprocessed again, for the next code fetch; how many.
int RetryFailed(TStore& store, qint64 group);
void DeleteAll(TStore& store, qint64 group);

// The product list: the named columns of the group's products, in key order.
void List(TStore& store, qint64 group, const QStringList& columns,
          const TRowReader::RowHandler& handler);

}  // namespace Products
