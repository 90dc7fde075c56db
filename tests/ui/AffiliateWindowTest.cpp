// The browser tab's affiliate commands through the real window and its embedded browser against
// the stand-in affiliate platform: the log-in, "转到->", the harvest of the list pages as the
// browser serializes them, and the code fetch the harvest starts.
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTimer>
#include <QUrlQuery>
#include <QWebEngineCookieStore>
#include <QWebEngineProfile>

#include "affiliate/CodeFetchRun.h"
#include "affiliate/Harvest.h"
#include "store/RememberLogin.h"
#include "store/TextFile.h"
#include "tests/ui/UiSupport.h"
#include "ui/Browser.h"

namespace {

// Where the browser starts after the window opens; a log-in is accepted only from this page.
constexpr char kLoginPage[] = "http://member1.taobao.com/member/taobaoke/login.htm";
// Where a log-in for products lands.
constexpr char kProductPage[] = "http://www.alimama.com/spreader/search_auction.htm";
// Where a log-in for shops lands.
constexpr char kShopPage[] = "http://www.alimama.com/spreader/search_sh_catalog.htm";

// One stored product row in the order Products() reads the columns; IsShop, IsChuli and IsSuccess
// become integers.
struct Stored {
    QString Title, Detail, Image, Code, Sales, Price, Commission;
    int Shop = 0, Chuli = 0, Success = 0;
    QString Link;
};

class AffiliateWindow : public WindowTest {
  protected:
    // Clearing the cookies alone is not enough; the short pump lets the cookie store act before
    // the window opens.
    void SetUp() override {
        // Each case starts logged out: the browser's profile outlives the windows.
        QWebEngineProfile::defaultProfile()->cookieStore()->deleteAllCookies();
        PumpFor(100);
        // These settings shorten the sites' log-in and page delays to 50 ms. The request log is
        // cleared so Requests() counts only this test's requests.
        UiSites().SetSetting("taobao.loginms", "50");
        UiSites().SetSetting("alimama.pagems", "50");
        UiSites().ClearRequests();
    }
    // The window is torn down first, then the delays go back to the sites' defaults, including the
    // code delay one test sets.
    void TearDown() override {
        WindowTest::TearDown();
        for (const char* knob : {"taobao.loginms", "alimama.pagems", "alimama.codems"}) {
            UiSites().SetSetting(knob, "");
        }
    }

    // The window with two groups, on its start page, with short waits.
    void OpenWindow() {
        // The seeding runs before the window shows, so the group combo box already lists both
        // groups.
        Open([this](TStore& store) {
            groupA = Group(store, "女装");
            groupB = Group(store, "数码");
        });
        Tab<TBrowserTab>(window)->SetTimerInterval(1500);
        // The log-in form's user field is what every case waits for before acting on the page.
        ASSERT_TRUE(PumpUntil(
            [&] { return Tab<TBrowserTab>(window)->Browser()->HasElement("TPL_username"); },
            20000));
    }

    // The chk2 box decides whether the login is remembered, and the radio button chooses products
    // or shops before btn12 is clicked.
    void LogIn(const QString& user, const QString& password, bool shops = false,
               bool remember = true) {
        Find<QLineEdit>(window, "edtTUserName")->setText(user);
        Find<QLineEdit>(window, "edtTPwd")->setText(password);
        Find<QCheckBox>(window, "chk2")->setChecked(remember);
        (shops ? Find<QRadioButton>(window, "rbShops") : Find<QRadioButton>(window, "rbProducts"))
            ->setChecked(true);
        Find<QPushButton>(window, "btn12")->click();
    }

    // The success message is asserted, then the messages and the log are cleared, so later checks
    // see only what the harvest adds.
    void LogInAsDemo(bool shops = false) {
        LogIn("demo", "demo", shops);
        ASSERT_EQ(Messages.last(),
                  "info: 登录成功，请转到商品或者店铺的列表页面，然后点击开始分析处理!");
        Messages.clear();
        Find<QPlainTextEdit>(window, "mmocjstatus")->clear();
    }

