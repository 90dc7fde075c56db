// Publishing acts on the user's blog accounts: whatever ends a run (a signal, a kill, a second
// process, a cut answer), the next run never posts an article twice to one account. Each case
// runs veltro-cli against the stand-in blogs, then runs it again, and counts the posts at the
// blogs per (account, article). Every case runs on the data folder's SQLite store and on a
// shared PostgreSQL store; on the shared one each process has a data folder of its own, as the
// machines of a team have, and the article texts are in the store only.
#include <gtest/gtest.h>
#include <httplib.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "sites/SitesServer.h"
#include "store/Accounts.h"
#include "store/AppFolder.h"
#include "store/Articles.h"
#include "store/Groups.h"
#include "store/PostingMarks.h"
#include "store/Products.h"
#include "store/Rules.h"
#include "store/Store.h"
#include "store/Texts.h"
#include "tests/support/CliFixture.h"
#include "tests/support/TestSupport.h"

namespace {

struct Account {
    QString Name;
    int Type;  // 0 NetEase, 1 Sina
    qint64 UId = 0;
};

using StoreConnection::TEngine;

class ExactlyOnce : public CliFixture {
  protected:
    virtual TEngine Engine() const = 0;
    // The PostgreSQL server of the shared store: the one the tests share unless a case has its own.
    virtual QString ServerAddressFile() const { return {}; }

    void SetUp() override {
        CliFixture::SetUp();
        AppFolder::Set(dir.path());
        if (Engine() == TEngine::Postgres) {
            shared.emplace(NewPostgresStore(ServerAddressFile()));
            storeAddress = StoreConnection::Address().Text();
        }
        TStore store;
        group = Groups::Add(store, "博客组").value_or(0);
        rule = Rules::Add(store, "r", "<div>|AticleContent|</div>");
        for (Account& account : accounts) {
            account.UId = Accounts::SaveAccount(
                store, {0, group, account.Type, account.Name, "pw", "", true});
        }
        for (int i = 1; i <= kArticles; ++i) {
            const QString title = QString("文章%1").arg(i);
            const qint64 article = Articles::Add(store, group, title, "http://blog.soso.com/a");
            Articles::ContentStored(store, article);
            Texts::Save(store, Texts::TKind::Article, article, "正文" + title);
            titles[article] = title;
        }
        // Posts in flight for a while, so that a signal finds one under way.
        sites.SetSetting("netease.postms", "150");
    }

    void TearDown() override { shared.reset(); }

    // The shared store's option, for every run of veltro-cli.
    QStringList StoreArgs() const {
        return storeAddress.isEmpty() ? QStringList() : QStringList{"--store", storeAddress};
    }

    // A run of publish on the given machine: on a shared store each has a data folder of its own.
    QStringList PublishArgs(int machine = 0) const {
        const QString folder = storeAddress.isEmpty() ? dir.path() : machineDirs[machine].path();
        return QStringList{"--data-dir", folder, "--sites",
                           QString::fromStdString(sites.HostPort())} +
               StoreArgs() + Publish();
    }

    // The publish command, for Cli().
    QStringList Publish() const {
        return {"publish",
                "--group",
                QString::number(group),
                "--rule",
                QString::number(rule),
                "--posts",
                QString::number(kArticles),
                "--in-order",
                "--no-xjc",
                "--no-wzl",
                "--sina-wait",
                "0",
                "--netease-pause",
                "0"};
    }

    CliResult Cli(const QStringList& args) { return CliFixture::Cli(StoreArgs() + args); }

    std::unique_ptr<QProcess> StartPublish(const QStringList& env = {}, int machine = 0) {
        auto process = std::make_unique<QProcess>();
        if (!env.isEmpty()) {
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            for (const QString& pair : env) {
                environment.insert(pair.section('=', 0, 0), pair.section('=', 1));
            }
            process->setProcessEnvironment(environment);
        }
        process->start(VELTRO_CLI, PublishArgs(machine));
        EXPECT_TRUE(process->waitForStarted());
        return process;
    }

    // Reads the process's output until it holds the text (or the process ends).
    static QString ReadUntil(QProcess& process, const QString& text, int timeoutMs = 20000) {
        QString out;
        QElapsedTimer timer;
        timer.start();
        while (!out.contains(text) && timer.elapsed() < timeoutMs &&
               process.state() == QProcess::Running) {
            process.waitForReadyRead(20);
            out += QString::fromUtf8(process.readAllStandardOutput());
        }
        return out + QString::fromUtf8(process.readAllStandardOutput());
    }

