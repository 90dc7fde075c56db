#include "ui/MainWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QScopeGuard>
#include <QScreen>
#include <QSettings>
#include <QSpinBox>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTimer>
#include <QUrl>
#include <QWebEngineView>
#include <cstdio>
#include <iterator>

#include "engine/UpdateCheck.h"
#include "store/AppFolder.h"
#include "store/Connection.h"
#include "ui/AccountPanel.h"
#include "ui/Browser.h"
#include "ui/Controls.h"
#include "ui/EditorDialog.h"
#include "ui/GroupTree.h"
#include "ui/Selectors.h"
#include "ui/tabs/AboutTab.h"
#include "ui/tabs/BrowserTab.h"
#include "ui/tabs/CodesTab.h"
#include "ui/tabs/CollectionTab.h"
#include "ui/tabs/ProductsTab.h"
#include "ui/tabs/PublishingTab.h"
#include "ui/tabs/RulesTab.h"
#include "ui/tabs/SettingsTab.h"
#include "workspace/Workspace.h"

namespace {

// How long the rest of a page-first start waits after the page has loaded.
constexpr int kRestAfterPageMs = 50;

// Deeper than the window's nesting of layouts from a group box up to the window.
constexpr int kSettleLevels = 8;

constexpr char kFoldersMissing[] = "无法创建数据文件夹，商品描述和文章将无法保存：";

// The tabs' run settings kept between starts (pages, counts, choices), by object name.
constexpr const char* kRememberedControls[] = {
    "cbb1",       "edt1",         "edt2",     "chk1",          "rbProducts", "rbShops",
    "edtKeyWord", "edtStartP",    "edtEndP",  "cbbG",          "chkUpdate",  "chkChecktaoke",
    "cbb4",       "edtPostNum",   "cbb5",     "edtGetProduct", "chk3",       "chk4",
    "chk5",       "chkSameGroup", "cbbRules", "cbb2"};

QString WindowStateFile() {
    return AppFolder::File("window.ini");
}

}  // namespace

TMainWindow::TMainWindow(QWidget* parent)
    : QMainWindow(parent), m_workspace(std::make_unique<TWorkspace>(*this)) {
    setWindowTitle("Veltro");
    resize(1280, 760);
    m_tree = new TGroupTree(*this, [this] { return Store(); });
    connect(m_tree, &TGroupTree::GroupsChanged, this,
            [this] { Guarded([](TWorkspace& workspace) { workspace.ReloadGroups(); }); });
    connect(m_tree, &TGroupTree::ProductsChanged, this,
            [this](qint64 group) { ShowLists(group, Lists::Products); });
    connect(m_tree, &TGroupTree::ArticlesChanged, this,
            [this](qint64 group) { ShowLists(group, Lists::Articles); });
    connect(m_tree, &TGroupTree::GroupChosen, this,
            [this](qint64 group) { ShowLists(group, Lists::All); });
    // Every selector of the window follows the store's groups and rules.
    connect(m_workspace.get(), &TWorkspace::GroupsChanged, this,
            [this](const QList<Groups::TGroupRow>& groups) {
                for (TGroupSelector* selector : findChildren<TGroupSelector*>()) {
                    selector->Fill(groups);
                }
            });
    connect(m_workspace.get(), &TWorkspace::RulesChanged, this,
            [this](const QList<Rules::TRuleRow>& rules) {
                for (TRuleSelector* selector : findChildren<TRuleSelector*>()) {
                    selector->Fill(rules);
                }
            });

    m_tabs = new QTabWidget;
    m_tabs->setObjectName("tabs");
    AddTabs();
    auto* treeFrame = Controls::Frame("淘客分组列表", new QVBoxLayout);
    treeFrame->layout()->addWidget(m_tree);
    treeFrame->setFixedWidth(217);
    auto* central = new QWidget;
    auto* layout = new QHBoxLayout(central);
    layout->addWidget(treeFrame);
    layout->addWidget(m_tabs, 1);
    setCentralWidget(central);
    BuildTray();
}

