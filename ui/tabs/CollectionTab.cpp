/*
 * Builds the article-collection tab and ties it to the workspace's collection run. Start reads the
 * keyword, page range, save group and filter tick and hands them to the run, and Stop asks it to
 * end. The run reports back through its log, progress and running-state signals, which drive the
 * log box, the progress bar and the enabled state of Start and Stop. When a run ends the host is
 * told to follow the group the run saved into. The article list shows one group's articles and
 * offers editing and single or full deletion from its menu.
 */
#include "ui/tabs/CollectionTab.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>

#include "collect/CollectRun.h"
#include "store/Articles.h"
#include "ui/ArticleEditor.h"
#include "ui/Controls.h"
#include "ui/ListColumns.h"
#include "ui/RecordList.h"
#include "ui/RunProgressBar.h"
#include "ui/Selectors.h"
#include "ui/TabHost.h"
#include "workspace/Workspace.h"

using namespace Controls;

namespace {

// Every line this tab appends is tagged with the collection log kind.
constexpr TWindow::TLog kLog = TWindow::TLog::Collect;

}  // namespace

TCollectionTab::TCollectionTab(TTabHost& host) : m_host(host) {
    setObjectName("tabCollection");
    m_keyword = Edit("edtKeyWord");
    m_startPage = Spin("edtStartP", 1, 1, 1000);
    m_endPage = Spin("edtEndP", 1, 1, 1000);
    m_saveGroup = new TGroupSelector("cbbG", "<请选择要保存的分组>");
    m_start = Button("btn10", "开始");
    m_stop = Button("btn11", "停止");
    // Stop starts disabled; SetRunning toggles both buttons from the run's state afterwards.
    m_stop->setEnabled(false);
    auto* update = Check("chkUpdate", "强制更新已经存在的文章！", true);
    m_skipAffiliate = Check("chkChecktaoke", "过滤有淘客链接的文章！", true);
    m_log = StatusLog("mmoCaiji");
    m_progress = new TRunProgressBar("pbCollect");
    m_articles = new TRecordList("lvAticles", ListColumns::Articles(), false, true);
    m_articles->setToolTip("双击打开编辑，右键选择更多功能");

    auto* note = new QLabel(
        "说明：文章来自按关键字搜索的QQ空间日志，版权归原作者所有，本软件不承担任何责任。");
    note->setWordWrap(true);
    auto* form = new QFormLayout;
    form->addRow(note);
    form->addRow("关键字：", m_keyword);
    auto* pages = new QHBoxLayout;
    pages->addWidget(new QLabel("起始页："));
    pages->addWidget(m_startPage);
    pages->addWidget(new QLabel("结束页："));
    pages->addWidget(m_endPage);
    form->addRow(pages);
    form->addRow("保存分组：", m_saveGroup);
    auto* checks = new QHBoxLayout;
    checks->addWidget(update);
    checks->addWidget(m_skipAffiliate);
    form->addRow(checks);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_start);
    buttons->addWidget(m_stop);
    form->addRow(buttons);

    auto* status = Frame("当前状态", new QVBoxLayout);
    status->layout()->addWidget(m_log);
    status->layout()->addWidget(m_progress);
    auto* top = new QHBoxLayout;
    top->addWidget(Frame("操作面板", form), 1);
    top->addWidget(status, 1);
    auto* listFrame = Frame("文章列表", new QVBoxLayout);
    listFrame->layout()->addWidget(m_articles);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(listFrame, 1);
    connect(m_start, &QPushButton::clicked, this, &TCollectionTab::StartCollect);
    connect(m_stop, &QPushButton::clicked, this, &TCollectionTab::StopCollect);
    BuildMenu();

    // The run signals are connected only when a workspace exists at construction; without one the
    // tab never hears from a run.
    if (TWorkspace* workspace = m_host.Workspace()) {
        TRun& run = workspace->Collect();
        connect(&run, &TRun::LogLine, this, &TCollectionTab::Log);
        connect(&run, &TRun::ProgressChanged, m_progress, &TRunProgressBar::Show);
        connect(&run, &TRun::RunningChanged, this, &TCollectionTab::SetRunning);
    }
}

