#pragma once

#include <QList>

class TStore;

// The posting marks (Q_AUMapping): which account has posted which article. Each function raises
// StoreError.
namespace PostingMarks {

void Mark(TStore& store, qint64 article, qint64 account);
// The account may post the article again.
void Unmark(TStore& store, qint64 article, qint64 account);
// The articles the account has posted, in key order.
QList<qint64> Of(TStore& store, qint64 account);
int Count(TStore& store);

}  // namespace PostingMarks