TMainWindow::~TMainWindow() {
    Release();
}

void TMainWindow::AddTabs() {
    // In the order of TTab. The browser's tab is built at once; each other tab gets a page of
    // its own that BuildHidden fills, so that a window opening on the browser builds, measures
    // and polishes only what it shows.
    const char* const captions[] = {"分组淘客商品列表", "淘客浏览器", "淘客代码列表",
                                    "淘客代码格式规则", "文章采集",   "文章发布",
                                    "基本设置",         "关于"};
    for (int i = 0; i < static_cast<int>(std::size(captions)); ++i) {
        if (i == static_cast<int>(TTab::Browser)) {
            m_tabs->addTab(m_browser = new TBrowserTab(*this), captions[i]);
            continue;
        }
        auto* page = new QWidget;
        auto* layout = new QVBoxLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
        m_tabs->addTab(page, captions[i]);
    }
}

void TMainWindow::BuildHidden() {
    if (m_products != nullptr) {
        return;
    }
    m_accounts = new TAccountPanel(
        *this, [this] { return Store(); }, centralWidget());
    m_accounts->setObjectName("pnlUser");
    const auto place = [this](TTab tab, QWidget* content) {
        m_tabs->widget(static_cast<int>(tab))->layout()->addWidget(content);
    };
    place(TTab::Products, m_products = new TProductsTab(*this));
    place(TTab::Codes, m_codes = new TCodesTab(*this));
    place(TTab::Rules, m_rules = new TRulesTab(*this));
    place(TTab::Collection, m_collection = new TCollectionTab(*this));
    place(TTab::Publishing, m_publishing = new TPublishingTab(*this));
    place(TTab::Settings, m_settings = new TSettingsTab(*this));
    place(TTab::About, m_about = new TAboutTab(*this));
}

void TMainWindow::BuildTray() {
    auto* menu = new QMenu(this);
    menu->setObjectName("popmnu6");
    menu->addAction("打开/隐藏", this, [this] { setVisible(!isVisible()); });
    const std::pair<const char*, TTab> entries[] = {{"基本设置", TTab::Settings},
                                                    {"文章发布", TTab::Publishing},
                                                    {"文章采集", TTab::Collection},
                                                    {"淘客浏览器", TTab::Browser},
                                                    {"商品列表", TTab::Products}};
    for (const auto& [caption, tab] : entries) {
        menu->addAction(caption, this, [this, tab = tab] { ShowTab(tab); });
    }
    menu->addAction("打开官网", this,
                    [] { QDesktopServices::openUrl(QUrl(UpdateCheck::HomePage())); });
    menu->addAction("关于", this, [this] { ShowTab(TTab::About); });
    menu->addAction("退出", this, [this] { close(); });
    // Without a system tray (a bare X server, offscreen) the window works without the icon.
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        auto* tray = new QSystemTrayIcon(windowIcon(), this);
        tray->setObjectName("bstrycn1");
        tray->setToolTip("Veltro");
        tray->setContextMenu(menu);
        connect(tray, &QSystemTrayIcon::activated, this,
                [this](QSystemTrayIcon::ActivationReason reason) {
                    if (reason == QSystemTrayIcon::DoubleClick) {
                        ShowLists(SelectedGroup(), Lists::Articles);
                    }
                });
        tray->show();
    }
}

