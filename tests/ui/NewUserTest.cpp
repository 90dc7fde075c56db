// What a new user meets first: the window's proportions on a common laptop screen, Qt's own
// buttons in Chinese, lists that follow the runs.
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDate>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include "store/AppFolder.h"
#include "store/Codes.h"
#include "store/DailyLog.h"
#include "tests/ui/UiSupport.h"
#include "ui/Browser.h"
#include "ui/EditorDialog.h"
#include "ui/RecordList.h"
#include "ui/Translations.h"

namespace {

using NewUser = WindowTest;

TEST_F(NewUser, OnA1366By768ScreenTheBrowserHasMostOfItsTabAndEveryTabShows) {
    Open();
    window->showNormal();
    window->resize(1366, 728);  // the screen less a task bar
    Find<QTabWidget>(window, "tabs")->setCurrentIndex(1);
    PumpFor(100);
    QWidget* page = Find<QTabWidget>(window, "tabs")->currentWidget();
    EXPECT_GE(Tab<TBrowserTab>(window)->Browser()->width(), page->width() * 7 / 10)
        << Tab<TBrowserTab>(window)->Browser()->width() << " of " << page->width();
    EXPECT_GE(Tab<TBrowserTab>(window)->Browser()->height(), page->height() * 6 / 10);
    const QTabBar* bar = Find<QTabWidget>(window, "tabs")->tabBar();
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
    window->ShowLists(window->SelectedGroup(), Lists::Articles);  // the lists hold the group
    EXPECT_EQ(Find<TRecordList>(window, "lvAticles")->Model()->rowCount(), 0);
    Find<QComboBox>(window, "cbbG")->setCurrentIndex(1);
    Find<QLineEdit>(window, "edtKeyWord")->setText("连衣裙");
    Find<QPushButton>(window, "btn10")->click();
    ASSERT_TRUE(PumpUntil([&] { return Find<QPushButton>(window, "btn10")->isEnabled(); }, 30000));
    EXPECT_TRUE(PumpUntil([&] {
        return Find<TRecordList>(window, "lvAticles")->Model()->rowCount() == 10;
    })) << "no refresh needed";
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
    TBrowser* browser = Tab<TBrowserTab>(window)->Browser();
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

namespace {

// Catches the addresses the window asks the desktop to open.
class TOpened : public QObject {
    Q_OBJECT
  public:
    QList<QUrl> Urls;
  public slots:
    void Open(const QUrl& url) { Urls << url; }
};

// The lists follow a run into its group when they show none; the next start opens on the
// group, the tab and the run settings the window was left with.
TEST_F(NewUser, ListsFollowTheWorkAndTheNextStartResumesIt) {
    UiSites().SetSetting("soso.slowms", "10");
    qint64 second = 0;
    Open([&second](TStore& store) {
        Group(store, "一组");
        second = Group(store, "二组");
    });
    ASSERT_EQ(Find<TRecordList>(window, "lvAticles")->Model()->rowCount(), 0);
    Find<QComboBox>(window, "cbbG")
        ->setCurrentIndex(Find<QComboBox>(window, "cbbG")->findData(second));
    Find<QLineEdit>(window, "edtKeyWord")->setText("连衣裙");
    Find<QPushButton>(window, "btn10")->click();
    ASSERT_TRUE(PumpUntil([&] { return Find<QPushButton>(window, "btn10")->isEnabled(); }, 30000));
    EXPECT_TRUE(PumpUntil([&] {
        return Find<TRecordList>(window, "lvAticles")->Model()->rowCount() == 10;
    })) << "the run's group is listed";
    EXPECT_EQ(window->SelectedGroup(), second);

    Find<QSpinBox>(window, "edtPostNum")->setValue(7);
    Find<QCheckBox>(window, "chkSameGroup")->setChecked(true);
    Find<QSpinBox>(window, "edtStartP")->setValue(3);
    Find<QTabWidget>(window, "tabs")->setCurrentIndex(5);
    // Closed while an article's editor is open: the editor's own boxes of the same names are
    // not the tabs' settings.
    Find<TRecordList>(window, "lvAticles")->selectRow(0);
    bool similarWords = false;
    window->DialogHook = [&](TEditorDialog& dialog) {
        const QCheckBox* editors = dialog.findChild<QCheckBox*>("chk3");
        ASSERT_NE(editors, nullptr) << "the editor has a box of that name";
        similarWords = !editors->isChecked();
        Tab<TPublishingTab>(window)->findChild<QCheckBox*>("chk3")->setChecked(similarWords);
        window->close();
    };
    Tab<TCollectionTab>(window)->OpenArticleEditor();
    ASSERT_TRUE(PumpUntil([&] { return window->Store() == nullptr; }, 10000));
    window.reset();

    Open();
    EXPECT_EQ(window->SelectedGroup(), second);
    EXPECT_TRUE(PumpUntil([&] {
        return Find<TRecordList>(window, "lvAticles")->Model()->rowCount() == 10;
    })) << "the lists open on the group listed last";
    EXPECT_EQ(Find<QSpinBox>(window, "edtPostNum")->value(), 7);
    EXPECT_TRUE(Find<QCheckBox>(window, "chkSameGroup")->isChecked());
    EXPECT_EQ(Find<QCheckBox>(window, "chk3")->isChecked(), similarWords);
    EXPECT_EQ(Find<QSpinBox>(window, "edtStartP")->value(), 3);
    EXPECT_EQ(Find<QLineEdit>(window, "edtKeyWord")->text(), "连衣裙");
    EXPECT_EQ(Find<QComboBox>(window, "cbbG")->currentData().toLongLong(), second);
    EXPECT_EQ(Find<QTabWidget>(window, "tabs")->currentIndex(), 5);
}

// A window that opens on the browser loads its page first, and the group tree, the lists and
// the remembered settings after it: once the page has loaded, at once when another tab is
// chosen, and never over the saved settings when it closes before.
TEST_F(NewUser, TheBrowsersPageComesFirstAndTheRestFollows) {
    const auto remember = [](int tab) {
        QSettings saved(AppFolder::File("window.ini"), QSettings::IniFormat);
        saved.setValue("tabs/current", tab);
        saved.setValue("tabs/edtPostNum", 7);
    };
    const auto postNum = [this] { return Find<QSpinBox>(window, "edtPostNum")->value(); };
    const auto groups = [this] {
        return Find<QTreeWidget>(window, "tvGroupList")->topLevelItemCount();
    };
    const auto reopen = [this](const std::function<void(TStore&)>& prepare) {
        if (window) {
            window->close();
            EXPECT_TRUE(PumpUntil([&] { return window->Store() == nullptr; }, 10000));
            window.reset();
        }
        Open(prepare, TMainWindow::TStartOrder::PageFirst);
    };
    remember(static_cast<int>(TTab::Browser));
    qint64 group = 0;
    reopen([&group](TStore& store) { group = Group(store, "一组"); });
    EXPECT_FALSE(window->StartupLoaded());
    EXPECT_EQ(groups(), 0);
    EXPECT_EQ(window->findChild<TProductsTab*>(), nullptr) << "only the browser's tab is built";
    EXPECT_EQ(Find<QLineEdit>(window, "IEAddress1")->text(),
              "http://member1.taobao.com/member/taobaoke/login.htm");
    TBrowser* browser = Tab<TBrowserTab>(window)->Browser();
    bool pageBeforeTheRest = false;
    QObject::connect(browser, &QWebEngineView::loadFinished, window.get(), [&] {
        if (!window->StartupLoaded()) {
            pageBeforeTheRest = true;
        }
    });
    ASSERT_TRUE(PumpUntil([&] { return window->StartupLoaded(); }, 60000));
    EXPECT_TRUE(pageBeforeTheRest);
    EXPECT_EQ(groups(), 1);
    EXPECT_EQ(postNum(), 7);
    window->ShowLists(group, Lists::All);

    // Closed before the rest: the settings saved last time stay.
    reopen(nullptr);
    ASSERT_FALSE(window->StartupLoaded());
    reopen(nullptr);
    EXPECT_FALSE(window->StartupLoaded());
    // Lists asked for on the still empty tree (the tray's double-click): the rest loads, with
    // the group listed last.
    window->ShowLists(window->SelectedGroup(), Lists::Articles);
    EXPECT_TRUE(window->StartupLoaded());
    EXPECT_EQ(window->ListedGroup(), group);
    reopen(nullptr);
    EXPECT_FALSE(window->StartupLoaded());
    Find<QTabWidget>(window, "tabs")->setCurrentIndex(static_cast<int>(TTab::Publishing));
    EXPECT_TRUE(window->StartupLoaded()) << "another tab is never shown empty";
    EXPECT_EQ(groups(), 1);
    EXPECT_EQ(postNum(), 7);

    // A window left on another tab opens on it with everything loaded.
    reopen(nullptr);
    EXPECT_TRUE(window->StartupLoaded());
    EXPECT_EQ(Find<QTabWidget>(window, "tabs")->currentIndex(), static_cast<int>(TTab::Publishing));
    EXPECT_EQ(groups(), 1);
}

// A page that keeps the window waiting does not keep the lists away: the rest loads within the
// bound while the page still loads.
TEST_F(NewUser, ASlowPageDoesNotHoldTheRestBeyondItsBound) {
    UiSites().SetSetting("taobao.loginpagems", "5000");
    PageFirstBoundMs = 100;
    Open([](TStore& store) { Group(store, "一组"); }, TMainWindow::TStartOrder::PageFirst);
    TBrowser* browser = Tab<TBrowserTab>(window)->Browser();
    bool pageLoaded = false;
    QObject::connect(browser, &QWebEngineView::loadFinished, window.get(),
                     [&] { pageLoaded = true; });
    ASSERT_TRUE(PumpUntil([&] { return window->StartupLoaded(); }, 4000));
    EXPECT_FALSE(pageLoaded);
    EXPECT_EQ(Find<QTreeWidget>(window, "tvGroupList")->topLevelItemCount(), 1);
    UiSites().SetSetting("taobao.loginpagems", "0");
}

// The logs last: each line also goes to the day's file (private), and the about tab names the
// data folder and opens it and the log.
TEST_F(NewUser, TheLogsLastAndTheAboutTabShowsWhereTheDataIs) {
    Open([](TStore& store) { Group(store, "g"); });
    window->LogCollect("一行记录");
    QFile log(DailyLog::PathOf(QDate::currentDate()));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly)) << log.fileName().toStdString();
    EXPECT_TRUE(QString::fromUtf8(log.readAll()).contains("[文章采集] ")) << "the tab's name";
    EXPECT_EQ(log.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
    // A file past the kept days goes with the first line of a day.
    QFile old(DailyLog::PathOf(QDate::currentDate().addDays(-DailyLog::kKeepDays)));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.close();
    DailyLog::Append("文章采集", "明天", QDateTime::currentDateTime().addDays(1));
    EXPECT_FALSE(old.exists());

    EXPECT_EQ(window->findChild<QLabel*>("lblDataFolder")->text(),
              QDir::toNativeSeparators(AppFolder::Path()));
    TOpened opened;
    QDesktopServices::setUrlHandler("file", &opened, "Open");
    window->findChild<QPushButton*>("btnOpenDataFolder")->click();
    window->findChild<QPushButton*>("btnOpenLog")->click();
    QDesktopServices::unsetUrlHandler("file");
    EXPECT_EQ(opened.Urls, QList<QUrl>({QUrl::fromLocalFile(AppFolder::Path()),
                                        QUrl::fromLocalFile(log.fileName())}));
}

// The code tab's buttons: the selected code to the clipboard, or into a page of its own.
TEST_F(NewUser, TheSelectedCodeIsCopiedOrExported) {
    Open([](TStore& store) {
        Codes::Add(store, Group(store, "g"), "夏季/新品", "<a href=\"http://l/\">商品</a>");
    });
    window->ShowLists(window->SelectedGroup(), Lists::Codes);
    window->findChild<QPushButton*>("btnCopyCode")->click();
    EXPECT_EQ(Messages.last(), "info: 请先在列表里选中要复制的代码！");
    Find<TRecordList>(window, "lvCode")->selectRow(0);
    window->findChild<QPushButton*>("btnCopyCode")->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "<a href=\"http://l/\">商品</a>");

    QString suggested;
    const QString path = QDir(folder.Path()).filePath("code.html");
    Tab<TCodesTab>(window)->ExportPathHook = [&](const QString& offered) {
        suggested = offered;
        return path;
    };
    window->findChild<QPushButton*>("btnExportCode")->click();
    EXPECT_TRUE(suggested.endsWith("夏季_新品.html")) << suggested.toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString page = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(page.contains("<meta charset=\"utf-8\">"));
    EXPECT_TRUE(page.contains("<a href=\"http://l/\">商品</a>"));
}

}  // namespace

#include "NewUserTest.moc"
