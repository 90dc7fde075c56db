#pragma once

#include <QStringList>

class QSqlDatabase;
class TStore;

// The eight tables and the two settings rows of an empty store.
namespace Schema {

// Creates the tables, their indexes and the settings rows XJCK and WZLK when the store holds
// no table yet; a store that has tables is left as it is. Raises StoreError.
void CreateIfEmpty(QSqlDatabase& db);

// The names of the store's tables, in name order. Raises StoreError.
QStringList Tables(const TStore& store);

}  // namespace Schema
