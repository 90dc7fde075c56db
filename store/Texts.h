#pragma once

#include <QHash>
#include <QList>
#include <QString>

class TStore;

// The long texts of the records: a product's description, read from its page by the code fetch,
// and an article's text, read from its page by the collection. A store of one machine keeps
// them in the data folder's side files (TBDetails/<AId>.txt, Aticles/<AId>.txt); a shared store
// keeps them in its own table, so that a machine that did not collect an article can post it.
// On the thread that owns the store.
namespace Texts {

enum class TKind { Detail, Article };

// Whether the texts live in the store: the tasks then hand them to their run, which stores them
// with the record, instead of writing side files on their own threads.
bool InStore();

// Creates or replaces the text, its lines ending in CR LF as a side file's do. Raises StoreError.
void Save(TStore& store, TKind kind, qint64 id, QString text);

// The text, or an empty one when there is none. Raises StoreError when it cannot be read.
QString Find(TStore& store, TKind kind, qint64 id);

// The texts of several records at once, by key; a record without one has an empty text. One
// statement on a shared store. Raises StoreError when they cannot be read.
QHash<qint64, QString> FindAll(TStore& store, TKind kind, const QList<qint64>& ids);

// The text; raises StoreError when there is none.
QString Read(TStore& store, TKind kind, qint64 id);

}  // namespace Texts
