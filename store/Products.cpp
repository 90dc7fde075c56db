/*
 * Maps the product table to TProductRow values and serves three paths. The harvest tests for
 * listed products and adds or refreshes them. The code fetch takes a group's unprocessed products
 * and records each outcome. The editor and the list views read and save products. Row reads each
 * column by name, and Rows runs a statement and collects its rows, so every reading query goes
 * through those two; Some and Missing build on Find, one query per key.
 */
#include "store/Products.h"

#include <QSet>
#include <algorithm>

#include "store/Sql.h"
#include "store/Statement.h"
#include "store/Store.h"

namespace Products {

namespace {

TProductRow Row(const TStatement& q) {
    TProductRow row;
    row.AId = q.FieldByName("AId").toLongLong();
    row.GId = q.FieldByName("GId").toLongLong();
    row.ATitle = q.FieldByName("ATitle").toString();
    row.ADetailLink = q.FieldByName("ADetailLink").toString();
    row.AImageLink = q.FieldByName("AImageLink").toString();
    row.ATaokeCode = q.FieldByName("ATaokeCode").toString();
    row.APrice = q.FieldByName("APrice").toString();
    row.AYongjin = q.FieldByName("AYongjin").toString();
    row.ATuiCount = q.FieldByName("ATuiCount").toString();
    // Flags come back as integers; any non-zero value reads as true.
    row.IsShop = q.FieldByName("IsShop").toInt() != 0;
    row.ATaokeLink = q.FieldByName("ATaokeLink").toString();
    row.AHtmlContent = q.FieldByName("AHtmlContent").toString();
    row.IsChuli = q.FieldByName("IsChuli").toInt() != 0;
    row.IsSuccess = q.FieldByName("IsSuccess").toInt() != 0;
    row.AddDate = q.FieldByName("AddDate").toString();
    return row;
}

std::vector<TProductRow> Rows(TStatement& q) {
    std::vector<TProductRow> rows;
    for (q.Open(); !q.Eof(); q.Next()) {
        rows.push_back(Row(q));
    }
    return rows;
}

// The seven listed values shared by Add and Refresh; callers bind the group key, and Add also
// binds the shop flag.
TStatement& BindValues(TStatement& q, const TListedValues& values) {
    return q.Bind("ATaokeCode", values.ATaokeCode)
        .Bind("ATitle", values.ATitle)
        .Bind("ADetailLink", values.ADetailLink)
        .Bind("AImageLink", values.AImageLink)
        .Bind("APrice", values.APrice)
        .Bind("AYongjin", values.AYongjin)
        .Bind("ATuiCount", values.ATuiCount);
}

}  // namespace

bool Exists(TStore& store, qint64 group, const QString& taokeCode) {
    TStatement q(store, Sql::kProductExists);
    q.Bind("GId", group).Bind("ATaokeCode", taokeCode).Open();
    // RecordCount guards the read of an empty result; a count of 2 or more still means present.
    return q.RecordCount() > 0 && q.Field(0).toInt() >= 1;
}

qint64 Add(TStore& store, qint64 group, bool shop, const TListedValues& values) {
    TStatement q(store, Sql::kAddProduct);
    BindValues(q, values).Bind("GId", group).Bind("IsShop", shop);
    // Insert returns the new row's key under this column.
    return q.Insert("AId");
}

void Refresh(TStore& store, qint64 group, const TListedValues& values) {
    TStatement q(store, Sql::kRefreshProduct);
    BindValues(q, values).Bind("GId", group).Exec();
}

bool AddOrRefresh(TStore& store, qint64 group, bool shop, const TListedValues& values) {
    // For a product the group lacks, Exists is false, Add runs and the call returns true; for one
    // it holds, Refresh runs, leaving IsShop as it was, and the call returns false.
    TTransaction transaction(store, TTransaction::TMode::Serialized);
    const bool exists = Exists(store, group, values.ATaokeCode);
    if (exists) {
        Refresh(store, group, values);
    } else {
        Add(store, group, shop, values);
    }
    transaction.Commit();
    return !exists;
}

std::vector<TProductRow> ToFetch(TStore& store, qint64 group) {
    TStatement q(store, Sql::kProductsToFetch);
    q.Bind("GId", group);
    return Rows(q);
}

void FetchSucceeded(TStore& store, qint64 product, const QString& link, const QString& html) {
    TStatement(store, Sql::kFetchSucceeded)
        .Bind("ATaokeLink", link)
        .Bind("AHtmlContent", html)
        .Bind("AId", product)
        .Exec();
}

void FetchFailed(TStore& store, qint64 product) {
    TStatement(store, Sql::kFetchFailed).Bind("AId", product).Exec();
}

std::optional<TProductRow> Find(TStore& store, qint64 product) {
    TStatement q(store, Sql::kProduct);
    q.Bind("AId", product);
    std::vector<TProductRow> rows = Rows(q);
    if (rows.empty()) {
        return std::nullopt;
    }
    // Only the first row is kept.
    return std::move(rows.front());
}

std::vector<TProductRow> Some(TStore& store, const QList<qint64>& products) {
    QList<qint64> keys = products;
    // Sorting and removing repeats gives key order and one Find per distinct key: {7, 3, 7} runs
    // two queries, for 3 and then 7.
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    std::vector<TProductRow> rows;
    for (qint64 key : keys) {
        // A key without a row is skipped, not reported; Missing lists those.
        if (std::optional<TProductRow> row = Find(store, key)) {
            rows.push_back(std::move(*row));
        }
    }
    return rows;
}

QList<qint64> Missing(TStore& store, const QList<qint64>& products) {
    QSet<qint64> found;
    for (const TProductRow& row : Some(store, products)) {
        found.insert(row.AId);
    }
    QList<qint64> missing;
    for (qint64 product : products) {
        // Input order is kept and repeats dropped: with keys {5, 2, 5} and only 2 stored, the
        // result is {5}.
        if (!found.contains(product) && !missing.contains(product)) {
            missing << product;
        }
    }
    return missing;
}

std::vector<TProductRow> Random(TStore& store, int count, qint64 group) {
    // A group of 0 or below selects the all-groups statement, which takes no group key.
    TStatement q(store, group > 0 ? Sql::kRandomProductsInGroup : Sql::kRandomProducts);
    q.Bind("Count", count);
    if (group > 0) {
        q.Bind("GId", group);
    }
    return Rows(q);
}

int Count(TStore& store) {
    return TStatement(store, Sql::kCountProducts).Open().Field(0).toInt();
}

bool Save(TStore& store, qint64 product, const QString& title, const QString& html,
          const QString& image, const QString& link) {
    TStatement q(store, Sql::kSaveProduct);
    q.Bind("ATitle", title)
        .Bind("AHtmlContent", html)
        .Bind("AImageLink", image)
        .Bind("ATaokeLink", link)
        .Bind("AId", product)
        .Exec();
    // Zero rows changed means no product has the key.
    return q.RowsAffected() > 0;
}

int RetryFailed(TStore& store, qint64 group) {
    TStatement q(store, Sql::kRetryFailedProducts);
    q.Bind("GId", group).Exec();
    // How many rows the reset changed.
    return q.RowsAffected();
}

void DeleteFailed(TStore& store, qint64 group) {
    TStatement(store, Sql::kDeleteFailedProducts).Bind("GId", group).Exec();
}

void DeleteAll(TStore& store, qint64 group) {
    // The same statement Groups::Delete runs before it removes the group.
    TStatement(store, Sql::kDeleteGroupProducts).Bind("GId", group).Exec();
}

void List(TStore& store, qint64 group, const QStringList& columns,
          const TRowReader::RowHandler& handler) {
    // The group key goes to the statement as its GId parameter; the columns and the handler pass
    // through to the reader unchanged.
    TRowReader::Read(store, Sql::kProductList, columns, handler, {{"GId", group}});
}

}  // namespace Products
