#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <vector>

// Reads the rows of a SELECT on an open connection straight from SQLite (through the driver on
// other engines), converting only the named columns, as text, and nothing else; for the long lists,
// whose statements select every column while the list shows a few. Raises StoreError. The thread
// that owns the connection.
class TStore;

class TRowReader {
  public:
    // Each row's values of the wanted columns, in the order named; a NULL reads as a null QString.
    using RowHandler = std::function<bool(std::vector<QString>& values)>;

    // Runs sql on the named connection with its parameters (numbers or texts) bound by name
    // (":name");
    // returns false from the handler to stop early.
    static void Read(const TStore& store, const QString& sql, const QStringList& columns,
                     const RowHandler& handler, const QList<QPair<QString, QVariant>>& params = {});
};
