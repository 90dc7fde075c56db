/*
 * Builds the affiliate browser page and drives it. The constructor lays out the embedded browser,
 * the harvest settings and the log-in, creates the TAffiliateBrowser handed to the workspace, and
 * subscribes to the harvest and code-fetch runs. Their RunningChanged signals feed SetRunning,
 * which enables Start or Stop and, once neither run is busy, has the host follow the group the
 * harvest saved to. WaitOnTimer gives the page a pause that keeps the window responsive. Release
 * must drop m_page before deleting the browser it refers to.
 */
#include "ui/tabs/BrowserTab.h"

#include <QApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QTimer>

#include "affiliate/AffiliateLogin.h"
#include "affiliate/AffiliateTexts.h"
#include "affiliate/CodeFetchRun.h"
#include "affiliate/Harvest.h"
#include "store/RememberLogin.h"
#include "ui/AffiliateBrowser.h"
#include "ui/Browser.h"
#include "ui/Controls.h"
#include "ui/RunProgressBar.h"
#include "ui/Selectors.h"
#include "ui/TabHost.h"
#include "workspace/Workspace.h"

using namespace Controls;

namespace {

// Channel under which this tab's status lines are written through AppendLog.
constexpr TWindow::TLog kLog = TWindow::TLog::Browser;
// Default length of one WaitOnTimer pause, 8000 ms, until SetTimerInterval changes it.
constexpr int kWaitMs = 8000;
constexpr int kSidePanelWidth = 280;

}  // namespace