void TMainWindow::Startup(TStartOrder order) {
    ShowTab(TTab::Browser);
    // The start page loads in the browser's own processes while the rest is made ready.
    m_browser->Start();
    if (const QStringList missing = AppFolder::CreateLayout(); !missing.isEmpty()) {
        ShowInfo(kFoldersMissing + missing.join("、"));
    }
    if (const QString warning = AppFolder::PrivacyWarning(); !warning.isEmpty()) {
        LogBrowser(warning);
        std::fprintf(stderr, "veltro：%s\n", qPrintable(warning));
    }
    const QSettings saved(WindowStateFile(), QSettings::IniFormat);
    const int savedTab = saved.value("tabs/current", static_cast<int>(TTab::Browser)).toInt();
    if (order == TStartOrder::AllAtOnce || savedTab != static_cast<int>(TTab::Browser)) {
        LoadRest();
        return;
    }
    // The page loads on this thread too: whatever runs here before it has loaded delays it,
    // and the page's first frames reach the screen through this thread once it has loaded, so
    // the rest waits a moment longer. From a timer, too, since a message box of the rest must
    // not open inside the browser's own signal.
    connect(m_browser->Browser(), &QWebEngineView::loadFinished, this,
            [this] { QTimer::singleShot(kRestAfterPageMs, this, &TMainWindow::LoadRest); });
    connect(m_tabs, &QTabWidget::currentChanged, this, &TMainWindow::LoadRest);
    QTimer::singleShot(PageFirstBoundMs, this, &TMainWindow::LoadRest);
}

void TMainWindow::LoadRest() {
    if (m_loaded || m_closing) {
        return;
    }
    m_loaded = true;
    BuildHidden();
    if (BeforeLists && Store() != nullptr) {
        BeforeLists(*Store());
    }
    const bool reachable = LoadStore();
    if (reachable) {
        m_settings->LoadLibraries();
    }
    RestoreWindowState();
    emit RestLoaded();
}

bool TMainWindow::LoadStore() {
    // A shared store that cannot be reached is said once, with where to choose another; the
    // window then opens without the store's lists rather than failing at each of them.
    if (StoreConnection::Shared()) {
        if (const QString failure = StoreConnection::Try(StoreConnection::Address());
            !failure.isEmpty()) {
            ShowInfo(failure + "\n\n可以在“基本设置”的“数据库”里改用其他数据库。");
            return false;
        }
    }
    m_tree->Load();
    Guarded([](TWorkspace& workspace) { workspace.ReloadGroups(); });
    m_rules->Load();
    Guarded([](TWorkspace& workspace) { workspace.ReloadRules(); });
    return true;
}

void TMainWindow::ShowTab(TTab tab) {
    m_tabs->setCurrentIndex(static_cast<int>(tab));
}

TTab TMainWindow::CurrentTab() const {
    return static_cast<TTab>(m_tabs->currentIndex());
}

TStore* TMainWindow::Store() const {
    return m_workspace ? &m_workspace->Store() : nullptr;
}

void TMainWindow::OpenAccounts() {
    m_accounts->Open();
}

qint64 TMainWindow::SelectedGroup() const {
    return m_tree->SelectedGroup();
}

void TMainWindow::ShowLists(qint64 group, int lists) {
    if (!m_loaded) {
        // Asked for before a page-first start loaded the rest (the tray, the tree while still
        // empty): the rest loads now, with the lists the window was left with.
        LoadRest();
        return;
    }
    m_listed = group;
    m_tree->ShowListed(group);
    if (lists & Lists::Products) {
        m_products->ShowGroup(group);
    }
    if (lists & Lists::Codes) {
        m_codes->ShowGroup(group);
    }
    if (lists & Lists::Articles) {
        m_collection->ShowGroup(group);
    }
}

void TMainWindow::FollowRun(qint64 group) {
    if (m_closing || group <= 0 || (m_listed != 0 && m_listed != group)) {
        return;
    }
    if (m_listed == 0 && !m_tree->Select(group)) {
        return;
    }
    ShowLists(group, Lists::All);
}

