/*
 * Drives TPublishRun in-process against a local SitesServer that answers as both blogs, with a
 * RecordingWindow that keeps the log lines, info messages, running flags and progress the run
 * reports. SetUp routes outside hosts to the server and builds a store with one group and a run
 * attached to the window. The helpers add accounts, articles and products, and Publish starts a
 * run and pumps events until both the window and the run are idle. Tests compare the post log, the
 * requests the server recorded, and the marks, claims and history in the store; TearDown checks
 * that no password added through AddAccount shows in any log or info, or in any request body but
 * the Sina log-in.
 */
#include <gtest/gtest.h>

#include <httplib.h>
#include <QFile>

#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <regex>
#include <set>
#include <thread>

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include "engine/OutsideHosts.h"
#include "publish/PostingTask.h"
#include "publish/PublishRun.h"
#include "sites/BlogPages.h"
#include "sites/SitesServer.h"
#include "store/Accounts.h"
#include "store/Articles.h"
#include "store/Connection.h"
#include "store/Groups.h"
#include "store/PostingMarks.h"
#include "store/Products.h"
#include "store/Settings.h"
#include "store/Store.h"
#include "store/TextFile.h"
#include "tests/support/RecordingWindow.h"
#include "tests/support/TestSupport.h"

namespace {

using TLog = TWindow::TLog;
using Recorded = SitesServer::Recorded;

// A rule with a product link and title slot ahead of the article slot; with no product in the
// store these slots stay in the body, as the Sina test shows.
constexpr char kRule[] = "<p><a|ATaokeLink|>|ATitle|</a></p>|AticleContent|";

// A publishing run against the stand-in blogs on a fresh data folder, through the real pool.
class PublishRunTest : public ::testing::Test {
  protected:
    // The server is started and the route set before the store and run are built. The defaults are
    // two posts of two products each, in order, with no wait or pause, and a read time-out of 5
    // seconds.
    void SetUp() override {
        AddAllServices(sites);
        ASSERT_GT(sites.Start(), 0);
        ASSERT_TRUE(OutsideHosts::SetRoute(QString::fromStdString(sites.HostPort())));
        store = std::make_unique<TStore>();
        group = Groups::Add(*store, "博客组").value_or(0);
        run = std::make_unique<TPublishRun>(window, *store);
        window.Attach(*run);
        run->ReadTimeout = 5000;
        inputs.Group = group;
        inputs.Rule = QString(kRule);
        inputs.PostNum = 2;
        inputs.ProductNum = 2;
        inputs.IsRandom = false;
        inputs.SinaWaitMs = 0;
        inputs.NetEasePauseMs = 0;
    }
    // The run is destroyed before the store it was built on, with a short pump in between, and
    // then the route is cleared. Only after that is every recorded password searched for.
    void TearDown() override {
        run.reset();
        PumpFor(20);
        store.reset();
        OutsideHosts::SetRoute("");
        for (const QString& password : passwords) {
            for (const QStringList& log : window.Logs) {
                EXPECT_FALSE(log.join('\n').contains(password)) << "a password in a log";
            }
            EXPECT_FALSE(window.Infos.join('\n').contains(password));
            for (const Recorded& request : sites.Requests()) {
                // Only a body sent to the Sina log-in host at / may carry a password; every other
                // request is checked.
                if (request.Path != "/" || request.Host != OutsideHosts::kSinaLogin) {
                    EXPECT_EQ(request.Body.find(password.toStdString()), std::string::npos)
                        << "the password goes to the Sina log-in only";
                }
            }
        }
    }

    // Records the password for TearDown's search. An inGroup of 0 puts the account in the
    // fixture's group.
    qint64 AddAccount(int type, const QString& name, const QString& password = "s3cret-pw",
                      bool active = true, qint64 inGroup = 0) {
        passwords.insert(password);
        Accounts::TAccount account;
        account.Group = inGroup ? inGroup : group;
        account.BlogType = type;
        account.UserName = name;
        account.Password = password;
        account.Active = active;
        return Accounts::SaveAccount(*store, account);
    }
    // Both kinds get a text file, so only the stored-or-failed content flag decides whether the
    // run draws the article.
    qint64 AddArticle(const QString& title, const QString& text, bool publishable = true) {
        const qint64 id = Articles::Add(*store, group, title, "http://blog.soso.com/a");
        if (publishable) {
            Articles::ContentStored(*store, id);
        } else {
            Articles::ContentFailed(*store, id);
        }
        TextFile::Write(TextFile::ArticlePath(id), text);
        return id;
    }
    // The product is marked as fetched, with a link and HTML made from the title, since only
    // fetched products are drawn.
    qint64 AddProduct(const QString& title) {
        const qint64 id =
            Products::Add(*store, group, false, {"1", "1", title, "1", "1", "1", "1"});
        Products::FetchSucceeded(*store, id, "http://s.click.taobao.com/t?e=" + title,
                                 "<b>" + title + "</b>");
        return id;
    }
    void MarkPosted(qint64 article, qint64 account) {
        PostingMarks::Mark(*store, article, account);
    }
    // Returned as a set, since marks are compared without regard to order.
    std::set<qint64> Marks(qint64 account) {
        const QList<qint64> marks = PostingMarks::Of(*store, account);
        return {marks.begin(), marks.end()};
    }

