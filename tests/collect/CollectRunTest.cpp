/*
 * Runs whole collections through TCollectRun against local HTTP sites, with OutsideHosts routing
 * every outgoing host to the SitesServer. Each test uses a fresh data folder, a fresh TStore and a
 * RecordingWindow that records log lines, button state and info messages. A test registers
 * handlers for result pages (/qz.q on blog.soso.com) and article pages, starts a run and pumps the
 * event loop until the window and the run are both idle. It then checks the stored rows, the
 * written article files and the log. ResultPage builds GBK result pages in the markup the run's
 * patterns read.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QUrl>
#include <QUrlQuery>

#include "collect/CollectRun.h"
#include "engine/OutsideHosts.h"
#include "engine/Pattern.h"
#include "engine/ThreadTask.h"
#include "sites/SitesServer.h"
#include "store/AppFolder.h"
#include "store/Articles.h"
#include "store/Connection.h"
#include "store/Groups.h"
#include "store/Statement.h"
#include "store/Store.h"
#include "store/TextFile.h"
#include "tests/support/RecordingWindow.h"
#include "tests/support/TestSupport.h"

namespace {

using TLog = TWindow::TLog;

// Writes every title heading first and every preview link after them, so the run has to pair them
// by position. With four links and three titles, the fourth row falls back to its link as its
// title. The markup is built as UTF-8, turned into a QString and encoded to GBK, so every handler
// that serves it declares charset=gbk.
std::string ResultPage(const std::vector<std::pair<std::string, std::string>>& links,
                       const std::vector<std::string>& titles) {
    // This heading opens the result block; the block pattern reads from here up to the page
    // division written at the end.
    std::string html = "<html><body><h2 class=\"hold\">以下为本次搜索结果</h2>\n";
    for (const std::string& title : titles) {
        // The qzone anchor and the trailing span are what the title pattern needs around the
        // captured title; a title may carry tags, such as <em>, that the run strips.
        html += "<h4><b><a href=\"http://user.qzone.qq.com/1/blog/1\" target=\"_blank\">" + title +
                "</a></b><span><a href=\"x\">s</a></span></h4>\n";
    }
    for (const auto& [path, view] : links) {
        html += "<div onmouseover=\"DelaypreView(event,'view" + view + "','view_content" + view +
                "','" + path + "',1);\"><img src=\"i.gif\"></div>\n";
    }
    // The `<div id="page"><div class="pg">` here closes the result block; a page without it yields
    // no entries.
    html += "</div><div id=\"page\"><div class=\"pg\">next</div></div></body></html>";
    // The byte string returned is what the server sends unchanged.
    QStringEncoder gbk("GBK");
    const QByteArray bytes = gbk.encode(QString::fromStdString(html));
    return bytes.toStdString();
}

// A collection run against the stand-in sites on a fresh data folder, through the real pools.
class CollectRunTest : public ::testing::Test {
  protected:
    // Order matters: the services are registered, then the server is started, then outgoing hosts
    // are routed to it; the store, both groups and the run follow. `group` receives the runs,
    // while `other` only checks that nothing crosses between groups. soso.slowms is given 200
    // here; the content-stop test raises it to 20000.
    void SetUp() override {
        AddAllServices(sites);
        ASSERT_GT(sites.Start(), 0);
        ASSERT_TRUE(OutsideHosts::SetRoute(QString::fromStdString(sites.HostPort())));
        sites.SetSetting("soso.slowms", "200");
        store = std::make_unique<TStore>();
        group = AddGroup("g");
        other = AddGroup("h");
        NewRun();
    }
    // The run is built over *store, so it is freed first. The 20 ms pump lets the event loop run
    // before the store is freed. Clearing the route leaves later tests with no redirection.
    void TearDown() override {
        run.reset();
        PumpFor(20);
        store.reset();
        OutsideHosts::SetRoute("");
    }

    // Also called after the store is replaced, so that the run refers to the current store; the
    // window is attached to each new run.
    void NewRun() {
        run = std::make_unique<TCollectRun>(window, *store);
        window.Attach(*run);
        run->ReadTimeout = 5000;
    }
    // A failed add gives 0. Collect then falls back to the fixture group, and Start refuses a
    // group of 0.
    qint64 AddGroup(const QString& name) { return Groups::Add(*store, name).value_or(0); }

    // Starts a run and waits until its buttons are back at idle and its pools are gone.
    void Collect(const QString& keyword, int start, int end, qint64 inGroup = 0,
                 bool filter = true) {
        // A group of 0 means the fixture's group, so Collect never starts a run without a group.
        run->Start({keyword, start, end, inGroup ? inGroup : group, filter});
        // Idle means both the window's collect button state and run->Running() are false. A
        // timeout of 30000 fails the test and prints the collect log.
        ASSERT_TRUE(PumpUntil([&] { return !window.Running.Collect && !run->Running(); }, 30000))
            << window.LogOf(TLog::Collect).join('\n').toStdString();
    }

    // Fields follow the six columns requested in Rows, in the same order.
    struct Row {
        qint64 id;
        QString title;
        QString link;
        int chuli;
        int success;
        int post;
    };
    std::vector<Row> Rows(qint64 inGroup) {
        std::vector<Row> rows;
        Articles::List(*store, inGroup,
                       {"AId", "ATitle", "ALink", "IsChuli", "IsSuccess", "IsPost"},
                       [&rows](const TRowReader::Values& values) {
                           QStringList v;
                           for (const QByteArrayView value : values) {
                               v << TRowReader::Text(value);
                           }
                           // Indices follow the column list above: v[0] is AId and v[5] is IsPost.
                           // Text that is not a number parses to 0.
                           rows.push_back({v[0].toLongLong(), v[1], v[2], v[3].toInt(),
                                           v[4].toInt(), v[5].toInt()});
                           return true;
                       });
        return rows;
    }
    // Clears a group between the cases of the forged-page test; ids are gathered first and deleted
    // in one call.
    void DeleteArticles(qint64 inGroup) {
        QList<qint64> ids;
        for (const Row& row : Rows(inGroup)) {
            ids << row.id;
        }
        Articles::Delete(*store, ids);
    }
    // Keeps the request order the server recorded, so a test checks both which pages were searched
    // and in what sequence.
    std::vector<std::string> SearchedPages() {
        std::vector<std::string> pages;
        for (const auto& request : sites.Requests()) {
            if (request.Path == "/qz.q") {
                const QUrlQuery query(QString::fromStdString(request.Query));
                pages.push_back(query.queryItemValue("pg").toStdString());
            }
        }
        return pages;
    }
    const QStringList& Log() const { return window.LogOf(TLog::Collect); }

    // A result page of two articles whose pages answer after ms.
    void ServeTwoSlowArticles(int ms) {
        // One result page with links /slow?n=1 and /slow?n=2 under titles "a" and "b".
        sites.Handle("blog.soso.com", "/qz.q", [](const httplib::Request&, httplib::Response& r) {
            r.set_content(ResultPage({{"/slow?n=1", "1"}, {"/slow?n=2", "2"}}, {"a", "b"}),
                          "text/html; charset=gbk");
        });
        sites.Handle("blog.soso.com", "/slow",
                     [this, ms](const httplib::Request&, httplib::Response& r) {
                         // Holds each article response for up to ms, which keeps the content phase
                         // busy.
                         sites.WaitWhileRunning(ms);
                         r.set_content("<p>late</p>", "text/html");
                     });
    }

    // Declared first, so it is built before the server, store and run and destroyed after them.
    TempDataFolder folder;
    SitesServer sites;
    RecordingWindow window;
    std::unique_ptr<TStore> store;
    std::unique_ptr<TCollectRun> run;
    qint64 group = 0;
    qint64 other = 0;
};

TEST_F(CollectRunTest, PageAddressesRunFromTheLowerPageAndCarryTheKeywordInGbk) {
    // The keyword is trimmed, its inner space is sent as '+' and its characters as percent-encoded
    // GBK bytes. Start 5 with end 3 gives pages 3, 4 and 5 in rising order.
    const QStringList urls = TCollectRun::PageAddresses(" 连衣裙 a ", 5, 3);
    ASSERT_EQ(urls.size(), 3);
    EXPECT_EQ(urls[0],
              "http://blog.soso.com/"
              "qz.q?w=%C1%AC%D2%C2%C8%B9+a&sc=qz&ty=diary&sd=4&st=r&cid=&op=blog.diary"
              "&pid=qz.s.res&pg=3");
    EXPECT_TRUE(urls[2].endsWith("&pg=5"));
    // A range of 1000 pages gives 1000 addresses, with no cap.
    EXPECT_EQ(TCollectRun::PageAddresses("k", 1, 1000).size(), 1000) << "every page fits";
}

TEST_F(CollectRunTest, AWholeRunStoresNewArticlesAndClassifiesTheirPages) {
    // A reversed range of 5 to 3 is searched from the lower page, as SearchedPages shows. Ten
    // articles per page gives 30 rows.
    Collect("测试", 5, 3);
    EXPECT_EQ(SearchedPages(), std::vector<std::string>({"3", "4", "5"}));
    const std::vector<Row> rows = Rows(group);
    ASSERT_EQ(rows.size(), 30u);
    // The keyword's UTF-8 bytes as hex, together with page and index, give SosoArticleKind the
    // same inputs the site used to choose each article's page.
    const std::string hex = QByteArray("测试").toHex().toStdString();
    for (const Row& row : rows) {
        const QUrlQuery query(QUrl(row.link).query());
        const int page = query.queryItemValue("p").toInt();
        const int index = query.queryItemValue("i").toInt();
        EXPECT_EQ(row.title, QString("关于测试的日志：第%1页第%2篇").arg(page).arg(index))
            << "highlight tags are stripped";
        const int kind = SosoArticleKind(hex, page, index);
        // Only kinds above 4 are expected to be stored with a file; every other kind is marked
        // processed but not successful.
        const bool stored = kind > 4;
        // Every row is marked processed (-1), stored or not.
        EXPECT_EQ(row.chuli, -1);
        EXPECT_EQ(row.success, stored ? -1 : 0) << "kind " << kind;
        EXPECT_EQ(row.post, stored ? -1 : 0) << "kind " << kind;
        const QString file = TextFile::ArticlePath(row.id);
        EXPECT_EQ(QFile::exists(file), stored) << "kind " << kind;
        if (stored) {
            const QByteArray bytes = [&] {
                QFile f(file);
                f.open(QIODevice::ReadOnly);
                return f.readAll();
            }();
            EXPECT_TRUE(bytes.endsWith("</html>\r\n"));
            // Every line feed in the file must belong to a CR LF pair.
            EXPECT_EQ(bytes.count("\n"), bytes.count("\r\n")) << "lone line feeds become CR LF";
        }
    }
    const QStringList& log = Log();
    // The log opens with the collection start and ends with the processing end; the lines between
    // cover every article found and added.
    EXPECT_EQ(log.first(), "采集任务开始...");
    EXPECT_TRUE(log.contains("采集文章：关于测试的日志：第3页第1篇"));
    EXPECT_TRUE(log.contains("文章新增（不存在）：关于测试的日志：第3页第1篇"));
    EXPECT_TRUE(log.contains("采集任务已经完成，正在等待处理..."));
    EXPECT_TRUE(log.contains("处理任务开始..."));
    EXPECT_EQ(log.last(), "处理任务已经完成...");
    EXPECT_EQ(window.Infos, QStringList());
    EXPECT_EQ(window.SystemErrors, 0);
}

TEST_F(CollectRunTest, FourLinksAndThreeTitles) {
    sites.Handle("blog.soso.com", "/qz.q", [](const httplib::Request&, httplib::Response& r) {
        r.set_content(ResultPage({{"/a1", "1"}, {"/a2", "2"}, {"/a3", "3"}, {"/a4", "4"}},
                                 {"一", "<em>二</em>", "三"}),
                      "text/html; charset=gbk");
    });
    // Stop with nothing running only resets the buttons, so the Collect that follows starts
    // normally.
    run->Stop();  // nothing runs: buttons reset
    Collect("x", 1, 1);
    const std::vector<Row> rows = Rows(group);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[1].title, "二");
    // The fourth link has no title, so its full link becomes its title.
    EXPECT_EQ(rows[3].title, "http://blog.soso.com/a4");
    EXPECT_EQ(rows[3].link, "http://blog.soso.com/a4");
}

TEST_F(CollectRunTest, KnownTitlesUpdateByLinkAndOtherGroupsAdd) {
    sites.Handle("blog.soso.com", "/qz.q", [](const httplib::Request&, httplib::Response& r) {
        r.set_content(ResultPage({{"/same", "1"}, {"/other", "2"}}, {"Title", "TITLE"}),
                      "text/html; charset=gbk");
    });
    // The two titles differ only in case, so the second counts as already stored and is logged as
    // an update.
    Collect("x", 1, 1);
    // The second article's title equals the first's but for case: it is not added.
    ASSERT_EQ(Rows(group).size(), 1u);
    EXPECT_TRUE(Log().contains("文章更新（已存在）：TITLE"));
    // A second run on the same group finds the title again and adds nothing.
    Collect("x", 1, 1);
    EXPECT_EQ(Rows(group).size(), 1u) << "found again: updated, nothing added";
    // The same article in a different group is added there, so titles are matched only within one
    // group.
    Collect("x", 1, 1, other);
    EXPECT_EQ(Rows(other).size(), 1u);
}

TEST_F(CollectRunTest, AFailedPageIsSkippedAndTheNextStillFetched) {
    sites.Handle("blog.soso.com", "/qz.q", [](const httplib::Request& q, httplib::Response& r) {
        const std::string page = q.get_param_value("pg");
        // Page 2 answers 500. The run logs that page, skips it and still fetches page 3, so only
        // pages 1 and 3 give rows.
        if (page == "2") {
            r.status = 500;
            return;
        }
        r.set_content(ResultPage({{"/p" + page, "1"}}, {"t" + page}), "text/html; charset=gbk");
    });
    Collect("x", 1, 3);
    const std::vector<Row> rows = Rows(group);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].title, "t1");
    EXPECT_EQ(rows[1].title, "t3");
}

TEST_F(CollectRunTest, StopDuringTheListPhaseEndsWithoutContents) {
    // The first page hangs until the stop cuts it; no further page is fetched.
    sites.Handle("blog.soso.com", "/qz.q", [this](const httplib::Request& q, httplib::Response& r) {
        if (q.get_param_value("pg") == "1") {
            // Page 1 is held for up to 20 s, so the run is still in its list phase when Stop
            // comes.
            sites.WaitWhileRunning(20000);
        }
        r.set_content(
            ResultPage({{"/p" + q.get_param_value("pg"), "1"}}, {"t" + q.get_param_value("pg")}),
            "text/html; charset=gbk");
    });
    run->Start({"x", 1, 3, group, true});
    // Waits until the first request has reached the server before stopping.
    ASSERT_TRUE(PumpUntil([&] { return sites.RequestCount() >= 1; }));
    EXPECT_TRUE(window.Running.Collect);
    run->Stop();
    // The run must end within 15 s, before the held page would answer, so Stop cuts the pending
    // read.
    ASSERT_TRUE(PumpUntil([&] { return !window.Running.Collect && !run->Running(); }, 15000));
    EXPECT_TRUE(Log().contains("正在停止..."));
    EXPECT_EQ(Log().last(), "采集任务被终止...");
    EXPECT_FALSE(Log().contains("处理任务开始..."));
    EXPECT_TRUE(Rows(group).empty());
    // Only page 1 was ever requested; pages 2 and 3 are not fetched after a stop.
    EXPECT_EQ(SearchedPages(), std::vector<std::string>({"1"}));
}

TEST_F(CollectRunTest, StopWhileIdleAndStartWithoutAGroup) {
    // The button is set by hand; Stop on an idle run logs a single line and clears it.
    window.Running.Collect = true;
    run->Stop();
    EXPECT_EQ(Log(), QStringList({"已经停止..."}));
    EXPECT_FALSE(window.Running.Collect);
    // A group of 0 is refused at once, with an info message and no run, and without any pumping.
    run->Start({"x", 1, 1, 0, true});
    EXPECT_EQ(window.Infos, QStringList({"请先选择要保存的分类！"}));
    EXPECT_FALSE(run->Running());
}

TEST_F(CollectRunTest, NothingToProcessWhenEveryArticleIsDone) {
    sites.Handle("blog.soso.com", "/qz.q", [](const httplib::Request&, httplib::Response& r) {
        // Without the result block the page yields no entries. The group holds no unprocessed
        // article, so the content phase reports nothing to do and does not start.
        r.set_content("<html><body>no results</body></html>", "text/html");
    });
    Collect("x", 1, 1);
    EXPECT_EQ(window.Infos, QStringList({"没有要处理的任务！"}));
    EXPECT_EQ(Log().last(), "没有要处理的任务...");
    EXPECT_FALSE(run->Running());
}

TEST_F(CollectRunTest, AffiliateSignaturesAreCaseSensitiveAndTheFilterBoxChangesNothing) {
    // The page's bytes, whether it is stored, and then what its file holds.
    const struct {
        std::string page;
        bool stored;
        QByteArray file;
    } pages[] = {
        {"<p>visit s.click.taobao.com today</p>", false, {}},
        {"<a href=\"http://S.CLICK.TAOBAO.COM/t\">x</a>", true, {}},
        {"<script src=\"http://a.alimama.cn/cpscode.php?x\"></script>", false, {}},
        {"<p>a.alimama.cn alone</p>", true, {}},
        {"<iframe src=\"http://shop.alimama.com/channel/channelCode.htm\"></iframe>", false, {}},
        {"   \n\t\n  ", false, {}},
        // White space beyond ASCII (an ideographic space, a no-break space) is still blank.
        {"\xE3\x80\x80\xC2\xA0 \n", false, {}},
        {"中文 s.click.taobao.com", false, {}},
        // Bytes that are not UTF-8 read as U+FFFD, wherever they are.
        {"\xFF\xFE s.click.taobao.com", false, {}},
        {" \xFF\xC0 正文\n", true, "\x84\x31\xA4\x37\x84\x31\xA4\x37 \xD5\xFD\xCE\xC4\r\n"},
        // A byte-order mark begins a page without being part of its text; anywhere else it is
        // a character (U+FEFF), not white space.
        {"\xEF\xBB\xBF \n", false, {}},
        {"\xEF\xBB\xBF正文", true, "\xD5\xFD\xCE\xC4\r\n"},
        {"\n\xEF\xBB\xBF\n", true, "\x84\x31\x95\x33\r\n"},
    };
    // Links are /a?n=0 onward with titles t0 onward, so index i of the table is the article at row
    // i.
    const int count = static_cast<int>(std::size(pages));
    sites.Handle("blog.soso.com", "/qz.q", [count](const httplib::Request&, httplib::Response& r) {
        std::vector<std::pair<std::string, std::string>> links;
        std::vector<std::string> titles;
        for (int i = 0; i < count; ++i) {
            links.emplace_back("/a?n=" + std::to_string(i), std::to_string(i));
            titles.push_back("t" + std::to_string(i));
        }
        r.set_content(ResultPage(links, titles), "text/html; charset=gbk");
    });
    // Serves the table entry picked by the n parameter.
    sites.Handle("blog.soso.com", "/a", [&pages](const httplib::Request& q, httplib::Response& r) {
        r.set_content(pages[std::stoi(q.get_param_value("n"))].page, "text/html; charset=utf-8");
    });
    // Filter is off, yet the expected outcomes are the same ones the filter would give.
    Collect("x", 1, 1, 0, /*filter=*/false);
    const std::vector<Row> rows = Rows(group);
    ASSERT_EQ(rows.size(), std::size(pages));
    // rows[i] is paired with pages[i], so the checks rely on Rows listing articles in the order
    // they were added.
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].success, pages[i].stored ? -1 : 0) << pages[i].page;
        if (!pages[i].file.isEmpty()) {
            QFile file(TextFile::ArticlePath(rows[i].id));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll().toHex(' '), pages[i].file.toHex(' '));
        }
    }
    // Row 0 fails for its lowercase affiliate link, row 5 for being blank, and row 1 succeeds
    // despite holding the link in upper case.
    EXPECT_TRUE(Log().contains(QString("处理文章错误(包含淘客链接)，编号：%1").arg(rows[0].id)));
    EXPECT_TRUE(Log().contains(QString("处理文章错误(文章可能不存在)，编号：%1").arg(rows[5].id)));
    EXPECT_TRUE(Log().contains(QString("处理文章成功，编号：%1").arg(rows[1].id)));
}

