// A store shared by several machines: moving a data folder's store into PostgreSQL, what every
// machine then sees, and what veltro-cli says about an address it cannot use.
#include <gtest/gtest.h>
#include <httplib.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <atomic>
#include <thread>

#include "sites/SitesServer.h"
#include "store/Accounts.h"
#include "store/AppFolder.h"
#include "store/Articles.h"
#include "store/Connection.h"
#include "store/Groups.h"
#include "store/PostingMarks.h"
#include "store/Products.h"
#include "store/Rules.h"
#include "store/Statement.h"
#include "store/Store.h"
#include "store/StoreError.h"
#include "store/TextFile.h"
#include "store/Texts.h"
#include "tests/support/CliFixture.h"
#include "tests/support/TestSupport.h"

namespace {

CliResult Cli(const QStringList& args) {
    QProcess process;
    process.start(VELTRO_CLI, args);
    EXPECT_TRUE(process.waitForFinished(60000));
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

class SharedStore : public ::testing::Test {
  protected:
    void SetUp() override { target = NewPostgresStore(); }

    // Runs the statements on the test's database as the user, each expected to succeed.
    void RunAs(const QString& user, const QStringList& statements) {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QPSQL", "as-user");
            db.setHostName(target.Host);
            db.setUserName(user);
            db.setDatabaseName(target.Database);
            ASSERT_TRUE(db.open());
            for (const QString& statement : statements) {
                QSqlQuery query(db);
                EXPECT_TRUE(query.exec(statement)) << statement.toStdString();
            }
        }
        QSqlDatabase::removeDatabase("as-user");
    }
    // A user (of the whole server: an earlier run may have made it) who may read and write the
    // tables' rows, and take keys from their sequences when sequences is set; the address for it.
    StoreConnection::TAddress Writer(const QString& user, bool sequences) {
        RunAs(target.User,
              {"DO $$ BEGIN CREATE ROLE " + user +
                   " LOGIN; EXCEPTION WHEN duplicate_object THEN NULL; END $$",
               "GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA public TO " + user,
               (sequences ? "GRANT USAGE ON ALL SEQUENCES IN SCHEMA public TO "
                          : "REVOKE USAGE ON ALL SEQUENCES IN SCHEMA public FROM ") +
                   user});
        StoreConnection::TAddress address = target;
        address.User = user;
        return address;
    }

    TempDataFolder folder;
    StoreConnection::TAddress target;
};

TEST_F(SharedStore, CopyMovesTheFolderAndAnotherMachineSeesIt) {
    qint64 group = 0;
    qint64 product = 0;
    qint64 article = 0;
    qint64 account = 0;
    {
        TStore store;
        Groups::Add(store, "first");
        Groups::Delete(store, *Groups::Add(store, "deleted"));  // a gap in the keys stays
        group = *Groups::Add(store, "博客组");
        product = Products::Add(store, group, false, {"d", "i", "商品", "c1", "1", "9.9", "1"});
        Products::FetchSucceeded(store, product, "http://s.click/1", "<b>1</b>");
        TextFile::Write(TextFile::DetailPath(product), "描述");
        article = Articles::Add(store, group, "文章", "http://a");
        Articles::ContentStored(store, article);
        TextFile::Write(TextFile::ArticlePath(article), "正文\r\n第二行");
        account = Accounts::SaveAccount(store, {0, group, 0, "ne1", "密码", "", true});
        PostingMarks::Confirm(store, *PostingMarks::Claim(store, article, account, 0, "文章"));
    }
    const QString address = target.Text();
    const CliResult copy = Cli({"--data-dir", folder.Path(), "store", "copy", "--to", address});
    ASSERT_EQ(copy.code, 0) << copy.err.toStdString();
    EXPECT_TRUE(copy.out.contains("Q_TaokeGroup\t2\n")) << copy.out.toStdString();
    EXPECT_TRUE(copy.out.contains("Q_AUMapping\t1\n")) << copy.out.toStdString();
    EXPECT_TRUE(copy.out.contains("文本\t2\n")) << copy.out.toStdString();

    // Another machine: a data folder of its own, no side files, the same store.
    QTemporaryDir other;
    const CliResult groups = Cli({"--data-dir", other.path(), "--store", address, "group", "list"});
    EXPECT_EQ(groups.out, QString("1\tfirst\n%1\t博客组\n").arg(group));
    {
        const UsingStore shared(target);
        TStore store;
        EXPECT_EQ(Texts::Read(store, Texts::TKind::Article, article), "正文\r\n第二行\r\n");
        EXPECT_EQ(Texts::Find(store, Texts::TKind::Detail, product), "描述\r\n");
        EXPECT_EQ(Products::Find(store, product)->ATaokeLink, "http://s.click/1");
        EXPECT_EQ(Accounts::ReadAccount(store, account)->Password, "密码");
        EXPECT_EQ(PostingMarks::Of(store, account), QList<qint64>({article}));
        EXPECT_FALSE(PostingMarks::Claim(store, article, account, 0, "文章")) << "still posted";
        EXPECT_GT(*Groups::Add(store, "new"), group) << "new keys follow the copied ones";
    }

    const CliResult again = Cli({"--data-dir", folder.Path(), "store", "copy", "--to", address});
    EXPECT_EQ(again.code, 1);
    EXPECT_TRUE(again.err.contains("目标数据库不是空的")) << again.err.toStdString();
    const UsingStore shared(target);
    TStore store;
    EXPECT_EQ(Groups::Count(store), 3) << "a refused copy adds nothing";
}

// What veltro-cli says about a store it cannot use: the address, the server, the rights.
TEST_F(SharedStore, AStoreThatCannotBeUsedIsToldAndNothingIsHalfMade) {
    // A user who may log in but not create tables (PostgreSQL 15 gives nobody but the owner the
    // right to create in the public schema).
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QPSQL", "rights");
        db.setHostName(target.Host);
        db.setUserName(target.User);
        db.setDatabaseName(target.Database);
        ASSERT_TRUE(db.open());
        QSqlQuery(db).exec("CREATE ROLE reader LOGIN");
        db.close();
    }
    QSqlDatabase::removeDatabase("rights");
    StoreConnection::TAddress reader = target;
    reader.User = "reader";
    StoreConnection::TAddress nowhere = target;
    nowhere.Host = folder.Path();  // no server's socket there