    void Harvest(qint64 group, int start, int end, bool shops = false) {
        // The combo box is matched by the group id stored as item data, not by position.
        Find<QComboBox>(window, "cbb1")
            ->setCurrentIndex(Find<QComboBox>(window, "cbb1")->findData(group));
        (shops ? Find<QRadioButton>(window, "rbShops") : Find<QRadioButton>(window, "rbProducts"))
            ->setChecked(true);
        Find<QSpinBox>(window, "edt1")->setValue(start);
        Find<QSpinBox>(window, "edt2")->setValue(end);
        // btn1 goes back on only when the harvest ends. A harvest of up to five pages with its
        // code fetch gets 60 s.
        Find<QPushButton>(window, "btn1")->click();
        // The harvest has ended; a code fetch it started ends on its own.
        ASSERT_TRUE(
            PumpUntil([&] { return Find<QPushButton>(window, "btn1")->isEnabled(); }, 60000))
            << LogText();
    }

    QStringList LogLines() const {
        QStringList messages;
        for (const QString& line : Find<QPlainTextEdit>(window, "mmocjstatus")
                                       ->toPlainText()
                                       .split('\n', Qt::SkipEmptyParts)) {
            // "HH:mm:ss - " is 8 + 3 = 11 characters.
            messages << line.mid(11);  // after "HH:mm:ss - "
        }
        return messages;
    }
    std::string LogText() const { return LogLines().join('\n').toStdString(); }

    // The indices in the row below follow this column list, so the two must change together.
    std::vector<Stored> Products(qint64 group) {
        std::vector<Stored> rows;
        Products::List(*window->Store(), group,
                       {"ATitle", "ADetailLink", "AImageLink", "ATaokeCode", "ATuiCount", "APrice",
                        "AYongjin", "IsShop", "IsChuli", "IsSuccess", "ATaokeLink"},
                       [&rows](const TRowReader::Values& values) {
                           QStringList v;
                           for (const QByteArrayView value : values) {
                               v << TRowReader::Text(value);
                           }
                           rows.push_back({v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7].toInt(),
                                           v[8].toInt(), v[9].toInt(), v[10]});
                           return true;
                       });
        return rows;
    }

    // An empty query matches any request on the path; otherwise the query must contain it as a
    // substring.
    int Requests(const std::string& path, const std::string& query = "") const {
        int n = 0;
        for (const auto& r : UiSites().Requests()) {
            n += r.Path == path && (query.empty() || r.Query.find(query) != std::string::npos);
        }
        return n;
    }

    qint64 groupA = 0;
    qint64 groupB = 0;
};

TEST_F(AffiliateWindow, LogInWithEachPromotionType) {
    struct Case {
        bool shops;
        bool remember;
        const char* landing;
    } const cases[] = {{false, true, kProductPage}, {true, false, kShopPage}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.landing);
        // Each round clears the cookies again, because the browser profile outlives the window
        // closed at the end of the round.
        QWebEngineProfile::defaultProfile()->cookieStore()->deleteAllCookies();
        PumpFor(100);
        // An earlier login is remembered first, so the unticked case shows that the log-in removes
        // it.
        RememberLogin("earlier", "pw", true);
        OpenWindow();
        // The spaces around the user name are trimmed: the login remembered below is "demo".
        LogIn(" demo ", "demo", c.shops, c.remember);
        EXPECT_EQ(
            Messages,
            QStringList({"info: 登录成功，请转到商品或者店铺的列表页面，然后点击开始分析处理!"}));
        EXPECT_EQ(LogLines(),
                  QStringList({"正在登陆请稍后...", "登录成功，正在转向...",
                               "登录成功，请转到商品或者店铺的列表页面，然后点击开始分析处理..."}));
        EXPECT_EQ(Tab<TBrowserTab>(window)->Browser()->CurrentAddress(), c.landing);
        EXPECT_EQ(Find<QLineEdit>(window, "IEAddress1")->text(), c.landing)
            << "the address field follows";
        EXPECT_TRUE(Find<QPushButton>(window, "btn12")->isEnabled());
        // The session cookie is HttpOnly: the page's script does not see it.
        EXPECT_FALSE(Tab<TBrowserTab>(window)
                         ->Browser()
                         ->Evaluate("document.cookie")
                         .toString()
                         .contains("cookie2"));
        const auto remembered = RestoreLogin();
        if (c.remember) {
            ASSERT_TRUE(remembered);
            EXPECT_EQ(remembered->first, "demo");
            EXPECT_EQ(remembered->second, "demo");
        } else {
            EXPECT_FALSE(remembered);
        }
        // The window is closed inside the loop so the next round's OpenWindow makes a fresh one.
        WindowTest::TearDown();
        Messages.clear();
    }
    // The remembered account is filled in at the next start.
    RememberLogin("demo", "demo", true);
    OpenWindow();
    EXPECT_EQ(Find<QLineEdit>(window, "edtTUserName")->text(), "demo");
    EXPECT_EQ(Find<QLineEdit>(window, "edtTPwd")->text(), "demo");
}

