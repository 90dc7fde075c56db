/*
 * Provides a floating frame over the main window for adding, editing, listing and deleting blog
 * accounts. The store comes from the m_store callback at each use, and store work runs through
 * Guarded, which does nothing without a store and turns any exception into a system error. Load
 * records its filter in m_listed, so Refresh and DeleteListed act on the filter of the last load
 * rather than on what is typed now. The hidden edtUId holds the key being edited: empty or "0"
 * makes SaveAccount add, and any other value makes it update. Each successful save clears the id,
 * returning the panel to adding.
 */
#include "ui/AccountPanel.h"

#include "ui/Selectors.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "engine/Window.h"
#include "store/Accounts.h"
#include "store/Store.h"
#include "ui/ListColumns.h"
#include "ui/RecordList.h"

// Every control gets an object name, by which the tests find it. The index of cbb3 is what
// SaveAccount stores as the blog type.
TAccountPanel::TAccountPanel(TWindow& window, const std::function<TStore*()>& store,
                             QWidget* parent)
    : QFrame(parent), m_window(window), m_store(store) {
    setObjectName("pnlUser");
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    // The fixed size gives Open a known width and height to centre.
    setFixedSize(723, 499);

    auto make = [](auto* widget, const char* name) {
        widget->setObjectName(name);
        return widget;
    };
    cbb3 = make(new QComboBox, "cbb3");
    cbb3->addItems({"网易博客", "新浪博客"});
    // Entry 0 of both group selectors is a placeholder. SaveAccount refuses it, and FilterGroup
    // reads it as no group.
    cbbSaveGroup = new TGroupSelector("cbbSaveGroup", "<请选择要保存分组>");
    btn7 = make(new QPushButton("保存"), "btn7");
    edtBlogUser = make(new QLineEdit, "edtBlogUser");
    edtBlogPwd = make(new QLineEdit, "edtBlogPwd");
    edtBlogPwd->setEchoMode(QLineEdit::Password);
    btn8 = make(new QPushButton("关闭"), "btn8");
    edtBlogTitle = make(new QLineEdit, "edtBlogTitle");
    chkActive = make(new QCheckBox("是否激活"), "chkActive");
    chkActive->setChecked(true);
    cbbGrp = new TGroupSelector("cbbGrp", "<全部分组>");
    edtSUser = make(new QLineEdit, "edtSUser");
    btn9 = make(new QPushButton("搜索"), "btn9");
    // Starts at "0", which SaveAccount treats the same as empty, meaning add.
    edtUId = make(new QLineEdit("0"), "edtUId");
    edtUId->hide();
    lvBlogUsers = new TRecordList("lvBlogUsers", ListColumns::BlogUsers(), false, false);
    lvBlogUsers->hideColumn(6);

    auto* caption = new QLabel("博客帐号列表");
    caption->setStyleSheet("font-weight: bold;");
    auto* close = new QToolButton;
    close->setText("×");
    auto* top = new QHBoxLayout;
    top->addWidget(caption, 1);
    top->addWidget(close);

    auto* rows = new QGridLayout;
    rows->addWidget(new QLabel("博客类型："), 0, 0);
    rows->addWidget(cbb3, 0, 1);
    rows->addWidget(new QLabel("保存分组："), 0, 2);
    rows->addWidget(cbbSaveGroup, 0, 3);
    rows->addWidget(btn7, 0, 4);
    rows->addWidget(new QLabel("博客帐号："), 1, 0);
    rows->addWidget(edtBlogUser, 1, 1);
    rows->addWidget(new QLabel("博客密码："), 1, 2);
    rows->addWidget(edtBlogPwd, 1, 3);
    rows->addWidget(btn8, 1, 4);
    rows->addWidget(new QLabel("博客标题："), 2, 0);
    rows->addWidget(edtBlogTitle, 2, 1);
    rows->addWidget(chkActive, 2, 3);
    rows->addWidget(new QLabel("淘客分组："), 3, 0);
    rows->addWidget(cbbGrp, 3, 1);
    rows->addWidget(new QLabel("博客帐号："), 3, 2);
    rows->addWidget(edtSUser, 3, 3);
    rows->addWidget(btn9, 3, 4);
    auto* editFrame = new QGroupBox("操作面板");
    editFrame->setLayout(rows);
    auto* listFrame = new QGroupBox("博客帐号列表");
    auto* listLayout = new QVBoxLayout(listFrame);
    listLayout->addWidget(lvBlogUsers);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(editFrame);
    layout->addWidget(listFrame, 1);
    // Hidden until Open.
    hide();

    popmnu4 = new QMenu(this);
    popmnu4->setObjectName("popmnu4");
    popmnu4->addAction("编辑用户", this, &TAccountPanel::EditSelected);
    popmnu4->addAction("删除用户", this, &TAccountPanel::DeleteSelected);
    popmnu4->addAction("删除该列表全部用户", this, &TAccountPanel::DeleteListed);
    connect(lvBlogUsers, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { popmnu4->popup(lvBlogUsers->viewport()->mapToGlobal(at)); });
    connect(lvBlogUsers, &QAbstractItemView::doubleClicked, this, &TAccountPanel::EditSelected);
    connect(btn7, &QPushButton::clicked, this, &TAccountPanel::SaveAccount);
    // Closing only hides the panel, so the typed fields survive until it is reopened.
    connect(btn8, &QPushButton::clicked, this, &QWidget::hide);
    connect(close, &QToolButton::clicked, this, &QWidget::hide);
    // A search loads with the controls as they are now and records that filter.
    connect(btn9, &QPushButton::clicked, this, &TAccountPanel::LoadBlogUserList);
}

