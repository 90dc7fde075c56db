// Closing the window while a run, a feed, a report handler, code generation or a message box
// is still busy: the window settles first, then releases the browser and the store.
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QWebEngineCookieStore>
#include <QWebEngineProfile>

#include "engine/Run.h"
#include "store/Statement.h"
#include "tests/ui/UiSupport.h"
#include "ui/Browser.h"
#include "ui/RecordList.h"
#include "ui/RunProgressBar.h"

namespace {

void SeedArticles(TStore& store, qint64 group, int count) {
    TTransaction seeding(store);
    for (int i = 0; i < count; ++i) {
        Articles::Add(store, group, QString("旧文章%1").arg(i),
                      QString("http://blog.soso.com/qz/article.htm?k=6f6c64&p=9&i=%1").arg(i));
    }
    seeding.Commit();
}

void SeedProducts(TStore& store, qint64 group, int count) {
    TTransaction seeding(store);
    for (int i = 0; i < count; ++i) {
        Products::TListedValues values;
        for (const auto& [field, value] :
             {std::pair{"ATitle", &values.ATitle}, std::pair{"ADetailLink", &values.ADetailLink},
              std::pair{"AImageLink", &values.AImageLink},
              std::pair{"ATaokeCode", &values.ATaokeCode}, std::pair{"APrice", &values.APrice},
              std::pair{"AYongjin", &values.AYongjin}, std::pair{"ATuiCount", &values.ATuiCount}}) {
            *value = QString("%1 %2").arg(field).arg(i);
        }
        const qint64 product = Products::Add(store, group, false, values);
        Products::FetchSucceeded(store, product, QString("http://s.click.taobao.com/t?e=%1").arg(i),
                                 QString());
    }
    seeding.Commit();
}

// One closing case: what runs, the sites' pace, and the moment the window is closed.
struct TClosingCase {
    const char* Name;
    std::function<void(TStore&)> Prepare;
    std::vector<std::pair<const char*, const char*>> Pace;  // settings of the stand-in sites
    // Starts what runs (from the test's fixture).
    void (*Start)(class Closing&);
    // The moment to close, asked from every loop that handles window events.
    bool (*Moment)(class Closing&);
};

class Closing : public WindowTest, public ::testing::WithParamInterface<TClosingCase> {
  protected:
    void TearDown() override {
        UiSites().SetSetting("soso.listms", "0");
        UiSites().SetSetting("soso.slowms", "1500");
        UiSites().SetSetting("soso.results", "10");
        WindowTest::TearDown();
    }

  public:
    std::unique_ptr<TMainWindow>& Window() { return window; }

    // Starts a collection of pages 1 to pages of the first group.
    void StartCollect(int pages) {
        Find<QComboBox>(window, "cbbG")->setCurrentIndex(1);
        Find<QLineEdit>(window, "edtKeyWord")->setText("连衣裙");
        Find<QSpinBox>(window, "edtStartP")->setValue(1);
        Find<QSpinBox>(window, "edtEndP")->setValue(pages);
        Find<QPushButton>(window, "btn10")->click();
    }

    QString CollectLog() const { return Find<QPlainTextEdit>(window, "mmoCaiji")->toPlainText(); }

    // Closes the window once the case's moment has come.
    void Poll() {
        if (!closeAsked && GetParam().Moment(*this)) {
            closeAsked = true;
            window->close();
        }
    }