TEST_F(AffiliateWindow, AWrongPasswordStaysOnTheLogInPage) {
    RememberLogin("earlier", "pw", true);
    OpenWindow();
    LogIn("demo", "wrong");
    EXPECT_EQ(Messages, QStringList({"info: 登录失败，请检查用户名密码是否正确!"}));
    EXPECT_EQ(LogLines(),
              QStringList({"正在登陆请稍后...", "登录失败，请检查用户名密码是否正确..."}));
    EXPECT_EQ(Tab<TBrowserTab>(window)->Browser()->CurrentAddress(), kLoginPage);
    EXPECT_TRUE(Tab<TBrowserTab>(window)->Browser()->HasElement("error"));
    EXPECT_TRUE(Find<QPushButton>(window, "btn12")->isEnabled());
    // A failed log-in leaves the remembered login untouched.
    EXPECT_EQ(RestoreLogin()->first, "earlier") << "the remembered account stays";
}

TEST_F(AffiliateWindow, LogInRefusals) {
    OpenWindow();
    // A blank user name is refused before any page is touched.
    LogIn("   ", "demo");
    EXPECT_EQ(Messages, QStringList({"info: 请先填写您填写的淘宝用户名和密码!"}));
    // After leaving the log-in page, a log-in is refused even with good credentials. The single
    // request counted below is the start page's own load.
    Tab<TBrowserTab>(window)->Browser()->NavigateAndWait("http://www.alimama.com/", 20000);
    Messages.clear();
    LogIn("demo", "demo");
    EXPECT_EQ(Messages, QStringList({QString("info: 请先转到登陆页：") + kLoginPage}));
    EXPECT_TRUE(LogLines().isEmpty());
    EXPECT_EQ(Requests("/member/taobaoke/login.htm", ""), 1) << "only the start page, no post";
}

TEST_F(AffiliateWindow, GoButtonLoadsTheAddressField) {
    OpenWindow();
    // An address of blanks leaves the browser where it was, and the button comes back on.
    Find<QLineEdit>(window, "IEAddress1")->setText("   ");
    Find<QPushButton>(window, "bsSkinButton1")->click();
    EXPECT_TRUE(Find<QPushButton>(window, "bsSkinButton1")->isEnabled());
    EXPECT_EQ(Tab<TBrowserTab>(window)->Browser()->CurrentAddress(), kLoginPage);

    // A local folder path is loaded as a file URL, and the address field then shows that URL.
    Find<QLineEdit>(window, "IEAddress1")->setText(folder.Path());
    Find<QPushButton>(window, "bsSkinButton1")->click();
    EXPECT_TRUE(Find<QPushButton>(window, "bsSkinButton1")->isEnabled());
    const QString expected = QUrl::fromLocalFile(QDir(folder.Path()).absolutePath()).toString();
    EXPECT_TRUE(Tab<TBrowserTab>(window)->Browser()->CurrentAddress().startsWith(expected))
        << Tab<TBrowserTab>(window)->Browser()->CurrentAddress().toStdString();
    EXPECT_TRUE(Find<QLineEdit>(window, "IEAddress1")->text().startsWith("file:///"));
}