void TAccountPanel::Open() {
    const QWidget* window = parentWidget();
    // Uses integer centring. For example, a 1200 by 760 parent puts the 723 by 499 panel at (238,
    // 130).
    move((window->width() - width()) / 2, (window->height() - height()) / 2);
    show();
    raise();
    // The accounts are there when the panel opens, not only after a search.
    LoadBlogUserList();
}

// Runs action only while a store exists. Any exception becomes the window's system error, so a
// failed store call does not escape a slot.
void TAccountPanel::Guarded(const std::function<void()>& action) {
    if (m_store() == nullptr) {
        return;
    }
    try {
        action();
    } catch (...) {
        m_window.ShowSystemError();
    }
}

// Returns 0 for the "<全部分组>" placeholder, which Load passes on as no group filter.
qint64 TAccountPanel::FilterGroup() const {
    return cbbGrp->currentIndex() > 0 ? cbbGrp->currentData().toLongLong() : 0;
}

void TAccountPanel::LoadBlogUserList() {
    Load({FilterGroup(), edtSUser->text()});
}

// Reloads with the last filter, ignoring any group or text typed since.
void TAccountPanel::Refresh() {
    Load(m_listed);
}

void TAccountPanel::Load(const TFilter& filter) {
    // The filter is recorded before the guarded load, so m_listed describes the list even when the
    // load fails.
    lvBlogUsers->Clear();
    m_listed = filter;
    Guarded([&] {
        TStore* store = m_store();
        if (store == nullptr) {
            return;
        }
        lvBlogUsers->Load(
            [&](const QStringList& columns, const TRowReader::RowHandler& handler) {
                Accounts::List(*store, filter.Group, filter.Search, columns, handler);
            },
            false, m_window);
    });
    // Account names are often longer than the column's first width.
    constexpr int kNameColumn = 2;
    // Widens the name column to its longest name but never narrows it. For example, 150 before and
    // 90 needed stays 150, while 300 needed becomes 300.
    const int width = lvBlogUsers->columnWidth(kNameColumn);
    lvBlogUsers->resizeColumnToContents(kNameColumn);
    lvBlogUsers->setColumnWidth(kNameColumn,
                                std::max(width, lvBlogUsers->columnWidth(kNameColumn)));
}

