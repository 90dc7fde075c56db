#include <gtest/gtest.h>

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
    AppFolder::Set(dir.path());
    {
        TStore store;
        ASSERT_EQ(Groups::Add(store, "别的分组"), 1);
        ASSERT_EQ(Groups::Add(store, "女装"), 2);
        const std::vector<AlimamaEntry> entries = AlimamaListPage(false, 1);
        for (size_t i = 0; i < 3; ++i) {
            const AlimamaEntry& e = entries[i];
            Products::TListedValues values;
            values.ATitle = QString::fromStdString(e.Title);
            values.ADetailLink = QString::fromStdString(e.DetailLink);
            values.AImageLink = QString::fromStdString(e.ImageLink);
            values.ATaokeCode = QString::fromStdString(e.Id);
            values.APrice = values.AYongjin = values.ATuiCount = "1";
            Products::Add(store, 2, false, values);
        }
    }
    const QString cookie = QString::fromStdString(AlimamaSessionCookie("demo"));
    const Result run = Cli({"fetch-codes", "--group", "2", "--cookie", cookie});
    EXPECT_EQ(run.code, 0) << run.err.toStdString();
    const QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 3);
    const QRegularExpression line("^\\d\\d:\\d\\d:\\d\\d - (.*)$");
    EXPECT_EQ(line.match(lines.first()).captured(1), "开始处理淘客代码...");
    EXPECT_EQ(line.match(lines.last()).captured(1), "处理淘客代码已经完成...");
    EXPECT_EQ(run.out.count(" - 处理淘客代码成功："), 3) << run.out.toStdString();
    EXPECT_EQ(lines.size(), 5);
    for (const auto& request : sites.Requests()) {
        if (request.Path == "/spreader/gen_single_code.htm") {
            EXPECT_EQ(request.Header("Cookie"), cookie.toStdString());
        }
    }

    const Result again = Cli({"fetch-codes", "--group", "2", "--cookie", cookie});
    EXPECT_EQ(again.code, 0) << again.err.toStdString();
    EXPECT_EQ(again.out, "没有可以分析的任务！\n");
}

TEST_F(FetchCodesCliTest, BadArgumentsExitWithTwoAndTouchNothing) {
    ASSERT_EQ(Cli({"group", "add", "g"}).code, 0);
    const QStringList cases[] = {
        {"fetch-codes", "--group", "7", "--cookie", "c=1"},
        {"fetch-codes", "--group", "x", "--cookie", "c=1"},
        {"fetch-codes", "--group", "1"},
        {"fetch-codes", "--group", "1", "--cookie"},
        {"fetch-codes", "--group", "1", "--cookie", " "},
        {"fetch-codes", "--cookie", "c=1"},
        {"fetch-codes", "--group", "1", "--cookie", "c=1", "--force", "1"},
    };
    for (const QStringList& args : cases) {
        const Result r = Cli(args);
        EXPECT_EQ(r.code, 2) << args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains("fetch-codes --group")) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty());
    }
    EXPECT_TRUE(sites.Requests().empty());
}

}  // namespace