    // The exit code (-1 for a crash); what the process wrote to stderr goes into the test's log.
    static int Finish(QProcess& process) {
        EXPECT_TRUE(process.waitForFinished(60000));
        const int code = process.exitStatus() == QProcess::CrashExit ? -1 : process.exitCode();
        if (code != 0) {
            std::cerr << process.readAllStandardError().toStdString();
        }
        return code;
    }

    // The posts each account's blog holds, per article title.
    std::map<QString, int> PostsAt(const Account& account) {
        httplib::Client client("127.0.0.1", sites.Port());
        const auto page =
            account.Type == 0
                ? client.Get("/", {{"Host", (account.Name + ".blog.163.com").toStdString()}})
                : client.Get(("/" + account.Name).toStdString(), {{"Host", "blog.sina.com.cn"}});
        std::map<QString, int> posts;
        if (!page) {
            ADD_FAILURE() << "no account page";
            return posts;
        }
        const QString html = QString::fromStdString(page->body);
        for (const auto& [article, title] : titles) {
            posts[title] = static_cast<int>(html.count("<h2 class=\"title\">" + title + "</h2>"));
        }
        return posts;
    }

    // The invariant every fault must keep: no pair posted twice; every posting mark stands for
    // exactly one post; every post is either marked or waits, claimed, for the user's decision.
    // Returns the posts made.
    int ExpectExactlyOnce(const std::string& when) {
        TStore store;
        std::set<std::pair<qint64, qint64>> open;
        for (const PostingMarks::TOpenClaim& claim : PostingMarks::Unknown(store, true)) {
            open.insert({claim.QAId, claim.UId});
        }
        int made = 0;
        for (const Account& account : accounts) {
            const std::map<QString, int> posts = PostsAt(account);
            const QList<qint64> marks = PostingMarks::Of(store, account.UId);
            for (const auto& [article, title] : titles) {
                const int count = posts.at(title);
                made += count;
                EXPECT_LE(count, 1) << when << ": " << account.Name.toStdString() << " got "
                                    << title.toStdString() << " " << count << " times";
                if (marks.contains(article)) {
                    EXPECT_EQ(count, 1) << when << ": marked but not posted";
                } else if (count == 1) {
                    EXPECT_TRUE(open.count({article, account.UId}))
                        << when << ": " << account.Name.toStdString() << " " << title.toStdString()
                        << " posted, neither marked nor claimed";
                }
            }
        }
        return made;
    }

    int Pairs() const { return static_cast<int>(accounts.size()) * kArticles; }

