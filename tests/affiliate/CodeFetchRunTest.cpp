/*
 * Tests the code fetch end to end: each case adds products as the harvest would, routes outside
 * hosts to a local sites server, runs TCodeFetchRun through its real workers, then checks the
 * requests the server recorded, the window's log and progress, the stored rows and the detail
 * files. The fixture builds server, route, data folder, store, group and run in that order, and
 * tears the run down before the store. Two plain tests check the single-product block template and
 * which addresses count as Taobao addresses.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QUrlQuery>

#include "affiliate/AffiliateTexts.h"
#include "affiliate/CodeFetchRun.h"
#include "engine/OutsideHosts.h"
#include "sites/SitesServer.h"
#include "store/AppFolder.h"
#include "store/Groups.h"
#include "store/Products.h"
#include "store/Store.h"
#include "store/TextFile.h"
#include "tests/support/RecordingWindow.h"
#include "tests/support/TestSupport.h"

namespace {

using TLog = TWindow::TLog;

struct Product {
    qint64 AId = 0;
    QString Title;
    QString Code;
    bool Shop = false;
};

struct Row {
    int Chuli = 0;
    int Success = 0;
    QString Link;
    QString Block;
};

// The code fetch against the stand-in affiliate platform, through the real pool and workers, on
// a fresh data folder.
class CodeFetchRunTest : public ::testing::Test {
  protected:
    // The route to the local server is set before any run exists, so the run's requests are the
    // ones the server records.
    void SetUp() override {
        AddAllServices(sites);
        ASSERT_GT(sites.Start(), 0);
        ASSERT_TRUE(OutsideHosts::SetRoute(QString::fromStdString(sites.HostPort())));
        ASSERT_TRUE(AppFolder::EnsureLayout());
        store = std::make_unique<TStore>();
        group = Groups::Add(*store, "g").value_or(0);
        run = std::make_unique<TCodeFetchRun>(window, *store);
        window.Attach(*run);
        // Five seconds per read, well under the 30-second wait in Fetch.
        run->ReadTimeout = 5000;
    }
    void TearDown() override {
        // The run goes first and a short pump lets its queued events be handled before the store
        // is destroyed.
        run.reset();
        PumpFor(20);
        store.reset();
        OutsideHosts::SetRoute("");
    }

    // Adds a product as the harvest stores it.
    Product Add(const QString& title, const QString& code, bool shop = false) {
        // Only the fields a harvested row carries; the detail link and image name are built from
        // the code, and the checks later rebuild them the same way.
        Products::TListedValues values;
        values.ATitle = title;
        values.ADetailLink = "http://item.taobao.com/item.htm?id=" + code;
        values.AImageLink = "http://img.alimama.cn/bao/uploaded/" + code + ".svg";
        values.ATaokeCode = code;
        values.APrice = "12.50";
        values.AYongjin = "1.00";
        values.ATuiCount = "3";
        return {Products::Add(*store, group, shop, values), title, code, shop};
    }

    Row Read(qint64 aid) {
        const auto row = Products::Find(*store, aid);
        // The stored flags come back as booleans and are turned into -1 and 0, the values the
        // cases compare with.
        return {row->IsChuli ? -1 : 0, row->IsSuccess ? -1 : 0, row->ATaokeLink, row->AHtmlContent};
    }

    // Runs the fetch and waits until the harvest buttons are back at idle and the pool is gone.
    int Fetch(const std::string& user = "demo") {
        // The run clears this flag when it ends, so it is set first; the wait ends only when both
        // the flag and Running() are down, and prints the log if 30 seconds pass.
        window.Running.Harvest = true;
        const int queued =
            run->Start(group, QString::fromStdString(AlimamaSessionCookie(user)), true);
        EXPECT_TRUE(PumpUntil([&] { return !window.Running.Harvest && !run->Running(); }, 30000))
            << Log().join('\n').toStdString();
        return queued;
    }

    // Requests the server recorded for one path, in the server's recorded order.
    std::vector<SitesServer::Recorded> RequestsTo(const std::string& path) {
        std::vector<SitesServer::Recorded> found;
        for (const auto& request : sites.Requests()) {
            if (request.Path == path) {
                found.push_back(request);
            }
        }
        return found;
    }

    // The product code the code page was asked for, taken from the pid query item.
    static QString Pid(const SitesServer::Recorded& request) {
        return QUrlQuery(QString::fromStdString(request.Query))
            .queryItemValue("pid", QUrl::FullyDecoded);
    }

    const QStringList& Log() const { return window.LogOf(TLog::Browser); }

    // Declared first, so the data folder exists before the other members are made and goes only
    // after all of them.
    TempDataFolder folder;
    SitesServer sites;
    RecordingWindow window;
    std::unique_ptr<TStore> store;
    std::unique_ptr<TCodeFetchRun> run;
    qint64 group = 0;
};

TEST_F(CodeFetchRunTest, ThreeProductsAreDispatchedLowestKeyFirst) {
    const Product products[] = {Add("十号", "1010"), Add("十一号", "1011"), Add("十二号", "1012")};
    run->Workers = 1;  // one at a time, so the order on the wire is the dispatch order
    EXPECT_EQ(Fetch(), 3);

    std::vector<QString> asked;
    for (const auto& request : RequestsTo("/spreader/gen_single_code.htm")) {
        asked.push_back(Pid(request));
    }
    // The pids on the wire must come in the order the products were added.
    EXPECT_EQ(asked, std::vector<QString>({"1010", "1011", "1012"}));
    EXPECT_EQ(Log(), QStringList({"开始处理淘客代码...", "处理淘客代码成功：十号",
                                  "处理淘客代码成功：十一号", "处理淘客代码成功：十二号",
                                  "处理淘客代码已经完成..."}));
    for (const Product& p : products) {
        const Row row = Read(p.AId);
        // The link the local server hands out for this user and code as a single product.
        const QString link =
            QString::fromStdString(AlimamaLink("demo", p.Code.toStdString(), false));
        EXPECT_EQ(row.Chuli, -1);
        EXPECT_EQ(row.Success, -1);
        EXPECT_EQ(row.Link, link);
        EXPECT_EQ(row.Block, AffiliateTexts::SingleBlock(
                                 link, "http://img.alimama.cn/bao/uploaded/" + p.Code + ".svg",
                                 p.Title, "12.50"));
        // The description lands in the detail file with the trailing CR LF that TextFile writes
        // after its last line.
        EXPECT_EQ(TextFile::Read(TextFile::DetailPath(p.AId)),
                  "<p>宝贝 " + p.Code +
                      " 的详细描述：做工精细，品质保证，七天无理由退换。</p><p><img "
                      "src=\"http://img.alimama.cn/bao/uploaded/" +
                      p.Code + ".svg\"></p>\r\n");
    }
    // The last progress report closes the run: inactive, with all three queued and all three
    // stored.
    const TRunProgress& last = window.Progress[static_cast<int>(TLog::Browser)].back();
    EXPECT_FALSE(last.Active);
    EXPECT_EQ(last.Queued, 3);
    EXPECT_EQ(last.Stored, 3);
}

TEST_F(CodeFetchRunTest, AShopGetsItsBlockByteForByteAndNoDetailFile) {
    const Product shop = Add("晴天家居", "57000655", true);
    Fetch();
    const std::string link = AlimamaLink("demo", "57000655", true);
    const Row row = Read(shop.AId);
    EXPECT_EQ(row.Chuli, -1);
    EXPECT_EQ(row.Success, -1);
    EXPECT_EQ(row.Link.toStdString(), link);
    const std::string expected =
        R"(<TABLE style="BORDER-RIGHT: #e6e6e6 1px solid; BORDER-TOP: #e6e6e6 1px solid; BORDER-LEFT: #e6e6e6 1px solid; WIDTH: 200px; BORDER-BOTTOM: #e6e6e6 1px solid"cellSpacing=0 cellPadding=0 bgColor=#ffffff><TBODY><TR><TD align=middle><DIV style="MARGIN: 5px auto; WIDTH: 80px; HEIGHT: 80px"><A style="PADDING-RIGHT: 0px; PADDING-LEFT: 0px; PADDING-BOTTOM: 0px; MARGIN: 0px; OVERFLOW: hidden;WIDTH: 80px; PADDING-TOP: 0px; HEIGHT: 80px" href=")" +
        link +
        R"(" target=_blank><IMG style="BORDER-RIGHT: medium none; BORDER-TOP: medium none; MARGIN: 0px;BORDER-LEFT: medium none; WIDTH: 80px; HEIGHT: 80px"; BORDER-BOTTOM: medium none" src="http://img.alimama.cn/bao/uploaded/57000655.svg"></A></DIV><DIV class=clearing></DIV></TD></TR><TR><TD style="HEIGHT: 40px"><A style="PADDING-LEFT: 5px; MARGIN: 5px; COLOR: #0000ff; LINE-HEIGHT: 20px" href=")" +
        link +
        R"(" target=_blank>晴天家居</A></TD></TR><TR><TD style="PADDING-RIGHT: 0px; PADDING-LEFT: 0px; PADDING-BOTTOM: 8px; LINE-HEIGHT: 22px; PADDING-TOP: 0px" align=middle><A style="FLOAT: none" href=")" +
        link +
        R"(" target=_blank><IMG style="BORDER-RIGHT: medium none; BORDER-TOP: medium none; FLOAT: none; BORDER-LEFT: medium none; BORDER-BOTTOM: medium none"src="http://img.alimama.cn/images/tbk/cps/fgetccode_btn.gif" align=middle name=""></A></TD></TR></TBODY></TABLE>)";
    // The shop block is compared whole, so any change to its template shows here.
    EXPECT_EQ(row.Block.toStdString(), expected);
    // A shop has no item page, hence no description and no detail file.
    EXPECT_FALSE(QFile::exists(TextFile::DetailPath(shop.AId)));
    EXPECT_EQ(RequestsTo("/spreader/gen_shop_code.htm").size(), 1u);
    EXPECT_TRUE(RequestsTo("/item.htm").empty()) << "a shop has no item page";
}

TEST(AffiliateBlocks, ASingleProductsBlockIsItsTemplatesPiecesByteForByte) {
    const std::string expected =
        R"(<table cellpadding="0" cellspacing="0" bgcolor="#FFFFFF" style="width:290px;border: 1px solid #E6E6E6;"><tr><td rowspan="2" align="center"><div style="margin:5px auto; width: 80px;height:80px;"><a target="_blank" href="L" style="width: 80px; margin:0px;padding:0px;height: 80px; overflow:hidden;"><img style="margin:0px;border:none;" src="I"></a></div><div class="clearing"></div></td><td colspan="2" ><a target="_blank" href="L" style="height:40px;width:180px;margin:5px;line-height:20px;color:#0000FF">T</a></td></tr><tr><td nowrap="nowrap" ><span style="font-weight:600;margin:5px;line-height:30px;color:#CC0000;">P</span>&nbsp;</td><td nowrap="nowrap" width="100px" ><a target="_blank" href="L"><img name="" style="margin:0px; pandding:0px;line-height:24px;vertical-align: text-bottom;border:none;" src="http://img.alimama.cn/images/tbk/cps/fgetccode_btn.gif"></a></td></tr></table>)";
    // The placeholders L, I, T and P show where the link, image, title and price go.
    EXPECT_EQ(AffiliateTexts::SingleBlock("L", "I", "T", "P").toStdString(), expected);
}

// What a single product ends as when its pages are not as they should be.
TEST_F(CodeFetchRunTest, SingleProductOutcomes) {
    // Each case turns one fault on in the server, fetches one new product and checks its flags,
    // log line, link and detail file.
    enum class File { Absent, Empty, Described };
    struct Case {
        const char* name;
        std::string knob;  // "{id}" stands for the product's identifier
        int chuli;
        int success;
        const char* logPrefix;
        File file;
    } const cases[] = {
        {"code page without the link", "alimama.nolink.{id}", -1, 0, "处理淘客代码失败：",
         File::Described},
        {"item page without apiItemDesc", "taobao.nodesc.{id}", -1, -1, "处理淘客代码成功：",
         File::Empty},
        {"expired log-in", "alimama.expired", -1, 0, "处理淘客代码失败：", File::Described},
        {"empty answer", "alimama.codeempty", 0, 0, "处理淘客代码出错：", File::Absent},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Codes 880001, 880002, ... keep each case's product apart from those of the cases before
        // it.
        const QString code = QString::number(880000 + ++n);
        std::string knob = c.knob;
        // A knob naming {id} faults only this product's pages; the others act on every request.
        if (const auto at = knob.find("{id}"); at != std::string::npos) {
            knob.replace(at, 4, code.toStdString());
        }
        sites.SetSetting(knob, "1");
        const Product p = Add(QString("商品%1").arg(n), code);
        // Emptied so the prefix check sees only this fetch.
        window.Logs[static_cast<int>(TLog::Browser)].clear();
        Fetch();
        // Turned off again before the next case adds its product.
        sites.SetSetting(knob, "");
        const Row row = Read(p.AId);
        EXPECT_EQ(row.Chuli, c.chuli);
        EXPECT_EQ(row.Success, c.success);
        EXPECT_TRUE(Log().contains(c.logPrefix + p.Title)) << Log().join('\n').toStdString();
        // A link is stored exactly when the product succeeded.
        EXPECT_EQ(row.Link.isEmpty(), c.success == 0);
        const QString path = TextFile::DetailPath(p.AId);
        switch (c.file) {
            case File::Absent:
                EXPECT_FALSE(QFile::exists(path));
                break;
            case File::Empty:
                EXPECT_TRUE(QFile::exists(path));
                EXPECT_EQ(TextFile::Read(path), "");
                break;
            case File::Described:
                EXPECT_TRUE(TextFile::Read(path).contains("的详细描述"));
                break;
        }
        // Chuli 0 means the product stays queued; with the knob now off, the second fetch must
        // succeed.
        if (c.chuli == 0) {
            // Left for the next run, which fetches it like any other.
            Fetch();
            EXPECT_EQ(Read(p.AId).Success, -1);
        }
    }
}

TEST_F(CodeFetchRunTest, LongTextsTravelWhole) {
    // 700 characters of code and of title check that nothing is cut on the way to the request or
    // the log.
    const QString code = QString("7").repeated(700);
    const QString title = QString("长").repeated(700);
    const Product p = Add(title, code);
    Fetch();
    const auto asked = RequestsTo("/spreader/gen_single_code.htm");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(Pid(asked[0]), code);
    const auto items = RequestsTo("/item.htm");
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(QUrlQuery(QString::fromStdString(items[0].Query)).queryItemValue("id"), code);
    // Success -1 and the full title in the log show the long product went all the way through.
    EXPECT_EQ(Read(p.AId).Success, -1);
    EXPECT_TRUE(Log().contains("处理淘客代码成功：" + title));
}

TEST_F(CodeFetchRunTest, TheCookieGoesOnlyToTheCodePages) {
    Add("单品", "4242");
    Add("店铺", "5353", true);
    Fetch();
    const std::string cookie = AlimamaSessionCookie("demo");
    int codePages = 0;
    for (const auto& request : sites.Requests()) {
        // Paths starting /spreader/gen_ are the code pages; every other request must carry no
        // Cookie header.
        const bool codePage = request.Path.rfind("/spreader/gen_", 0) == 0;
        codePages += codePage ? 1 : 0;
        EXPECT_EQ(request.Header("Cookie"), codePage ? cookie : "") << request.Host << request.Path;
    }
    // One single-product and one shop code page.
    EXPECT_EQ(codePages, 2);

    // A code page that sends the client to another host: nothing follows it there, the log says
    // so, and the product waits for the next run.
    sites.ClearRequests();
    // The code page answers with a redirect to another host.
    sites.SetSetting("alimama.redirect", "http://item.taobao.com/_fault/cookies");
    const Product moved = Add("跳转", "6464");
    Fetch();
    EXPECT_TRUE(RequestsTo("/_fault/cookies").empty());
    EXPECT_TRUE(Log().contains("请求被转向其他网站，已拒绝：www.alimama.com → item.taobao.com"))
        << Log().join('\n').toStdString();
    // Refused, the product is left unprocessed.
    EXPECT_EQ(Read(moved.AId).Chuli, 0);
}

// The code page comes first: an empty one ends the product's work before its item pages.
TEST_F(CodeFetchRunTest, AnEmptyCodePageCostsNoFurtherRequest) {
    Add("空代码页", "7171");
    sites.SetSetting("alimama.codeempty", "1");
    Fetch();
    EXPECT_EQ(RequestsTo("/spreader/gen_single_code.htm").size(), 1u);
    EXPECT_TRUE(RequestsTo("/item.htm").empty());
    // One request in all: the code page, nothing after it.
    EXPECT_EQ(sites.RequestCount(), 1u);
}

TEST_F(CodeFetchRunTest, NothingToFetchSaysSoAndEndsAtOnce) {
    const Product p = Add("已处理", "1");
    Fetch();
    ASSERT_EQ(Read(p.AId).Chuli, -1);
    window.Infos.clear();
    // The only product is already processed, so nothing is queued, one info message is shown and
    // the run is not left running.
    EXPECT_EQ(Fetch(), 0);
    EXPECT_EQ(window.Infos, QStringList({"没有可以分析的任务！"}));
    EXPECT_FALSE(run->Running());
}

// Stopping right after Start ends the run early, and its last log line says so.
TEST_F(CodeFetchRunTest, StopEndsTheRunAndLeavesTheRestUnprocessed) {
    for (int i = 0; i < 6; ++i) {
        Add(QString("慢%1").arg(i), QString::number(9100 + i));
    }
    // 300 ms per answer keeps the workers busy when Stop comes right after Start.
    sites.SetDelayMs(300);
    run->Workers = 2;
    window.Running.Harvest = true;
    run->Start(group, QString::fromStdString(AlimamaSessionCookie("demo")), true);
    ASSERT_TRUE(run->Running());
    run->Stop();
    ASSERT_TRUE(PumpUntil([&] { return !window.Running.Harvest && !run->Running(); }, 30000));
    EXPECT_EQ(Log().last(), "处理淘客代码被终止...");
    // The test allows at most two of the six, one per worker, to have been taken off the list.
    EXPECT_GE(Products::ToFetch(*store, group).size(), 4u);
}

TEST_F(CodeFetchRunTest, ADetailFileThatCannotBeWrittenLeavesTheProductForTheNextRun) {
    const Product p = Add("无处可写", "2323");
    // Removing the folder makes the detail write fail, which must keep Chuli at 0 and log the
    // product once.
    ASSERT_TRUE(QDir(AppFolder::File("TBDetails")).removeRecursively());
    Fetch();
    EXPECT_EQ(Read(p.AId).Chuli, 0);
    EXPECT_TRUE(Log().filter("商品未能保存，留待下次处理：无处可写").size() == 1)
        << Log().join('\n').toStdString();
}

// Titles are page text: whatever they hold, the link and block stored are the product's own.
TEST_F(CodeFetchRunTest, TitlesThatLookLikeSeparatorsLeaveTheLinkWhole) {
    // Titles holding |, $ and * in different places; the link and block must still be the
    // product's own.
    const Product products[] = {Add("结尾|$", "3434"), Add("|$|中间|$|", "3435"),
                                Add("**|开头", "3436"), Add("$|", "3437")};
    Fetch();
    for (const Product& p : products) {
        SCOPED_TRACE(p.Title.toStdString());
        const Row row = Read(p.AId);
        const QString link =
            QString::fromStdString(AlimamaLink("demo", p.Code.toStdString(), false));
        EXPECT_EQ(row.Success, -1);
        EXPECT_EQ(row.Link, link);
        EXPECT_TRUE(row.Block.contains("href=\"" + link + "\"")) << row.Block.toStdString();
    }
}

}  // namespace

namespace {

// Page text never sends a worker to a host of its choosing.
TEST(AffiliateAddresses, ItemPagesAndDescriptionsOnlyOnTaobaoHosts) {
    // An address and whether it counts as a Taobao address: hosts that only hold taobao.com in a
    // path, user part or prefix are refused, as are other schemes and the empty string.
    const std::pair<const char*, bool> cases[] = {
        {"http://item.taobao.com/item.htm?id=1", true},
        {"https://item.taobao.com/desc.htm?id=1", true},
        {"http://dsc.taobaocdn.com/i1/desc.txt", true},
        {"http://127.0.0.1:8080/admin", false},
        {"http://192.168.1.1/", false},
        {"http://evil.example/item.taobao.com", false},
        {"http://item.taobao.com@evil.example/", false},
        {"http://taobao.com.evil.example/", false},
        {"ftp://item.taobao.com/x", false},
        {"file:///etc/passwd", false},
        {"", false},
    };
    // The address is streamed on failure, so the failing case is named.
    for (const auto& [address, allowed] : cases) {
        EXPECT_EQ(AffiliateTexts::IsTaobaoAddress(address), allowed) << address;
    }
}

}  // namespace