    int steps = 0;         // loops of the window that handled events so far
    bool boxOpen = false;  // a message box is open from a handler
    bool closeAsked = false;
    bool closed = false;
    QString logAtClose;  // the collection log once the window had closed
};

const TClosingCase kClosingCases[] = {
    {"DuringTheResultPages",
     [](TStore& store) { Group(store, "g"); },
     {{"soso.listms", "20000"}},
     [](Closing& test) { test.StartCollect(5); },
     [](Closing&) { return UiSites().RequestCount() > 0; }},
    {"DuringTheContentFeed",
     [](TStore& store) { SeedArticles(store, Group(store, "g"), 3000); },
     {},
     [](Closing& test) { test.StartCollect(1); },
     [](Closing& test) {
         return test.CollectLog().contains("采集任务已经完成，正在等待处理...") &&
                !test.CollectLog().contains("处理任务开始...");
     }},
    {"DuringArticleReports",
     [](TStore& store) { SeedArticles(store, Group(store, "g"), 200); },
     {{"soso.slowms", "20000"}},
     [](Closing& test) { test.StartCollect(1); },
     // A report handler of the content phase handles window events.
     [](Closing& test) {
         return TRun::Pumping() && test.CollectLog().contains("处理任务开始...");
     }},
    {"DuringCodeGenerationOverTwoThousandProducts",
     [](TStore& store) {
         SeedProducts(store, Group(store, "g"), 2000);
         Rules::Add(store, "r", "<li>|ATitle|</li>");
     },
     {},
     [](Closing& test) {
         const auto& window = test.Window();
         window->ShowLists(window->SelectedGroup() > 0 ? window->SelectedGroup() : 1,
                           Lists::Products);
         TRecordList* products = Find<TRecordList>(window, "lvAList");
         ASSERT_TRUE(PumpUntil([&] { return products->Model()->rowCount() == 2000; }));
         products->Model()->SetAllChecked(true);
         Find<QLineEdit>(window, "edtCTitle")->setText("t");
         Find<QComboBox>(window, "cbbRules")->setCurrentIndex(1);
         Find<QComboBox>(window, "cbb2")->setCurrentIndex(1);
         test.steps = 0;
         Find<QPushButton>(window, "btn3")->click();
     },
     [](Closing& test) { return test.steps >= 100; }},
    // Every article of the group is done: the content phase says so in a box, and the user
    // closes the window while the box is open.
    {"WithAMessageBoxOpenFromAHandler",
     [](TStore& store) { Group(store, "g"); },
     {{"soso.results", "0"}},
     [](Closing& test) { test.StartCollect(1); },
     [](Closing& test) { return test.boxOpen; }},
    {"DuringTheAffiliateLogInWait",
     [](TStore& store) { Group(store, "g"); },
     {},
     [](Closing& test) {
         const auto& window = test.Window();
         Tab<TBrowserTab>(window)->SetTimerInterval(20000);
         ASSERT_TRUE(PumpUntil(
             [&] { return Tab<TBrowserTab>(window)->Browser()->HasElement("TPL_username"); },
             20000));
         Find<QLineEdit>(window, "edtTUserName")->setText("demo");
         Find<QLineEdit>(window, "edtTPwd")->setText("demo");
         Find<QPushButton>(window, "btn12")->click();
     },
     // The log-in has pressed the page's button and waits on the eight-second timer.
     [](Closing& test) { return Find<QTimer>(test.Window(), "tmr1")->isActive(); }},
};

// Closing while something is busy: the window hides at once, stops what runs, waits until what
// is on the stack has settled, and only then releases the browser and the store, within a few
// seconds however long the sites would still take.
TEST_P(Closing, SettlesBeforeReleasing) {
    const TClosingCase& c = GetParam();
    if (std::string(c.Name) == "DuringTheAffiliateLogInWait") {
        QWebEngineProfile::defaultProfile()->cookieStore()->deleteAllCookies();
    }
    for (const auto& [setting, value] : c.Pace) {
        UiSites().SetSetting(setting, value);
    }
    Open(c.Prepare);
    QObject::connect(window.get(), &TMainWindow::Closed, [this] {
        closed = true;
        logAtClose = CollectLog();
    });
    // The moment is looked for from every loop: the window's own (a feed, a handler), a nested
    // wait (the log-in's timer) and the test's.
    QTimer poller;
    QObject::connect(&poller, &QTimer::timeout, [this] { Poll(); });
    poller.start(5);
    window->EventsHook = [this] {
        ++steps;
        Poll();
    };
    window->MessageHook = [this](const QString& kind, const QString& text) {
        Messages << kind + ": " + text;
        if (text == "没有要处理的任务！") {
            // The box stays open until the window has been asked to close.
            boxOpen = true;
            PumpUntil([&] {
                Poll();
                return closeAsked;
            });
        }
        return true;
    };
    c.Start(*this);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(PumpUntil(
        [&] {
            Poll();
            return closeAsked;
        },
        20000))
        << "the moment to close never came";
    EXPECT_FALSE(window->isVisible()) << "the window hides at once";
    ASSERT_TRUE(PumpUntil([&] { return closed; }, 8000)) << CollectLog().toStdString();
    EXPECT_EQ(window->Store(), nullptr);
    EXPECT_EQ(Tab<TBrowserTab>(window)->Browser(), nullptr);
    if (boxOpen) {
        EXPECT_TRUE(Messages.contains("info: 没有要处理的任务！"));
        EXPECT_FALSE(logAtClose.contains("正在停止..."))
            << "a run that only says it is done is not stopped";
    }
}

INSTANTIATE_TEST_SUITE_P(Moments, Closing, ::testing::ValuesIn(kClosingCases),
                         [](const ::testing::TestParamInfo<TClosingCase>& info) {
                             return std::string(info.param.Name);
                         });

class CollectionTab : public WindowTest {};

TEST_F(CollectionTab, ShowsProgressToTheEnd) {
    Open([](TStore& store) { Group(store, "g"); });
    UiSites().SetSetting("soso.slowms", "10");
    Find<QComboBox>(window, "cbbG")->setCurrentIndex(1);
    Find<QLineEdit>(window, "edtKeyWord")->setText("连衣裙");
    Find<QSpinBox>(window, "edtEndP")->setValue(2);
    Find<QPushButton>(window, "btn10")->click();
    TRunProgressBar* progress = Find<TRunProgressBar>(window, "pbCollect");
    ASSERT_TRUE(PumpUntil([&] { return !progress->isHidden(); }, 5000));
    ASSERT_TRUE(PumpUntil([&] { return Find<QPushButton>(window, "btn10")->isEnabled(); }, 30000));
    EXPECT_EQ(progress->Text(), "20 / 20")
        << Find<QPlainTextEdit>(window, "mmoCaiji")->toPlainText().toStdString();
    UiSites().SetSetting("soso.slowms", "1500");
}

}  // namespace