void TCollectionTab::BuildMenu() {
    m_menu = new QMenu(this);
    m_menu->setObjectName("popmnu5");
    m_menu->addAction("打开编辑", this, &TCollectionTab::OpenArticleEditor);
    m_menu->addAction("删除", this, [this] { DeleteArticles(false); });
    m_menu->addAction("全部删除", this, [this] { DeleteArticles(true); });
    m_menu->addAction("刷新", this,
                      [this] { m_host.ShowLists(m_host.SelectedGroup(), Lists::Articles); });
    connect(m_articles, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { m_menu->popup(m_articles->viewport()->mapToGlobal(at)); });
    connect(m_articles, &QAbstractItemView::doubleClicked, this,
            &TCollectionTab::OpenArticleEditor);
}

void TCollectionTab::Log(const QString& message) {
    AppendLog(m_log, kLog, message);
}

void TCollectionTab::SetRunning(bool running) {
    // An end is recognised only on the change from running to not running, so a repeated false
    // signal does not make the host follow the group twice.
    const bool ended = !running && m_running;
    m_running = running;
    m_start->setEnabled(!running);
    m_stop->setEnabled(running);
    if (ended) {
        m_host.FollowRun(m_runGroup);
    }
}

void TCollectionTab::StartCollect() {
    if (TWorkspace* workspace = m_host.Workspace()) {
        // The group is captured at start, so changing the selector during the run does not change
        // which group the lists follow when it ends.
        m_runGroup = m_saveGroup->Group();
        workspace->Collect().Start({m_keyword->text(), m_startPage->value(), m_endPage->value(),
                                    m_runGroup, m_skipAffiliate->isChecked()});
    }
}

void TCollectionTab::StopCollect() {
    if (TWorkspace* workspace = m_host.Workspace()) {
        // Stop is greyed at once so it cannot be clicked twice; Start comes back only when the run
        // reports that it has stopped.
        m_stop->setEnabled(false);
        workspace->Collect().Stop();
    }
}

void TCollectionTab::ShowGroup(qint64 group) {
    m_articles->Clear();
    if (group <= 0) {
        return;
    }
    m_host.Guarded([&](TWorkspace& workspace) {
        m_articles->Load(
            [&workspace, group](const QStringList& columns, const TRowReader::RowHandler& row) {
                Articles::List(workspace.Store(), group, columns, row);
            },
            false, m_host.Window());
    });
}

void TCollectionTab::DeleteArticles(bool all) {
    // Both deletions need at least one selected row, even the full one, which then takes the key
    // of every row in the list model rather than only the selected ones.
    const QList<int> selected = m_articles->SelectedRows();
    if (selected.isEmpty()) {
        return;
    }
    m_host.Guarded([&](TWorkspace& workspace) {
        QList<qint64> keys;
        if (all) {
            for (int row = 0; row < m_articles->Model()->rowCount(); ++row) {
                keys << m_articles->Model()->Key(row).toLongLong();
            }
        } else {
            for (const int row : selected) {
                keys << m_articles->Model()->Key(row).toLongLong();
            }
        }
        // Keys are gathered before asking, and nothing is deleted on a no.
        if (!m_host.Window().AskYesNo(all ? "确定要删除全部的文章吗？"
                                          : "确定要删除选择的文章吗？")) {
            return;
        }
        Articles::Delete(workspace.Store(), keys);
        m_host.Window().ShowInfo("删除文章成功!");
        // The list is rebuilt for the host's selected group after the success message.
        m_host.ShowLists(m_host.SelectedGroup(), Lists::Articles);
    });
}

void TCollectionTab::OpenArticleEditor() {
    const int row = m_articles->SelectedRow();
    TWorkspace* workspace = m_host.Workspace();
    if (row < 0 || workspace == nullptr) {
        return;
    }
    // Opening the article editor fails without a message.
    try {
        const TRecordListModel* model = m_articles->Model();
        // The editor is seeded with column 1's raw text and the flags of columns 3 to 5 of the
        // selected row.
        TArticleEditor dialog(
            m_host.Window(), workspace->Store(), model->Key(row).toLongLong(),
            {model->Raw(row, 1), model->Flag(row, 3), model->Flag(row, 4), model->Flag(row, 5)},
            this);
        // Only an accepted dialog relists the selected group's articles.
        if (m_host.RunDialog(dialog)) {
            m_host.ShowLists(m_host.SelectedGroup(), Lists::Articles);
        }
    } catch (...) {
    }
}