// The seven patterns on what the browser serializes from the stand-in's list page.
TEST_F(AffiliateWindow, ThePatternsReadTheListAsTheBrowserSerializesIt) {
    OpenWindow();
    LogInAsDemo();
    // What is parsed is the serialized DOM, which is not the page source. The check on the div
    // line is exact for that reason.
    const QString html = Tab<TBrowserTab>(window)->Browser()->DocumentHtml();
    EXPECT_TRUE(html.contains("<div class=\"zck_list1\">"))
        << "the source says <DIV class=zck_list1>";
    const QStringList blocks = THarvest::Blocks(html);
    // The harvest should find one block per entry the sites serve for page 1, with every field
    // equal to that entry.
    const std::vector<AlimamaEntry> entries = AlimamaListPage(false, 1);
    ASSERT_EQ(blocks.size(), static_cast<qsizetype>(entries.size()));
    for (size_t i = 0; i < entries.size(); ++i) {
        const AffiliateTexts::TProductValues v =
            THarvest::Values(blocks[static_cast<qsizetype>(i)]);
        const AlimamaEntry& e = entries[i];
        EXPECT_EQ(v.ATitle.toStdString(), e.Title);
        EXPECT_EQ(v.ADetailLink.toStdString(), e.DetailLink);
        EXPECT_EQ(v.AImageLink.toStdString(), e.ImageLink);
        EXPECT_EQ(v.ATaokeCode.toStdString(), e.Id);
        EXPECT_EQ(v.ATuiCount.toStdString(), e.Sales);
        EXPECT_EQ(v.APrice.toStdString(), e.Price);
        EXPECT_EQ(v.AYongjin.toStdString(), e.Commission);
    }
}

TEST_F(AffiliateWindow, HarvestOnePageThenFetchItsCodes) {
    OpenWindow();
    LogInAsDemo();
    // From page 3 to page 3 means one navigation and one list request.
    Harvest(groupA, 3, 3);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
    const QStringList log = LogLines();
    ASSERT_GE(log.size(), 6) << LogText();
    EXPECT_EQ(log.mid(0, 3),
              QStringList({"开始分析淘客代码...", "转到第 3 页...", "开始分析地址列表..."}));
    EXPECT_EQ(log.filter("转到第").size(), 1);
    EXPECT_EQ(Requests("/spreader/search_list.htm", "page=3"), 1);
    EXPECT_TRUE(log.contains("分析地址列表完毕，正在准备获取淘客代码..."));
    EXPECT_TRUE(log.contains("开始处理淘客代码..."));
    EXPECT_EQ(log.last(), "处理淘客代码已经完成...");
    // Twenty successes means each of the page's products got its code.
    EXPECT_EQ(log.filter("处理淘客代码成功：").size(), 20);

    const std::vector<AlimamaEntry> entries = AlimamaListPage(false, 3);
    const std::vector<Stored> rows = Products(groupA);
    ASSERT_EQ(rows.size(), entries.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(
            log.filter("添加新商品：" + QString::fromStdString(entries[i].Title) + "...").size(),
            1);
        EXPECT_EQ(rows[i].Code.toStdString(), entries[i].Id);
        EXPECT_EQ(rows[i].Price.toStdString(), entries[i].Price);
        EXPECT_EQ(rows[i].Shop, 0);
        // After the code fetch each row has IsChuli and IsSuccess at -1, unlike the 0 counted as
        // unprocessed in the stop test.
        EXPECT_EQ(rows[i].Chuli, -1);
        EXPECT_EQ(rows[i].Success, -1);
        // The session cookie went with the code page although the page's script never saw it.
        EXPECT_EQ(rows[i].Link.toStdString(), AlimamaLink("demo", entries[i].Id, false));
    }
    // The stop button goes off again once nothing runs.
    EXPECT_FALSE(Find<QPushButton>(window, "btn2")->isEnabled());
}

