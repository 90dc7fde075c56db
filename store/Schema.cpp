#include "store/Schema.h"

#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <vector>

#include "store/Connection.h"
#include "store/Statement.h"
#include "store/Store.h"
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

// What later versions add to a store, each under the name that shows it is there. A store made
// by an earlier version gets them when it is opened; nothing it holds is dropped.
struct TAddition {
    const char* Name;
    std::vector<const char*> Statements;
};
const TAddition kAdditions[] = {
    // A posting mark says once that an account posted an article: marks a store holds twice
    // are merged before the key is made.
    {"UX_AUMapping",
     {"DELETE FROM Q_AUMapping WHERE rowid NOT IN (SELECT MIN(rowid) FROM Q_AUMapping GROUP BY "
      "QAId, UId)",
      "CREATE UNIQUE INDEX UX_AUMapping ON Q_AUMapping(QAId, UId)"}},
    // The claim on an (article, account) pair, taken before its post goes out: "posting" while
    // the post is under way (or when the program ended during it), "unknown" when no whole
    // answer came, "posted" once confirmed. One claim a pair, ever, unless it is released.
    {"Q_PostClaims",
     {"CREATE TABLE Q_PostClaims ("
      " CId INTEGER PRIMARY KEY AUTOINCREMENT,"
      " QAId INTEGER NOT NULL,"
      " UId INTEGER NOT NULL,"
      " State TEXT NOT NULL,"
      " Machine TEXT,"
      " HId INTEGER,"
      " ClaimedAt TEXT DEFAULT (strftime('%Y-%m-%d %H:%M:%S','now','localtime')))",
      "CREATE UNIQUE INDEX UX_PostClaims ON Q_PostClaims(QAId, UId)"}},
    // Every post attempt: who posted what where, from when to when, with what outcome.
    {"Q_PostHistory",
     {"CREATE TABLE Q_PostHistory ("
      " HId INTEGER PRIMARY KEY AUTOINCREMENT,"
      " QAId INTEGER,"
      " UId INTEGER,"
      " BlogType INTEGER,"
      " Title TEXT,"
      " Started TEXT,"
      " Ended TEXT,"
      " Outcome TEXT,"
      " Reason TEXT,"
      " Machine TEXT)",
      "CREATE INDEX IX_PostHistory_User ON Q_PostHistory(UId, Started)"}},
    // A group's products and articles in key order straight from an index: without it a long
    // list is copied whole into a sorter before its first row is read.
    {"IX_Aticles_GroupKey", {"CREATE INDEX IX_Aticles_GroupKey ON Q_Aticles(GId, AId)"}},
    {"IX_QAticles_GroupKey", {"CREATE INDEX IX_QAticles_GroupKey ON Q_QAticles(GId, AId)"}},
};

