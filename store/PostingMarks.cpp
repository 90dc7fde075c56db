#include "store/PostingMarks.h"

#include "store/Sql.h"
#include "store/Statement.h"
#include "store/Store.h"

namespace PostingMarks {

void Mark(TStore& store, qint64 article, qint64 account) {
    TStatement(store, Sql::kMarkPosted).Bind("QAId", article).Bind("UId", account).Exec();
}

void Unmark(TStore& store, qint64 article, qint64 account) {
    TStatement(store, Sql::kUnmark).Bind("QAId", article).Bind("UId", account).Exec();
}

QList<qint64> Of(TStore& store, qint64 account) {
    QList<qint64> articles;
    TStatement q(store, Sql::kMarksOf);
    for (q.Bind("UId", account).Open(); !q.Eof(); q.Next()) {
        articles << q.Field(0).toLongLong();
    }
    return articles;
}

int Count(TStore& store) {
    return TStatement(store, Sql::kCountMarks).Open().Field(0).toInt();
}

}  // namespace PostingMarks