TEST_F(CollectRunTest, BothPhasesKeepTheGroupTheRunStartedWith) {
    sites.Handle("blog.soso.com", "/qz.q", [](const httplib::Request&, httplib::Response& r) {
        r.set_content(ResultPage({{"/n", "1"}}, {"new"}), "text/html; charset=gbk");
    });
    sites.Handle("blog.soso.com", "/n", [](const httplib::Request&, httplib::Response& r) {
        r.set_content("<p>text</p>", "text/html");
    });
    // An article left unprocessed in the other group from an earlier run.
    Articles::Add(*store, other, "left over", "http://blog.soso.com/n");
    Collect("x", 1, 1);
    ASSERT_EQ(Rows(group).size(), 1u);
    EXPECT_EQ(Rows(group)[0].success, -1);
    // The content phase works only on the run's own group, so the earlier article keeps IsChuli 0.
    EXPECT_EQ(Rows(other)[0].chuli, 0) << "another group's article was fetched";
}

TEST_F(CollectRunTest, LongLinksTravelWhole) {
    // A path of over 700 bytes, to check that neither the stored link nor the request cuts it
    // short.
    const std::string path = "/long?" + std::string(700, 'q');
    sites.Handle("blog.soso.com", "/qz.q", [path](const httplib::Request&, httplib::Response& r) {
        r.set_content(ResultPage({{path, "1"}}, {"long"}), "text/html; charset=gbk");
    });
    sites.Handle("blog.soso.com", "/long", [](const httplib::Request& q, httplib::Response& r) {
        // Answers with text only when the whole target arrived. An empty body would leave the
        // article unsuccessful, and the success check at the end would then fail.
        r.set_content(q.target.size() > 700 ? "<p>whole</p>" : "", "text/html");
    });
    Collect("x", 1, 1);
    ASSERT_EQ(Rows(group).size(), 1u) << Log().join("\n").toStdString();
    EXPECT_EQ(Rows(group)[0].link.size(), static_cast<qsizetype>(20 + path.size()));
    EXPECT_EQ(Rows(group)[0].success, -1);
}

