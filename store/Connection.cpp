#include "store/Connection.h"

#include <sys/socket.h>
#include <sys/stat.h>

#include <cerrno>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <QAtomicInteger>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimeZone>
#include <QUrl>
#include <QUrlQuery>
#include <atomic>
#include <mutex>

#include "base/SharedLibrary.h"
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

void SetUpSqlite(QSqlDatabase& db) {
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

// The session's settings, sent with the log-in rather than as statements of their own: the
// posting tasks open their connections at once, and each round trip is paid thirty times. The
// stored dates are the local times of the machine that wrote them, as on SQLite.
QString PostgresOptions() {
    QString options = QString("-c lock_timeout=%1 -c client_min_messages=warning")
                          .arg(StoreConnection::BusyTimeoutMs());
    const QString zone = QString::fromLatin1(QTimeZone::systemTimeZoneId());
    static const QRegularExpression plain("^[A-Za-z0-9_+\\-/]+$");
    if (plain.match(zone).hasMatch()) {
        options += " -c TimeZone=" + zone;
    }
    return "options='" + options + "'";
}

// The stores this process found complete: a connection opened later skips the catalogue.
bool KnownComplete(const QString& address, bool complete = false) {
    static std::mutex lock;
    static QSet<QString> known;
    const std::lock_guard<std::mutex> guard(lock);
    if (complete) {
        known.insert(address);
    }
    return known.contains(address);
}

// libpq's entry points, looked up once a PostgreSQL session is at hand: its driver has loaded
// the library by then, and a program on SQLite never loads it nor what it needs in turn. Named
// as the functions without their prefix.
struct TPq {
    decltype(&::PQserverVersion) serverVersion;
    decltype(&::PQstatus) status;
    decltype(&::PQconsumeInput) consumeInput;
    decltype(&::PQsocket) socket;
    decltype(&::PQtransactionStatus) transactionStatus;
    decltype(&::PQisBusy) isBusy;
    decltype(&::PQgetResult) getResult;
    decltype(&::PQclear) clear;
    decltype(&::PQbackendPID) backendPID;
};

const TPq& Pq() {
    static const TPq pq = [] {
        static const TSharedLibrary library("libpq.so.5");
        TPq p{};
#define VELTRO_PQ_ENTRY(name) p.name = library.Get<decltype(p.name)>("PQ" #name)
        VELTRO_PQ_ENTRY(serverVersion);
        VELTRO_PQ_ENTRY(status);
        VELTRO_PQ_ENTRY(consumeInput);
        VELTRO_PQ_ENTRY(socket);
        VELTRO_PQ_ENTRY(transactionStatus);
        VELTRO_PQ_ENTRY(isBusy);
        VELTRO_PQ_ENTRY(getResult);
        VELTRO_PQ_ENTRY(clear);
        VELTRO_PQ_ENTRY(backendPID);
#undef VELTRO_PQ_ENTRY
        return p;
    }();
    return pq;
}

PGconn* PostgresHandle(const QSqlDatabase& db) {
    if (!db.isValid() || db.driver() == nullptr) {
        return nullptr;
    }
    const QVariant v = db.driver()->handle();
    // The driver names the type as libpq declares it.
    if (!v.isValid() ||
        (qstrcmp(v.typeName(), "pg_conn*") != 0 && qstrcmp(v.typeName(), "PGconn*") != 0)) {
        return nullptr;
    }
    return *static_cast<PGconn* const*>(v.constData());
}

void SetUpPostgres(QSqlDatabase& db, const QString& address) {
    // Every statement is prepared and looks its rows up by key or group: the server plans each
    // once for the session instead of again at each execution (a tenth of its time in a team's
    // publishing run). Servers before 12 plan as they always did.
    if (const PGconn* handle = PostgresHandle(db);
        handle != nullptr && Pq().serverVersion(handle) >= 120000) {
        StoreConnection::Exec(db, "SET plan_cache_mode = force_generic_plan");
    }
    if (!KnownComplete(address)) {
        Schema::CreateOrUpgrade(db);
        KnownComplete(address, true);
    }
}

}  // namespace

