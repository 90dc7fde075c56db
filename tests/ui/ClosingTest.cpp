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

class Closing : public WindowTest {
  protected:
    void TearDown() override {
        UiSites().SetSetting("soso.listms", "0");
        UiSites().SetSetting("soso.slowms", "1500");
        WindowTest::TearDown();
    }

    // Starts a collection of pages 1 to pages of the first group.
    void StartCollect(int pages) {
        Find<QComboBox>(window, "cbbG")->setCurrentIndex(1);
        Find<QLineEdit>(window, "edtKeyWord")->setText("连衣裙");
        Find<QSpinBox>(window, "edtStartP")->setValue(1);
        Find<QSpinBox>(window, "edtEndP")->setValue(pages);
        Find<QPushButton>(window, "btn10")->click();
    }

    // Closes the window when the moment has come, from inside whatever loop handles events.
    void CloseWhen(const std::function<bool()>& moment) {
        window->EventsHook = [this, moment] {
            if (!closeAsked && moment()) {
                closeAsked = true;
                window->close();
            }
        };
    }

    // The window closes within a few seconds, however long the sites would still take.
    void ExpectClosed() {
        ASSERT_TRUE(PumpUntil([&] { return closed; }, 8000))
            << Find<QPlainTextEdit>(window, "mmoCaiji")->toPlainText().toStdString();
        EXPECT_EQ(window->Store(), nullptr);
        EXPECT_EQ(Tab<TBrowserTab>(window)->Browser(), nullptr);
        EXPECT_FALSE(window->isVisible());
    }

    void Watch() {
        QObject::connect(window.get(), &TMainWindow::Closed, [this] { closed = true; });
    }

    QString CollectLog() const { return Find<QPlainTextEdit>(window, "mmoCaiji")->toPlainText(); }

    bool closeAsked = false;
    bool closed = false;
};

TEST_F(Closing, DuringTheResultPages) {
    UiSites().SetSetting("soso.listms", "20000");
    Open([](TStore& store) { Group(store, "g"); });
    Watch();
    StartCollect(5);
    ASSERT_TRUE(PumpUntil([&] { return UiSites().RequestCount() > 0; }));
    PumpFor(100);
    window->close();
    EXPECT_FALSE(window->isVisible()) << "the window hides at once";
    ExpectClosed();
}

TEST_F(Closing, DuringTheContentFeed) {
    Open([](TStore& store) { SeedArticles(store, Group(store, "g"), 3000); });
    Watch();
    CloseWhen([&] {
        return CollectLog().contains("采集任务已经完成，正在等待处理...") &&
               !CollectLog().contains("处理任务开始...");
    });
    StartCollect(1);
    ExpectClosed();
    EXPECT_TRUE(closeAsked);
}

TEST_F(Closing, DuringArticleReports) {
    UiSites().SetSetting("soso.slowms", "20000");
    Open([](TStore& store) { SeedArticles(store, Group(store, "g"), 200); });
    Watch();
    CloseWhen([&] { return TRun::Pumping() && CollectLog().contains("处理文章成功"); });
    StartCollect(1);
    ExpectClosed();
    EXPECT_TRUE(closeAsked);
}

TEST_F(Closing, DuringCodeGenerationOverTwoThousandProducts) {
    Open([](TStore& store) {
        SeedProducts(store, Group(store, "g"), 2000);
        Rules::Add(store, "r", "<li>|ATitle|</li>");
    });
    Watch();
    window->ShowLists(window->SelectedGroup(), Lists::Products);
    ASSERT_TRUE(PumpUntil(
        [&] { return Find<TRecordList>(window, "lvAList")->Model()->rowCount() == 2000; }));
    Find<TRecordList>(window, "lvAList")->Model()->SetAllChecked(true);
    Find<QLineEdit>(window, "edtCTitle")->setText("t");
    Find<QComboBox>(window, "cbbRules")->setCurrentIndex(1);
    Find<QComboBox>(window, "cbb2")->setCurrentIndex(1);
    int steps = 0;
    CloseWhen([&] { return ++steps == 100; });
    Find<QPushButton>(window, "btn3")->click();
    ExpectClosed();
    EXPECT_TRUE(closeAsked);
}

TEST_F(Closing, WithAMessageBoxOpenFromAHandler) {
    // Every article of the group is done: the content phase says so in a box, and the user
    // closes the window while the box is open.
    Open([](TStore& store) { Group(store, "g"); });
    Watch();
    QString log;
    window->MessageHook = [this, &log](const QString& kind, const QString& text) {
        Messages << kind + ": " + text;
        if (text == "没有要处理的任务！") {
            window->close();
            PumpFor(50);
            log = Find<QPlainTextEdit>(window, "mmoCaiji")->toPlainText();
        }
        return true;
    };
    UiSites().SetSetting("soso.results", "0");
    StartCollect(1);
    ExpectClosed();
    UiSites().SetSetting("soso.results", "10");
    EXPECT_TRUE(Messages.contains("info: 没有要处理的任务！"));
    EXPECT_FALSE(log.contains("正在停止...")) << "a run that only says it is done is not stopped";
}

TEST_F(Closing, DuringTheAffiliateLogInWait) {
    QWebEngineProfile::defaultProfile()->cookieStore()->deleteAllCookies();
    PumpFor(100);
    Open([](TStore& store) { Group(store, "g"); });
    Watch();
    Tab<TBrowserTab>(window)->SetTimerInterval(1500);
    ASSERT_TRUE(PumpUntil(
        [&] { return Tab<TBrowserTab>(window)->Browser()->HasElement("TPL_username"); }, 20000));
    Find<QLineEdit>(window, "edtTUserName")->setText("demo");
    Find<QLineEdit>(window, "edtTPwd")->setText("demo");
    QTimer::singleShot(300, window.get(), [this] { window->close(); });
    Find<QPushButton>(window, "btn12")->click();
    ExpectClosed();
}

TEST_F(Closing, TheCollectionTabShowsProgressToTheEnd) {
    Open([](TStore& store) { Group(store, "g"); });
    UiSites().SetSetting("soso.slowms", "10");
    StartCollect(2);
    ASSERT_TRUE(
        PumpUntil([&] { return !Find<TRunProgressBar>(window, "pbCollect")->isHidden(); }, 5000));
    ASSERT_TRUE(PumpUntil([&] { return Find<QPushButton>(window, "btn10")->isEnabled(); }, 30000));
    EXPECT_EQ(Find<TRunProgressBar>(window, "pbCollect")->Text(), "20 / 20")
        << CollectLog().toStdString();
}

}  // namespace
