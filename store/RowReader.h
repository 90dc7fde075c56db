#pragma once

#include <QByteArrayView>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <vector>

// Reads the rows of a SELECT on an open connection straight from SQLite (through the driver on
// other engines), handing on only the named columns, as UTF-8 text, and nothing else; for the long
// lists, whose statements select every column while the list shows a few. Raises StoreError. The
// thread that owns the connection.
class TStore;

class TRowReader {
  public:
    // Each row's values of the wanted columns, in the order named, as UTF-8 that stays valid until
    // the handler returns; a NULL reads as a null view. A long list keeps them as they are and
    // makes text only of the rows it shows.
    using Values = std::vector<QByteArrayView>;
    using RowHandler = std::function<bool(const Values& values)>;
    // A value as text; a NULL gives a null QString.
    static QString Text(QByteArrayView value) {
        return value.isNull() ? QString() : QString::fromUtf8(value);
    }

    // Runs sql on the named connection with its parameters (numbers or texts) bound by name
    // (":name");
    // returns false from the handler to stop early.
    static void Read(const TStore& store, const QString& sql, const QStringList& columns,
                     const RowHandler& handler, const QList<QPair<QString, QVariant>>& params = {});
};