void TMainWindow::SaveWindowState() {
    QSettings saved(WindowStateFile(), QSettings::IniFormat);
    saved.setValue("geometry", saveGeometry());
    // Closed before its settings were restored (a page-first start cut short, or a message box
    // of the start still open): those saved last time stay.
    if (!m_restored) {
        return;
    }
    saved.setValue("tabs/current", m_tabs->currentIndex());
    saved.setValue("lists/group", m_listed);
    for (const char* name : kRememberedControls) {
        const QString key = QString("tabs/") + name;
        QWidget* control = Control(name);
        if (auto* spin = qobject_cast<QSpinBox*>(control)) {
            saved.setValue(key, spin->value());
        } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
            saved.setValue(key, button->isChecked());
        } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
            saved.setValue(key, combo->currentIndex() > 0 ? combo->currentText() : QString());
        } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
            saved.setValue(key, edit->text());
        }
    }
}

QWidget* TMainWindow::Control(const char* name) const {
    for (QWidget* control : findChildren<QWidget*>(QString::fromUtf8(name))) {
        if (control->window() == this) {
            return control;
        }
    }
    return nullptr;
}

void TMainWindow::RestoreWindowState() {
    QSettings saved(WindowStateFile(), QSettings::IniFormat);
    m_restored = true;
    // Earlier versions kept the promotion type under "tabs/" alone, the shops choice last.
    if (!saved.contains("tabs/rbShops") && saved.value("tabs/").toBool()) {
        saved.setValue("tabs/rbShops", true);
        saved.setValue("tabs/rbProducts", false);
    }
    for (const char* name : kRememberedControls) {
        const QVariant value = saved.value(QString("tabs/") + name);
        QWidget* control = Control(name);
        if (!value.isValid() || control == nullptr) {
            continue;
        }
        if (auto* spin = qobject_cast<QSpinBox*>(control)) {
            spin->setValue(value.toInt());
        } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
            button->setChecked(value.toBool());
        } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
            // A name no longer listed leaves the choice as it is.
            if (const int index = combo->findText(value.toString()); index > 0) {
                combo->setCurrentIndex(index);
            }
        } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
            edit->setText(value.toString());
        }
    }
    // The start shows the browser; a tab the user has chosen since stays.
    const int tab = saved.value("tabs/current", -1).toInt();
    if (tab >= 0 && tab < m_tabs->count() && CurrentTab() == TTab::Browser) {
        m_tabs->setCurrentIndex(tab);
    }
    // The lists open on the group they showed last.
    const qint64 group = saved.value("lists/group", 0).toLongLong();
    if (group > 0 && m_tree->Select(group)) {
        ShowLists(group, Lists::All);
    }
}

void TMainWindow::ShowAtStart() {
    // Showing polishes the widgets, and their polished sizes lay the window out anew through
    // events it posts, one level of the widget tree at a time. Left to the event loop they
    // come after the first paint and repaint the whole window twice more, while the browser's
    // page waits for this thread; delivered here, the first paint is the last.
    const auto settle = qScopeGuard([] {
        for (int level = 0; level < kSettleLevels; ++level) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::PolishRequest);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        }
    });
    QSettings saved(WindowStateFile(), QSettings::IniFormat);
    if (restoreGeometry(saved.value("geometry").toByteArray())) {
        show();
        return;
    }
    const QScreen* screen = this->screen();
    const QRect available =
        screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1366, 728);
    if (available.width() <= kComfortableWidth || available.height() <= kComfortableHeight) {
        setGeometry(available);
        showMaximized();
        return;
    }
    resize(kComfortableWidth, kComfortableHeight);
    move(available.center() - rect().center());
    show();
}

bool TMainWindow::Busy() const {
    return m_nested > 0 || TBrowser::Waiting() || (m_workspace && m_workspace->Busy());
}

void TMainWindow::closeEvent(QCloseEvent* event) {
    const bool first = !m_closing;
    if (first) {
        m_closing = true;
        if (isVisible()) {
            SaveWindowState();
        }
        if (m_openBox) {
            m_openBox->done(QMessageBox::Escape);
        }
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            dialog->reject();
        }
    }
    if (Busy()) {
        // What is still on the stack goes on with the window and the store it uses; the
        // stopped runs settle within one cut request per worker, and the window closes then.
        event->ignore();
        hide();
        if (first && m_workspace) {
            m_workspace->StopAllThen([this] { return m_nested > 0 || TBrowser::Waiting(); },
                                     [window = QPointer<TMainWindow>(this)] {
                                         if (window) {
                                             window->close();
                                         }
                                     });
        } else {
            QTimer::singleShot(20, this, [this] { close(); });
        }
        return;
    }
    Release();
    QMainWindow::closeEvent(event);
    emit Closed();
}