    struct Case {
        QStringList args;
        int code;
        QString says;
    } cases[] = {
        {{"--store", "mysql://u@h/db", "group", "list"}, 2, "数据库地址应为 postgresql://"},
        {{"--store", "postgresql://u:secret@h/db", "group", "list"}, 2, "~/.pgpass"},
        {{"--store", "postgresql://u@h/", "group", "list"}, 2, "缺少数据库名"},
        {{"--store", nowhere.Text(), "group", "list"}, 1, "无法连接数据库"},
        {{"--store", reader.Text(), "group", "list"}, 1, "无法使用数据库"},
        {{"store", "copy", "--to", "sqlite"}, 1, "只能复制到 PostgreSQL"},
        {{"store", "use", nowhere.Text()}, 1, "无法连接数据库"},
    };
    for (const Case& c : cases) {
        const CliResult result = Cli(QStringList{"--data-dir", folder.Path()} + c.args);
        EXPECT_EQ(result.code, c.code) << c.args.join(' ').toStdString();
        EXPECT_TRUE(result.err.contains(c.says))
            << c.args.join(' ').toStdString() << ": " << result.err.toStdString();
    }
    // The reader's attempt left no table behind.
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QPSQL", "tables");
        db.setHostName(target.Host);
        db.setUserName(target.User);
        db.setDatabaseName(target.Database);
        ASSERT_TRUE(db.open());
        QSqlQuery tables(db);
        ASSERT_TRUE(
            tables.exec("SELECT COUNT(*) FROM information_schema.tables WHERE "
                        "table_schema = 'public'"));
        ASSERT_TRUE(tables.next());
        EXPECT_EQ(tables.value(0).toInt(), 0);
    }
    QSqlDatabase::removeDatabase("tables");
    EXPECT_FALSE(Cli({"--data-dir", folder.Path(), "store", "show"}).out.contains("postgresql"))
        << "a refused 'store use' keeps the folder's own store";
}

// A store made by an earlier version gets the indexes added since from the first user who may
// create them; a user who may only read and write its rows works in it all the same.
TEST_F(SharedStore, AnEarlierStoreWorksForAUserWhoCannotAddItsIndexes) {
    {
        TStore owner(target);
        Groups::Add(owner, "g");
    }
    TStore::CloseIdle();
    RunAs(target.User, {"DROP INDEX IX_Aticles_GroupKey", "DROP INDEX IX_QAticles_GroupKey"});
    const StoreConnection::TAddress writer = Writer("writer", true);
    {
        TStore store(writer);
        EXPECT_EQ(Groups::All(store).size(), 1);
        EXPECT_TRUE(Groups::Add(store, "h").has_value());
    }
    TStore::CloseIdle();
    const auto indexes = [this] {
        int count = -1;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QPSQL", "indexes");
            db.setHostName(target.Host);
            db.setUserName(target.User);
            db.setDatabaseName(target.Database);
            QSqlQuery query(db);
            if (db.open() &&
                query.exec("SELECT COUNT(*) FROM pg_indexes WHERE indexname LIKE '%groupkey'") &&
                query.next()) {
                count = query.value(0).toInt();
            }
        }
        QSqlDatabase::removeDatabase("indexes");
        return count;
    };
    EXPECT_EQ(indexes(), 0) << "the writer could not add them";
    // The owner's next start: a program of its own, which has not seen the store yet.
    const CliResult owner =
        Cli({"--data-dir", folder.Path(), "--store", target.Text(), "group", "list"});
    EXPECT_EQ(owner.code, 0) << owner.err.toStdString();
    EXPECT_EQ(indexes(), 2) << "the owner's next start adds them";
}

