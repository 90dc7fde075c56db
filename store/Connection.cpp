#include "store/Connection.h"

#include <sqlite3.h>

#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <atomic>

#include "store/AppFolder.h"
#include "store/Schema.h"
#include "store/StoreError.h"

namespace {

bool IsAscii(const unsigned char* p, int n) {
    for (int i = 0; i < n; ++i) {
        if (p[i] >= 0x80) {
            return false;
        }
    }
    return true;
}

// Text order ignoring letter case for every script; SQLite's own NOCASE folds ASCII only.
int UnicaseCompare(void*, int n1, const void* s1, int n2, const void* s2) {
    const auto* a = static_cast<const unsigned char*>(s1);
    const auto* b = static_cast<const unsigned char*>(s2);
    if (IsAscii(a, n1) && IsAscii(b, n2)) {
        const int n = std::min(n1, n2);
        for (int i = 0; i < n; ++i) {
            const int ca = (a[i] >= 'A' && a[i] <= 'Z') ? a[i] + 32 : a[i];
            const int cb = (b[i] >= 'A' && b[i] <= 'Z') ? b[i] + 32 : b[i];
            if (ca != cb) {
                return ca < cb ? -1 : 1;
            }
        }
        return n1 == n2 ? 0 : (n1 < n2 ? -1 : 1);
    }
    const QString qa = QString::fromUtf8(reinterpret_cast<const char*>(a), n1);
    const QString qb = QString::fromUtf8(reinterpret_cast<const char*>(b), n2);
    const int c = QString::compare(qa, qb, Qt::CaseInsensitive);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// LIKE with "%" and "_" and an optional escape character, on case-folded text.
bool LikeMatch(const QString& pattern, qsizetype p, const QString& text, qsizetype t,
               QChar escape) {
    while (p < pattern.size()) {
        const QChar c = pattern[p];
        if (!escape.isNull() && c == escape && p + 1 < pattern.size()) {
            if (t >= text.size() || text[t] != pattern[p + 1]) {
                return false;
            }
            p += 2;
            ++t;
            continue;
        }
        if (c == '%') {
            while (p < pattern.size() && pattern[p] == '%') {
                ++p;
            }
            if (p == pattern.size()) {
                return true;
            }
            for (qsizetype k = t; k <= text.size(); ++k) {
                if (LikeMatch(pattern, p, text, k, escape)) {
                    return true;
                }
            }
            return false;
        }
        if (t >= text.size()) {
            return false;
        }
        if (c != '_' && c != text[t]) {
            return false;
        }
        ++p;
        ++t;
    }
    return t == text.size();
}

QString ArgText(sqlite3_value* v) {
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return bytes ? QString::fromUtf8(bytes, sqlite3_value_bytes(v)) : QString();
}

void UnicaseLike(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    QChar escape;
    if (argc == 3) {
        const QString e = ArgText(argv[2]);
        if (e.size() != 1) {
            sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
            return;
        }
        escape = e[0].toCaseFolded();
    }
    const QString pattern = ArgText(argv[0]).toCaseFolded();
    const QString text = ArgText(argv[1]).toCaseFolded();
    sqlite3_result_int(ctx, LikeMatch(pattern, 0, text, 0, escape) ? 1 : 0);
}

sqlite3* DriverHandle(const QSqlDatabase& db) {
    const QVariant v = db.driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0) {
        return nullptr;
    }
    return *static_cast<sqlite3* const*>(v.constData());
}

void SetUp(QSqlDatabase& db) {
    sqlite3* handle = DriverHandle(db);
    if (handle == nullptr) {
        throw StoreError("the store's driver gives no SQLite handle");
    }
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    if (sqlite3_create_collation(handle, "NOCASE", SQLITE_UTF8, nullptr, UnicaseCompare) !=
            SQLITE_OK ||
        sqlite3_create_function(handle, "like", 2, flags, nullptr, UnicaseLike, nullptr, nullptr) !=
            SQLITE_OK ||
        sqlite3_create_function(handle, "like", 3, flags, nullptr, UnicaseLike, nullptr, nullptr) !=
            SQLITE_OK) {
        throw StoreError(QString("cannot set up the store: ") + sqlite3_errmsg(handle));
    }
    sqlite3_busy_timeout(handle, StoreConnection::BusyTimeoutMs());
    StoreConnection::Exec(db, "PRAGMA journal_mode=WAL");
    StoreConnection::Exec(db, "PRAGMA synchronous=NORMAL");
    Schema::CreateOrUpgrade(db);
}

}  // namespace

namespace StoreConnection {

namespace {
std::atomic<int> gBusyTimeoutMs{kBusyTimeoutMs};
std::atomic<bool> gReadOnly{false};
}  // namespace

void SetReadOnly(bool readOnly) {
    gReadOnly = readOnly;
}

void SetBusyTimeoutMs(int ms) {
    gBusyTimeoutMs = ms;
}

int BusyTimeoutMs() {
    return gBusyTimeoutMs;
}

QString DatabasePath() {
    return AppFolder::File("db/QTaokeDB.sqlite");
}

QSqlDatabase Open(const QString& name) {
    if (QSqlDatabase::contains(name)) {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        if (db.isOpen()) {
            return db;
        }
    }
    const QString path = DatabasePath();
    // Every start finds the side-file folders, also when one was removed since; one that
    // cannot be made is told by the start itself.
    AppFolder::EnsureLayout();
    QSqlDatabase db = QSqlDatabase::contains(name) ? QSqlDatabase::database(name, false)
                                                   : QSqlDatabase::addDatabase("QSQLITE", name);
    db.setDatabaseName(path);
    db.setConnectOptions(QString("QSQLITE_BUSY_TIMEOUT=%1%2")
                             .arg(BusyTimeoutMs())
                             .arg(gReadOnly ? ";QSQLITE_OPEN_READONLY" : ""));
    if (!db.open()) {
        const QString error = db.lastError().text();
        throw StoreError("无法打开数据库 " + path + "：" + error);
    }
    try {
        SetUp(db);
    } catch (...) {
        db.close();
        throw;
    }
    return db;
}

sqlite3* Handle(const QSqlDatabase& db) {
    return DriverHandle(db);
}

void Exec(QSqlDatabase& db, const QString& text) {
    QSqlQuery query(db);
    if (!query.exec(text)) {
        throw StoreError(query.lastError().text() + " in: " + text);
    }
}

void Close(const QString& name) {
    if (!QSqlDatabase::contains(name)) {
        return;
    }
    {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

}  // namespace StoreConnection