    static constexpr int kArticles = 4;
    std::vector<Account> accounts = {{"ne1", 0}, {"ne2", 0}, {"sn1", 1}, {"sn2", 1}};
    std::optional<UsingStore> shared;
    QString storeAddress;  // the shared store's; empty on SQLite
    QTemporaryDir machineDirs[4];
    std::map<qint64, QString> titles;
    qint64 group = 0;
    qint64 rule = 0;
};

// A signal while posts are under way: the run settles (the post under way is finished and
// recorded) and exits 128 + the signal; the next run posts the rest, nothing twice.
class ExactlyOnceAfterASignal : public ExactlyOnce,
                                public ::testing::WithParamInterface<std::tuple<TEngine, int>> {
  protected:
    TEngine Engine() const override { return std::get<0>(GetParam()); }
    int Signal() const { return std::get<1>(GetParam()); }
};

TEST_P(ExactlyOnceAfterASignal, SettlesAndTheNextRunPostsTheRest) {
    auto process = StartPublish();
    const QString out = ReadUntil(*process, "成功发布文章");
    ASSERT_TRUE(out.contains("成功发布文章")) << out.toStdString();
    ::kill(static_cast<pid_t>(process->processId()), Signal());
    EXPECT_EQ(Finish(*process), 128 + Signal());
    const QString all = out + QString::fromUtf8(process->readAllStandardOutput());
    EXPECT_TRUE(all.contains("发布任务被终止...")) << all.toStdString();
    ExpectExactlyOnce("after the signal");
    TStore store;
    EXPECT_TRUE(PostingMarks::Unknown(store, true).empty()) << "a settled run leaves nothing open";
    const CliResult again = Cli(Publish());
    EXPECT_EQ(again.code, 0) << again.out.toStdString() << again.err.toStdString();
    EXPECT_EQ(ExpectExactlyOnce("after the second run"), Pairs());
}

INSTANTIATE_TEST_SUITE_P(Signals, ExactlyOnceAfterASignal,
                         ::testing::Combine(::testing::Values(TEngine::Sqlite, TEngine::Postgres),
                                            ::testing::Values(SIGINT, SIGTERM, SIGHUP)));

class ExactlyOnceOn : public ExactlyOnce, public ::testing::WithParamInterface<TEngine> {
  protected:
    TEngine Engine() const override { return GetParam(); }
};

// A kill at any moment: whatever was under way stays claimed and is never posted again by
// itself; everything else is posted once by the later runs.
TEST_P(ExactlyOnceOn, KillsAtRandomMomentsNeverPostTwice) {
    QRandomGenerator random(20261213);
    for (int round = 0; round < 6; ++round) {
        auto process = StartPublish();
        ReadUntil(*process, "开始登录", 10000);
        QThread::msleep(static_cast<unsigned long>(random.bounded(50, 500)));
        ::kill(static_cast<pid_t>(process->processId()), SIGKILL);
        process->waitForFinished(20000);
        ExpectExactlyOnce("after kill " + std::to_string(round));
    }
    const CliResult last = Cli(Publish());
    EXPECT_NE(last.code, 2) << last.err.toStdString();
    ExpectExactlyOnce("after the last run");
    // Every pair is posted and marked, or waits for the user's decision.
    TStore store;
    EXPECT_EQ(
        PostingMarks::Count(store) + static_cast<int>(PostingMarks::Unknown(store, true).size()),
        Pairs());
}

// Several processes publishing the same group on one store at once: each pair is claimed by one
// of them only.
class ExactlyOnceInProcesses : public ExactlyOnce,
                               public ::testing::WithParamInterface<std::tuple<TEngine, int>> {
  protected:
    TEngine Engine() const override { return std::get<0>(GetParam()); }
};

TEST_P(ExactlyOnceInProcesses, ShareTheWorkWithoutPostingTwice) {
    std::vector<std::unique_ptr<QProcess>> running;
    for (int i = 0; i < std::get<1>(GetParam()); ++i) {
        running.push_back(StartPublish({"VELTRO_MACHINE=machine" + QString::number(i)}, i));
    }
    for (auto& process : running) {
        EXPECT_EQ(Finish(*process), 0)
            << QString::fromUtf8(process->readAllStandardOutput()).toStdString();
    }
    EXPECT_EQ(ExpectExactlyOnce("after the processes"), Pairs());
    TStore store;
    EXPECT_EQ(PostingMarks::Count(store), Pairs()) << "one mark a pair";
    // Each entry names the machine it ran on (which of them posted is the race's).
    std::set<QString> started;
    for (int i = 0; i < std::get<1>(GetParam()); ++i) {
        started.insert("machine" + QString::number(i));
    }
    const std::vector<PostingMarks::THistoryRow> history = PostingMarks::History(store);
    EXPECT_EQ(static_cast<int>(history.size()), Pairs());
    for (const PostingMarks::THistoryRow& row : history) {
        EXPECT_EQ(row.Outcome, "posted");
        EXPECT_TRUE(started.count(row.Machine)) << row.Machine.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Counts, ExactlyOnceInProcesses,
                         ::testing::Combine(::testing::Values(TEngine::Sqlite, TEngine::Postgres),
                                            ::testing::Values(2, 4)));

// A Sina answer cut after it already said the post was saved is one post, counted once, and not
// posted again by a retry or by the next run.
TEST_P(ExactlyOnceOn, ASinaAnswerCutAfterItsSavedMarkIsOnePost) {
    sites.SetSetting("sina.cutafterpost", "1");
    const CliResult first = Cli(Publish());
    EXPECT_EQ(first.code, 0) << first.out.toStdString() << first.err.toStdString();
    EXPECT_TRUE(first.out.contains("用户：sn1成功发布文章：文章1")) << first.out.toStdString();
    sites.SetSetting("sina.cutafterpost", "");
    const CliResult second = Cli(Publish());
    EXPECT_EQ(second.code, 0);
    EXPECT_EQ(ExpectExactlyOnce("after both runs"), Pairs());
}

// The history lists every attempt, the unknown ones can be decided from veltro-cli, and exit
// statuses say what happened.
TEST_P(ExactlyOnceOn, UnknownOutcomesAreListedAndDecidedFromTheCommandLine) {
    // The NetEase posts go in but their answers break off: the first article of each NetEase
    // account is unknown, and the account goes on with the next.
    sites.SetSetting("netease.cutafterpost", "1");
    const CliResult run = Cli(Publish());
    EXPECT_EQ(run.code, 1) << "unknown outcomes are not a clean run";
    EXPECT_TRUE(run.out.contains("用户：ne1发布结果未知")) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains("发布任务已经完成...（结果未知：8）")) << run.out.toStdString();
    sites.SetSetting("netease.cutafterpost", "");
    const CliResult again = Cli(Publish());
    EXPECT_EQ(again.code, 0) << again.out.toStdString();
    EXPECT_FALSE(again.out.contains("ne1成功发布文章")) << "unknown pairs are never posted again";

    const CliResult listed = Cli({"marks", "--unknown"});
    EXPECT_EQ(listed.code, 0);
    const QStringList lines = listed.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 8) << listed.out.toStdString();
    const QString first = lines[0].section('\t', 0, 0);
    const QString second = lines[1].section('\t', 0, 0);
    EXPECT_EQ(Cli({"marks", "--confirm", first}).code, 0);
    EXPECT_EQ(Cli({"marks", "--release", second}).code, 0);
    EXPECT_EQ(Cli({"marks", "--release", "99999"}).code, 2);
    EXPECT_EQ(Cli({"marks", "--unknown"}).out.split('\n', Qt::SkipEmptyParts).size(), 6);
    const CliResult reposted = Cli(Publish());
    EXPECT_EQ(reposted.out.count("成功发布文章"), 1) << "only the released pair goes out again";