TBrowserTab::TBrowserTab(TTabHost& host) : m_host(host) {
    setObjectName("tabBrowser");
    m_timer = new QTimer(this);
    m_timer->setObjectName("tmr1");
    // Single shot: each WaitOnTimer restarts it, and a timeout only raises m_timerFired for the
    // waiting loop to see.
    m_timer->setSingleShot(true);
    m_timer->setInterval(kWaitMs);
    connect(m_timer, &QTimer::timeout, this, [this] { m_timerFired = true; });

    m_address = Edit("IEAddress1");
    m_address->setText(AffiliateTexts::LoginAddress());
    m_go = Button("bsSkinButton1", "转到->");
    m_browser = new TBrowser;
    m_browser->setObjectName("embdwbGo");
    auto* products = new QRadioButton("推广商品");
    products->setObjectName("rbProducts");
    m_shops = new QRadioButton("推广店铺");
    m_shops->setObjectName("rbShops");
    products->setChecked(true);
    auto* promotion = new QGroupBox("推广类型：");
    promotion->setObjectName("bsknrdgrp1");
    auto* choices = new QHBoxLayout(promotion);
    choices->addWidget(products);
    choices->addWidget(m_shops);
    // StartHarvest saves this selector's Group() as m_runGroup.
    m_saveGroup = new TGroupSelector("cbb1", "<请选择要保存的分组>");
    m_startPage = Spin("edt1", 1, 1, 100000);
    m_endPage = Spin("edt2", 5, 1, 100000);
    m_start = Button("btn1", "开始分析并处理");
    m_stop = Button("btn2", "停止分析和处理");
    m_stop->setEnabled(false);
    m_forceUpdate = Check("chk1", "是否强制更新已经存在的推广链接？", true);
    m_user = Edit("edtTUserName");
    m_password = Edit("edtTPwd");
    m_password->setEchoMode(QLineEdit::Password);
    m_login = Button("btn12", "登录");
    m_remember = Check("chk2", "记住淘宝用户名和密码，在别人电脑慎用！", true);
    m_log = StatusLog("mmocjstatus");
    m_progress = new TRunProgressBar("pbBrowser");

    // As in any browser: back, forward, reload, and Enter in the address field goes there.
    auto* back = Button("btnBrowserBack", "后退");
    auto* forward = Button("btnBrowserForward", "前进");
    auto* reload = Button("btnBrowserReload", "刷新");
    auto* address = new QHBoxLayout;
    address->addWidget(back);
    address->addWidget(forward);
    address->addWidget(reload);
    address->addWidget(new QLabel("地址栏："));
    address->addWidget(m_address, 1);
    address->addWidget(m_go);
    connect(back, &QPushButton::clicked, m_browser, &QWebEngineView::back);
    connect(forward, &QPushButton::clicked, m_browser, &QWebEngineView::forward);
    connect(reload, &QPushButton::clicked, m_browser, &QWebEngineView::reload);
    connect(m_address, &QLineEdit::returnPressed, m_go, &QPushButton::click);

    auto* harvest = new QFormLayout;
    harvest->addRow(promotion);
    harvest->addRow("保存分组：", m_saveGroup);
    harvest->addRow("起始页：", m_startPage);
    harvest->addRow("结束页：", m_endPage);
    harvest->addRow(m_forceUpdate);
    auto* runButtons = new QHBoxLayout;
    runButtons->addWidget(m_start);
    runButtons->addWidget(m_stop);
    harvest->addRow(runButtons);
    auto* login = new QFormLayout;
    login->addRow("淘宝用户名：", m_user);
    login->addRow("淘宝密码：", m_password);
    login->addRow(m_remember);
    login->addRow(m_login);
    // The browser takes most of the tab; the panels beside it keep to a narrow column.
    auto* sidePanel = new QWidget;
    sidePanel->setObjectName("pnlBrowserSide");
    sidePanel->setMaximumWidth(kSidePanelWidth);
    auto* side = new QVBoxLayout(sidePanel);
    side->setContentsMargins(0, 0, 0, 0);
    side->addWidget(Frame("采集设置", harvest));
    side->addWidget(Frame("淘宝客登录", login));
    side->addStretch(1);

    auto* top = new QHBoxLayout;
    top->addWidget(m_browser, 1);
    top->addWidget(sidePanel);
    auto* status = Frame("当前状态", new QVBoxLayout);
    status->layout()->addWidget(m_log);
    status->layout()->addWidget(m_progress);
    status->setMaximumHeight(160);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(address);
    layout->addLayout(top, 1);
    layout->addWidget(status);

    connect(m_browser, &TBrowser::DownloadComplete, this,
            [this] { m_address->setText(m_browser->CurrentAddress()); });
    connect(m_go, &QPushButton::clicked, this, [this] {
        m_go->setEnabled(false);
        m_host.Guarded([this](TWorkspace&) {
            // m_browser is null after Release, so a click that arrives then does nothing.
            if (m_browser != nullptr) {
                m_browser->NavigateAndWait(m_address->text(), 50000);
            }
        });
        m_go->setEnabled(true);
    });
    connect(m_start, &QPushButton::clicked, this, &TBrowserTab::StartHarvest);
    connect(m_stop, &QPushButton::clicked, this, &TBrowserTab::StopHarvest);
    connect(m_login, &QPushButton::clicked, this, &TBrowserTab::LoginAffiliate);

    // m_page holds a reference to *m_browser plus two callbacks: one pauses on the tab's timer,
    // the other lets the window process events.
    m_page = std::make_unique<TAffiliateBrowser>(
        *m_browser, [this] { WaitOnTimer(); }, [this] { m_host.Window().ProcessEvents(); });
    // Without a workspace nothing is attached or subscribed; the buttons stay, but StartHarvest
    // and LoginAffiliate then return without acting.
    if (TWorkspace* workspace = m_host.Workspace()) {
        workspace->AttachBrowser(*m_page);
        // From here on the log-in object enables or disables the tab's log-in button itself.
        workspace->Login()->EnableLoginButton = [this](bool enabled) {
            m_login->setEnabled(enabled);
        };
        // The tab is busy from the harvest's start to the end of the code fetch it hands over
        // to.
        for (TRun* run : {static_cast<TRun*>(workspace->Harvest()),
                          static_cast<TRun*>(&workspace->CodeFetch())}) {
            // Both runs log to this tab and drive the same progress bar.
            connect(run, &TRun::LogLine, this, &TBrowserTab::Log);
            connect(run, &TRun::ProgressChanged, m_progress, &TRunProgressBar::Show);
            // The handler ignores which run sent the signal and asks both: the tab is busy while
            // either runs and idle only when neither does. For example, a harvest that ends and
            // hands over to a running code fetch keeps the tab busy.
            connect(run, &TRun::RunningChanged, this, [this] {
                const TWorkspace* current = m_host.Workspace();
                SetRunning(current != nullptr &&
                           ((current->Harvest() != nullptr && current->Harvest()->Running()) ||
                            current->CodeFetch().Running()));
            });
        }
    }
}