TEST_F(AffiliateWindow, HarvestRefusalsAndAnEmptyRange) {
    OpenWindow();
    // With no group chosen, the harvest is refused before the page is checked.
    Find<QPushButton>(window, "btn1")->click();
    EXPECT_EQ(Messages, QStringList({"info: 请先选择要保存的分组！"}));
    Messages.clear();
    Find<QComboBox>(window, "cbb1")->setCurrentIndex(1);
    Find<QPushButton>(window, "btn1")->click();  // still on the log-in page
    EXPECT_EQ(Messages, QStringList({"info: 请先打开淘客推广商品列表或者店铺列表！"}));
    EXPECT_TRUE(LogLines().isEmpty());
    EXPECT_TRUE(Find<QPushButton>(window, "btn1")->isEnabled());

    LogInAsDemo();
    // A start page above the end page gives an empty range: no list request is sent, and only the
    // no-task message appears.
    Harvest(groupA, 5, 2);
    EXPECT_EQ(LogLines(),
              QStringList({"开始分析淘客代码...", "分析地址列表完毕，正在准备获取淘客代码..."}));
    EXPECT_EQ(Messages, QStringList({"info: 没有可以分析的任务！"}));
    EXPECT_EQ(Requests("/spreader/search_list.htm"), 0);
}

TEST_F(AffiliateWindow, KnownProductsAreRefreshedAndOtherGroupsGetTheirOwn) {
    OpenWindow();
    LogInAsDemo();
    Harvest(groupA, 1, 1);
    ASSERT_EQ(Products(groupA).size(), 20u);
    Messages.clear();
    Find<QPlainTextEdit>(window, "mmocjstatus")->clear();

    // The same page again, now as shops: refreshed in place, still single products, and with
    // nothing left to fetch.
    Harvest(groupA, 1, 1, true);
    const std::vector<Stored> rows = Products(groupA);
    ASSERT_EQ(rows.size(), 20u);
    for (const Stored& row : rows) {
        EXPECT_EQ(row.Shop, 0);
        EXPECT_EQ(row.Success, -1);
    }
    EXPECT_EQ(LogLines().filter(QRegularExpression("^商品：.* 已经存在，更新...$")).size(), 20);
    EXPECT_EQ(LogLines().filter("添加新商品：").size(), 0);
    EXPECT_EQ(Messages, QStringList({"info: 没有可以分析的任务！"}));

    // Another group takes the same identifiers as products of its own.
    Messages.clear();
    // Rows are keyed by group as well as code, so group B gets 20 rows of its own and group A
    // keeps its 20.
    Harvest(groupB, 1, 1);
    EXPECT_EQ(Products(groupB).size(), 20u);
    EXPECT_EQ(Products(groupB)[0].Code, rows[0].Code);
    EXPECT_EQ(Products(groupA).size(), 20u);
}

TEST_F(AffiliateWindow, StopDuringTheWaitOfPageTwoOfFive) {
    OpenWindow();
    LogInAsDemo();
    bool acknowledged = false;
    // The click is posted with a zero delay so it runs from the event loop while the harvest waits
    // for page 2, not inside the signal that the log's own change emits.
    QObject::connect(Find<QPlainTextEdit>(window, "mmocjstatus"), &QPlainTextEdit::textChanged,
                     window.get(), [&] {
                         if (Find<QPlainTextEdit>(window, "mmocjstatus")
                                 ->toPlainText()
                                 .endsWith("转到第 2 页...")) {
                             QTimer::singleShot(0, window.get(), [&] {
                                 Find<QPushButton>(window, "btn2")->click();
                                 // Heard at once: the button goes off and the log says so before
                                 // the page ends.
                                 acknowledged = !Find<QPushButton>(window, "btn2")->isEnabled() &&
                                                Find<QPlainTextEdit>(window, "mmocjstatus")
                                                    ->toPlainText()
                                                    .endsWith("正在停止...");
                             });
                         }
                     });
    Harvest(groupA, 1, 5);
    EXPECT_TRUE(acknowledged);
    const QStringList log = LogLines();
    // The stop is logged before page 2 is parsed. Page 2 is still parsed whole, so 40 rows are
    // stored; page 3 and the code fetch never start.
    EXPECT_EQ(log, QStringList({"开始分析淘客代码...", "转到第 1 页...", "开始分析地址列表..."}) +
                       log.filter("添加新商品：").mid(0, 20) +
                       QStringList({"转到第 2 页...", "正在停止...", "开始分析地址列表..."}) +
                       log.filter("添加新商品：").mid(20) + QStringList({"分析任务终止..."}))
        << LogText();
    EXPECT_EQ(Messages, QStringList({"info: 分析任务终止！"}));
    EXPECT_EQ(Products(groupA).size(), 40u) << "the rest of page 2 was harvested";
    EXPECT_EQ(Requests("/spreader/search_list.htm", "page=3"), 0);
    EXPECT_EQ(Requests("/spreader/gen_single_code.htm"), 0) << "no code fetch";
    EXPECT_FALSE(Find<QPushButton>(window, "btn2")->isEnabled());
}

