/*
 * Copies every table of the data folder's store into an empty PostgreSQL store, then checks the
 * result. Copy checks the target's engine and the source file, opens both stores, and within one
 * serialized transaction refuses a non-empty target and runs CopyTable for each table in
 * dependency order. CopyTable reads keyed tables in key-ordered batches and moves each table's
 * serial sequence past the copied keys. CopyRows inserts each row by its column names and stores
 * any side file of its row in Q_Texts. After the commit, row counts per table and the text count
 * are compared and returned.
 */
#include "store/StoreCopy.h"

#include <QFileInfo>
#include <QStringList>

#include "store/Statement.h"
#include "store/Store.h"
#include "store/StoreError.h"
#include "store/TextFile.h"
#include "store/Texts.h"

namespace StoreCopy {

namespace {

// Texts needs Key, since a row's side file is found by the row's key.
struct TTable {
    const char* Name;
    const char* Key;  // nullptr: no key of its own
    bool Texts;       // its rows' side files (descriptions, article texts) go along
};

// In an order in which no row comes before one it names.
const TTable kTables[] = {
    {"Q_TaokeGroup", "GId", false},  {"Q_Rules", "RId", false},
    {"Q_Aticles", "AId", true},      {"Q_QAticles", "AId", true},
    {"Q_TaokeCode", "TId", false},   {"Q_BlogUsers", "UId", false},
    {"Q_AUMapping", nullptr, false}, {"Q_PostHistory", "HId", false},
    {"Q_PostClaims", "CId", false},  {"Q_SysParams", nullptr, false},
};

// Rows per read: 1200 rows are read as 500, 500 and 200, then an empty read ends the loop.
constexpr int kBatch = 500;

qint64 Count(const TStore& store, const QString& table) {
    return TStatement(store, "SELECT COUNT(*) FROM " + table).Open().Field(0).toLongLong();
}

// Q_Texts is checked too, because the text count compared after the copy must come from this copy
// alone.
void RefuseUnlessEmpty(const TStore& target) {
    for (const TTable& table : kTables) {
        if (QString(table.Name) == "Q_SysParams") {
            continue;  // every new store has its two settings rows
        }
        if (const qint64 rows = Count(target, table.Name); rows > 0) {
            throw StoreError(QString("目标数据库不是空的（%1 有 %2 行），没有复制任何数据")
                                 .arg(table.Name)
                                 .arg(rows));
        }
    }
    if (const qint64 rows = Count(target, "Q_Texts"); rows > 0) {
        throw StoreError(
            QString("目标数据库不是空的（Q_Texts 有 %1 行），没有复制任何数据").arg(rows));
    }
}

// Columns A and B give "INSERT INTO T(A,B)VALUES(:A,:B)"; the names come from the source rows, so
// the target needs columns of the same names.
QString InsertText(const QString& table, const QStringList& columns) {
    QStringList names;
    for (const QString& column : columns) {
        names << ":" + column;
    }
    return "INSERT INTO " + table + "(" + columns.join(',') + ")VALUES(" + names.join(',') + ")";
}

// Copies the rows of one batch; returns the highest key copied.
qint64 CopyRows(TStatement& rows, TStore& target, const TTable& table, TCopied& copied) {
    const QStringList columns = rows.FieldNames();
    TStatement insert(target, InsertText(table.Name, columns));
    // Keyless tables return -1, which only keyed tables use as the next batch's lower bound.
    qint64 last = -1;
    for (rows.First(); !rows.Eof(); rows.Next()) {
        for (int c = 0; c < columns.size(); ++c) {
            insert.Bind(columns[c], rows.Field(c));
        }
        insert.Exec();
        if (table.Key) {
            last = rows.FieldByName(table.Key).toLongLong();
        }
        if (table.Texts) {
            // Q_Aticles rows carry detail files and Q_QAticles rows article files, each found by
            // the row's key.
            const bool detail = QString(table.Name) == "Q_Aticles";
            const QString file = detail ? TextFile::DetailPath(last) : TextFile::ArticlePath(last);
            if (QFileInfo::exists(file)) {
                Texts::Save(target, detail ? Texts::TKind::Detail : Texts::TKind::Article, last,
                            TextFile::Read(file));
                ++copied.Texts;
            }
        }
    }
    return last;
}

void CopyTable(const TStore& source, TStore& target, const TTable& table, TCopied& copied) {
    // Replaces the settings rows the new store starts with, so the source's rows don't sit beside
    // them.
    if (QString(table.Name) == "Q_SysParams") {
        TStatement(target, "DELETE FROM Q_SysParams").Exec();
    }
    if (!table.Key) {
        TStatement rows(source, QString("SELECT * FROM ") + table.Name);
        rows.Open();
        CopyRows(rows, target, table, copied);
        return;
    }
    // In batches by key: a large store is never all in memory.
    TStatement rows(source, QString("SELECT * FROM %1 WHERE %2 > :After ORDER BY %2 LIMIT %3")
                                .arg(table.Name, table.Key)
                                .arg(kBatch));
    // Starting at -1, the first batch takes keys of 0 and up; each later one starts after the last
    // key copied.
    qint64 after = -1;
    for (;;) {
        rows.Bind("After", after).Open();
        if (rows.RecordCount() == 0) {
            break;
        }
        after = CopyRows(rows, target, table, copied);
    }
    // New rows go on after the copied keys.
    TStatement(target, QString("SELECT setval(pg_get_serial_sequence('%1', '%2'), (SELECT "
                               "COALESCE(MAX(%2), 0) FROM %1) + 1, false)")
                           .arg(table.Name, QString(table.Key).toLower()))
        .Open();
}

}  // namespace

TCopied Copy(const StoreConnection::TAddress& target,
             const std::function<void(const QString& table)>& progress) {
    if (target.Engine != StoreConnection::TEngine::Postgres) {
        throw StoreError("只能复制到 PostgreSQL 数据库（postgresql://…）");
    }
    if (!QFileInfo::exists(StoreConnection::DatabasePath())) {
        throw StoreError("数据文件夹里没有数据库：" + StoreConnection::DatabasePath());
    }
    const TStore source{StoreConnection::TAddress{}};
    TStore destination{target};
    TCopied copied;
    {
        // The emptiness check and every insert form one unit, committed only once every table is
        // copied.
        TTransaction transaction(destination, TTransaction::TMode::Serialized);
        RefuseUnlessEmpty(destination);
        for (const TTable& table : kTables) {
            if (progress) {
                progress(table.Name);
            }
            CopyTable(source, destination, table, copied);
        }
        transaction.Commit();
    }
    // Counted after the commit: a mismatch raises StoreError, but the copied rows stay in the
    // target.
    for (const TTable& table : kTables) {
        const qint64 from = Count(source, table.Name);
        const qint64 to = Count(destination, table.Name);
        if (from != to) {
            throw StoreError(QString("复制后 %1 的行数不同：原有 %2 行，目标 %3 行")
                                 .arg(table.Name)
                                 .arg(from)
                                 .arg(to));
        }
        copied.Rows << qMakePair(QString(table.Name), to);
    }
    // copied.Texts counts the side files that existed and were saved, so it must equal the
    // target's Q_Texts rows.
    if (const qint64 texts = Count(destination, "Q_Texts"); texts != copied.Texts) {
        throw StoreError(
            QString("复制后文本数不同：复制了 %1 篇，目标有 %2 篇").arg(copied.Texts).arg(texts));
    }
    return copied;
}

}  // namespace StoreCopy