    // Starts a run and waits until its buttons are back at idle and its pool is gone.
    void Publish() {
        run->Start(inputs);
        // Waits up to a minute; on a time-out the log so far is printed.
        ASSERT_TRUE(PumpUntil([&] { return !window.Running.Post && !run->Running(); }, 60000))
            << Log().join('\n').toStdString();
    }
    void StartAndWaitFor(const QString& line) {
        run->Start(inputs);
        // Returns once the line is logged and leaves the run going, so a test can stop it at that
        // point.
        ASSERT_TRUE(PumpUntil([&] { return Log().join('\n').contains(line); }, 30000))
            << Log().join('\n').toStdString();
    }
    std::vector<Recorded> RequestsTo(const std::string& path) {
        std::vector<Recorded> found;
        for (const Recorded& request : sites.Requests()) {
            if (request.Path == path) {
                found.push_back(request);
            }
        }
        return found;
    }
    // The log without the opening and closing lines.
    QStringList Steps() const {
        QStringList steps = Log();
        steps.removeAll("发布任务开始...");
        steps.removeAll("发布任务已经完成...");
        return steps;
    }
    const QStringList& Log() const { return window.LogOf(TLog::Post); }
    // The "post" lines of the log, made and failed.
    QStringList PostLines() const {
        // Keeps both made and failed post lines, each beginning with 用户： and ending in the title.
        return Log().filter(QRegularExpression("^用户：.*(成功发布文章|发布文章失败)："));
    }
    // Used between table rows so each row's run sees only the account that row adds.
    void DeleteAccounts() { Accounts::DeleteListed(*store, 0, QString()); }
    // From a site's handler: whether the pair gets claimed within five seconds (a claim taken
    // ahead comes a moment after the request before it is at the site).
    static bool WaitUntilTaken(qint64 article, qint64 account) {
        // A second TStore acts as another connection. It polls every millisecond, up to 5000
        // times, so a server handler can wait for the run's claim while the request it answers is
        // held.
        TStore elsewhere;
        for (int i = 0; i < 5000; ++i) {
            if (PostingMarks::TakenAmong(elsewhere, {article}, account).contains(article)) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    // folder is declared first, so it is built before, and destroyed after, every member that uses
    // the data folder.
    TempDataFolder folder;
    SitesServer sites;
    RecordingWindow window;
    std::unique_ptr<TStore> store;
    std::unique_ptr<TPublishRun> run;
    TPublishRun::TInputs inputs;
    qint64 group = 0;
    std::set<QString> passwords;
};

TEST_F(PublishRunTest, ANetEaseAccountLogsInPostsInOrderAndMarksEachPost) {
    const qint64 alice = AddAccount(0, "alice", "secret");
    AddProduct("P1");
    const qint64 a1 = AddArticle("第一篇", "看电影");
    const qint64 a2 = AddArticle("第二篇", "电影和音乐");
    const qint64 a3 = AddArticle("第三篇", "音乐");
    // The run reads both libraries from these settings. Each article gets a text-link line and a
    // similar-word line before its post line, even an article in which none of the words occur.
    Settings::Save(*store, "XJCK", "电影|*|影视");
    Settings::Save(*store, "WZLK", "音乐|*|http://m/\r\n");
    inputs.PostNum = 3;
    Publish();

    EXPECT_EQ(Log(),
              QStringList({"发布任务开始...", "网易博客用户：alice开始登录...",
                           "网易博客用户：alice登录成功...", "用户：alice文章文字链：第一篇",
                           "用户：alice文章相近词替换：第一篇", "用户：alice成功发布文章：第一篇",
                           "用户：alice文章文字链：第二篇", "用户：alice文章相近词替换：第二篇",
                           "用户：alice成功发布文章：第二篇", "用户：alice文章文字链：第三篇",
                           "用户：alice文章相近词替换：第三篇", "用户：alice成功发布文章：第三篇",
                           "发布任务已经完成..."}));
    // Each of the three posts is marked for the account.
    EXPECT_EQ(Marks(alice), std::set<qint64>({a1, a2, a3}));
    EXPECT_FALSE(window.Running.Post);

    // The log-in on the wire: the default form, the digest, a 35-character session id.
    const std::vector<Recorded> logins =
        RequestsTo("/dwr/call/plaincall/UserBean.checkPassportVN.dwr");
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_EQ(logins[0].Method, "POST");
    EXPECT_EQ(logins[0].Host, "blog.163.com");
    EXPECT_EQ(logins[0].Header("Referer"), "http://blog.163.com/pub/services/outlogin.html");
    EXPECT_FALSE(logins[0].HasHeader("Cookie"));
    // The log-in body is fixed apart from the last three digits of the session id, the first of
    // which is 1 to 8. The password goes out only in digest form.
    EXPECT_TRUE(QRegularExpression(
                    "^callCount=1&page=/&scriptSessionId=9A1E07C3B5D2F4860E7A3C91D4B2F605"
                    "[1-8]\\d\\d&c0-scriptName=UserBean&c0-methodName=checkPassportVN&c0-id=0"
                    "&c0-param0=string:alice&c0-param1=string:5ebe2294ecd0e0f08eab7690d2a6ee69"
                    "&c0-param2=boolean:false&c0-param3=number:0&c0-param4=boolean:false"
                    "&c0-param5=boolean:false&c0-param6=boolean:false&batchId=2$")
                    .match(QString::fromStdString(logins[0].Body))
                    .hasMatch())
        << logins[0].Body;

    // The posts: GBK forms on the account's own host, with the log-in's cookie.
    const std::vector<Recorded> posts = RequestsTo("/editBlog.do");
    ASSERT_EQ(posts.size(), 3u);
    EXPECT_EQ(posts[0].Host, "alice.blog.163.com");
    EXPECT_EQ(posts[0].Query, "p=1&n=1&c=0&autoid=-1");
    EXPECT_EQ(posts[0].Header("Referer"), "http://blog.163.com/pub/services/outlogin.html");
    EXPECT_TRUE(posts[0].Header("Cookie").find("NTES_SESS=") != std::string::npos);
    // The body's blanks, "<" and ">" and its GBK bytes are escaped, its quotes, "/" and "?"
    // are not; the title's line follows the empty line, so two "&" come in a row.
    const QString body = QString::fromLatin1(QByteArray::fromStdString(posts[0].Body));
    EXPECT_TRUE(body.startsWith(
        "HEContent=%3Cp%3E%3Ca%20href=\"http://s.click.taobao.com/t?e=P1\"%20%3EP1%3C/a%3E"
        "%3C/p%3E%BF%B4%D3%B0%CA%D3&&title=%B5%DA%D2%BB%C6%AA"
        "&cls=zby_232163355411176161416802456311323539220892700641325&allowview=-100&tag="
        "&trackbackurl=&abstract=&openMore=0&bid=&oldtitle=&refurl=&origPublishState=1"
        "&origValidState=0&origAccess=-100&origTags=&origClassId=-1&clsName=&absGen="
        "&absSysGen=1&processedTag=&permalink=&circleIds=&commentCount=0&publishTime="))
        << posts[0].Body;
    // publishTime is thirteen digits long, and the body ends with an empty embedPhotoIds.
    EXPECT_TRUE(QRegularExpression("&publishTime=\\d{13}&embedPhotoIds=$").match(body).hasMatch());

    // The blog lists what it received.
    httplib::Client client("127.0.0.1", sites.Port());
    const auto page = client.Get("/", {{"Host", "alice.blog.163.com"}});
    ASSERT_TRUE(page);
    EXPECT_NE(page->body.find("第三篇"), std::string::npos);
    EXPECT_NE(page->body.find("共 3 篇文章"), std::string::npos);

    // Progress: the account done of one, three posts made.
    const TRunProgress& last = window.Progress[static_cast<int>(TLog::Post)].back();
    EXPECT_FALSE(last.Active);
    EXPECT_EQ(last.Queued, 1);
    EXPECT_EQ(last.Done, 1);
    EXPECT_EQ(last.Stored, 3);
    EXPECT_EQ(last.Failed, 0);
}

TEST_F(PublishRunTest, ASinaAccountWaitsBeforeEachArticleAndPostsARawForm) {
    const qint64 bob = AddAccount(1, "bob", "pw-of-bob");
    const qint64 a1 = AddArticle("A&B 100%", "博客营销");
    const qint64 a2 = AddArticle("", "正文");
    inputs.SinaWaitMs = 1;  // the report names the seconds
    Publish();

    // A wait line comes before every article, the first included, and the wait is given in
    // seconds: 1 ms reads as 0.001. An empty title is logged as empty.
    EXPECT_EQ(Steps(),
              QStringList({"新浪博客用户：bob开始登录...", "新浪博客用户：bob登录成功...",
                           "用户：bob等待 0.001 秒开始发布...", "用户：bob文章文字链：A&B 100%",
                           "用户：bob文章相近词替换：A&B 100%", "用户：bob成功发布文章：A&B 100%",
                           "用户：bob等待 0.001 秒开始发布...", "用户：bob文章文字链：",
                           "用户：bob文章相近词替换：", "用户：bob成功发布文章："}));
    EXPECT_EQ(Marks(bob), std::set<qint64>({a1, a2}));

    const std::vector<Recorded> logins = RequestsTo("/");
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_EQ(logins[0].Host, "login.sina.com.cn");
    EXPECT_EQ(logins[0].Header("Referer"), "http://login.sina.com.cn");
    // The Sina log-in carries the name and the password as they stand.
    EXPECT_EQ(logins[0].Body, "loginname=bob&passcode=pw-of-bob&act=1");

    // The token page and the posts carry the log-in's cookies as one explicit line, without
    // the remembered name.
    const std::vector<Recorded> tokens = RequestsTo("/admin/article/article_add.php");
    ASSERT_EQ(tokens.size(), 1u);
    EXPECT_EQ(tokens[0].Host, "control.blog.sina.com.cn");
    EXPECT_EQ(tokens[0].Header("Referer"), "http://blog.sina.com.cn/bob");
    const std::vector<Recorded> posts = RequestsTo("/admin/article/article_post.php");
    ASSERT_EQ(posts.size(), 2u);
    // The token page and both posts carry the same cookie line.
    for (const Recorded& request : {tokens[0], posts[0], posts[1]}) {
        const QString cookie = QString::fromStdString(request.Header("Cookie"));
        // The cookie line has two blanks between its first pairs and may start or end with one
        // blank; the remembered-name cookie is left out.
        EXPECT_TRUE(QRegularExpression("^ ?SUE=sue[0-9a-f]+;  SUP=uid\\.[0-9a-f]{10};  "
                                       "ALF=1262304000; SSOLoginState=1262304000; ?$")
                        .match(cookie)
                        .hasMatch())
            << "[" << cookie.toStdString() << "]";
        EXPECT_FALSE(cookie.contains("cREMloginname"));
    }
    EXPECT_EQ(posts[0].Header("Referer"),
              "http://control.blog.sina.com.cn/admin/article/article_add.php?index");
    // The token goes out in its own case; "%" and "&" are the only escapes; an empty title
    // leaves its field out.
    const QString first = QString::fromUtf8(posts[0].Body);
    const QRegularExpressionMatch match =
        QRegularExpression(
            "^is_album=0&vtoken=(Vt[0-9a-zA-Z]{24})&is_media=0&blog_title=A%26B 100%25"
            "&time=\\d\\d:\\d\\d:\\d\\d&blog_body=(.*)&blog_class=0&x_cms_flag=1"
            "&sina_sort_id=117&is2bbs=1&join_circle=1$")
            .match(first);
    ASSERT_TRUE(match.hasMatch()) << first.toStdString();
    // The token keeps its mixed case: it differs from its lowercase form.
    EXPECT_NE(match.captured(1), match.captured(1).toLower());
    EXPECT_EQ(match.captured(2),
              "<p><a|ATaokeLink|>|ATitle|</a></p>"
              "<a href=\"http://veltro.example.com/\" target=_blank>博客</a>"
              "<a href=\"http://veltro.example.com/\" target=_blank>营销</a>")
        << "no product to draw: the slots stay";
    const QString second = QString::fromUtf8(posts[1].Body);
    // The second post reuses the token from the single token page. Its empty title leaves
    // blog_title out, so time follows is_media.
    EXPECT_TRUE(second.startsWith("is_album=0&vtoken=" + match.captured(1) + "&is_media=0&time="))
        << second.toStdString();

    httplib::Client client("127.0.0.1", sites.Port());
    const auto page = client.Get("/bob", {{"Host", "blog.sina.com.cn"}});
    ASSERT_TRUE(page);
    // The blog page escapes the title's & for HTML.
    EXPECT_NE(page->body.find("A&amp;B 100%"), std::string::npos);
}

// Titles, bodies and passwords with the characters a form gives a meaning to reach both blogs
// as they were typed; the stand-ins read forms as a web server does.
TEST_F(PublishRunTest, WhatWasTypedReachesTheBlogsAsTyped) {
    const QString password = "p%25&q+r=s 中";
    // The server is told carol's password, which mixes %, &, +, =, a blank and a CJK character.
    // The log-in succeeds only if the password arrives as typed.
    sites.SetSetting("sina.password.carol", password.toStdString());
    const qint64 carol = AddAccount(1, "carol", password);
    const qint64 dave = AddAccount(0, "dave", "secret");
    const QString title = "A&B+C 100% &amp; x=y";
    const qint64 article = AddArticle(title, "正文+加号&和号%25百分号");
    Publish();
    EXPECT_EQ(Marks(carol), std::set<qint64>({article})) << Log().join('\n').toStdString();
    EXPECT_EQ(Marks(dave), std::set<qint64>({article})) << Log().join('\n').toStdString();
    httplib::Client client("127.0.0.1", sites.Port());
    for (const auto& [host, path] :
         {std::pair<std::string, std::string>{"blog.sina.com.cn", "/carol"},
          {"dave.blog.163.com", "/"}}) {
        const auto page = client.Get(path, {{"Host", host}});
        ASSERT_TRUE(page) << host;
        // The page escapes the title once for HTML, so the typed &amp; shows as &amp;amp;. The
        // body must be found exactly as typed.
        EXPECT_NE(page->body.find("<h2 class=\"title\">A&amp;B+C 100% &amp;amp; x=y</h2>"),
                  std::string::npos)
            << host << ": " << page->body;
        EXPECT_NE(page->body.find("正文+加号&和号%25百分号"), std::string::npos)
            << host << ": " << page->body;
    }
}

// "只用本组文章和商品" draws the chosen group's articles and products only; off, as specified,
// every group's.
TEST_F(PublishRunTest, SameGroupDrawsTheGroupsArticlesAndProductsOnly) {
    const qint64 alice = AddAccount(0, "alice", "secret");
    const qint64 own = AddArticle("本组文章", "正文");
    AddProduct("本组商品");
    // std::exchange switches the fixture group to a new one for the other article and product,
    // keeping the first group in home so it can be switched back.
    const qint64 home = std::exchange(group, Groups::Add(*store, "其他组").value_or(0));
    const qint64 other = AddArticle("他组文章", "正文");
    AddProduct("他组商品");
    group = home;
    inputs.ProductNum = 1;
    inputs.SameGroup = true;
    // Three runs give the other group's article three chances to be drawn. It never is, and the
    // other group's product never shows on the blog.
    for (int round = 0; round < 3; ++round) {
        Publish();
    }
    EXPECT_EQ(Marks(alice), std::set<qint64>({own}));
    httplib::Client client("127.0.0.1", sites.Port());
    auto page = client.Get("/", {{"Host", "alice.blog.163.com"}});
    ASSERT_TRUE(page);
    EXPECT_NE(page->body.find("本组商品"), std::string::npos);
    EXPECT_EQ(page->body.find("他组商品"), std::string::npos) << page->body;

    inputs.SameGroup = false;
    // With the switch off, the other group's article is posted too.
    Publish();
    EXPECT_EQ(Marks(alice), std::set<qint64>({own, other}));
}

TEST_F(PublishRunTest, AFailedLoginReportsItsBeginningAndItsFailureOnly) {
    struct Case {
        int type;
        const char* password;
        const char* knob;
        QStringList log;
    };
    const Case cases[] = {
        {0, "wrong", "", {"网易博客用户：u开始登录...", "网易博客用户：u登录失败..."}},
        {1, "wrong", "", {"新浪博客用户：u开始登录...", "新浪博客用户：u登录失败..."}},
        {0,
         "right",
         "netease.loginfail",
         {"网易博客用户：u开始登录...", "网易博客用户：u登录失败..."}},
        {1,
         "right",
         "sina.loginfail",
         {"新浪博客用户：u开始登录...", "新浪博客用户：u登录失败..."}},
    };
    AddArticle("文章", "正文");
    for (const Case& c : cases) {
        DeleteAccounts();
        const qint64 account = AddAccount(c.type, "u", c.password);
        // The knob makes the server refuse a right password; it is turned off again at the end of
        // the row.
        if (*c.knob) {
            sites.SetSetting(c.knob, "1");
        }
        window.Logs[static_cast<int>(TLog::Post)].clear();
        sites.ClearRequests();
        Publish();
        EXPECT_EQ(Steps(), c.log) << c.type << c.password << c.knob;
        // A refused log-in ends the account's task after its one request, with no mark.
        EXPECT_EQ(sites.RequestCount(), 1u) << "the log-in only";
        EXPECT_TRUE(Marks(account).empty());
        if (*c.knob) {
            sites.SetSetting(c.knob, "0");
        }
    }
}

TEST_F(PublishRunTest, ArticlesArePostedOncePerAccountAndOnlyWhenPublishable) {
    const qint64 alice = AddAccount(0, "alice");
    const qint64 carol = AddAccount(1, "carol");
    const qint64 published = AddArticle("可发布", "x");
    AddArticle("不可发布", "x", false);
    const qint64 marked = AddArticle("alice 已发布", "x");
    // alice's third article is marked beforehand, so it counts as posted for her without a new
    // post.
    MarkPosted(marked, alice);
    inputs.PostNum = 1000;
    // The limit is far above the number of articles and the draw is random. Every publishable
    // unmarked article is posted once per account, and the one that is not publishable never
    // shows.
    inputs.IsRandom = true;
    Publish();
    EXPECT_EQ(Marks(alice), std::set<qint64>({published, marked}));
    EXPECT_EQ(Marks(carol), std::set<qint64>({published, marked}));
    EXPECT_EQ(Log().count("用户：alice成功发布文章：可发布"), 1);
    EXPECT_EQ(Log().filter("alice成功发布").size(), 1) << "its marked article stays out";
    EXPECT_EQ(Log().filter("carol成功发布").size(), 2);
    EXPECT_TRUE(Log().filter("不可发布").isEmpty());

    // Nothing is left: both log in and post nothing.
    window.Logs[static_cast<int>(TLog::Post)].clear();
    // A second run still logs both accounts in, then finds nothing to post.
    Publish();
    EXPECT_TRUE(PostLines().isEmpty());
    EXPECT_EQ(Log().filter("登录成功").size(), 2);
}

// An article is made ready for its post while the request before it awaits its answer; a pair
// another run takes meanwhile (before or after that) is still not posted, and said as taken.
// Articles after a taken one are still made ready and posted. (With a pause between posts, as
// the services are paced by default: without one the task claims each article as it makes it
// ready, and no other run can take it then.)
TEST_F(PublishRunTest, APairTakenElsewhereDuringThePostBeforeIsSkipped) {
    const struct {
        const char* name;
        bool mark;               // posted elsewhere, rather than claimed
        int answerAfterMs;       // the take comes this long after the post before arrived
        std::vector<int> taken;  // of the four articles
    } cases[] = {
        {"claimed as the post before arrives", false, 0, {1}},
        {"claimed as the post before is answered", false, 100, {1}},
        {"posted as the post before arrives", true, 0, {1}},
        {"two in a row claimed", false, 0, {1, 2}},
        {"two apart posted", true, 0, {1, 3}},
    };
    // A 1 ms pause keeps the task from claiming ahead, so the handler can take pairs elsewhere.
    // The indexes in taken are zero-based: 1 is the second article.
    inputs.PostNum = 4;
    inputs.NetEasePauseMs = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DeleteAccounts();
        window.Logs[static_cast<int>(TLog::Post)].clear();
        const qint64 alice = AddAccount(0, "alice");
        const QStringList titles = {"第一篇", "第二篇", "第三篇", "第四篇"};
        std::vector<qint64> articles;
        for (const QString& title : titles) {
            articles.push_back(AddArticle(title, "x"));
        }
        std::atomic<int> posts{0};
        sites.Handle(
            "alice.blog.163.com", "/editBlog.do",
            [&](const httplib::Request&, httplib::Response& r) {
                // Only while the first post is at the site does the handler take the listed pairs,
                // marking or claiming them through its own TStore.
                if (posts++ == 0) {
                    if (c.answerAfterMs > 0) {
                        std::this_thread::sleep_for(std::chrono::milliseconds(c.answerAfterMs));
                    }
                    TStore elsewhere;
                    for (const int t : c.taken) {
                        if (c.mark) {
                            PostingMarks::Mark(elsewhere, articles[t], alice);
                        } else {
                            // The claim must succeed, which shows the run held no claim on that
                            // pair yet.
                            ASSERT_TRUE(
                                PostingMarks::Claim(elsewhere, articles[t], alice, 0, titles[t]));
                        }
                    }
                }
                r.set_content("", "text/html");
            });
        Publish();
        // Each taken article costs one post and gives one skip line. A pair marked elsewhere stays
        // marked; a pair only claimed does not.
        const int left = 4 - static_cast<int>(c.taken.size());
        EXPECT_EQ(posts, left);
        std::set<qint64> marked;
        for (int a = 0; a < 4; ++a) {
            const bool taken = std::count(c.taken.begin(), c.taken.end(), a) > 0;
            EXPECT_EQ(
                Log().filter("用户：alice文章已由其他发布任务认领，跳过：" + titles[a]).size(),
                taken ? 1 : 0)
                << Log().join('\n').toStdString();
            if (!taken || c.mark) {
                marked.insert(articles[a]);
            }
        }
        EXPECT_EQ(Log().filter("成功发布文章").size(), left);
        EXPECT_EQ(Marks(alice), marked);
        // The pairs are unmarked and the articles deleted, so the next row starts from four new
        // articles.
        for (const qint64 article : articles) {
            PostingMarks::Unmark(*store, article, alice);
        }
        Articles::Delete(*store, QList<qint64>(articles.begin(), articles.end()));
    }
}

// A Sina article whose pair another run takes after the article was made ready but before its
// turn is skipped at its turn without the wait, as one taken before it was made ready is.
TEST_F(PublishRunTest, ASinaArticleTakenElsewhereBeforeItsTurnIsSkippedWithoutItsWait) {
    inputs.SinaWaitMs = 1;  // the default path: a wait before each article
    const qint64 bob = AddAccount(1, "bob");
    const qint64 first = AddArticle("第一篇", "x");
    const qint64 second = AddArticle("第二篇", "x");
    // Tells when the second article's text has been read, that is, made ready.
    const int read = inotify_init1(IN_CLOEXEC);
    ASSERT_GE(read, 0);
    // IN_CLOSE_NOWRITE fires when the run closes the second article's text file after reading it.
    ASSERT_GE(inotify_add_watch(read, QFile::encodeName(TextFile::ArticlePath(second)).constData(),
                                IN_CLOSE_NOWRITE),
              0);
    std::atomic<int> posts{0};
    sites.Handle(OutsideHosts::kSinaBlogControl, "/admin/article/article_post.php",
                 [&](const httplib::Request&, httplib::Response& r) {
                     // The first post's handler waits up to 10 seconds for that read, then claims
                     // the second pair elsewhere as blog type 1.
                     if (posts++ == 0) {
                         pollfd made{read, POLLIN, 0};
                         EXPECT_EQ(poll(&made, 1, 10000), 1) << "the second was made ready";
                         TStore elsewhere;
                         EXPECT_TRUE(PostingMarks::Claim(elsewhere, second, bob, 1, "第二篇"));
                     }
                     r.set_content("B06001", "text/html");
                 });
    Publish();
    close(read);
    EXPECT_EQ(posts, 1);
    EXPECT_EQ(Marks(bob), std::set<qint64>({first}));
    // There is only one wait line: the second article is skipped at its turn, before its wait
    // begins.
    EXPECT_EQ(Log().filter("等待").size(), 1) << Log().join('\n').toStdString();
    EXPECT_EQ(Log().filter("文章已由其他发布任务认领，跳过：第二篇").size(), 1);
}

// Without a pause between posts, each article is claimed as it is made ready, while the request
// before it awaits its answer: no other run can take it then, and it is posted.
TEST_F(PublishRunTest, WithoutPausesAnArticleIsClaimedWhileTheRequestBeforeWaits) {
    for (const int type : {0, 1}) {
        SCOPED_TRACE(type);
        DeleteAccounts();
        window.Logs[static_cast<int>(TLog::Post)].clear();
        const qint64 account = AddAccount(type, "u");
        const qint64 first = AddArticle("第一篇", "x");
        const qint64 second = AddArticle("第二篇", "x");
        std::atomic<int> posts{0};
        std::atomic<bool> claimedAhead{false};
        std::atomic<bool> takenElsewhere{false};
        const auto post = [&](const httplib::Request&, httplib::Response& r) {
            // While the first post is held, the handler waits for the run's claim on the second
            // article, then tries a claim of its own, which must fail.
            if (posts++ == 0) {
                claimedAhead = WaitUntilTaken(second, account);
                TStore elsewhere;
                takenElsewhere =
                    PostingMarks::Claim(elsewhere, second, account, type, "第二篇").has_value();
            }
            // The answer each blog type's handler gives for a post the run counts as made.
            r.set_content(type == 0 ? "" : "B06001", "text/html");
        };
        sites.Handle("u.blog.163.com", "/editBlog.do", post);
        sites.Handle(OutsideHosts::kSinaBlogControl, "/admin/article/article_post.php", post);
        Publish();
        EXPECT_TRUE(claimedAhead);
        EXPECT_FALSE(takenElsewhere);
        EXPECT_EQ(Marks(account), std::set<qint64>({first, second}));
        const std::vector<PostingMarks::THistoryRow> history =
            PostingMarks::History(*store, account);
        // Both pairs end in the history as posted, including the one claimed ahead.
        ASSERT_EQ(history.size(), 2u);
        for (const PostingMarks::THistoryRow& row : history) {
            EXPECT_EQ(row.Outcome, PostingMarks::kPosted);
        }
        for (const qint64 article : {first, second}) {
            PostingMarks::Unmark(*store, article, account);
        }
        Articles::Delete(*store, {first, second});
    }
}

// A claim taken ahead is dated anew at its post's turn once it stood a while (here at once), so
// that it never reads as left by an ended program while its post is under way; one decided
// meanwhile (here dropped from outside) is not posted.
TEST_F(PublishRunTest, AClaimTakenAheadIsRenewedAtItsTurnOrItsPostStaysOut) {
    // Renewing after 0 ms makes the claim taken ahead old by its turn. The scope guard restores
    // 10000 ms even when a check returns early.
    TPostingTask::SetRenewClaimAfterMs(0);
    const auto restore = qScopeGuard([] { TPostingTask::SetRenewClaimAfterMs(10000); });
    for (const bool dropped : {false, true}) {
        SCOPED_TRACE(dropped);
        DeleteAccounts();
        window.Logs[static_cast<int>(TLog::Post)].clear();
        const qint64 account = AddAccount(0, "alice");
        const qint64 first = AddArticle("第一篇", "x");
        const qint64 second = AddArticle("第二篇", "x");
        std::atomic<int> posts{0};
        std::atomic<bool> claimedAhead{false};
        sites.Handle("alice.blog.163.com", "/editBlog.do",
                     [&](const httplib::Request&, httplib::Response& r) {
                         if (posts++ == 0) {
                             claimedAhead = WaitUntilTaken(second, account);
                             // Dropping the claim from outside during the first post makes the run
                             // skip the second article at its turn.
                             if (dropped) {
                                 TStore elsewhere;
                                 PostingMarks::Unmark(elsewhere, second, account);
                             }
                         }
                         r.set_content("", "text/html");
                     });
        Publish();
        EXPECT_TRUE(claimedAhead);
        EXPECT_EQ(posts, dropped ? 1 : 2);
        EXPECT_EQ(Marks(account),
                  dropped ? std::set<qint64>({first}) : std::set<qint64>({first, second}));
        EXPECT_EQ(Log().filter("跳过：第二篇").size(), dropped ? 1 : 0)
            << Log().join('\n').toStdString();
        for (const qint64 article : {first, second}) {
            PostingMarks::Unmark(*store, article, account);
        }
        Articles::Delete(*store, {first, second});
    }
}

// A line kept to be told soon comes before a retry's line: the log-in's before the token
// page's retry.
TEST_F(PublishRunTest, LinesKeptForLaterComeBeforeARetrysLine) {
    AddAccount(1, "bob");
    AddArticle("一", "x");
    std::atomic<int> tokenPages{0};
    sites.Handle(OutsideHosts::kSinaBlogControl, "/admin/article/article_add.php",
                 [&](const httplib::Request&, httplib::Response& r) {
                     // The first token-page request fails with 503 and the second gets an empty
                     // page, so one retry is logged.
                     if (tokenPages++ == 0) {
                         r.status = 503;
                         return;
                     }
                     r.set_content("<html></html>", "text/html");
                 });
    Publish();
    const QStringList log = Log();
    qsizetype loggedIn = -1;
    qsizetype retry = -1;
    // Finds the first log-in line and the first line naming the token page; the retry line must
    // come after the log-in line.
    for (qsizetype i = 0; i < log.size(); ++i) {
        if (loggedIn < 0 && log[i].contains("bob登录成功")) {
            loggedIn = i;
        }
        if (retry < 0 && log[i].contains("article_add.php")) {
            retry = i;
        }
    }
    EXPECT_EQ(tokenPages, 2);
    ASSERT_GE(loggedIn, 0) << log.join('\n').toStdString();
    EXPECT_GT(retry, loggedIn) << log.join('\n').toStdString();
}

// A claim taken ahead whose post never goes out (the run is stopped during the post before, or
// the log-in fails) is taken back with its history entry: a later run posts the article.
TEST_F(PublishRunTest, AClaimTakenAheadOfAPostThatNeverGoesOutIsTakenBack) {
    const struct {
        const char* name;
        const char* password;
        int posted;        // by the stopped or failed run
        int answersAfter;  // ms: long enough for the first article to be made ready meanwhile
    } cases[] = {
        {"stopped during the post before", "pw", 1, 0},
        {"the log-in refused", "wrong", 0, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DeleteAccounts();
        window.Logs[static_cast<int>(TLog::Post)].clear();
        const qint64 account = AddAccount(0, "alice", c.password);
        const std::vector<qint64> articles = {AddArticle("第一篇", "x"), AddArticle("第二篇", "x")};
        std::mutex lock;
        std::condition_variable changed;
        bool entered = false;
        bool release = false;
        // The first post is held until release, with a 20-second cap so a failed test cannot hang
        // the server.
        sites.Handle("alice.blog.163.com", "/editBlog.do",
                     [&](const httplib::Request&, httplib::Response& r) {
                         std::unique_lock<std::mutex> guard(lock);
                         entered = true;
                         changed.notify_all();
                         changed.wait_for(guard, std::chrono::seconds(20), [&] { return release; });
                         r.set_content("", "text/html");
                     });
        const auto claims = [&] {
            return PostingMarks::TakenAmong(*store, {articles[0], articles[1]}, account).size();
        };
        // The delay slows every answer, including the refused log-in, so in the second row the
        // first article is made ready in the meantime.
        sites.SetSetting("blog.delayms", std::to_string(c.answersAfter));
        run->Start(inputs);
        // In the first row, the run is stopped once the first post is held and both pairs are
        // claimed.
        if (c.posted > 0) {
            // Both are claimed: the first for its post, the second ahead of its own.
            ASSERT_TRUE(PumpUntil([&] {
                std::lock_guard<std::mutex> guard(lock);
                return entered && claims() == 2;
            }));
            run->Stop();
        }
        {
            // Releasing after Stop lets the held post finish.
            std::lock_guard<std::mutex> guard(lock);
            release = true;
        }
        changed.notify_all();
        ASSERT_TRUE(PumpUntil([&] { return !window.Running.Post && !run->Running(); }, 30000));
        // Only the posted pair keeps its mark, claim and history entry, and no claim is left with
        // an unknown outcome.
        EXPECT_EQ(static_cast<int>(Marks(account).size()), c.posted);
        EXPECT_EQ(static_cast<int>(claims()), c.posted) << "only the posted pair stays claimed";
        EXPECT_EQ(static_cast<int>(PostingMarks::History(*store, account).size()), c.posted);
        EXPECT_TRUE(PostingMarks::Unknown(*store, true).empty());
        sites.SetSetting("blog.delayms", "0");
        if (c.posted > 0) {
            // A later run posts what the stopped run left.
            Publish();
            EXPECT_EQ(Marks(account), std::set<qint64>(articles.begin(), articles.end()));
        }
        for (const qint64 article : articles) {
            PostingMarks::Unmark(*store, article, account);
        }
        Articles::Delete(*store, QList<qint64>(articles.begin(), articles.end()));
    }
}

// The inactive account and the active one in another group leave the fixture's group without an
// active account.
TEST_F(PublishRunTest, StartRefusesWithoutGroupRuleOrActiveAccount) {
    AddAccount(0, "inactive", "pw", false);
    const qint64 other = Groups::Add(*store, "其他").value_or(0);
    AddAccount(0, "elsewhere", "pw", true, other);
    struct Case {
        qint64 group;
        std::optional<QString> rule;
        QString info;
        QStringList log;
    };
    // A missing group or rule is refused with an info message and no log. An empty rule is
    // accepted: the start line is logged, and the run ends at once for lack of an active account.
    const Case cases[] = {
        {0, QString(kRule), "请选择淘客分组！", {}},
        {group,
         std::nullopt,
         "请选择代码格式规则！（规则在“淘客代码格式规则”页，右键“添加规则”。）",
         {}},
        {group,
         QString(),
         "没有要发布的任务！\n该分组没有启用的博客帐号：请在“基本设置”的“博客帐号列表”里为该分组"
         "添加帐号并勾选激活。",
         {"发布任务开始...", "没有要发布的任务..."}},
    };
    for (const Case& c : cases) {
        window.Infos.clear();
        window.Logs[static_cast<int>(TLog::Post)].clear();
        inputs.Group = c.group;
        inputs.Rule = c.rule;
        run->Start(inputs);
        EXPECT_EQ(window.Infos, QStringList({c.info}));
        EXPECT_EQ(Log(), c.log);
        EXPECT_FALSE(run->Running());
        EXPECT_FALSE(window.Running.Post);
    }
    // No case sends a request.
    EXPECT_EQ(sites.RequestCount(), 0u);
}

// An account of blog type 5 counts as queued and done, but logs nothing and sends nothing.
TEST_F(PublishRunTest, AnAccountOfAnotherBlogTypeIsQueuedAndSilent) {
    AddAccount(5, "other");
    AddArticle("文章", "x");
    Publish();
    EXPECT_EQ(Log(), QStringList({"发布任务开始...", "发布任务已经完成..."}));
    EXPECT_EQ(sites.RequestCount(), 0u);
    const TRunProgress& last = window.Progress[static_cast<int>(TLog::Post)].back();
    EXPECT_EQ(last.Queued, 1);
    EXPECT_EQ(last.Done, 1);
}

TEST_F(PublishRunTest, ThirtyOfFortyAccountsRunAtOnce) {
    std::mutex lock;
    std::condition_variable changed;
    int inFlight = 0;
    int most = 0;
    int logins = 0;
    bool released = false;
    // Every log-in waits until thirty are waiting together (or one that waits too long gives
    // up); the answer refuses it, so each task ends there.
    sites.Handle("blog.163.com", "/dwr/call/plaincall/UserBean.checkPassportVN.dwr",
                 [&](const httplib::Request&, httplib::Response& r) {
                     std::unique_lock<std::mutex> guard(lock);
                     ++logins;
                     most = std::max(most, ++inFlight);
                     // The thirtieth waiting log-in releases them all; most records the highest
                     // number ever waiting together.
                     if (inFlight == 30) {
                         released = true;
                         changed.notify_all();
                     }
                     changed.wait_for(guard, std::chrono::seconds(20), [&] { return released; });
                     --inFlight;
                     r.set_content("dwr.engine._remoteHandleCallback('2','0',null);", "text/plain");
                 });
    for (int i = 0; i < 40; ++i) {
        AddAccount(0, QString("user%1").arg(i));
    }
    Publish();
    EXPECT_EQ(logins, 40);
    // Exactly thirty wait at once, never more, and all forty are tried.
    EXPECT_EQ(most, 30);
    EXPECT_TRUE(released);
    EXPECT_EQ(Log().filter("登录失败").size(), 40);
    EXPECT_EQ(Log().last(), "发布任务已经完成...");
    // The first thirty to log in are the last thirty queued; the others wait for a free slot.
    // (Each account's "开始登录" line is told while its log-in waits, so the lines of accounts
    // that log in together may come in any order.)
    std::set<std::string> firstWave;
    std::set<std::string> lastQueued;
    const std::vector<Recorded> tried =
        RequestsTo("/dwr/call/plaincall/UserBean.checkPassportVN.dwr");
    ASSERT_EQ(tried.size(), 40u);
    // The name may arrive with its colon escaped or plain.
    const std::regex user("c0-param0=string(%3A|:)(user[0-9]+)");
    for (int i = 0; i < 30; ++i) {
        std::smatch found;
        ASSERT_TRUE(std::regex_search(tried[i].Body, found, user)) << tried[i].Body;
        firstWave.insert(found[2]);
        // user10 to user39 are the last thirty of the forty accounts added.
        lastQueued.insert("user" + std::to_string(i + 10));
    }
    EXPECT_EQ(firstWave, lastQueued);
    EXPECT_EQ(Log().filter("开始登录").size(), 40);
}

TEST_F(PublishRunTest, StopEndsAPauseAndNoFurtherArticleIsPosted) {
    struct Case {
        int type;
        const char* waitFor;
        int posts;
    };
    // The Sina account is stopped during its first wait, before any post; the NetEase account is
    // stopped during the pause after its first post.
    const Case cases[] = {
        {1, "用户：s等待 600 秒开始发布...", 0},
        {0, "用户：n成功发布文章：一", 1},
    };
    AddArticle("一", "x");
    AddArticle("二", "x");
    inputs.SinaWaitMs = 600000;
    inputs.NetEasePauseMs = 600000;
    for (const Case& c : cases) {
        DeleteAccounts();
        const qint64 account = AddAccount(c.type, c.type == 1 ? "s" : "n");
        window.Logs[static_cast<int>(TLog::Post)].clear();
        StartAndWaitFor(c.waitFor);
        run->Stop();
        // Stop logs its stopping line at once; the stopped line comes when the run ends.
        EXPECT_EQ(Log().last(), "正在终止发布文章，请稍后...");
        ASSERT_TRUE(PumpUntil([&] { return !window.Running.Post && !run->Running(); }, 30000));
        EXPECT_EQ(Log().last(), "发布任务被终止...");
        EXPECT_EQ(PostLines().size(), c.posts) << c.type;
        EXPECT_EQ(static_cast<int>(Marks(account).size()), c.posts) << c.type;
    }
}

TEST_F(PublishRunTest, StopLetsThePostUnderWayFinishAndRecordsIt) {
    std::mutex lock;
    std::condition_variable changed;
    bool entered = false;
    bool release = false;
    // Every request to a host matching *.blog.163.com is held until released, so a post is at the
    // site when Stop comes.
    sites.Handle("*.blog.163.com", "*", [&](const httplib::Request&, httplib::Response& r) {
        std::unique_lock<std::mutex> guard(lock);
        entered = true;
        changed.wait_for(guard, std::chrono::seconds(20), [&] { return release; });
        r.set_content("", "text/html");
    });
    const qint64 alice = AddAccount(0, "alice");
    const qint64 first = AddArticle("一", "x");
    AddArticle("二", "x");
    run->Start(inputs);
    ASSERT_TRUE(PumpUntil([&] {
        std::lock_guard<std::mutex> guard(lock);
        return entered;
    }));
    run->Stop();
    {
        std::lock_guard<std::mutex> guard(lock);
        release = true;
    }
    changed.notify_all();
    ASSERT_TRUE(PumpUntil([&] { return !window.Running.Post && !run->Running(); }, 30000));
    // The held post finishes after Stop: it is logged and marked, and the second article is never
    // sent.
    EXPECT_TRUE(Log().contains("用户：alice成功发布文章：一"));
    EXPECT_EQ(PostLines().size(), 1);
    EXPECT_EQ(Log().last(), "发布任务被终止...");
    EXPECT_EQ(Marks(alice), std::set<qint64>({first}));
}

// Without a whole blank answer a NetEase post is no post: a whole answer that says otherwise is a
// refusal, whose claim is released; no whole answer at all leaves the outcome unknown and the
// pair claimed, so no later run posts it again by itself.
TEST_F(PublishRunTest, ANetEasePostWithoutAWholeBlankAnswerIsRefusedOrUnknown) {
    struct Case {
        const char* name;
        std::function<void(httplib::Response&)> answer;
        bool unknown;
    };
    const Case cases[] = {
        {"a request refused with an empty body", [](httplib::Response& r) { r.status = 403; },
         false},
        {"a refusal", [](httplib::Response& r) { r.set_content("<b>失败</b>", "text/html"); },
         false},
        // A server error may come after the post went in.
        {"a server error", [](httplib::Response& r) { r.status = 502; }, true},
        {"an answer from the page a redirect leads to",
         [](httplib::Response& r) { r.set_redirect("/after-post", 302); }, true},
        {"no answer within the read time-out",
         [this](httplib::Response& r) {
             sites.WaitWhileRunning(3000);
             r.set_content("", "text/html");
         },
         true},
    };
    // The read time-out is 300 ms, and the last case holds its answer for up to three seconds.
    run->ReadTimeout = 300;
    const qint64 article = AddArticle("一", "x");
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DeleteAccounts();
        const qint64 account = AddAccount(0, QString("alice%1").arg(++n));
        sites.Handle("*.blog.163.com", "*",
                     [&c](const httplib::Request&, httplib::Response& r) { c.answer(r); });
        window.Logs[static_cast<int>(TLog::Post)].clear();
        Publish();
        EXPECT_TRUE(Marks(account).empty());
        bool open = false;
        // An unknown outcome leaves the pair's claim open; a refusal releases it.
        for (const PostingMarks::TOpenClaim& claim : PostingMarks::Unknown(*store)) {
            open = open || (claim.UId == account && claim.QAId == article);
        }
        EXPECT_EQ(open, c.unknown);
        const QString who = QString("用户：alice%1").arg(n);
        EXPECT_EQ(Log().contains(who + "发布文章失败：一"), !c.unknown)
            << Log().join('\n').toStdString();
        EXPECT_EQ(Log().filter(who + "发布结果未知").size(), c.unknown ? 1 : 0);
        const std::vector<PostingMarks::THistoryRow> history =
            PostingMarks::History(*store, account);
        ASSERT_EQ(history.size(), 1u);
        EXPECT_EQ(history[0].Outcome, c.unknown ? "unknown" : "failed");
        // A second run: a refused pair is tried again, an unknown one is not.
        const size_t before = RequestsTo("/editBlog.do").size();
        // A second run tries a refused pair again and leaves an unknown one alone.
        Publish();
        EXPECT_EQ(RequestsTo("/editBlog.do").size() - before, c.unknown ? 0u : 1u);
    }
    // Last, the default handlers are set again with the server told to fail posts, and the result
    // is logged as a failed post.
    sites.SetSetting("netease.postfail", "1");
    AddAllServices(sites);
    DeleteAccounts();
    const qint64 last = AddAccount(0, "alice");
    window.Logs[static_cast<int>(TLog::Post)].clear();
    Publish();
    EXPECT_TRUE(Log().contains("用户：alice发布文章失败：一"));
    EXPECT_TRUE(Marks(last).empty());
}

TEST_F(PublishRunTest, ASinaPostIsTriedTwiceAndCountsOnce) {
    struct Case {
        int refused;
        bool posted;
    };
    const qint64 bob = AddAccount(1, "bob");
    const qint64 article = AddArticle("一", "x");
    for (const Case& c : {Case{1, true}, Case{2, false}}) {
        PostingMarks::Unmark(*store, article, bob);
        // A fresh server for each row, with the route moved to it.
        SitesServer fresh;  // its refusal count starts at zero
        AddAllServices(fresh);
        ASSERT_GT(fresh.Start(), 0);
        OutsideHosts::SetRoute(QString::fromStdString(fresh.HostPort()));
        // With one refusal the second try succeeds; with two, the post fails. Either way there are
        // two post requests and one report line.
        fresh.SetSetting("sina.failattempts", std::to_string(c.refused));
        window.Logs[static_cast<int>(TLog::Post)].clear();
        Publish();
        int attempts = 0;
        for (const Recorded& request : fresh.Requests()) {
            attempts += request.Path == "/admin/article/article_post.php" ? 1 : 0;
        }
        EXPECT_EQ(attempts, 2) << c.refused;
        EXPECT_EQ(PostLines().size(), 1) << "one report";
        EXPECT_EQ(Log().contains("用户：bob成功发布文章：一"), c.posted);
        EXPECT_EQ(Marks(bob).count(article), c.posted ? 1u : 0u);
    }
}

// An empty vtoken on the token page ends the account after its log-in: no post is sent and no
// failure line is logged.
TEST_F(PublishRunTest, ASinaAccountWithoutTokenEndsSilentlyAfterItsLogin) {
    sites.Handle("control.blog.sina.com.cn", "/admin/article/article_add.php",
                 [](const httplib::Request&, httplib::Response& r) {
                     r.set_content("<input name=\"vtoken\" value=\"\"/>", "text/html");
                 });
    AddAccount(1, "bob");
    AddArticle("一", "x");
    Publish();
    EXPECT_EQ(Steps(),
              QStringList({"新浪博客用户：bob开始登录...", "新浪博客用户：bob登录成功..."}));
    EXPECT_TRUE(RequestsTo("/admin/article/article_post.php").empty());
}

// OnPostReport is called directly, without starting a run. Each step has its own line form, and
// the user and text go in as given, |*| included.
TEST_F(PublishRunTest, TheHandlerLogsEachStep) {
    using TStep = TPostReport::TStep;
    const struct {
        TPostReport report;
        QStringList log;
    } cases[] = {
        {{TStep::Wait, "alice", "60", true}, {"用户：alice等待 60 秒开始发布..."}},
        {{TStep::Post, "alice", "", true}, {"用户：alice成功发布文章："}},
        {{TStep::Post, "alice", "a|*|b", false}, {"用户：alice发布文章失败：a|*|b"}},
        {{TStep::Login, "alice", "网易博客", true}, {"网易博客用户：alice登录成功..."}},
        {{TStep::BeginLogin, "alice", "新浪博客", false}, {"新浪博客用户：alice开始登录..."}},
        {{TStep::Unreachable, "alice", "网易博客", false},
         {"网易博客用户：alice无法连接博客，未能登录..."}},
        {{TStep::TextLinks, "a|*|b", "标题", true}, {"用户：a|*|b文章文字链：标题"}},
        {{TStep::SimilarWords, "alice", "标题", true}, {"用户：alice文章相近词替换：标题"}},
        {{TStep::Unmarked, "alice", "标题|*|locked", false},
         {"用户：alice发布记录未能保存（不会自动重发），该帐号停止发布：标题|*|locked"}},
        {{TStep::Unknown, "alice", "标题|*|没有收到完整的回答", false},
         {"用户：alice发布结果未知（不会自动重发，请在“结果未知”中确认）：标题|*|"
          "没有收到完整的回答"}},
        {{TStep::TextMissing, "alice", "标题（编号 3）", false},
         {"用户：alice文章内容缺失，跳过：标题（编号 3）"}},
    };
    for (const auto& c : cases) {
        window.Logs[static_cast<int>(TLog::Post)].clear();
        run->OnPostReport(c.report);
        EXPECT_EQ(Log(), c.log) << c.report.Text.toStdString();
    }
}

// The switches are read from inputs at each Start. The first run logs no text-link line; the
// second logs one, and still no similar-word line.
TEST_F(PublishRunTest, EachStartReadsTheSwitchesAfresh) {
    AddAccount(0, "alice");
    AddArticle("一", "x");
    AddArticle("二", "x");
    inputs.PostNum = 1;
    inputs.IsWzl = false;
    inputs.IsXjc = false;
    Publish();
    EXPECT_TRUE(Log().filter("文章文字链").isEmpty());
    inputs.IsWzl = true;
    Publish();
    EXPECT_EQ(Log().filter("文章文字链").size(), 1);
    EXPECT_TRUE(Log().filter("相近词").isEmpty());
}

}  // namespace

namespace {

// A post that went in but could not be marked is said, and the account goes on.
// A post that went in but could not be recorded is said, the account stops before its next
// post, the post does not count as made, and no later run posts the article again.
TEST_F(PublishRunTest, APostingMarkThatCannotBeStoredStopsTheAccount) {
    const qint64 alice = AddAccount(0, "alice", "secret");
    AddProduct("P1");
    AddArticle("第一篇", "文字");
    AddArticle("第二篇", "文字");
    // Another program makes the store refuse posting marks.
    SqliteTool(
        "CREATE TRIGGER no_marks BEFORE INSERT ON Q_AUMapping "
        "BEGIN SELECT RAISE(ABORT, 'marks refused'); END;");
    inputs.PostNum = 2;
    Publish();
    // The first post goes out but its mark cannot be stored. That gives one post line and one
    // unstored line quoting the SQLite message, nothing counted as stored, and the account stops
    // before its second post.
    EXPECT_EQ(Log().filter("用户：alice成功发布文章：").size(), 1)
        << Log().join('\n').toStdString();
    const QStringList unmarked =
        Log().filter("用户：alice发布记录未能保存（不会自动重发），该帐号停止发布：");
    ASSERT_EQ(unmarked.size(), 1);
    EXPECT_TRUE(unmarked[0].contains("marks refused"));
    EXPECT_EQ(run->Progress().Stored, 0) << "a post that is not recorded is not counted as made";
    EXPECT_GT(run->Problems(), 0);
    EXPECT_TRUE(Log().last().startsWith("发布任务已经完成...（未能记录：1）"))
        << Log().last().toStdString();
    // The pair's claim stays as an unknown for the user to settle.
    ASSERT_EQ(PostingMarks::Unknown(*store).size(), 1u) << "its claim stays for the user";

    SqliteTool("DROP TRIGGER no_marks;");
    const size_t posts = RequestsTo("/editBlog.do").size();
    Publish();
    // Once the trigger is gone, a run posts only the second article; the first stays out.
    EXPECT_EQ(RequestsTo("/editBlog.do").size(), posts + 1) << "only the second article";
    EXPECT_EQ(Marks(alice).size(), 1u);
}

// A claim that cannot be written stops the account before anything goes out.
TEST_F(PublishRunTest, AClaimThatCannotBeWrittenPostsNothing) {
    AddAccount(0, "alice");
    AddArticle("一", "x");
    // Here inserts into the claims table fail, so the account stops before any post request.
    SqliteTool(
        "CREATE TRIGGER no_claims BEFORE INSERT ON Q_PostClaims "
        "BEGIN SELECT RAISE(ABORT, 'claims refused'); END;");
    Publish();
    EXPECT_TRUE(RequestsTo("/editBlog.do").empty());
    EXPECT_EQ(Log().filter("用户：alice发布记录无法写入，该帐号停止发布：").size(), 1)
        << Log().join('\n').toStdString();
    EXPECT_GT(run->Problems(), 0);
}

// An article whose text file is missing is skipped with a line naming it and stays unposted.
TEST_F(PublishRunTest, AnArticleWithoutItsTextIsNotPosted) {
    const qint64 alice = AddAccount(0, "alice");
    const qint64 lost = AddArticle("没有正文", "x");
    const qint64 kept = AddArticle("有正文", "正文");
    // One article's text file is removed: that article is skipped with a line naming it, and the
    // other is posted.
    ASSERT_TRUE(QFile::remove(TextFile::ArticlePath(lost)));
    Publish();
    EXPECT_EQ(Log().filter("用户：alice文章内容缺失，跳过：没有正文").size(), 1)
        << Log().join('\n').toStdString();
    EXPECT_EQ(Marks(alice), std::set<qint64>({kept}));
    EXPECT_EQ(RequestsTo("/editBlog.do").size(), 1u);
}

// An unreachable blog is said as such, not as a wrong password.
TEST_F(PublishRunTest, AnUnreachableBlogIsNotAFailedLogIn) {
    AddAccount(0, "alice");
    AddArticle("一", "x");
    ASSERT_TRUE(OutsideHosts::SetRoute("127.0.0.1:1"));  // nothing listens there
    Publish();
    // The log-in is reported as an unreachable blog rather than a failed log-in, and it counts as
    // a problem.
    EXPECT_EQ(Steps(), QStringList({"网易博客用户：alice开始登录...",
                                    "网易博客用户：alice无法连接博客，未能登录..."}));
    EXPECT_GT(run->Problems(), 0);
}

// A store that cannot be written refuses the run before any log-in or post.
TEST_F(PublishRunTest, AStoreThatCannotBeWrittenRefusesTheRun) {
    AddAccount(0, "alice");
    AddArticle("一", "x");
    // The run and store are rebuilt after the connection is set to read-only, so the new store
    // opens read-only.
    run.reset();
    store.reset();
    StoreConnection::SetReadOnly(true);
    store = std::make_unique<TStore>();
    run = std::make_unique<TPublishRun>(window, *store);
    window.Attach(*run);
    Publish();
    StoreConnection::SetReadOnly(false);
    EXPECT_EQ(sites.RequestCount(), 0u);
    ASSERT_GE(Log().size(), 2);
    // The line right after the start line says the database cannot be written. Nothing is sent,
    // and the result ends as failed.
    EXPECT_TRUE(Log()[1].startsWith("数据库无法写入，发布任务未开始：")) << Log()[1].toStdString();
    EXPECT_EQ(run->Result().End, TRunResult::TEnd::Failed);
}

}  // namespace
