#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <functional>

#include "store/Connection.h"

// Moving a data folder's store to a shared one: every row of the folder's SQLite file with its
// key, and the side files' texts, into an empty PostgreSQL store. On the calling thread.
namespace StoreCopy {

struct TCopied {
    QList<QPair<QString, qint64>> Rows;  // table -> rows, in copying order
    qint64 Texts = 0;                    // descriptions and article texts
};

// Copies in one transaction, then checks that the target holds as many rows of each table as
// the source. Raises StoreError when the folder has no store, the target is not empty (settings
// rows aside), or a count differs; the target then holds nothing of the copy. progress is told
// each table as it is begun.
TCopied Copy(const StoreConnection::TAddress& target,
             const std::function<void(const QString& table)>& progress = {});

}  // namespace StoreCopy
