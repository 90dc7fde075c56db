#pragma once

#include <QString>
#include <optional>

#include "store/RowReader.h"

class TStore;

// The generated affiliate codes (Q_TaokeCode). Each function raises StoreError.
namespace Codes {

struct TCodeRow {
    qint64 TId = 0;
    QString TTitle;
    QString TCode;
    qint64 Gid = 0;
};

// Stores a generated code in the group; returns its key.
qint64 Add(TStore& store, qint64 group, const QString& title, const QString& code);
// The code editor's fields; false when no row has the key.
bool Save(TStore& store, qint64 code, const QString& title, const QString& html);
void Delete(TStore& store, qint64 code);
std::optional<TCodeRow> Find(TStore& store, qint64 code);
int Count(TStore& store);

// The code list: the named columns of the group's codes, in key order.
void List(TStore& store, qint64 group, const QStringList& columns,
          const TRowReader::RowHandler& handler);

}  // namespace Codes