// A report's fields are the worker's own: an entry that leaves the search host is dropped even
// when it reaches the handler, and a report for an article that is not stored touches no row.
TEST_F(CollectRunTest, ReportsWithForeignFieldsTouchNothing) {
    TResultPageReport page;
    // Neither entry starts with the search host, so OnResultPage stores no row for either.
    page.Entries = {{"http://evil.example/x", "title"}, {"javascript:alert(1)", "t"}};
    run->OnResultPage(page);
    const qint64 article = Articles::Add(*store, other, "kept", "http://blog.soso.com/k");
    // The id is one past the only stored article. The run still logs it as missing but finds no
    // row to update.
    run->OnArticlePage({article + 1, TArticlePageReport::TResult::Missing, {}});
    EXPECT_TRUE(Rows(group).empty());
    EXPECT_EQ(Rows(other)[0].chuli, 0);
    EXPECT_EQ(Log(),
              QStringList({"处理文章错误(文章可能不存在)，编号：" + QString::number(article + 1)}));
}

}  // namespace

namespace {

// Closing the window while articles are still being fetched: their reports reach nobody.
TEST_F(CollectRunTest, ARunFreedWhileWorkersRunIsNotReachedAgain) {
    // Counts the thread tasks alive before the run, so the test can wait until every worker it
    // started is gone.
    const int before = TThreadTask::Existing();
    ServeTwoSlowArticles(400);
    run->Start({"x", 1, 1, group, true});
    // Waits until the content phase has begun, with both articles held for 400 ms.
    ASSERT_TRUE(PumpUntil([&] { return Log().contains("处理任务开始..."); }));
    const int lines = Log().size();
    // Frees the run while its workers are still fetching.
    run.reset();
    // Every worker has ended and been freed: whatever it could still report has been handed.
    ASSERT_TRUE(PumpUntil([&] { return TThreadTask::Existing() == before; }));
    // No line was added after the run was freed, so no worker's report reached the freed run.
    EXPECT_EQ(Log().size(), lines);
}

}  // namespace