namespace StoreConnection {

namespace {

std::atomic<int> gBusyTimeoutMs{kBusyTimeoutMs};
std::atomic<bool> gReadOnly{false};
std::atomic<TEngine> gEngine{TEngine::Sqlite};

std::mutex& AddressLock() {
    static std::mutex lock;
    return lock;
}
TAddress& CurrentAddress() {
    static TAddress address;
    return address;
}

QSqlDatabase OpenSqlite(const QString& name) {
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
        SetUpSqlite(db);
    } catch (...) {
        db.close();
        throw;
    }
    return db;
}

QSqlDatabase OpenPostgres(const QString& name, const TAddress& address) {
    QSqlDatabase db = QSqlDatabase::contains(name) ? QSqlDatabase::database(name, false)
                                                   : QSqlDatabase::addDatabase("QPSQL", name);
    if (!db.isValid()) {
        throw StoreError("无法打开数据库 " + address.Text() +
                         "：缺少 PostgreSQL 驱动（Debian 软件包 libqt6sql6-psql）");
    }
    db.setHostName(address.Host);
    db.setPort(address.Port);
    db.setDatabaseName(address.Database);
    db.setUserName(address.User);
    // A server that does not answer is told within seconds, not after the system's own wait.
    db.setConnectOptions("connect_timeout=10;application_name=veltro;" + PostgresOptions());
    if (!db.open()) {
        const QString error = db.lastError().text().trimmed();
        throw StoreError("无法连接数据库 " + address.Text() + "：" + error);
    }
    try {
        SetUpPostgres(db, address.Text());
    } catch (const StoreError& e) {
        db.close();
        throw StoreError("无法使用数据库 " + address.Text() + "：" + QString::fromUtf8(e.what()));
    }
    return db;
}

QSqlDatabase OpenAt(const QString& name, const TAddress& address) {
    return address.Engine == TEngine::Postgres ? OpenPostgres(name, address) : OpenSqlite(name);
}

}  // namespace

QString TAddress::Text() const {
    if (Engine == TEngine::Sqlite) {
        return DatabasePath();
    }
    QUrl url;
    url.setScheme("postgresql");
    url.setUserName(User);
    if (!Host.startsWith('/')) {
        url.setHost(Host);
    }
    url.setPort(Port);
    url.setPath("/" + Database);
    if (Host.startsWith('/')) {
        QUrlQuery query;
        query.addQueryItem("host", Host);
        url.setQuery(query);
    }
    return url.toString();
}

TAddress ParseAddress(const QString& text) {
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    const QString usage = "数据库地址应为 postgresql://用户名@主机[:端口]/数据库名";
    if (!url.isValid() || (url.scheme() != "postgresql" && url.scheme() != "postgres")) {
        throw StoreError(usage + "：" + text);
    }
    if (!url.password().isEmpty()) {
        throw StoreError(
            "数据库地址里不能写密码：请把密码放在 ~/.pgpass 或 PGPASSFILE 指定的文件里");
    }
    TAddress address;
    address.Engine = TEngine::Postgres;
    address.User = url.userName();
    address.Host = url.host();
    address.Port = url.port(-1);
    address.Database = url.path().mid(1);
    const QUrlQuery query(url);
    for (const auto& [key, value] : query.queryItems(QUrl::FullyDecoded)) {
        if (key == "host") {
            address.Host = value;
        } else {
            throw StoreError(usage + "（不认识的参数 " + key + "）");
        }
    }
    if (address.Database.isEmpty() || address.Database.contains('/')) {
        throw StoreError(usage + "（缺少数据库名）：" + text);
    }
    return address;
}