TBrowserTab::~TBrowserTab() {
    // A second Release finds m_browser null and m_page empty, so running it here after an earlier
    // call does nothing more.
    Release();
}

TBrowser* TBrowserTab::Browser() const {
    return m_browser;
}

void TBrowserTab::Release() {
    // m_page goes first because it refers to the browser about to be deleted.
    m_page.reset();
    if (m_browser != nullptr) {
        // stop halts any load in progress before the view is destroyed.
        m_browser->stop();
        m_browser->setParent(nullptr);
        delete m_browser;
        m_browser = nullptr;
    }
}

void TBrowserTab::Log(const QString& message) {
    AppendLog(m_log, kLog, message);
}

void TBrowserTab::Start() {
    // A remembered log-in, if any, fills user and password; with none, the fields stay as they
    // are.
    if (const auto login = RestoreLogin()) {
        m_user->setText(login->first);
        m_password->setText(login->second);
    }
    m_host.Guarded([this](TWorkspace&) {
        if (m_browser != nullptr) {
            m_browser->Navigate(AffiliateTexts::LoginAddress());
        }
    });
}

void TBrowserTab::SetRunning(bool running) {
    // ended is true only on a change from running to idle, so a repeated idle signal does not
    // follow the run again.
    const bool ended = !running && m_running;
    m_running = running;
    m_start->setEnabled(!running);
    m_stop->setEnabled(running);
    if (ended) {
        // The lists follow the harvest and its code fetch.
        m_host.FollowRun(m_runGroup);
    }
}

void TBrowserTab::LoginAffiliate() {
    const TWaitScope waiting(m_host);
    TWorkspace* workspace = m_host.Workspace();
    // Nothing starts while the window is closing.
    if (workspace != nullptr && workspace->Login() != nullptr && !m_host.Closing()) {
        workspace->Login()->Login(
            {m_user->text(), m_password->text(), m_remember->isChecked(), m_shops->isChecked()});
    }
}

void TBrowserTab::StartHarvest() {
    const TWaitScope waiting(m_host);
    TWorkspace* workspace = m_host.Workspace();
    if (workspace == nullptr || workspace->Harvest() == nullptr || m_host.Closing()) {
        return;
    }
    // The group is fixed at start, so the lists follow the group the run saved to even if the
    // selector changes meanwhile.
    m_runGroup = m_saveGroup->Group();
    workspace->Harvest()->Start({m_runGroup, m_shops->isChecked(), m_startPage->value(),
                                 m_endPage->value(), m_forceUpdate->isChecked()});
}

void TBrowserTab::StopHarvest() {
    TWorkspace* workspace = m_host.Workspace();
    if (workspace != nullptr && workspace->Harvest() != nullptr) {
        // The click is acknowledged at once; the harvest ends after the page at hand.
        m_stop->setEnabled(false);
        workspace->Harvest()->Stop();
    }
}

void TBrowserTab::SetTimerInterval(int ms) {
    m_timer->setInterval(ms);
}

void TBrowserTab::WaitOnTimer() {
    const TWaitScope waiting(m_host);
    // The flag is cleared before the start so that a timeout left from an earlier wait cannot end
    // this one at once.
    m_timerFired = false;
    m_timer->start();
    // Closing ends the wait: the log-in or harvest that waits returns, and the window closes
    // after it.
    while (!m_timerFired && !m_host.Closing()) {
        // WaitForMoreEvents sleeps until an event arrives, the timer's timeout among them, so the
        // loop does not spin. With kWaitMs it returns after about 8000 ms, or sooner once the host
        // reports closing.
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}
