#include "store/Schema.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include "store/Connection.h"
#include "store/Statement.h"
#include "store/StoreError.h"

namespace {

// Yes/No columns hold -1 and 0; AutoNumber keys never reuse a number; AddDate is the local
// time of insertion; every text column compares without regard to letter case.
const char* const kTables[] = {
    "CREATE TABLE Q_TaokeGroup ("
    " GId INTEGER PRIMARY KEY AUTOINCREMENT,"
    " GName TEXT COLLATE NOCASE)",

    "CREATE TABLE Q_Aticles ("
    " AId INTEGER PRIMARY KEY AUTOINCREMENT,"
    " GId INTEGER,"
    " ATitle TEXT COLLATE NOCASE,"
    " ADetailLink TEXT COLLATE NOCASE,"
    " AImageLink TEXT COLLATE NOCASE,"
    " ATaokeCode TEXT COLLATE NOCASE,"
    " APrice TEXT COLLATE NOCASE,"
    " AYongjin TEXT COLLATE NOCASE,"
    " ATuiCount TEXT COLLATE NOCASE,"
    " IsShop INTEGER NOT NULL DEFAULT 0,"
    " ATaokeLink TEXT COLLATE NOCASE,"
    " AHtmlContent TEXT COLLATE NOCASE,"
    " IsChuli INTEGER NOT NULL DEFAULT 0,"
    " IsSuccess INTEGER NOT NULL DEFAULT 0,"
    " AddDate TEXT DEFAULT (strftime('%Y-%m-%d %H:%M:%S','now','localtime')))",

    "CREATE TABLE Q_QAticles ("
    " AId INTEGER PRIMARY KEY AUTOINCREMENT,"
    " GId INTEGER,"
    " ATitle TEXT COLLATE NOCASE,"
    " ALink TEXT COLLATE NOCASE,"
    " IsChuli INTEGER NOT NULL DEFAULT 0,"
    " IsSuccess INTEGER NOT NULL DEFAULT 0,"
    " IsPost INTEGER NOT NULL DEFAULT 0,"
    " AddDate TEXT DEFAULT (strftime('%Y-%m-%d %H:%M:%S','now','localtime')))",

    "CREATE TABLE Q_TaokeCode ("
    " TId INTEGER PRIMARY KEY AUTOINCREMENT,"
    " TTitle TEXT COLLATE NOCASE,"
    " TCode TEXT COLLATE NOCASE,"
    " Gid INTEGER,"
    " AddDate TEXT DEFAULT (strftime('%Y-%m-%d %H:%M:%S','now','localtime')),"
    " IsUsed INTEGER NOT NULL DEFAULT 0)",

    "CREATE TABLE Q_Rules ("
    " RId INTEGER PRIMARY KEY AUTOINCREMENT,"
    " RName TEXT COLLATE NOCASE,"
    " RCode TEXT COLLATE NOCASE)",

    "CREATE TABLE Q_BlogUsers ("
    " UId INTEGER PRIMARY KEY AUTOINCREMENT,"
    " GId INTEGER,"
    " BlogType INTEGER,"
    " BlogUserName TEXT COLLATE NOCASE,"
    " BlogPassWord TEXT COLLATE NOCASE,"
    " BlogTitle TEXT COLLATE NOCASE,"
    " Active INTEGER NOT NULL DEFAULT 0)",

    "CREATE TABLE Q_AUMapping ("
    " QAId INTEGER,"
    " UId INTEGER)",

    "CREATE TABLE Q_SysParams ("
    " ParamName TEXT COLLATE NOCASE,"
    " ParamValue TEXT COLLATE NOCASE)",

    // The lookups the runs make row by row: products and articles by group, the harvest's and
    // the collection's existence tests, and the posting marks of an account.
    "CREATE INDEX IX_Aticles_Group ON Q_Aticles(GId, ATaokeCode)",
    "CREATE INDEX IX_QAticles_Group ON Q_QAticles(GId, ATitle)",
    "CREATE INDEX IX_TaokeCode_Group ON Q_TaokeCode(Gid)",
    "CREATE INDEX IX_AUMapping_User ON Q_AUMapping(UId, QAId)",

    "INSERT INTO Q_SysParams(ParamName, ParamValue) VALUES('XJCK', '')",
    "INSERT INTO Q_SysParams(ParamName, ParamValue) VALUES('WZLK', '')",
};

}  // namespace

namespace Schema {

namespace {

bool HasTables(QSqlDatabase& db) {
    QSqlQuery count(db);
    if (!count.exec("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table'") || !count.next()) {
        throw StoreError(count.lastError().text());
    }
    const bool tables = count.value(0).toInt() > 0;
    count.finish();
    return tables;
}

}  // namespace

void CreateIfEmpty(QSqlDatabase& db) {
    // A store that has its tables is only read: thirty posting tasks opening their connections
    // at once would otherwise queue for the write lock one after another.
    if (HasTables(db)) {
        return;
    }
    // The immediate transaction keeps two connections that open a new store at once from both
    // creating it: the second finds the tables made.
    StoreConnection::Exec(db, "BEGIN IMMEDIATE");
    try {
        if (!HasTables(db)) {
            for (const char* statement : kTables) {
                StoreConnection::Exec(db, QString::fromUtf8(statement));
            }
        }
        StoreConnection::Exec(db, "COMMIT");
    } catch (...) {
        QSqlQuery(db).exec("ROLLBACK");
        throw;
    }
}

QStringList Tables(const TStore& store) {
    // engine: the catalogue
    TStatement q(store, "SELECT name FROM sqlite_master WHERE type = 'table' AND name LIKE "
                        "'Q\\_%' ESCAPE '\\' ORDER BY name");
    QStringList names;
    for (q.Open(); !q.Eof(); q.Next()) {
        names << q.Field(0).toString();
    }
    return names;
}

}  // namespace Schema