void TMainWindow::Release() {
    TBrowser::SetClosing(true);
    // The workspace lets go of the browser page before the tab frees it.
    m_workspace.reset();
    if (m_browser != nullptr) {
        m_browser->Release();
    }
    if (m_publishing != nullptr) {
        m_publishing->CloseRecords();
    }
}

TWindow::TLog TMainWindow::CurrentLog() const {
    switch (CurrentTab()) {
        case TTab::Browser:
            return TLog::Browser;
        case TTab::Collection:
            return TLog::Collect;
        case TTab::Publishing:
            return TLog::Post;
        default:
            return TLog::Products;
    }
}

void TMainWindow::Guarded(const std::function<void(TWorkspace&)>& action) {
    if (!m_workspace) {
        return;  // closing: the store is gone
    }
    try {
        action(*m_workspace);
    } catch (const std::exception& e) {
        ShowSystemError(CurrentLog(), QString::fromUtf8(e.what()));
    } catch (...) {
        ShowSystemError();
    }
}

void TMainWindow::Log(TLog log, const QString& message) {
    switch (log) {
        case TLog::Browser:
            return m_browser != nullptr ? m_browser->Log(message) : void();
        case TLog::Collect:
            return m_collection != nullptr ? m_collection->Log(message) : void();
        case TLog::Post:
            return m_publishing != nullptr ? m_publishing->Log(message) : void();
        case TLog::Products:
            return m_products != nullptr ? m_products->Log(message) : void();
    }
}

bool TMainWindow::RunDialog(TEditorDialog& dialog) {
    const TWaitScope waiting(*this);
    dialog.show();
    dialog.Prepare();
    if (DialogHook) {
        DialogHook(dialog);
    } else if (dialog.isVisible()) {
        dialog.exec();
    }
    return dialog.result() == QDialog::Accepted;
}

int TMainWindow::RunMessageBox(int icon, const QString& text, int buttons) {
    QMessageBox box(static_cast<QMessageBox::Icon>(icon), "Veltro", text,
                    static_cast<QMessageBox::StandardButtons>(buttons), this);
    m_openBox = &box;
    const TWaitScope waiting(*this);
    return box.exec();
}

std::optional<bool> TMainWindow::Hooked(const QString& kind, const QString& text) {
    if (!MessageHook) {
        return std::nullopt;
    }
    const TWaitScope waiting(*this);
    return MessageHook(kind, text);
}

void TMainWindow::ShowInfo(const QString& text) {
    if (m_closing) {
        return;  // nobody is left to read it
    }
    if (!Hooked("info", text)) {
        RunMessageBox(QMessageBox::Information, text, QMessageBox::Ok);
    }
}

bool TMainWindow::AskYesNo(const QString& text) {
    if (m_closing) {
        return false;
    }
    if (const auto answer = Hooked("ask", text)) {
        return *answer;
    }
    return RunMessageBox(QMessageBox::Question, text, QMessageBox::Yes | QMessageBox::No) ==
           QMessageBox::Yes;
}

void TMainWindow::ShowSystemError() {
    if (m_closing) {
        return;
    }
    const QString text = QString::fromUtf8(kSystemErrorText);
    if (!Hooked("error", text)) {
        RunMessageBox(QMessageBox::Critical, text, QMessageBox::Ok);
    }
}

void TMainWindow::ProcessEvents() {
    const TWaitScope waiting(*this);
    if (EventsHook) {
        EventsHook();
    }
    QApplication::processEvents();
}