namespace {

// Page text chooses no group, no host and no entry of its own.
TEST_F(CollectRunTest, HostileResultPagesForgeNothing) {
    // path goes into the preview call, title into the heading, and storedTitles lists the titles
    // expected in the run's group.
    struct Case {
        std::string path;
        std::string title;
        QStringList storedTitles;  // in the run's group
    };
    // Separators in a title are removed, so its text stays one title. A path that begins with '@'
    // or ':8080', or that holds a separator, gives no row.
    const Case cases[] = {
        {"/a",
         "t|**|http://blog.soso.com/x|$|forged|$|" + std::to_string(0),
         {"thttp://blog.soso.com/xforged0"}},
        {"/b", "nested||$|$|title", {"nestedtitle"}},
        {"@evil.example/steal", "at", {}},
        {"/c|$|x", "separator in the path", {}},
        {":8080/other-port", "port", {}},
    };
    for (const Case& c : cases) {
        // Both groups are emptied before each case, so every case starts from no rows.
        DeleteArticles(group);
        DeleteArticles(other);
        const std::string page = ResultPage({{c.path, "1"}}, {c.title});
        sites.Handle("blog.soso.com", "/qz.q",
                     [page](const httplib::Request&, httplib::Response& r) {
                         r.set_content(page, "text/html; charset=gbk");
                     });
        Collect("x", 1, 1);
        QStringList titles;
        for (const Row& row : Rows(group)) {
            titles << row.title;
            // Every stored link must stay on the search host, whatever the path held.
            EXPECT_TRUE(row.link.startsWith("http://blog.soso.com/")) << row.link.toStdString();
        }
        EXPECT_EQ(titles, c.storedTitles) << c.path;
        // No case may put a row into the other group.
        EXPECT_TRUE(Rows(other).empty()) << c.path;
    }
}

TEST_F(CollectRunTest, StopDuringTheContentPhaseLeavesCutArticlesUnprocessed) {
    // Together with article pages held for 20 s, this keeps the content phase running well past
    // the stop.
    sites.SetSetting("soso.slowms", "20000");
    ServeTwoSlowArticles(20000);
    run->Start({"x", 1, 1, group, true});
    ASSERT_TRUE(PumpUntil([&] { return Log().contains("处理任务开始..."); }));
    // Pumps 100 ms so that the workers are fetching when Stop comes.
    PumpFor(100);
    run->Stop();
    // The run has to end within 5 s, long before the held pages would answer.
    ASSERT_TRUE(PumpUntil([&] { return !window.Running.Collect && !run->Running(); }, 5000));
    EXPECT_EQ(Log().last(), "处理任务被终止...");
    // A cut fetch must not be logged as a missing article.
    EXPECT_TRUE(Log().filter("文章可能不存在").isEmpty()) << Log().join('\n').toStdString();
    for (const Row& row : Rows(group)) {
        EXPECT_EQ(row.chuli, 0) << "a cut article waits for the next run";
    }
}

// An article whose file was written is marked once the file is on disk, and the run ends only
// after that, also when Stop comes while the file is on its way.
TEST_F(CollectRunTest, AWrittenArticleIsMarkedBeforeAStoppedRunEnds) {
    sites.Handle("blog.soso.com", "/qz.q", [](const httplib::Request&, httplib::Response& r) {
        r.set_content(ResultPage({{"/fast", "1"}, {"/slow", "2"}}, {"fast", "slow"}),
                      "text/html; charset=gbk");
    });
    sites.Handle("blog.soso.com", "/fast", [](const httplib::Request&, httplib::Response& r) {
        r.set_content("<p>at once</p>", "text/html");
    });
    sites.Handle("blog.soso.com", "/slow", [this](const httplib::Request&, httplib::Response& r) {
        sites.WaitWhileRunning(20000);
        r.set_content("<p>late</p>", "text/html");
    });
    run->Start({"x", 1, 1, group, true});
    // Waits until both rows exist and at least one article file has been written; that can only be
    // the fast article, since the slow one is held.
    ASSERT_TRUE(PumpUntil([&] {
        const std::vector<Row> rows = Rows(group);
        return rows.size() == 2 && std::any_of(rows.begin(), rows.end(), [](const Row& row) {
                   return QFile::exists(TextFile::ArticlePath(row.id));
               });
    }));
    // Stop comes while the slow article is still held.
    run->Stop();
    ASSERT_TRUE(PumpUntil([&] { return !run->Running(); }, 5000));
    for (const Row& row : Rows(group)) {
        // Only the fast article is marked successful; the slow one stays at 0.
        EXPECT_EQ(row.success, row.title == "fast" ? -1 : 0) << row.title.toStdString();
    }
    const QStringList& log = Log();
    ASSERT_EQ(log.filter("处理文章成功").size(), 1) << log.join('\n').toStdString();
    // The success line comes before the end line, so the mark was made before the run reported it
    // had stopped.
    EXPECT_LT(log.indexOf(log.filter("处理文章成功").first()), log.indexOf("处理任务被终止..."));
    EXPECT_EQ(log.last(), "处理任务被终止...");
    EXPECT_EQ(run->Result().End, TRunResult::TEnd::Stopped);
    // The run's result agrees: it ended by a stop with one article stored.
    EXPECT_EQ(run->Result().Progress.Stored, 1);
}

TEST_F(CollectRunTest, StopWhileTheFeedQueuesStartsNoWorker) {
    {
        // 500 unprocessed articles are added in one transaction, so the content phase has many to
        // queue.
        TTransaction seeding(*store);
        for (int i = 0; i < 500; ++i) {
            Articles::Add(*store, group, QString("old %1").arg(i),
                          QString("http://blog.soso.com/old?n=%1").arg(i));
        }
        seeding.Commit();
    }
    int pumps = 0;
    // Stops the run from inside the 10th event-loop pump, while the feed is still queuing.
    window.OnProcessEvents = [&] {
        if (++pumps == 10) {
            run->Stop();
        }
    };
    // Starts the content phase directly on the seeded group, without a list phase.
    run->StartContentPhase(group);
    ASSERT_TRUE(PumpUntil([&] { return !run->Running(); }));
    EXPECT_EQ(Log().last(), "处理任务被终止...");
    // No article request reached the server, so no worker was started.
    EXPECT_EQ(sites.RequestCount(), 0u);
    EXPECT_EQ(Rows(group)[0].chuli, 0);
}

TEST_F(CollectRunTest, AnUnreachableSiteMarksNothing) {
    Articles::Add(*store, group, "waiting", "http://blog.soso.com/w");
    // Port 1 on the local host, so every request fails to connect.
    ASSERT_TRUE(OutsideHosts::SetRoute("127.0.0.1:1"));  // nothing listens there
    Collect("x", 1, 2);
    // Both result pages fail to connect and are logged; only the seeded article is there to
    // process, and it is logged as left for the next run.
    EXPECT_EQ(Log().filter("无法连接搜索网站，结果页未能读取：").size(), 2);
    EXPECT_EQ(Log().filter("无法连接文章所在网站，文章留待下次处理，编号：").size(), 1);
    EXPECT_TRUE(Log().filter("文章可能不存在").isEmpty());
    EXPECT_TRUE(run->Unreachable());
    // 3 is the two result pages plus the one article.
    EXPECT_EQ(run->Unstored(), 3);
    EXPECT_EQ(Rows(group)[0].chuli, 0);
    // The completion line carries a suffix in brackets when something could not be stored.
    EXPECT_TRUE(Log().last().startsWith("处理任务已经完成...（")) << Log().last().toStdString();
}

TEST_F(CollectRunTest, AnArticleWhoseFileCannotBeWrittenIsNotMarkedStored) {
    sites.Handle("blog.soso.com", "/qz.q", [](const httplib::Request&, httplib::Response& r) {
        r.set_content(ResultPage({{"/n", "1"}}, {"new"}), "text/html; charset=gbk");
    });
    sites.Handle("blog.soso.com", "/n", [](const httplib::Request&, httplib::Response& r) {
        r.set_content("<p>text</p>", "text/html");
    });
    // A file where the article folder should be: no article file can be written there.
    QDir(AppFolder::File("Aticles")).removeRecursively();
    QFile blocker(AppFolder::File("Aticles"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    Collect("x", 1, 1);
    ASSERT_EQ(Rows(group).size(), 1u);
    // The row is added but left unprocessed, to be tried again.
    EXPECT_EQ(Rows(group)[0].chuli, 0);
    const QStringList lines = Log().filter("文章未能保存，留待下次处理，编号：");
    ASSERT_EQ(lines.size(), 1);
    // The logged reason includes the path, so it contains the folder name.
    EXPECT_TRUE(lines[0].contains("Aticles")) << "the reason names the file";
    EXPECT_EQ(run->Unstored(), 1);
}

TEST_F(CollectRunTest, AStoreLockedPastTheBusyWaitLogsTheEntriesAndGoesOn) {
    sites.Handle("blog.soso.com", "/qz.q", [](const httplib::Request&, httplib::Response& r) {
        r.set_content(ResultPage({{"/n1", "1"}, {"/n2", "2"}}, {"one", "two"}),
                      "text/html; charset=gbk");
    });
    // The 200 ms busy wait applies to connections opened after this call. That is why the store is
    // replaced, and the run is freed first because it refers to the old store.
    StoreConnection::SetBusyTimeoutMs(200);
    run.reset();
    store = std::make_unique<TStore>();  // its connection opens with the short wait
    NewRun();
    // Another connection holds the write lock for the whole list phase.
    auto locker = std::make_unique<TStore>();
    auto lock = std::make_unique<TTransaction>(*locker);
    Groups::Add(*locker, "holds the lock");
    run->Start({"x", 1, 1, group, true});
    // The list phase ends while the lock is still held, so each of its two inserts waits 200 ms
    // and fails.
    ASSERT_TRUE(
        PumpUntil([&] { return Log().contains("采集任务已经完成，正在等待处理..."); }, 10000));
    // Freeing the transaction without Commit releases the lock, so the content phase can go on.
    lock.reset();  // rolled back
    ASSERT_TRUE(PumpUntil([&] { return !run->Running(); }, 10000));
    // Restores the default wait for the tests that follow.
    StoreConnection::SetBusyTimeoutMs(StoreConnection::kBusyTimeoutMs);
    EXPECT_EQ(Log().filter("文章未能保存：").size(), 2) << Log().join('\n').toStdString();
    // At least 2, since the two failed entries count as unstored.
    EXPECT_GE(run->Unstored(), 2);
    locker.reset();
}

}  // namespace

namespace {

TEST(ResultPageTask, APatternThatGivesUpFailsThePage) {
    TResultPageTask task;
    // A nested quantifier over a run of 'a' that ends in '!' makes the matcher backtrack
    // exponentially. ParsePage has to report that as TPatternError.
    task.Shared.BlockPattern = "(.*)";
    task.Shared.ItemPattern = "(a+)+$";
    task.Shared.LinkTemplate = "http://blog.soso.com[url]";
    EXPECT_THROW(task.ParsePage(QString(40, 'a') + "!"), TPatternError);
}

}  // namespace
