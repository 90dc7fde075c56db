/*
 * Builds the publishing tab and drives the workspace's publish run. StartPublish copies the group,
 * rule, post and product counts and the four ticks into the run's inputs and starts it, and
 * StopPublish asks it to end. The run's log, progress and running-state signals update the tab,
 * and the end of a run refreshes the listed group's articles and any open posting-records window.
 * That window is created on first use and kept, reaching the store through a callback that yields
 * null while the host closes or has no workspace.
 */
#include "ui/tabs/PublishingTab.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>

#include "engine/OutsideHosts.h"
#include "publish/PublishRun.h"
#include "ui/Controls.h"
#include "ui/PostingRecords.h"
#include "ui/RunProgressBar.h"
#include "ui/Selectors.h"
#include "ui/TabHost.h"
#include "workspace/Workspace.h"

using namespace Controls;

namespace {

constexpr TWindow::TLog kLog = TWindow::TLog::Post;
// On the stand-in sites nobody is paced: the demo waits just long enough to be seen.
constexpr int kStandInSinaWaitMs = 2000;
constexpr int kStandInNetEasePauseMs = 1000;

}  // namespace

TPublishingTab::TPublishingTab(TTabHost& host) : m_host(host) {
    setObjectName("tabPublishing");
    m_group = new TGroupSelector("cbb4", "<请选择要发布的分组>");
    m_start = Button("btn13", "开始");
    m_stop = Button("btn14", "停止");
    m_stop->setEnabled(false);
    m_similarWords = Check("chk3", "启用相近词替换！", true);
    m_textLinks = Check("chk4", "启用文字链！", true);
    m_postsPerAccount = Spin("edtPostNum", 2, 1, 1000);
    m_random = Check("chk5", "随机发布文章（不选则按顺序）", true);
    m_sameGroup = Check("chkSameGroup", "只用本组文章和商品", false);
    m_sameGroup->setToolTip("不选则从全部分组里取文章和商品");
    m_rule = new TRuleSelector("cbb5");
    m_productsPerCode = Spin("edtGetProduct", 8, 1, 1000);
    auto* settings = Button("btn15", "基本设置");
    auto* records = Button("btnPostRecords", "发布记录");
    m_log = StatusLog("mmoPostStatus");
    m_progress = new TRunProgressBar("pbPost");

    auto* note =
        new QLabel("说明：目前软件支持发布文章到新浪博客和网易博客，支持相近词替换和文字链！");
    note->setWordWrap(true);
    auto* form = new QFormLayout;
    form->addRow(note);
    form->addRow("淘客分组：", m_group);
    form->addRow("每个账号发布文章数：", m_postsPerAccount);
    form->addRow("代码规则：", m_rule);
    form->addRow("每次生成获取商品数：", m_productsPerCode);
    auto* checks = new QHBoxLayout;
    for (QCheckBox* check : {m_similarWords, m_textLinks, m_random, m_sameGroup}) {
        checks->addWidget(check);
    }
    form->addRow(checks);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : {m_start, m_stop, settings, records}) {
        buttons->addWidget(button);
    }
    form->addRow(buttons);
    auto* status = Frame("当前发布状态", new QVBoxLayout);
    status->layout()->addWidget(m_log);
    status->layout()->addWidget(m_progress);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Frame("操作面板", form));
    layout->addWidget(status, 1);
    connect(m_start, &QPushButton::clicked, this, &TPublishingTab::StartPublish);
    connect(m_stop, &QPushButton::clicked, this, &TPublishingTab::StopPublish);
    connect(settings, &QPushButton::clicked, this, [this] { m_host.ShowTab(TTab::Settings); });
    connect(records, &QPushButton::clicked, this, &TPublishingTab::OpenPostingRecords);

    // Without a workspace at construction the run signals stay unconnected.
    if (TWorkspace* workspace = m_host.Workspace()) {
        TRun& run = workspace->Publish();
        connect(&run, &TRun::LogLine, this, &TPublishingTab::Log);
        connect(&run, &TRun::ProgressChanged, m_progress, &TRunProgressBar::Show);
        connect(&run, &TRun::RunningChanged, this, &TPublishingTab::SetRunning);
    }
}

void TPublishingTab::Log(const QString& message) {
    AppendLog(m_log, kLog, message);
}

void TPublishingTab::SetRunning(bool running) {
    const bool ended = !running && m_running;
    m_running = running;
    m_start->setEnabled(!running);
    m_stop->setEnabled(running);
    // Refreshing happens only on the change from running to stopped, and never while the host is
    // closing.
    if (ended && !m_host.Closing()) {
        // The article list counts the accounts that posted each article; the records follow.
        if (const qint64 listed = m_host.ListedGroup(); listed > 0) {
            m_host.ShowLists(listed, Lists::Articles);
        }
        // The records window is reloaded only when it exists and is showing.
        if (m_records && m_records->isVisible()) {
            m_records->Reload();
        }
    }
}

void TPublishingTab::StartPublish() {
    TWorkspace* workspace = m_host.Workspace();
    if (workspace == nullptr) {
        return;
    }
    TPublishRun::TInputs inputs;
    inputs.Group = m_group->Group();
    // Without a chosen rule template the inputs keep their default rule.
    if (const auto rule = m_rule->Template()) {
        inputs.Rule = *rule;
    }
    inputs.PostNum = m_postsPerAccount->value();
    inputs.ProductNum = m_productsPerCode->value();
    inputs.IsXjc = m_similarWords->isChecked();
    inputs.IsWzl = m_textLinks->isChecked();
    inputs.IsRandom = m_random->isChecked();
    inputs.SameGroup = m_sameGroup->isChecked();
    // A non-empty route from OutsideHosts replaces the run's waits with a 2000 ms Sina wait and a
    // 1000 ms NetEase pause.
    if (!OutsideHosts::Route().isEmpty()) {
        inputs.SinaWaitMs = kStandInSinaWaitMs;
        inputs.NetEasePauseMs = kStandInNetEasePauseMs;
    }
    workspace->Publish().Start(inputs);
}

void TPublishingTab::StopPublish() {
    if (TWorkspace* workspace = m_host.Workspace()) {
        // Stop is disabled at once; SetRunning restores both buttons when the run reports its end.
        m_stop->setEnabled(false);
        workspace->Publish().Stop();
    }
}

void TPublishingTab::OpenPostingRecords() {
    if (m_host.Closing()) {
        return;
    }
    // Created once and parented to the top-level window, then reused; each open reloads it before
    // showing and raising it.
    if (!m_records) {
        m_records = new TPostingRecords(
            m_host.Window(),
            [this]() -> TStore* {
                TWorkspace* workspace = m_host.Workspace();
                // Checked each time the window asks, so it gets null rather than the store of a
                // host that is closing or has no workspace.
                return m_host.Closing() || workspace == nullptr ? nullptr : &workspace->Store();
            },
            window());
    }
    m_records->Reload();
    m_records->show();
    m_records->raise();
}

void TPublishingTab::CloseRecords() {
    // Does nothing if the records window was never opened.
    if (m_records) {
        m_records->close();
    }
}
