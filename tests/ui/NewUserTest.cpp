// What a new user meets first: the window's proportions on a common laptop screen, Qt's own
// buttons in Chinese, lists that follow the runs.
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include "tests/ui/UiSupport.h"
#include "ui/Browser.h"
#include "ui/RecordList.h"
#include "ui/Translations.h"

namespace {

using NewUser = WindowTest;

TEST_F(NewUser, OnA1366By768ScreenTheBrowserHasMostOfItsTabAndEveryTabShows) {
    Open();
    window->showNormal();
    window->resize(1366, 728);  // the screen less a task bar
    window->tabs->setCurrentIndex(1);
    PumpFor(100);
    QWidget* page = window->tabs->currentWidget();
    EXPECT_GE(window->Browser()->width(), page->width() * 7 / 10)
        << window->Browser()->width() << " of " << page->width();
    EXPECT_GE(window->Browser()->height(), page->height() * 6 / 10);
    const QTabBar* bar = window->tabs->tabBar();
    for (int i = 0; i < bar->count(); ++i) {
        EXPECT_LE(bar->tabRect(i).right(), bar->width()) << bar->tabText(i).toStdString();
    }
}

TEST_F(NewUser, QtsOwnButtonsSpeakChinese) {
    ASSERT_TRUE(Translations::Install()) << "Qt's translation files are missing";
    QMessageBox box;
    box.setStandardButtons(QMessageBox::Ok | QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(box.button(QMessageBox::Ok)->text(), "确定");
    EXPECT_EQ(box.button(QMessageBox::Yes)->text().remove('&').left(1), "是");
    EXPECT_EQ(box.button(QMessageBox::No)->text().remove('&').left(1), "否");
}

TEST_F(NewUser, TheArticleListFollowsACollection) {
    UiSites().SetSetting("soso.slowms", "10");
    Open([](TStore& store) { Group(store, "g"); });
    window->LoadArticleList();  // the lists hold the group
    EXPECT_EQ(window->lvAticles->Model()->rowCount(), 0);
    window->cbbG->setCurrentIndex(1);
    window->edtKeyWord->setText("连衣裙");
    window->btn10->click();
    ASSERT_TRUE(PumpUntil([&] { return window->btn10->isEnabled(); }, 30000));
    EXPECT_TRUE(PumpUntil([&] { return window->lvAticles->Model()->rowCount() == 10; }))
        << "no refresh needed";
}

}  // namespace

namespace {

// The first start fills a small screen; a later start opens where the window was left.
TEST_F(NewUser, TheWindowOpensToTheScreenAndThenWhereItWasLeft) {
    Open();
    window->hide();
    window->ShowAtStart();
    PumpFor(100);
    const QRect available = window->screen()->availableGeometry();
    EXPECT_GE(window->frameGeometry().width(), std::min(available.width(), 1366) - 20);
    window->showNormal();
    window->setGeometry(40, 50, 700, 500);
    PumpFor(50);
    const QRect left = window->geometry();
    window->close();
    PumpUntil([&] { return window->Store() == nullptr; });
    window.reset();

    Open();
    window->hide();
    window->ShowAtStart();
    PumpFor(100);
    EXPECT_EQ(window->geometry().size(), left.size());
}

// The browser as a browser: Enter in the address field goes there; back, forward and reload.
TEST_F(NewUser, TheBrowserTabBehavesAsABrowser) {
    Open();
    TBrowser* browser = window->Browser();
    ASSERT_TRUE(PumpUntil([&] { return browser->CurrentAddress().contains("login.htm"); }, 30000));
    const QString login = browser->CurrentAddress();
    auto* address = window->findChild<QLineEdit*>("IEAddress1");
    address->setText("http://www.alimama.com/");
    QTest::keyClick(address, Qt::Key_Return);
    ASSERT_TRUE(PumpUntil([&] { return browser->CurrentAddress().contains("alimama"); }, 30000))
        << browser->CurrentAddress().toStdString();
    window->findChild<QPushButton*>("btnBrowserBack")->click();
    ASSERT_TRUE(PumpUntil([&] { return browser->CurrentAddress() == login; }, 30000));
    window->findChild<QPushButton*>("btnBrowserForward")->click();
    ASSERT_TRUE(PumpUntil([&] { return browser->CurrentAddress().contains("alimama"); }, 30000));
    window->findChild<QPushButton*>("btnBrowserReload")->click();
    ASSERT_TRUE(PumpUntil([&] { return browser->ReadyState() == 4; }, 30000));
    EXPECT_TRUE(browser->CurrentAddress().contains("alimama"));
}

}  // namespace
