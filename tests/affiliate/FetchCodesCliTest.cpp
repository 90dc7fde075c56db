/*
 * Runs the veltro-cli fetch-codes command as a child process over CliFixture's temporary data
 * folder and local sites server, then checks its exit status, its timestamped output lines and the
 * requests the server recorded. Products are written straight into the store before a run, inside
 * a block so the TStore is destroyed before the program starts. Server settings make the site
 * answer as with an expired log-in or a busy status. Exit status 0 means every product succeeded,
 * 1 that some failed, and 2 that the arguments were refused before any request was sent.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "sites/SitesServer.h"
#include "store/AppFolder.h"
#include "store/Groups.h"
#include "store/Products.h"
#include "store/Store.h"
#include "tests/support/CliFixture.h"

namespace {

using Result = CliResult;

// veltro-cli fetch-codes on its own data folder against the stand-in sites.
class FetchCodesCliTest : public CliFixture {};

TEST_F(FetchCodesCliTest, FetchesTheCodesOfAGroupThenFindsNothingLeft) {
    // Points the in-process store at the folder the program gets through --data-dir, so the
    // products added here are the ones the run sees.
    AppFolder::Set(dir.path());
    {
        TStore store;
        // An extra group takes id 1, so the products land in group 2 and the run must select them
        // with --group 2.
        ASSERT_EQ(Groups::Add(store, "别的分组"), 1);
        ASSERT_EQ(Groups::Add(store, "女装"), 2);
        // Takes the first three entries of this list page without a bounds check, so the page must
        // hold at least three entries.
        const std::vector<AlimamaEntry> entries = AlimamaListPage(false, 1);
        for (size_t i = 0; i < 3; ++i) {
            const AlimamaEntry& e = entries[i];
            Products::TListedValues values;
            values.ATitle = QString::fromStdString(e.Title);
            values.ADetailLink = QString::fromStdString(e.DetailLink);
            values.AImageLink = QString::fromStdString(e.ImageLink);
            values.ATaokeCode = QString::fromStdString(e.Id);
            // Only title, links and code vary between products; the three numeric fields are all
            // "1".
            values.APrice = values.AYongjin = values.ATuiCount = "1";
            Products::Add(store, 2, false, values);
        }
    }
    const QString cookie = QString::fromStdString(AlimamaSessionCookie("demo"));
    // The cookie from standard input: it never shows in the process list.
    QProcess process;
    // "--cookie-file -" reads the cookie from standard input, and Cli() takes only arguments, so
    // the process is started by hand here.
    process.start(VELTRO_CLI,
                  {"--data-dir", dir.path(), "--sites", QString::fromStdString(sites.HostPort()),
                   "fetch-codes", "--group", "2", "--cookie-file", "-"});
    ASSERT_TRUE(process.waitForStarted());
    // Closing the write channel after one line gives the program end of input.
    process.write((cookie + "\n").toUtf8());
    process.closeWriteChannel();
    ASSERT_TRUE(process.waitForFinished(60000));
    const Result run{process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                     QString::fromUtf8(process.readAllStandardError())};
    EXPECT_EQ(run.code, 0) << run.err.toStdString();
    // Reading the cookie from standard input gives no warning; the --cookie run further down does.
    EXPECT_FALSE(run.err.contains("警告")) << run.err.toStdString();
    // SkipEmptyParts drops the empty piece after the final newline.
    const QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 3);
    // Each line is HH:MM:SS, then " - ", then the message, which captured(1) returns.
    const QRegularExpression line("^\\d\\d:\\d\\d:\\d\\d - (.*)$");
    EXPECT_EQ(line.match(lines.first()).captured(1), "开始处理淘客代码...");
    EXPECT_EQ(line.match(lines.last()).captured(1), "处理淘客代码已经完成...");
    EXPECT_EQ(run.out.count(" - 处理淘客代码成功："), 3) << run.out.toStdString();
    // Five lines in all: the start line, the three successes and the completion line.
    EXPECT_EQ(lines.size(), 5);
    // Every code request must carry the exact cookie read from standard input, with the trailing
    // newline gone.
    for (const auto& request : sites.Requests()) {
        if (request.Path == "/spreader/gen_single_code.htm") {
            EXPECT_EQ(request.Header("Cookie"), cookie.toStdString());
        }
    }

    // From a file, and still on the command line, with a warning.
    QFile file(dir.filePath("cookie.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(cookie.toUtf8());
    file.close();
    // All three products succeeded in the first run, so reading the cookie from a file finds no
    // task left.
    const Result again = Cli({"fetch-codes", "--group", "2", "--cookie-file", file.fileName()});
    EXPECT_EQ(again.code, 0) << again.err.toStdString();
    EXPECT_EQ(again.out, "没有可以分析的任务！\n");
    // --cookie is still accepted with status 0, but it writes a warning to standard error that the
    // value is visible in the process list.
    const Result visible = Cli({"fetch-codes", "--group", "2", "--cookie", cookie});
    EXPECT_EQ(visible.code, 0);
    EXPECT_TRUE(visible.err.contains("--cookie 的内容在进程列表里其他用户也能看到"))
        << visible.err.toStdString();
}

// A scheduler learns that the fetch did not go through: an expired log-in fails every product.
TEST_F(FetchCodesCliTest, FailedProductsExitWithOne) {
    ASSERT_EQ(Cli({"demo-data"}).code, 0);
    {
        AppFolder::Set(dir.path());
        TStore store;
        Products::TListedValues values;
        values.ATitle = "过期";
        values.ATaokeCode = "8181";
        Products::Add(store, 1, false, values);
    }
    // The product fails under this setting, and that one failure is enough for status 1.
    sites.SetSetting("alimama.expired", "1");
    const Result run = Cli({"fetch-codes", "--group", "1", "--cookie", "cookie2=old"});
    EXPECT_EQ(run.code, 1) << run.out.toStdString() << run.err.toStdString();
    EXPECT_TRUE(run.out.contains("处理淘客代码失败：过期")) << run.out.toStdString();
}

// Products an expired log-in failed are fetched again on request; a busy answer is tried
// again by itself, unless --retries 0 says not to.
TEST_F(FetchCodesCliTest, FailedProductsAreRetriedOnRequestAndBusyAnswersByThemselves) {
    ASSERT_EQ(Cli({"demo-data"}).code, 0);
    AppFolder::Set(dir.path());
    // Each call opens a TStore only for the lambda body, so the product is written before the next
    // Cli() run.
    const auto add = [](const QString& title, const QString& code) {
        TStore store;
        Products::TListedValues values;
        values.ATitle = title;
        values.ATaokeCode = code;
        Products::Add(store, 1, false, values);
    };
    add("过期", "8181");
    const QString cookie = QString::fromStdString(AlimamaSessionCookie("demo"));
    sites.SetSetting("alimama.expired", "1");
    ASSERT_EQ(Cli({"fetch-codes", "--group", "1", "--cookie", cookie}).code, 1);
    sites.SetSetting("alimama.expired", "0");
    // Once a product has failed, a plain run skips it even after the log-in works again.
    EXPECT_EQ(Cli({"fetch-codes", "--group", "1", "--cookie", cookie}).out,
              "没有可以分析的任务！\n")
        << "a failed product stays failed by itself";

    // --retry-failed first resets the group's failed products to unprocessed and reports the count
    // (1 here) as its first line, then fetches them.
    Result run = Cli({"fetch-codes", "--group", "1", "--cookie", cookie, "--retry-failed"});
    EXPECT_EQ(run.code, 0) << run.out.toStdString() << run.err.toStdString();
    EXPECT_TRUE(run.out.startsWith("已将 1 个失败的商品重新设为未处理\n")) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains("处理淘客代码成功：过期")) << run.out.toStdString();

    add("繁忙", "8282");
    sites.SetSetting("sites.busy", "1");
    // With busy answers and --retries 0 the new product fails at once, giving status 1 and no
    // retry line.
    run = Cli({"fetch-codes", "--group", "1", "--cookie", cookie, "--retries", "0"});
    EXPECT_EQ(run.code, 1) << "a busy answer with no retries fails the product";
    EXPECT_FALSE(run.out.contains("重试")) << run.out.toStdString();

    sites.SetSetting("sites.busy", "2");  // one more busy answer
    // The product that failed above is reset by --retry-failed. Its first request gets a 503 and
    // is retried after 0.0 s, and that retry succeeds. The summary on standard error then counts 1
    // retry.
    run = Cli({"fetch-codes", "--group", "1", "--cookie", cookie, "--retry-failed"});
    EXPECT_EQ(run.code, 0) << run.out.toStdString() << run.err.toStdString();
    EXPECT_TRUE(run.out.contains("请求暂时失败（状态 503），0.0 秒后重试第 1 次："))
        << run.out.toStdString();
    EXPECT_TRUE(run.out.contains("处理淘客代码成功：繁忙")) << run.out.toStdString();
    EXPECT_TRUE(run.err.contains("，重试 1 次，")) << run.err.toStdString();
}

TEST_F(FetchCodesCliTest, BadArgumentsExitWithTwoAndTouchNothing) {
    ASSERT_EQ(Cli({"group", "add", "g"}).code, 0);
    // Refused in turn: unknown group 7, a non-numeric group, no cookie, --cookie without a value,
    // a blank cookie, no group, the unknown option --force, an unreadable cookie file, an empty
    // one, both cookie options, --retries 11 (0 is accepted above), and a non-numeric --retries.
    const QStringList cases[] = {
        {"fetch-codes", "--group", "7", "--cookie", "c=1"},
        {"fetch-codes", "--group", "x", "--cookie", "c=1"},
        {"fetch-codes", "--group", "1"},
        {"fetch-codes", "--group", "1", "--cookie"},
        {"fetch-codes", "--group", "1", "--cookie", " "},
        {"fetch-codes", "--cookie", "c=1"},
        {"fetch-codes", "--group", "1", "--cookie", "c=1", "--force", "1"},
        {"fetch-codes", "--group", "1", "--cookie-file", "/nonexistent/cookie"},
        {"fetch-codes", "--group", "1", "--cookie-file", "/dev/null"},
        {"fetch-codes", "--group", "1", "--cookie", "c=1", "--cookie-file", "/dev/null"},
        {"fetch-codes", "--group", "1", "--cookie", "c=1", "--retries", "11"},
        {"fetch-codes", "--group", "1", "--cookie", "c=1", "--retries", "x"},
    };
    for (const QStringList& args : cases) {
        const Result r = Cli(args);
        EXPECT_EQ(r.code, 2) << args.join(' ').toStdString();
        // The usage text naming "fetch-codes --group" goes to standard error, and nothing goes to
        // standard output.
        EXPECT_TRUE(r.err.contains("fetch-codes --group")) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty());
    }
    // No refused invocation reached the sites server.
    EXPECT_TRUE(sites.Requests().empty());
}

}  // namespace