void Use(const TAddress& address) {
    const std::lock_guard<std::mutex> lock(AddressLock());
    CurrentAddress() = address;
    gEngine = address.Engine;
}

TAddress Address() {
    const std::lock_guard<std::mutex> lock(AddressLock());
    return CurrentAddress();
}

TEngine Engine() {
    return gEngine;
}

QString Try(const TAddress& address) {
    static QAtomicInteger<quint64> counter;
    const QString name = QString("veltro-store-try-%1").arg(counter.fetchAndAddRelaxed(1));
    QString failure;
    try {
        OpenAt(name, address);
    } catch (const StoreError& e) {
        failure = QString::fromUtf8(e.what());
    }
    Close(name);
    return failure;
}

void SetReadOnly(bool readOnly) {
    gReadOnly = readOnly;
}

bool ReadOnly() {
    return gReadOnly;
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

QSqlDatabase Open(const QString& name, const TAddress& address) {
    if (QSqlDatabase::contains(name)) {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        if (db.isOpen()) {
            return db;
        }
    }
    return OpenAt(name, address);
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

bool Lost(const QSqlDatabase& db) {
    PGconn* connection = PostgresHandle(db);
    return connection != nullptr && Pq().status(connection) == CONNECTION_BAD;
}

bool Usable(const QSqlDatabase& db) {
    if (!db.isOpen()) {
        return false;
    }
    PGconn* connection = PostgresHandle(db);
    if (connection == nullptr) {
        return true;
    }
    // The socket does not block: this reads only what has arrived. The driver leaves the end of
    // a statement's results to the next statement; a transaction left open is not usable by
    // anyone else.
    if (Pq().consumeInput(connection) != 1 || Pq().status(connection) != CONNECTION_OK) {
        return false;
    }
    // A server that ended the session (a restart) has said so and closed the socket: what is
    // left to read is its end, or a message nobody asked for.
    char next = 0;
    const ssize_t peeked = ::recv(Pq().socket(connection), &next, 1, MSG_PEEK | MSG_DONTWAIT);
    if (peeked >= 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
        return false;
    }
    // Whatever the last statement left unread is read and dropped, so the state tells whether a
    // transaction is open.
    while (Pq().transactionStatus(connection) == PQTRANS_ACTIVE && Pq().isBusy(connection) == 0) {
        PGresult* result = Pq().getResult(connection);
        if (result == nullptr) {
            break;
        }
        Pq().clear(result);
    }
    return Pq().transactionStatus(connection) == PQTRANS_IDLE;
}

qint64 Session(const QSqlDatabase& db) {
    PGconn* connection = PostgresHandle(db);
    return connection != nullptr ? Pq().backendPID(connection) : 0;
}

QString SqliteFileIdentity() {
    struct stat info {};
    if (::stat(QFile::encodeName(DatabasePath()).constData(), &info) != 0) {
        return {};
    }
    return QString("%1:%2").arg(info.st_dev).arg(info.st_ino);
}

qint64 SqliteSchemaVersion(const QSqlDatabase& db) {
    QSqlQuery query(db);
    if (!query.exec("PRAGMA schema_version") || !query.next()) {
        return -1;
    }
    return query.value(0).toLongLong();
}

bool SqliteAtRest(const QSqlDatabase& db) {
    sqlite3* handle = db.isOpen() ? DriverHandle(db) : nullptr;
    if (handle == nullptr || sqlite3_get_autocommit(handle) == 0) {
        return false;
    }
    for (sqlite3_stmt* statement = sqlite3_next_stmt(handle, nullptr); statement != nullptr;
         statement = sqlite3_next_stmt(handle, statement)) {
        if (sqlite3_stmt_busy(statement) != 0) {
            return false;
        }
    }
    return true;
}

void SqliteReleaseMemory(const QSqlDatabase& db) {
    if (sqlite3* handle = db.isOpen() ? DriverHandle(db) : nullptr) {
        sqlite3_db_release_memory(handle);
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
