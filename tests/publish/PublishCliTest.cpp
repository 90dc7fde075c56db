/*
 * Runs the command-line program through CliFixture and checks its publish command from outside:
 * the lines it prints, its exit codes, what reaches the local blog server and its answer to
 * SIGINT. Every test starts from a data folder seeded by the demo-data command. BlogRequests
 * counts requests to either blog, so a refused command can be shown to send nothing.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>

#include "sites/BlogPages.h"
#include "sites/SitesServer.h"
#include "tests/support/CliFixture.h"

namespace {

using Result = CliResult;

// The headless program on its own data folder, seeded with the demo data, against the
// stand-in sites.
class PublishCliTest : public CliFixture {
  protected:
    // Seeds the demo data every test relies on; a failed seed stops the test at once.
    void SetUp() override {
        CliFixture::SetUp();
        ASSERT_EQ(Cli({"demo-data"}).code, 0);
    }

    // Counts a request when its Host contains sina or 163, which covers the log-ins and posts of
    // both blogs.
    int BlogRequests() const {
        int count = 0;
        for (const auto& request : sites.Requests()) {
            count += request.Host.find("sina") != std::string::npos ||
                             request.Host.find("163") != std::string::npos
                         ? 1
                         : 0;
        }
        return count;
    }
};

TEST_F(PublishCliTest, TheDemoGroupPostsToBothBlogs) {
    // In-order drawing and zero waits make the posted titles fixed and the run quick: two posts
    // per account, three products each.
    const Result run = Cli({"publish", "--group", "1", "--rule", "2", "--posts", "2", "--products",
                            "3", "--in-order", "--sina-wait", "0", "--netease-pause", "0"});
    EXPECT_EQ(run.code, 0) << run.err.toStdString();
    const QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty());
    // Each line starts with an hh:mm:ss time and " - "; the first must be the start line and the
    // last the done line.
    EXPECT_TRUE(QRegularExpression("^\\d\\d:\\d\\d:\\d\\d - 发布任务开始\\.\\.\\.$")
                    .match(lines.first())
                    .hasMatch());
    EXPECT_TRUE(lines.last().endsWith(" - 发布任务已经完成..."));
    for (const char* line :
         {" - 网易博客用户：demo163登录成功...", " - 新浪博客用户：demosina登录成功...",
          " - 用户：demosina等待 0 秒开始发布...", " - 用户：demo163成功发布文章：夏天穿什么最凉快",
          " - 用户：demo163成功发布文章：跑步鞋怎么挑",
          " - 用户：demosina成功发布文章：夏天穿什么最凉快"}) {
        EXPECT_TRUE(run.out.contains(line)) << line << "\n" << run.out.toStdString();
    }
    // The demo password must appear in neither output stream.
    EXPECT_FALSE((run.out + run.err).contains(BlogPages::kDemoPassword));

    // The posts are on the stand-in blogs; a second run posts the one article left.
    httplib::Client client("127.0.0.1", sites.Port());
    // The Host header picks demosina's blog page on the local server. The page must list both
    // posts and show the article text and the built-in link Build adds for that blog type.
    const auto page = client.Get("/demosina", {{"Host", "blog.sina.com.cn"}});
    ASSERT_TRUE(page);
    EXPECT_NE(page->body.find("共 2 篇文章"), std::string::npos);
    EXPECT_NE(page->body.find("天热了"), std::string::npos) << "the article is in the post";
    EXPECT_NE(page->body.find("<a href=\"http://veltro.example.com/\" target=_blank>博客</a>"),
              std::string::npos);
    // Two demo articles were posted to demo163 above, so this second run posts the one left. With
    // both switches off, no text-link or similar-word line is printed.
    const Result again = Cli({"publish", "--group", "1", "--rule", "1", "--in-order", "--sina-wait",
                              "0", "--netease-pause", "0", "--no-xjc", "--no-wzl"});
    EXPECT_EQ(again.code, 0);
    EXPECT_TRUE(again.out.contains("用户：demo163成功发布文章：办公桌上的小物件"));
    EXPECT_FALSE(again.out.contains("相近词")) << again.out.toStdString();
    EXPECT_FALSE(again.out.contains("文字链"));
}

TEST_F(PublishCliTest, BadArgumentsExitWithTwoAndPostNothing) {
    // Each row must be refused: an unknown group or rule, a group that is not a number, a missing
    // group or rule, 0 or 1001 posts, 0 or 2.5 products, a negative Sina wait, a pause flag
    // without its value, and --random.
    const QStringList cases[] = {
        {"publish", "--group", "9", "--rule", "1"},
        {"publish", "--group", "1", "--rule", "9"},
        {"publish", "--group", "x", "--rule", "1"},
        {"publish", "--rule", "1"},
        {"publish", "--group", "1"},
        {"publish", "--group", "1", "--rule", "1", "--posts", "0"},
        {"publish", "--group", "1", "--rule", "1", "--posts", "1001"},
        {"publish", "--group", "1", "--rule", "1", "--products", "0"},
        {"publish", "--group", "1", "--rule", "1", "--products", "2.5"},
        {"publish", "--group", "1", "--rule", "1", "--sina-wait", "-1"},
        {"publish", "--group", "1", "--rule", "1", "--netease-pause"},
        {"publish", "--group", "1", "--rule", "1", "--random"},
    };
    for (const QStringList& args : cases) {
        const Result result = Cli(args);
        // A refusal exits with 2, gives its reason on stderr and prints nothing to stdout.
        EXPECT_EQ(result.code, 2) << args.join(' ').toStdString();
        EXPECT_FALSE(result.err.isEmpty()) << args.join(' ').toStdString();
        EXPECT_TRUE(result.out.isEmpty()) << args.join(' ').toStdString();
    }
    // No row reached either blog.
    EXPECT_EQ(BlogRequests(), 0);
}

TEST_F(PublishCliTest, InterruptStopsTheRunDuringItsPause) {
    QProcess process;
    // Started directly rather than through Cli, so the test can read output while the program runs
    // and signal it. The 600-second waits keep it paused when the signal comes.
    process.start(VELTRO_CLI, {"--data-dir", dir.path(), "--sites",
                               QString::fromStdString(sites.HostPort()), "publish", "--group", "1",
                               "--rule", "1", "--sina-wait", "600", "--netease-pause", "600"});
    ASSERT_TRUE(process.waitForStarted());
    QString out;
    // Reads output in 50 ms steps, for up to 20 seconds, until the wait line shows.
    for (int i = 0; i < 400 && !out.contains("秒开始发布..."); ++i) {
        process.waitForReadyRead(50);
        out += QString::fromUtf8(process.readAllStandardOutput());
    }
    ASSERT_TRUE(out.contains("用户：demosina等待 600 秒开始发布...")) << out.toStdString();
    ::kill(static_cast<pid_t>(process.processId()), SIGINT);
    ASSERT_TRUE(process.waitForFinished(20000));
    out += QString::fromUtf8(process.readAllStandardOutput());
    // SIGINT ends the run with code 130, which is 128 plus the signal number. The stopping and
    // stopped lines come before that, and demosina posts nothing.
    EXPECT_EQ(process.exitCode(), 130);
    EXPECT_TRUE(out.contains(" - 正在终止发布文章，请稍后...")) << out.toStdString();
    EXPECT_TRUE(out.contains(" - 发布任务被终止...")) << out.toStdString();
    EXPECT_FALSE(out.contains("demosina成功发布文章"));
}

}  // namespace
