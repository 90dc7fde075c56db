/*
 * Shared helpers for the tests. TempDataFolder points the application folder at a fresh temporary
 * directory. The two Pump functions run the window thread's event loop, including deferred
 * deletions. SqliteTool runs the external sqlite3 program on the store's file. NewPostgresStore
 * makes an empty, uniquely named database on the test server and returns its address.
 * PrivateServer starts and stops a server of its own through the test server script, passing it
 * its own folder.
 */
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include <gtest/gtest.h>

#include "store/AppFolder.h"
#include "store/Connection.h"

// m_dir is constructed before this body runs, so the folder exists when AppFolder is pointed at
// it. Everything that reads AppFolder afterwards lands inside the temporary folder.
TempDataFolder::TempDataFolder() {
    AppFolder::Set(m_dir.path());
}

// When the time runs out, the condition is read once more, so a condition that came true during
// the last slice still counts.
bool PumpUntil(const std::function<bool()>& condition, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs) {
            return condition();
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // processEvents does not deliver deleteLater events, so objects the tests wait to see
        // destroyed are deleted here explicitly.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Sleeping briefly keeps the wait from spinning a core while other threads work.
        QThread::usleep(200);
    }
    return true;
}

// The same loop as PumpUntil, with no condition: it always runs for the full time.
void PumpFor(int ms) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QThread::usleep(200);
    }
}

QString SqliteTool(const QString& script) {
    QProcess sqlite;
    sqlite.start("sqlite3", {StoreConnection::DatabasePath(), script});
    // A failure or a run longer than 20 s is recorded as a test failure, but whatever the tool
    // printed is still returned.
    if (!sqlite.waitForFinished(20000) || sqlite.exitCode() != 0) {
        ADD_FAILURE() << "sqlite3: " << sqlite.readAllStandardError().toStdString();
    }
    return QString::fromUtf8(sqlite.readAllStandardOutput());
}

// The database name is made unique from the process id, a per-process counter and the current
// test's name. That name is lower-cased, cut to 30 characters, and any character outside a-z, 0-9
// and _ becomes _, so it needs no quoting. For example, pid 4242 on its third call in test "A-B"
// gives "t_4242_3_a_b". With no address file, an empty address is returned.
StoreConnection::TAddress NewPostgresStore(const QString& serverAddressFile) {
    static int counter = 0;
    QFile address(serverAddressFile.isEmpty() ? QString(VELTRO_TEST_POSTGRES) : serverAddressFile);
    if (!address.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "no test PostgreSQL server: run the tests with ctest, which starts it "
                         "(scripts/test-postgres.sh)";
        return {};
    }
    StoreConnection::TAddress server =
        StoreConnection::ParseAddress(QString::fromUtf8(address.readAll()).trimmed());
    const QString name =
        QString("t_%1_%2_%3")
            .arg(QCoreApplication::applicationPid())
            .arg(++counter)
            .arg(
                QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name())
                    .toLower()
                    .left(30)
                    .replace(QRegularExpression("[^a-z0-9_]"), "_"));
    {
        // The connection gets a name of its own so it does not take the default connection. The
        // enclosing block destroys db and query before removeDatabase below, which Qt expects of a
        // connection it removes.
        QSqlDatabase db = QSqlDatabase::addDatabase("QPSQL", "veltro-test-server");
        db.setHostName(server.Host);
        db.setPort(server.Port);
        db.setUserName(server.User);
        db.setDatabaseName(server.Database);
        if (!db.open()) {
            ADD_FAILURE() << "test PostgreSQL server: " << db.lastError().text().toStdString();
        } else {
            QSqlQuery query(db);
            if (!query.exec("CREATE DATABASE " + name)) {
                ADD_FAILURE() << "CREATE DATABASE: " << query.lastError().text().toStdString();
            }
        }
    }
    QSqlDatabase::removeDatabase("veltro-test-server");
    // The server's host, port and user are kept and only the database is swapped, even when CREATE
    // DATABASE failed.
    server.Database = name;
    return server;
}

namespace {

// The script gets the command and the server's folder. A timeout of 120 s or a nonzero exit adds a
// test failure and returns false.
bool RunServerScript(const QString& command, const QString& dir) {
    QProcess script;
    script.start(VELTRO_TEST_POSTGRES_SCRIPT, {command, dir});
    if (!script.waitForFinished(120000) || script.exitCode() != 0) {
        ADD_FAILURE() << "test-postgres.sh " << command.toStdString() << ": "
                      << script.readAllStandardError().toStdString();
        return false;
    }
    return true;
}

}  // namespace

// A failed start is only recorded by RunServerScript, so the object still exists.
PrivateServer::PrivateServer() {
    Start();
}

// The server is stopped before its folders go. QTemporaryDir removes m_dir itself, but a "home"
// folder named outside it must be removed here.
PrivateServer::~PrivateServer() {
    Stop();
    // Under root the cluster lives in a folder of the server's user, named in "home".
    QFile home(m_dir.filePath("home"));
    if (home.open(QIODevice::ReadOnly)) {
        QDir(QString::fromUtf8(home.readAll()).trimmed()).removeRecursively();
    }
}

bool PrivateServer::Start() {
    return RunServerScript("start", m_dir.path());
}

bool PrivateServer::Stop() {
    return RunServerScript("stop", m_dir.path());
}