void TAccountPanel::EditSelected() {
    // A negative row means nothing is selected.
    const int row = lvBlogUsers->SelectedRow();
    if (row < 0) {
        return;
    }
    Guarded([&] {
        // The list holds no password: the account is read as it is stored now.
        const auto account =
            Accounts::ReadAccount(*m_store(), lvBlogUsers->Model()->Key(row).toLongLong());
        if (!account) {
            m_window.ShowInfo("该帐号已被删除！");
            return;
        }
        edtUId->setText(QString::number(account->UId));
        edtBlogUser->setText(account->UserName);
        edtBlogPwd->setText(account->Password);
        edtBlogTitle->setText(account->Title);
        chkActive->setChecked(account->Active);
        // findText returns -1 for a type name not in cbb3, which max turns into entry 0.
        cbb3->setCurrentIndex(
            std::max(0, cbb3->findText(Accounts::BlogTypeName(account->BlogType))));
        // Starts at 1 to skip the placeholder. An account whose group is gone leaves the selector
        // at 0, so a save makes the user choose.
        int group = 0;
        for (int i = 1; i < cbbSaveGroup->count(); ++i) {
            if (cbbSaveGroup->itemData(i).toLongLong() == account->Group) {
                group = i;
                break;
            }
        }
        cbbSaveGroup->setCurrentIndex(group);
    });
}

void TAccountPanel::SaveAccount() {
    // Checks group, then user, then password, and reports only the first that fails.
    if (cbbSaveGroup->currentIndex() <= 0) {
        m_window.ShowInfo("请先选择要保存的分组！");
        return;
    }
    if (edtBlogUser->text().isEmpty()) {
        m_window.ShowInfo("请填写博客帐号！");
        return;
    }
    if (edtBlogPwd->text().isEmpty()) {
        m_window.ShowInfo("请填写博客密码！");
        return;
    }
    Guarded([this] {
        Accounts::TAccount account;
        const QString uid = edtUId->text();
        // An id that is empty or "0" means add. Any other value is taken as the key to update.
        account.UId = (uid.isEmpty() || uid == "0") ? 0 : uid.toLongLong();
        account.Group = cbbSaveGroup->currentData().toLongLong();
        account.BlogType = cbb3->currentIndex();
        account.UserName = edtBlogUser->text();
        account.Password = edtBlogPwd->text();
        account.Title = edtBlogTitle->text();
        account.Active = chkActive->isChecked();
        // A result of 0 means the update found no row, because the account was deleted while being
        // edited.
        if (Accounts::SaveAccount(*m_store(), account) == 0) {
            // Deleted while it was being edited: the rows stay, and the next save adds it anew.
            edtUId->clear();
            m_window.ShowInfo("该帐号已被删除，未能保存！再次保存将作为新帐号添加。");
            Refresh();
            return;
        }
        m_window.ShowInfo("保存成功！");
        // Resets to adding. The active box is left as it was.
        edtUId->clear();
        cbb3->setCurrentIndex(0);
        cbbSaveGroup->setCurrentIndex(0);
        edtBlogUser->clear();
        edtBlogPwd->clear();
        edtBlogTitle->clear();
        Refresh();
    });
}

void TAccountPanel::DeleteSelected() {
    const int row = lvBlogUsers->SelectedRow();
    if (row < 0) {
        return;
    }
    // Removes only the row from the list, without reloading. Other rows keep their positions.
    Guarded([&] {
        if (!m_window.AskYesNo("确定要删除该用户吗？")) {
            return;
        }
        Accounts::DeleteAccount(*m_store(), lvBlogUsers->Model()->Key(row).toLongLong());
        lvBlogUsers->RemoveRow(row);
        m_window.ShowInfo("删除用户成功!");
    });
}

void TAccountPanel::DeleteListed() {
    const TRecordListModel* model = lvBlogUsers->Model();
    if (model->rowCount() == 0) {
        return;
    }
    // The keys are collected before asking, so the delete takes exactly the rows shown, even if
    // accounts matching the filter were added since.
    Guarded([&] {
        QList<qint64> listed;
        listed.reserve(model->rowCount());
        for (int row = 0; row < model->rowCount(); ++row) {
            listed << model->Key(row).toLongLong();
        }
        QString question = "确定要删除该列表所有用户吗？";
        // Only an unfiltered list adds the count, because only then does it hold every account.
        if (m_listed.Group == 0 && m_listed.Search.isEmpty()) {
            // The list was loaded without a filter: it holds every account of the store.
            question += QString("（将删除全部%1个用户）").arg(listed.size());
        }
        if (!m_window.AskYesNo(question)) {
            return;
        }
        Accounts::DeleteAccounts(*m_store(), listed);
        m_window.ShowInfo("删除用户成功!");
        Refresh();
    });
}
