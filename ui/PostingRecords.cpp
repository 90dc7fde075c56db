/*
 * Builds a non-modal dialog with two pages: the posts whose outcome is unknown, with two buttons
 * that record a decision on the selected rows, and a filtered history of post attempts. Every
 * store access goes through Guarded, which asks the callback for the store each time and does
 * nothing when it answers null. Reload refreshes the unknown list and the group selector and then
 * runs ApplyFilter. Each filter change reads the whole history again and filters it in memory. A
 * decision writes through PostingMarks for each selected claim and then reloads both pages.
 */
#include "ui/PostingRecords.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <set>

#include "engine/Window.h"
#include "store/Accounts.h"
#include "store/Groups.h"
#include "store/PostingMarks.h"
#include "ui/Controls.h"

namespace {

// Builds a read-only table whose column count follows the captions. Because whole rows are
// selected, a selected row yields one item per cell.
QTableWidget* Table(const QString& name, const QStringList& captions) {
    auto* table = new QTableWidget(0, static_cast<int>(captions.size()));
    table->setObjectName(name);
    table->setHorizontalHeaderLabels(captions);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);
    return table;
}

// setRowCount drops the surplus rows of an earlier fill, each cell gets a new item that the table
// owns, and the columns are then sized to the new text.
void Fill(QTableWidget* table, const QList<QStringList>& rows) {
    table->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < rows[r].size(); ++c) {
            table->setItem(r, c, new QTableWidgetItem(rows[r][c]));
        }
    }
    table->resizeColumnsToContents();
}

}  // namespace

TPostingRecords::TPostingRecords(TWindow& window, const std::function<TStore*()>& store,
                                 QWidget* parent)
    : QDialog(parent), m_window(window), m_store(store) {
    setObjectName("dlgPostingRecords");
    setWindowTitle("发布记录");
    resize(900, 560);

    // The first column holds the claim's number, which Decide reads back to identify each selected
    // claim.
    lvUnknown = Table("lvUnknown", {"编号", "状态", "时间", "帐号", "文章", "机器"});
    btnConfirmPosted = Controls::Button("btnConfirmPosted", "已发布");
    btnRepost = Controls::Button("btnRepost", "重新发布");
    auto* unknownNote = new QLabel(
        "这些文章发出后没有收到博客完整的回答，可能已经发布，所以不会自动重发。"
        "请到博客上查看：已经发布的选“已发布”，没有发布的选“重新发布”（下次发布时重发）。");
    unknownNote->setWordWrap(true);
    auto* unknownPage = new QWidget;
    auto* unknownLayout = new QVBoxLayout(unknownPage);
    unknownLayout->addWidget(unknownNote);
    unknownLayout->addWidget(lvUnknown, 1);
    auto* decisions = new QHBoxLayout;
    decisions->addWidget(btnConfirmPosted);
    decisions->addWidget(btnRepost);
    decisions->addStretch(1);
    unknownLayout->addLayout(decisions);

    cbbHistoryGroup = Controls::Selector("cbbHistoryGroup");
    edtHistoryAccount = new QLineEdit;
    edtHistoryAccount->setObjectName("edtHistoryAccount");
    edtHistoryArticle = new QLineEdit;
    edtHistoryArticle->setObjectName("edtHistoryArticle");
    cbbHistoryOutcome = Controls::Selector("cbbHistoryOutcome");
    // The item data is the outcome code matched against each history row. The empty code of "全部"
    // turns the outcome filter off.
    cbbHistoryOutcome->addItem("全部", QString());
    cbbHistoryOutcome->addItem("已发布", QString(PostingMarks::kPosted));
    cbbHistoryOutcome->addItem("失败", QString(PostingMarks::kFailed));
    cbbHistoryOutcome->addItem("结果未知", QString(PostingMarks::kUnknown));
    // The box starts unticked, so the history is not limited to a day until it is ticked. The date
    // edit starts on today.
    chkHistoryDay = new QCheckBox("只看这一天：");
    chkHistoryDay->setObjectName("chkHistoryDay");
    edtHistoryDay = new QDateEdit(QDate::currentDate());
    edtHistoryDay->setObjectName("edtHistoryDay");
    edtHistoryDay->setDisplayFormat("yyyy-MM-dd");
    edtHistoryDay->setCalendarPopup(true);
    lvHistory = Table("lvHistory",
                      {"编号", "开始", "结束", "帐号", "博客", "文章", "结果", "原因", "机器"});
    auto* filters = new QFormLayout;
    filters->addRow("分组：", cbbHistoryGroup);
    filters->addRow("帐号包含：", edtHistoryAccount);
    filters->addRow("文章标题包含：", edtHistoryArticle);
    filters->addRow("结果：", cbbHistoryOutcome);
    auto* day = new QHBoxLayout;
    day->addWidget(chkHistoryDay);
    day->addWidget(edtHistoryDay);
    day->addStretch(1);
    filters->addRow(day);
    auto* historyPage = new QWidget;
    auto* historyLayout = new QVBoxLayout(historyPage);
    historyLayout->addLayout(filters);
    historyLayout->addWidget(lvHistory, 1);

    auto* pages = new QTabWidget;
    pages->setObjectName("tabsPostingRecords");
    pages->addTab(unknownPage, "结果未知");
    pages->addTab(historyPage, "发布历史");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages);

    // Every filter control re-runs ApplyFilter on each change, so each keystroke in the two text
    // fields reads the history from the store again.
    connect(btnConfirmPosted, &QPushButton::clicked, this, &TPostingRecords::ConfirmSelected);
    connect(btnRepost, &QPushButton::clicked, this, &TPostingRecords::ReleaseSelected);
    connect(cbbHistoryGroup, &QComboBox::currentIndexChanged, this, &TPostingRecords::ApplyFilter);
    connect(cbbHistoryOutcome, &QComboBox::currentIndexChanged, this,
            &TPostingRecords::ApplyFilter);
    connect(edtHistoryAccount, &QLineEdit::textChanged, this, &TPostingRecords::ApplyFilter);
    connect(edtHistoryArticle, &QLineEdit::textChanged, this, &TPostingRecords::ApplyFilter);
    connect(chkHistoryDay, &QCheckBox::toggled, this, &TPostingRecords::ApplyFilter);
    connect(edtHistoryDay, &QDateEdit::dateChanged, this, &TPostingRecords::ApplyFilter);
}