// "停止分析和处理" and the collection tab's Stop both stop the code fetch a harvest started.
TEST_F(AffiliateWindow, BothStopButtonsStopTheCodeFetch) {
    OpenWindow();
    LogInAsDemo();
    // A code delay of 1500 ms keeps the fetch requests running when the stop comes 100 ms after
    // the fetch starts.
    UiSites().SetSetting("alimama.codems", "1500");
    const std::function<void()> stops[] = {[this] { Find<QPushButton>(window, "btn2")->click(); },
                                           [this] { Tab<TCollectionTab>(window)->StopCollect(); }};
    // Each round harvests the next page, so new rows await a fetch. The rows left unprocessed add
    // up to 20 after the first round and 40 after the second.
    int page = 1;
    for (const auto& stop : stops) {
        Find<QPlainTextEdit>(window, "mmocjstatus")->clear();
        QObject::connect(Find<QPlainTextEdit>(window, "mmocjstatus"), &QPlainTextEdit::textChanged,
                         window.get(), [&] {
                             if (Find<QPlainTextEdit>(window, "mmocjstatus")
                                     ->toPlainText()
                                     .endsWith("开始处理淘客代码...")) {
                                 QTimer::singleShot(100, window.get(), stop);
                             }
                         });
        Harvest(groupA, page, page);
        // The handler captured the loop's stop by reference, so it is disconnected before the next
        // round points stop at another action.
        Find<QPlainTextEdit>(window, "mmocjstatus")->disconnect(window.get());
        EXPECT_EQ(LogLines().last(), "处理淘客代码被终止...") << LogText();
        EXPECT_FALSE((&window->Workspace()->CodeFetch())->Running());
        int unprocessed = 0;
        for (const Stored& row : Products(groupA)) {
            unprocessed += row.Chuli == 0;
        }
        EXPECT_EQ(unprocessed, 20 * page) << "the running requests were cut";
        ++page;
    }
}

TEST_F(AffiliateWindow, ClosingDuringAHarvestEndsItAfterThePageAtHand) {
    OpenWindow();
    LogInAsDemo();
    QObject::connect(Find<QPlainTextEdit>(window, "mmocjstatus"), &QPlainTextEdit::textChanged,
                     window.get(), [this] {
                         if (Find<QPlainTextEdit>(window, "mmocjstatus")
                                 ->toPlainText()
                                 .endsWith("转到第 1 页...")) {
                             // The close is posted so it runs outside the signal, after the page 1
                             // line is logged.
                             QTimer::singleShot(0, window.get(), [this] { window->close(); });
                         }
                     });
    Find<QComboBox>(window, "cbb1")
        ->setCurrentIndex(Find<QComboBox>(window, "cbb1")->findData(groupA));
    Find<QSpinBox>(window, "edt1")->setValue(1);
    Find<QSpinBox>(window, "edt2")->setValue(5);
    Find<QPushButton>(window, "btn1")->click();
    // A null store shows that the window has finished closing.
    ASSERT_TRUE(PumpUntil([&] { return window->Store() == nullptr; }, 30000));
    EXPECT_EQ(Requests("/spreader/search_list.htm", "page=2"), 0);
    EXPECT_EQ(Requests("/spreader/gen_single_code.htm"), 0) << "no code fetch";
    // Closing ends the harvest without a message box.
    EXPECT_TRUE(Messages.isEmpty()) << "nobody is left to read a message";
    window.reset();
    // The window is gone, so a fresh store on the same data folder shows what was written.
    TStore store;
    EXPECT_EQ(Products::Count(store), 20) << "page 1 was harvested whole";
}

}  // namespace