// A claim takes its attempt's key from the history's sequence: a user who may write the tables
// but not take keys is refused at the publishing run's start, before any post, not at each
// account's first claim.
TEST_F(SharedStore, APublishingRunNeedsTheRightToTakeAnAttemptsKey) {
    {
        TStore owner(target);
        Groups::Add(owner, "g");
    }
    TStore::CloseIdle();
    const StoreConnection::TAddress claimer = Writer("claimer", false);
    {
        TStore store(claimer);
        EXPECT_THROW(PostingMarks::CheckWritable(store), StoreError);
    }
    TStore::CloseIdle();
    Writer("claimer", true);
    {
        TStore store(claimer);
        EXPECT_NO_THROW(PostingMarks::CheckWritable(store));
        EXPECT_TRUE(PostingMarks::Claim(store, 1, 1, 0, "a"));
    }
    TStore::CloseIdle();
}

// Two machines on one store, each with a data folder of its own: what one collects and fetches,
// texts included, the other posts; neither keeps a side file.
TEST_F(SharedStore, WhatOneMachineCollectsTheOtherPostsWithItsText) {
    SitesServer sites;
    AddAllServices(sites);
    ASSERT_GT(sites.Start(), 0);
    QTemporaryDir first;
    QTemporaryDir second;
    auto on = [&](const QTemporaryDir& machine, const QStringList& args) {
        return Cli(QStringList{"--data-dir", machine.path(), "--sites",
                               QString::fromStdString(sites.HostPort()), "--store", target.Text()} +
                   args);
    };
    ASSERT_EQ(on(first, {"group", "add", "博客组"}).out, "1\n");
    const CliResult collected =
        on(first, {"collect", "--group", "1", "--keyword", "手机", "--end", "1"});
    ASSERT_EQ(collected.code, 0) << collected.out.toStdString() << collected.err.toStdString();
    {
        const UsingStore shared(target);
        TStore store;
        const std::vector<AlimamaEntry> entries = AlimamaListPage(false, 1);
        for (size_t i = 0; i < 2; ++i) {
            const AlimamaEntry& e = entries[i];
            Products::Add(
                store, 1, false,
                {QString::fromStdString(e.DetailLink), QString::fromStdString(e.ImageLink),
                 QString::fromStdString(e.Title), QString::fromStdString(e.Id), "1", "1", "1"});
        }
        Accounts::SaveAccount(store, {0, 1, 0, "ne1", "pw", "", true});
        Rules::Add(store, "r", "<div>|AticleContent|</div>|ATaokeLink|");
    }
    QFile cookie(first.filePath("cookie.txt"));
    ASSERT_TRUE(cookie.open(QIODevice::WriteOnly));
    cookie.write(AlimamaSessionCookie("demo").c_str());
    cookie.close();
    const CliResult fetched =
        on(first, {"fetch-codes", "--group", "1", "--cookie-file", cookie.fileName()});
    ASSERT_EQ(fetched.code, 0) << fetched.out.toStdString() << fetched.err.toStdString();

    const CliResult posted =
        on(second, {"publish", "--group", "1", "--rule", "1", "--posts", "1", "--in-order",
                    "--sina-wait", "0", "--netease-pause", "0", "--no-xjc", "--no-wzl"});
    ASSERT_EQ(posted.code, 0) << posted.out.toStdString() << posted.err.toStdString();
    const UsingStore shared(target);
    TStore store;
    const QList<qint64> marks = PostingMarks::Of(store, 1);
    ASSERT_EQ(marks.size(), 1);
    const QString text = Texts::Read(store, Texts::TKind::Article, marks[0]).trimmed();
    ASSERT_FALSE(text.isEmpty());
    httplib::Client blog("127.0.0.1", sites.Port());
    const auto page = blog.Get("/", {{"Host", "ne1.blog.163.com"}});
    ASSERT_TRUE(page);
    EXPECT_TRUE(QString::fromStdString(page->body).contains(text.left(20)))
        << "the post carries the text the other machine collected";
    for (const Products::TProductRow& product : Products::ToFetch(store, 1)) {
        ADD_FAILURE() << "unfetched product " << product.AId;
    }
    EXPECT_FALSE(Texts::Find(store, Texts::TKind::Detail, 1).isEmpty()) << "its description too";
    for (const QTemporaryDir* machine : {&first, &second}) {
        EXPECT_TRUE(QDir(machine->filePath("Aticles")).isEmpty()) << "no side file";
        EXPECT_TRUE(QDir(machine->filePath("TBDetails")).isEmpty()) << "no side file";
    }
}