// The same tables on a PostgreSQL store shared by a team, made whole in one go. Text columns
// are citext, which compares without regard to letter case as NOCASE does on SQLite; the keys
// are identity columns that never reuse a number; AddDate is the writer's local time (each
// connection sets the machine's time zone). The texts that a single machine keeps in side files
// live in Q_Texts, so a machine that did not collect an article can post it.
const char* const kPostgresTables[] = {
    "CREATE EXTENSION IF NOT EXISTS citext",

    "CREATE TABLE Q_TaokeGroup ("
    " GId INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,"
    " GName CITEXT)",

    "CREATE TABLE Q_Aticles ("
    " AId INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,"
    " GId INTEGER,"
    " ATitle CITEXT,"
    " ADetailLink CITEXT,"
    " AImageLink CITEXT,"
    " ATaokeCode CITEXT,"
    " APrice CITEXT,"
    " AYongjin CITEXT,"
    " ATuiCount CITEXT,"
    " IsShop INTEGER NOT NULL DEFAULT 0,"
    " ATaokeLink CITEXT,"
    " AHtmlContent CITEXT,"
    " IsChuli INTEGER NOT NULL DEFAULT 0,"
    " IsSuccess INTEGER NOT NULL DEFAULT 0,"
    " AddDate TEXT DEFAULT to_char(localtimestamp, 'YYYY-MM-DD HH24:MI:SS'))",

    "CREATE TABLE Q_QAticles ("
    " AId INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,"
    " GId INTEGER,"
    " ATitle CITEXT,"
    " ALink CITEXT,"
    " IsChuli INTEGER NOT NULL DEFAULT 0,"
    " IsSuccess INTEGER NOT NULL DEFAULT 0,"
    " IsPost INTEGER NOT NULL DEFAULT 0,"
    " AddDate TEXT DEFAULT to_char(localtimestamp, 'YYYY-MM-DD HH24:MI:SS'))",

    "CREATE TABLE Q_TaokeCode ("
    " TId INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,"
    " TTitle CITEXT,"
    " TCode CITEXT,"
    " Gid INTEGER,"
    " AddDate TEXT DEFAULT to_char(localtimestamp, 'YYYY-MM-DD HH24:MI:SS'),"
    " IsUsed INTEGER NOT NULL DEFAULT 0)",

    "CREATE TABLE Q_Rules ("
    " RId INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,"
    " RName CITEXT,"
    " RCode CITEXT)",

    "CREATE TABLE Q_BlogUsers ("
    " UId INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,"
    " GId INTEGER,"
    " BlogType INTEGER,"
    " BlogUserName CITEXT,"
    " BlogPassWord CITEXT,"
    " BlogTitle CITEXT,"
    " Active INTEGER NOT NULL DEFAULT 0)",

    "CREATE TABLE Q_AUMapping ("
    " QAId INTEGER,"
    " UId INTEGER)",

    "CREATE TABLE Q_SysParams ("
    " ParamName CITEXT,"
    " ParamValue CITEXT)",

    "CREATE INDEX IX_Aticles_Group ON Q_Aticles(GId, ATaokeCode)",
    "CREATE INDEX IX_QAticles_Group ON Q_QAticles(GId, ATitle)",
    "CREATE INDEX IX_TaokeCode_Group ON Q_TaokeCode(Gid)",
    "CREATE UNIQUE INDEX UX_AUMapping ON Q_AUMapping(QAId, UId)",

    "CREATE TABLE Q_PostClaims ("
    " CId INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,"
    " QAId INTEGER NOT NULL,"
    " UId INTEGER NOT NULL,"
    " State TEXT NOT NULL,"
    " Machine TEXT,"
    " HId INTEGER,"
    " ClaimedAt TEXT DEFAULT to_char(localtimestamp, 'YYYY-MM-DD HH24:MI:SS'))",
    "CREATE UNIQUE INDEX UX_PostClaims ON Q_PostClaims(QAId, UId)",

    "CREATE TABLE Q_PostHistory ("
    " HId INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,"
    " QAId INTEGER,"
    " UId INTEGER,"
    " BlogType INTEGER,"
    " Title TEXT,"
    " Started TEXT,"
    " Ended TEXT,"
    " Outcome TEXT,"
    " Reason TEXT,"
    " Machine TEXT)",
    "CREATE INDEX IX_PostHistory_User ON Q_PostHistory(UId, Started)",

    "CREATE TABLE Q_Texts ("
    " Kind TEXT NOT NULL,"
    " Id INTEGER NOT NULL,"
    " Content TEXT NOT NULL,"
    " PRIMARY KEY (Kind, Id))",

    "INSERT INTO Q_SysParams(ParamName, ParamValue) VALUES('XJCK', '')",
    "INSERT INTO Q_SysParams(ParamName, ParamValue) VALUES('WZLK', '')",
};

// The table whose presence says a PostgreSQL store's tables are made: it is made last.
constexpr char kPostgresLastTable[] = "q_texts";

// What later versions add to a PostgreSQL store, under the (folded) name that shows it is there.
struct TPostgresAddition {
    const char* Name;
    const char* Statement;
};
const TPostgresAddition kPostgresAdditions[] = {
    {"ix_aticles_groupkey",
     "CREATE INDEX IF NOT EXISTS IX_Aticles_GroupKey ON Q_Aticles(GId, AId)"},
    {"ix_qaticles_groupkey",
     "CREATE INDEX IF NOT EXISTS IX_QAticles_GroupKey ON Q_QAticles(GId, AId)"},
};

bool PostgresComplete(const QSet<QString>& names) {
    if (!names.contains(kPostgresLastTable)) {
        return false;
    }
    for (const TPostgresAddition& addition : kPostgresAdditions) {
        if (!names.contains(addition.Name)) {
            return false;
        }
    }
    return true;
}

// Every store's first write takes this lock, so that machines opening a new store at once do
// not both create it: the second finds it made.
constexpr char kPostgresSchemaLock[] = "SELECT pg_advisory_xact_lock(20240611)";

bool IsPostgres(const QSqlDatabase& db) {
    return db.driverName() == "QPSQL";
}

}  // namespace