// When m_store answers null, the action is skipped without a message. A std::exception from the
// action is shown as a system error in the posting log and goes no further.
void TPostingRecords::Guarded(const std::function<void(TStore&)>& action) {
    TStore* store = m_store();
    if (store == nullptr) {
        return;
    }
    try {
        action(*store);
    } catch (const std::exception& e) {
        m_window.ShowSystemError(TWindow::TLog::Post, QString::fromUtf8(e.what()));
    }
}

void TPostingRecords::Reload() {
    Guarded([this](TStore& store) {
        QList<QStringList> rows;
        for (const PostingMarks::TOpenClaim& claim : PostingMarks::Unknown(store)) {
            rows << QStringList{QString::number(claim.CId),
                                PostingMarks::ClaimStateName(claim.State),
                                claim.ClaimedAt,
                                claim.UserName,
                                claim.Title,
                                claim.Machine};
        }
        Fill(lvUnknown, rows);
        // The chosen group is remembered before the selector is rebuilt, so the choice survives a
        // reload. On the first reload the selector is empty, this yields 0, and so the "全部" entry
        // is chosen.
        const qint64 group = cbbHistoryGroup->currentData().toLongLong();
        // Blocks currentIndexChanged while the items are replaced, so ApplyFilter does not run for
        // each intermediate index; it runs once, after the guarded block.
        const QSignalBlocker quiet(cbbHistoryGroup);
        cbbHistoryGroup->clear();
        cbbHistoryGroup->addItem("全部", 0);
        for (const Groups::TGroupRow& row : Groups::All(store)) {
            cbbHistoryGroup->addItem(row.GName, row.GId);
        }
        // findData answers -1 when the remembered group no longer exists, and max turns that into
        // 0, the "全部" entry.
        cbbHistoryGroup->setCurrentIndex(std::max(0, cbbHistoryGroup->findData(group)));
    });
    ApplyFilter();
}

void TPostingRecords::ApplyFilter() {
    Guarded([this](TStore& store) {
        const qint64 group = cbbHistoryGroup->currentData().toLongLong();
        const QString outcome = cbbHistoryOutcome->currentData().toString();
        const QString account = edtHistoryAccount->text().trimmed();
        const QString article = edtHistoryArticle->text().trimmed();
        // The day uses the same "yyyy-MM-dd" text as the start of a history row's time, so the
        // prefix test below matches it. With the box unticked the day stays null, and the day test
        // is skipped.
        const QString day =
            chkHistoryDay->isChecked() ? edtHistoryDay->date().toString("yyyy-MM-dd") : QString();
        QList<QStringList> rows;
        for (const PostingMarks::THistoryRow& row : PostingMarks::History(store, 0, day)) {
            // A row is skipped as soon as any active filter rejects it. Group 0 and an empty
            // outcome mean every group and outcome. The account and article tests are
            // case-insensitive substring tests on trimmed text, so "  abc " finds "xABCy".
            if ((group > 0 && row.Group != group) ||
                (!outcome.isEmpty() && row.Outcome != outcome) ||
                (!account.isEmpty() && !row.UserName.contains(account, Qt::CaseInsensitive)) ||
                (!article.isEmpty() && !row.Title.contains(article, Qt::CaseInsensitive)) ||
                (!day.isEmpty() && !row.Started.startsWith(day))) {
                continue;
            }
            rows << QStringList{QString::number(row.HId),
                                row.Started,
                                row.Ended,
                                row.UserName,
                                Accounts::BlogTypeName(row.BlogType),
                                row.Title,
                                PostingMarks::OutcomeName(row.Outcome),
                                row.Reason,
                                row.Machine};
        }
        Fill(lvHistory, rows);
    });
}

void TPostingRecords::ConfirmSelected() {
    Decide(true);
}

void TPostingRecords::ReleaseSelected() {
    Decide(false);
}

void TPostingRecords::Decide(bool posted) {
    // A set, because selectedItems yields one item per selected cell: one row across six columns
    // gives six items but only one row number. The set also keeps the rows in ascending order.
    std::set<int> rows;
    for (const QTableWidgetItem* item : lvUnknown->selectedItems()) {
        rows.insert(item->row());
    }
    if (rows.empty()) {
        m_window.ShowInfo("请先选择结果未知的文章！");
        return;
    }
    Guarded([&](TStore& store) {
        for (const int row : rows) {
            // The claim number comes from the first column's text, as Reload wrote it.
            const qint64 claim = lvUnknown->item(row, 0)->text().toLongLong();
            if (posted) {
                PostingMarks::ConfirmUnknown(store, claim);
            } else {
                PostingMarks::ReleaseUnknown(store, claim);
            }
        }
    });
    // Reloads even when the guarded block stopped on an error, so both pages show what the store
    // holds now.
    Reload();
}