// A server that went away: the statement that finds it gone fails; once it is back, the next
// statement on the same store opens a new connection, never inside a transaction, whose work went
// with the old one.
TEST(SharedStoreServer, TheNextStatementAfterTheServerCameBackReconnects) {
    TempDataFolder folder;
    PrivateServer server;
    const UsingStore shared(NewPostgresStore(server.AddressFile()));
    TStore store;
    Groups::Add(store, "kept");
    ASSERT_TRUE(server.Stop());
    EXPECT_THROW(Groups::All(store), StoreError);
    ASSERT_TRUE(server.Start());
    EXPECT_EQ(Groups::All(store).size(), 1u);

    {
        TTransaction transaction(store);
        Groups::Add(store, "lost with its transaction");
        ASSERT_TRUE(server.Stop());
        ASSERT_TRUE(server.Start());
        EXPECT_THROW(Groups::Add(store, "after the loss"), StoreError);
        EXPECT_THROW(transaction.Commit(), StoreError);
    }
    EXPECT_EQ(Groups::Count(store), 1);
}

}  // namespace

namespace {

// The server sessions this database has, other than the asking one.
int Sessions(TStore& store) {
    return TStatement(store,
                      "SELECT COUNT(*) FROM pg_stat_activity WHERE datname = current_database() "
                      "AND pid <> pg_backend_pid()")
        .Open()
        .Field(0)
        .toInt();
}

// Thirty workers, each with a store of its own as the posting tasks have, share a few server
// sessions; a session the server ended while it lay idle is never handed to the next store.
TEST_F(SharedStore, StoresOfManyThreadsShareAFewSessions) {
    const UsingStore shared(target);
    {
        TStore store;
        Groups::Add(store, "g");
    }
    std::atomic<int> failures{0};
    std::vector<std::thread> workers;
    for (int i = 0; i < 30; ++i) {
        workers.emplace_back([&failures] {
            try {
                TStore store;
                for (int n = 0; n < 20; ++n) {
                    if (Groups::All(store).size() != 1) {
                        ++failures;
                    }
                }
            } catch (const std::exception&) {
                ++failures;
            }
        });
    }
    for (std::thread& worker : workers) {
        worker.join();
    }
    EXPECT_EQ(failures, 0);
    TStore observer;
    const int sessions = Sessions(observer);
    EXPECT_GE(sessions, 1);
    EXPECT_LE(sessions, 7) << "thirty stores took a session each";

    // The server ends every other session (a restart would): the next store opens a new one.
    TStatement(observer,
               "SELECT COUNT(pg_terminate_backend(pid)) FROM pg_stat_activity WHERE datname = "
               "current_database() AND pid <> pg_backend_pid()")
        .Open();
    ASSERT_TRUE(PumpUntil([&] { return Sessions(observer) == 0; }));
    std::thread later([&failures] {
        try {
            TStore store;
            if (Groups::All(store).size() != 1) {
                ++failures;
            }
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
            ++failures;
        }
    });
    later.join();
    EXPECT_EQ(failures, 0);
}

}  // namespace

namespace {

// A list read handles window events between its rows, and a click may run a statement on the
// same store meanwhile, while other threads' stores ask for connections: the read loses no row.
TEST_F(SharedStore, AStatementDuringAListReadCutsNothing) {
    const UsingStore shared(target);
    TStore store;
    {
        TTransaction seeding(store);
        for (int i = 0; i < 3000; ++i) {
            Rules::Add(store, QString("r%1").arg(i), "<b>|ATitle|</b>");
        }
        seeding.Commit();
    }
    int rows = 0;
    Rules::List(store, {"RId", "RName"}, [&](const TRowReader::Values&) {
        if (++rows == 1) {
            EXPECT_TRUE(Groups::All(store).isEmpty());
            // Another thread's store asks for a connection now.
            std::thread other([] {
                TStore own;
                EXPECT_EQ(Rules::All(own).size(), 3000);
            });
            other.join();
        }
        return true;
    });
    EXPECT_EQ(rows, 3000);
    EXPECT_EQ(Rules::All(store).size(), 3000);
}

}  // namespace