namespace Schema {

namespace {

// The names of the store's tables and indexes; lower case on PostgreSQL, which folds them.
QSet<QString> Names(QSqlDatabase& db) {
    QSqlQuery names(db);
    const char* catalogue = IsPostgres(db) ? "SELECT relname FROM pg_class WHERE relnamespace = "
                                             "current_schema()::regnamespace"
                                           : "SELECT name FROM sqlite_master";
    if (!names.exec(catalogue)) {
        throw StoreError(names.lastError().text());
    }
    QSet<QString> found;
    while (names.next()) {
        found.insert(names.value(0).toString());
    }
    names.finish();
    return found;
}

bool Complete(const QSet<QString>& names) {
    if (!names.contains("Q_TaokeGroup")) {
        return false;
    }
    for (const TAddition& addition : kAdditions) {
        if (!names.contains(addition.Name)) {
            return false;
        }
    }
    return true;
}

// Only the owner of a table may index it: others need not queue for the schema lock to fail.
bool OwnsTables(QSqlDatabase& db) {
    QSqlQuery owner(db);
    return owner.exec(
               "SELECT pg_has_role(tableowner, 'USAGE') FROM pg_tables WHERE schemaname = "
               "current_schema() AND tablename = 'q_aticles'") &&
           owner.next() && owner.value(0).toBool();
}

}  // namespace

void CreatePostgres(QSqlDatabase& db) {
    const QSet<QString> found = Names(db);
    if (PostgresComplete(found)) {
        return;
    }
    // A store made by an earlier version lacks only indexes: whoever may create them adds them.
    // The store works without them, only slower, so a user without the right goes on as before.
    const bool tablesMade = found.contains(kPostgresLastTable);
    if (tablesMade && !OwnsTables(db)) {
        return;
    }
    // Made whole or not at all: a user without the right to create tables leaves nothing behind.
    if (!db.transaction()) {
        throw StoreError(db.lastError().text());
    }
    try {
        StoreConnection::Exec(db, kPostgresSchemaLock);
        const QSet<QString> names = Names(db);
        if (!names.contains(kPostgresLastTable)) {
            for (const char* statement : kPostgresTables) {
                StoreConnection::Exec(db, QString::fromUtf8(statement));
            }
        }
        for (const TPostgresAddition& addition : kPostgresAdditions) {
            if (!names.contains(addition.Name)) {
                StoreConnection::Exec(db, QString::fromUtf8(addition.Statement));
            }
        }
        if (!db.commit()) {
            throw StoreError(db.lastError().text());
        }
    } catch (const StoreError&) {
        db.rollback();
        if (!tablesMade) {
            throw;
        }
    } catch (...) {
        db.rollback();
        throw;
    }
}

void CreateOrUpgrade(QSqlDatabase& db) {
    if (IsPostgres(db)) {
        CreatePostgres(db);
        return;
    }
    // A store that has all it needs is only read: thirty posting tasks opening their
    // connections at once would otherwise queue for the write lock one after another.
    if (Complete(Names(db))) {
        return;
    }
    // The immediate transaction keeps two connections that open a store at once from both
    // changing it: the second finds it done.
    StoreConnection::Exec(db, "BEGIN IMMEDIATE");
    try {
        const QSet<QString> names = Names(db);
        if (!names.contains("Q_TaokeGroup")) {
            for (const char* statement : kTables) {
                StoreConnection::Exec(db, QString::fromUtf8(statement));
            }
        }
        for (const TAddition& addition : kAdditions) {
            if (!names.contains(addition.Name)) {
                for (const char* statement : addition.Statements) {
                    StoreConnection::Exec(db, QString::fromUtf8(statement));
                }
            }
        }
        StoreConnection::Exec(db, "COMMIT");
    } catch (...) {
        QSqlQuery(db).exec("ROLLBACK");
        throw;
    }
}

QStringList Tables(const TStore& store) {
    // PostgreSQL folds the names to lower case: they are told as they were created.
    static const QStringList kNames = {
        "Q_AUMapping", "Q_Aticles",   "Q_BlogUsers", "Q_PostClaims", "Q_PostHistory", "Q_QAticles",
        "Q_Rules",     "Q_SysParams", "Q_TaokeCode", "Q_TaokeGroup", "Q_Texts"};
    const bool postgres = store.Postgres();
    TStatement q(store, postgres ? "SELECT table_name FROM information_schema.tables WHERE "
                                   "table_schema = current_schema() ORDER BY table_name"
                                 : "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY "
                                   "name");
    QStringList names;
    for (q.Open(); !q.Eof(); q.Next()) {
        const QString name = q.Field(0).toString();
        for (const QString& known : kNames) {
            if (known.compare(name, Qt::CaseInsensitive) == 0) {
                names << known;
            }
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace Schema
