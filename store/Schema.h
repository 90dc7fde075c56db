#pragma once

#include <QStringList>

class QSqlDatabase;
class TStore;

// The tables and the two settings rows of a store.
namespace Schema {

// Creates the tables, their indexes and the settings rows XJCK and WZLK when the store holds
// no table yet, and adds what a store made by an earlier version lacks (the posting claims and
// history, the posting marks' key); nothing a store holds is dropped. Raises StoreError.
void CreateOrUpgrade(QSqlDatabase& db);

// The names of the store's tables, in name order. Raises StoreError.
QStringList Tables(const TStore& store);

}  // namespace Schema