    const CliResult history = Cli({"history"});
    EXPECT_EQ(history.code, 0);
    EXPECT_TRUE(history.out.contains("\t已发布\t")) << history.out.toStdString();
    EXPECT_TRUE(history.out.contains("\t结果未知\t")) << history.out.toStdString();
    for (const QString& line : history.out.split('\n', Qt::SkipEmptyParts)) {
        EXPECT_EQ(line.count('\t'), 10) << line.toStdString();
    }
    EXPECT_EQ(Cli({"history", "--since", "2999-01-01"}).out, "");
    EXPECT_EQ(Cli({"history", "--since", "yesterday"}).code, 2);
}

// A shared store whose server goes away in the middle of a run: the run ends and says why; the
// post under way is claimed and never goes out again by itself; once the server is back, a
// later run posts the rest, nothing twice.
class ExactlyOnceWhenTheServerGoes : public ExactlyOnce {
  protected:
    TEngine Engine() const override { return TEngine::Postgres; }
    QString ServerAddressFile() const override { return server.AddressFile(); }

    PrivateServer server;
};

TEST_F(ExactlyOnceWhenTheServerGoes, TheRunEndsAndALaterRunGoesOn) {
    // The Sina posts go out at once; the NetEase ones are still in flight when the server stops.
    sites.SetSetting("netease.postms", "1500");
    auto process = StartPublish();
    const QString out = ReadUntil(*process, "成功发布文章");
    ASSERT_TRUE(out.contains("成功发布文章")) << out.toStdString();
    ASSERT_TRUE(server.Stop());
    EXPECT_EQ(Finish(*process), 1);
    const QString all = out + QString::fromUtf8(process->readAllStandardOutput());
    EXPECT_TRUE(all.contains("用户：ne1发布记录未能保存（不会自动重发）")) << all.toStdString();
    EXPECT_TRUE(all.contains("发布任务已经完成...（未能记录：")) << all.toStdString();

    ASSERT_TRUE(server.Start());
    sites.SetSetting("netease.postms", "0");
    const CliResult again = Cli(Publish());
    EXPECT_EQ(again.code, 0) << again.out.toStdString() << again.err.toStdString();
    EXPECT_FALSE(again.out.contains("ne1成功发布文章：文章1"))
        << "the post in flight is not repeated";
    ExpectExactlyOnce("after the server came back");
    TStore store;
    EXPECT_EQ(
        PostingMarks::Count(store) + static_cast<int>(PostingMarks::Unknown(store, true).size()),
        Pairs());
}

INSTANTIATE_TEST_SUITE_P(Engines, ExactlyOnceOn,
                         ::testing::Values(TEngine::Sqlite, TEngine::Postgres));

}  // namespace
