/*
 * Runs veltro-cli as a child process through CliFixture's temporary data folder and local sites
 * server. It covers groups, the collect command, generate, help and argument errors, an interrupt,
 * an unreachable site and the data folder's permissions. Cli() returns the exit status with
 * standard output and error. Tests that need a signal, another folder or a different --sites start
 * QProcess themselves. Status 0 is success, 1 a run with failures, 2 a refused invocation and 130
 * an interrupted run.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>

#include "sites/SitesServer.h"
#include "store/AppFolder.h"
#include "store/Products.h"
#include "store/Rules.h"
#include "store/Store.h"
#include "tests/support/CliFixture.h"

namespace {

using Result = CliResult;

// Runs the headless program on its own data folder against the stand-in sites.
class CliTest : public CliFixture {
  protected:
    // Every test starts with soso.slowms at 200; the interrupt test raises it to 30000.
    void SetUp() override {
        CliFixture::SetUp();
        sites.SetSetting("soso.slowms", "200");
    }
};

TEST_F(CliTest, GroupsAndACollectionRun) {
    // Group ids are handed out from 1 in the order groups are added; list prints id, a tab and the
    // name, one group per line.
    EXPECT_EQ(Cli({"group", "add", "女装"}).out, "1\n");
    EXPECT_EQ(Cli({"group", "add", "数码"}).out, "2\n");
    EXPECT_EQ(Cli({"group", "list"}).out, "1\t女装\n2\t数码\n");
    const Result run =
        Cli({"collect", "--group", "2", "--keyword", "手机", "--start", "1", "--end", "1"});
    EXPECT_EQ(run.code, 0) << run.err.toStdString();
    const QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(QRegularExpression("^\\d\\d:\\d\\d:\\d\\d - 采集任务开始\\.\\.\\.$")
                    .match(lines.first())
                    .hasMatch());
    EXPECT_TRUE(lines.last().endsWith(" - 处理任务已经完成..."));
    EXPECT_EQ(run.out.count("文章新增（不存在）："), 10);

    // Everything is processed now: the run says so and ends with status 0.
    const Result again = Cli({"collect", "--group", "2", "--keyword", "手机"});
    EXPECT_EQ(again.code, 0);
    EXPECT_TRUE(again.out.contains("\n没有要处理的任务！\n"));
}

// The articles a collection could not process are collected again on request.
TEST_F(CliTest, FailedArticlesAreCollectedAgainOnRequest) {
    ASSERT_EQ(Cli({"group", "add", "女装"}).out, "1\n");
    const QStringList collect = {"collect", "--group", "1", "--keyword", "手机"};
    const Result first = Cli(collect);
    // Counts the first run's error lines; at least one is needed for the retry checks to mean
    // anything.
    const int failed = static_cast<int>(first.out.count(" - 处理文章错误"));
    ASSERT_GT(failed, 0) << "the stand-in search names missing articles: "
                         << first.out.toStdString();
    // --retry-failed first reports how many failed articles it reset, then fetches each again and
    // each fails again, giving the same count.
    const Result again = Cli(collect + QStringList{"--retry-failed"});
    EXPECT_TRUE(again.out.startsWith(QString("已将 %1 篇失败的文章重新设为未处理\n").arg(failed)))
        << again.out.toStdString();
    EXPECT_EQ(again.out.count(" - 处理文章错误"), failed) << "each was fetched again";
    EXPECT_EQ(Cli(collect).out.count(" - 处理文章错误"), 0) << "and stays failed by itself";

    // Each line also went to the day's log file in the data folder.
    QFile log(dir.filePath("logs/" + QDate::currentDate().toString("yyyy-MM-dd") + ".log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString kept = QString::fromUtf8(log.readAll());
    EXPECT_EQ(kept.count("[文章采集] "), kept.count('\n'));
    EXPECT_EQ(kept.count(" - 处理文章错误"), 2 * failed);
}

TEST_F(CliTest, BadArgumentsExitWithTwo) {
    Cli({"group", "add", "g"});
    // Refused in turn: unknown group 7, a non-numeric group, --start 0, --end 1001, --keyword
    // without a value, no group, the unknown option --pages, an unknown command, "group" with no
    // subcommand, and a --sites value without host and port.
    const QStringList cases[] = {
        {"collect", "--group", "7", "--keyword", "k"},
        {"collect", "--group", "x", "--keyword", "k"},
        {"collect", "--group", "1", "--keyword", "k", "--start", "0"},
        {"collect", "--group", "1", "--keyword", "k", "--end", "1001"},
        {"collect", "--group", "1", "--keyword"},
        {"collect", "--keyword", "k"},
        {"collect", "--group", "1", "--keyword", "k", "--pages", "3"},
        {"nonsense"},
        {"group"},
        {"--sites", "nohostport", "group", "list"},
    };
    for (const QStringList& args : cases) {
        const Result result = Cli(args);
        EXPECT_EQ(result.code, 2) << args.join(' ').toStdString();
        EXPECT_FALSE(result.err.isEmpty()) << args.join(' ').toStdString();
        EXPECT_TRUE(result.out.isEmpty()) << args.join(' ').toStdString();
    }
    // The group list still shows only the group added first, so no refused case wrote to the
    // store.
    EXPECT_EQ(Cli({"group", "list"}).out, "1\tg\n") << "nothing was written";
}

TEST_F(CliTest, InterruptStopsTheRunAndTheProgramEnds) {
    Cli({"group", "add", "g"});
    sites.SetSetting("soso.slowms", "30000");
    // The first page hangs until the stop cuts it; no other page is fetched.
    sites.Handle("blog.soso.com", "/qz.q", [this](const httplib::Request& q, httplib::Response& r) {
        if (q.get_param_value("pg") == "1") {
            sites.WaitWhileRunning(30000);
        }
        r.set_content("", "text/html");
    });
    QProcess process;
    process.start(VELTRO_CLI,
                  {"--data-dir", dir.path(), "--sites", QString::fromStdString(sites.HostPort()),
                   "collect", "--group", "1", "--keyword", "k", "--end", "5"});
    ASSERT_TRUE(process.waitForStarted());
    // Waits up to 100 × 50 ms = 5 s for the first request, so SIGINT arrives while page 1 hangs.
    for (int i = 0; i < 100 && sites.RequestCount() == 0; ++i) {
        QThread::msleep(50);
    }
    ::kill(static_cast<pid_t>(process.processId()), SIGINT);
    ASSERT_TRUE(process.waitForFinished(20000));
    // 130 is 128 plus SIGINT's number 2, the usual status of a process ended by that signal.
    EXPECT_EQ(process.exitCode(), 130);
    // Exactly one request: the stop kept pages 2 to 5 from being fetched.
    EXPECT_EQ(sites.RequestCount(), 1u);
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    EXPECT_TRUE(out.contains(" - 正在停止...")) << out.toStdString();
    EXPECT_TRUE(out.contains(" - 采集任务被终止...")) << out.toStdString();
}

}  // namespace

namespace {

TEST_F(CliTest, GenerateExpandsARuleOverProductsAndStoresTheCode) {
    Cli({"group", "add", "g"});
    {
        // Writes rule 1 and two products straight into the store; each product's link is set
        // through Products::Save after Add.
        AppFolder::Set(dir.path());
        TStore store;
        Rules::Add(store, "r", "<a|ATaokeLink|>|ATitle|</a>;");
        for (const auto& [title, code, link] :
             {std::tuple{"一", "a", "L1"}, std::tuple{"二", "b", "L2"}}) {
            Products::TListedValues values;
            values.ATitle = QString::fromUtf8(title);
            values.ATaokeCode = code;
            const qint64 product = Products::Add(store, 1, false, values);
            Products::Save(store, product, values.ATitle, QString(), QString(), link);
        }
    }
    // The rule has one block, so of products 2 and 1, taken in key order, only product 1 fills it.
    // Standard output holds the code "<a href=\"L1\" >一</a>;", then the new code's id 1 on its own
    // line.
    const Result made =
        Cli({"generate", "--title", "夏季", "--rule", "1", "--group", "1", "--products", "2,1"});
    EXPECT_EQ(made.code, 0) << made.err.toStdString();
    EXPECT_EQ(made.out, "<a href=\"L1\" >一</a>;\n1\n") << "the code, then the new code's TId";

    // The first four refusals are the four input checks of code generation, in the same order; the
    // last names product 999, which does not exist. Each exits 2 with the message on standard
    // error.
    const std::pair<QStringList, QString> refusals[] = {
        {{"generate", "--title", "", "--rule", "1", "--group", "1", "--products", "1"},
         "请先填写代码标题！"},
        {{"generate", "--title", "t", "--rule", "1", "--group", "1", "--products", ""},
         "请先选择要生成的文章列表！"},
        {{"generate", "--title", "t", "--rule", "9", "--group", "1", "--products", "1"},
         "请先选择要生成的代码的规则！"},
        {{"generate", "--title", "t", "--rule", "1", "--group", "5", "--products", "1"},
         "请先选择要保存的分组！"},
        {{"generate", "--title", "t", "--rule", "1", "--group", "1", "--products", "1,999"},
         "没有编号为 999 的商品"},
    };
    for (const auto& [args, message] : refusals) {
        const Result refused = Cli(args);
        EXPECT_EQ(refused.code, 2) << message.toStdString();
        EXPECT_TRUE(refused.err.contains(message)) << refused.err.toStdString();
    }
}

}  // namespace

namespace {

// What a user types first: help, mistakes, and the exit status and first line of each.
TEST_F(CliTest, InvocationsAnswerWithTheirStatusAndFirstLine) {
    struct Case {
        QStringList args;
        int code;
        QString firstLine;  // how standard output begins, or standard error when nothing is printed
    };
    // The first demo-data creates 演示分组 as group 1. The second finds a group already there, puts in
    // nothing and still exits 0.
    const Case cases[] = {
        {{"--help"}, 0, "veltro-cli [选项] collect"},
        {{"-h"}, 0, "veltro-cli [选项] collect"},
        {{"help"}, 0, "veltro-cli [选项] collect"},
        {{"generate", "--help"}, 0, "veltro-cli [选项] generate"},
        {{}, 2, "veltro-cli：请写一个命令"},
        {{"collect", "--group", "1", "--keyword", "  "},
         2,
         "veltro-cli：请填写关键字（--keyword）"},
        {{"collect", "--group", "999", "--keyword", "k"},
         2,
         "veltro-cli：没有编号为 999 的分组（见 veltro-cli group list）"},
        {{"group", "add", " "}, 2, "veltro-cli：分组名称不能为空！"},
        {{"demo-data"}, 0, "1\t演示分组"},
        {{"demo-data"}, 0, "已经有分组，没有放入演示数据。"},
    };
    for (const Case& c : cases) {
        const Result result = Cli(c.args);
        // Uses standard output, or standard error when nothing was printed. Its first line must
        // start with the expected text, and the whole output must end in a newline.
        const QString output = result.out.isEmpty() ? result.err : result.out;
        EXPECT_EQ(result.code, c.code) << c.args.join(' ').toStdString();
        EXPECT_TRUE(output.section('\n', 0, 0).startsWith(c.firstLine))
            << c.args.join(' ').toStdString() << ": " << output.toStdString();
        EXPECT_TRUE(output.endsWith('\n')) << c.args.join(' ').toStdString();
    }
}

TEST_F(CliTest, AnUnreachableSiteFailsTheRunAndMarksNothing) {
    Cli({"group", "add", "g"});
    QProcess process;
    // Nothing answers on port 1 of the loopback address. Both result pages fail to connect and the
    // run ends with status 1, but no article is reported as missing.
    process.start(VELTRO_CLI, {"--data-dir", dir.path(), "--sites", "127.0.0.1:1", "collect",
                               "--group", "1", "--keyword", "k", "--end", "2"});
    ASSERT_TRUE(process.waitForFinished(60000));
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    EXPECT_EQ(process.exitCode(), 1) << out.toStdString();
    EXPECT_EQ(out.count("无法连接搜索网站，结果页未能读取："), 2) << out.toStdString();
    EXPECT_TRUE(out.contains("采集任务已经完成，正在等待处理..."));
    EXPECT_FALSE(out.contains("文章可能不存在"));
}

}  // namespace

namespace {

TEST_F(CliTest, TheDemoRuleGivesOneLinePerProduct) {
    ASSERT_EQ(Cli({"demo-data"}).code, 0);
    const Result made =
        Cli({"generate", "--title", "t", "--rule", "1", "--group", "1", "--products", "1,3,5"});
    ASSERT_EQ(made.code, 0) << made.err.toStdString();
    // The lines a reader sees: those with text once the tags are gone.
    QStringList filled;
    // The search starts before the final newline, so it finds the newline before the id line. For
    // "CODE\n5\n" it keeps "CODE".
    const QString code = made.out.left(made.out.lastIndexOf('\n', -2));  // less the number
    for (const QString& line : code.split("\r\n")) {
        // Strips tags and keeps only lines with text left, so empty wrapper lines are not counted.
        if (!QString(line).remove(QRegularExpression("<[^>]*>")).trimmed().isEmpty()) {
            filled << line;
        }
    }
    ASSERT_EQ(filled.size(), 3) << made.out.toStdString();
    // Products 1, 3 and 5 of the demo data, in that order, one line each.
    EXPECT_TRUE(filled[0].contains("2026新款夏季连衣裙"));
    EXPECT_TRUE(filled[1].contains("无线蓝牙耳机 降噪"));
    EXPECT_TRUE(filled[2].contains("双肩背包 大容量"));
    EXPECT_FALSE(made.out.contains('|')) << "no placeholder is left";
}

}  // namespace

namespace {

// The data folder holds the blog passwords: a new one is its user's alone, and one that others
// may read is warned about, never changed behind the user's back.
TEST_F(CliTest, ANewDataFolderIsPrivateAndAnOpenOneIsWarnedAbout) {
    // A new parent directory, so "data" does not exist yet and the program must create it.
    QTemporaryDir parent;
    const QString folder = parent.filePath("data");
    QProcess process;
    process.start(VELTRO_CLI, {"--data-dir", folder, "demo-data"});
    ASSERT_TRUE(process.waitForFinished(60000));
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    // Every read, write and execute bit for owner and user; any group or other bit left after
    // masking fails the check.
    const QFileDevice::Permissions owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                           QFileDevice::ExeOwner | QFileDevice::ReadUser |
                                           QFileDevice::WriteUser | QFileDevice::ExeUser;
    // The folder, its db and Aticles subfolders, the database file and one demo article file.
    for (const QString& path : {folder, folder + "/db", folder + "/Aticles",
                                folder + "/db/QTaokeDB.sqlite", folder + "/Aticles/1.txt"}) {
        const QFileInfo info(path);
        ASSERT_TRUE(info.exists()) << path.toStdString();
        EXPECT_EQ(info.permissions() & ~owner, QFileDevice::Permissions())
            << path.toStdString() << " is open to others";
    }

    // Opens the folder to others' read and execute. The next run must warn with a "chmod -R
    // go-rwx" hint on standard error, yet leave those bits as they are.
    ASSERT_TRUE(QFile::setPermissions(
        folder, QFileInfo(folder).permissions() | QFileDevice::ReadOther | QFileDevice::ExeOther));
    process.start(VELTRO_CLI, {"--data-dir", folder, "group", "list"});
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_TRUE(QString::fromUtf8(process.readAllStandardError()).contains("chmod -R go-rwx"));
    EXPECT_TRUE(QFileInfo(folder).permissions() & QFileDevice::ReadOther)
        << "the program does not change an existing folder by itself";
}

}  // namespace
