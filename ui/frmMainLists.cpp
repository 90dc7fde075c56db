// The group tree and the four record lists of the main window: loaders, menus and commands.
#include <QAbstractItemDelegate>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QScopeGuard>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QTreeWidget>

#include "store/RecordCommands.h"
#include "store/Statements.h"
#include "store/dm.h"
#include "ui/RecordList.h"
#include "ui/frmAticleEdit.h"
#include "ui/frmCodeEdit.h"
#include "ui/frmEdit.h"
#include "ui/frmMain.h"
#include "ui/frmRule.h"

namespace {

constexpr int kGroupRole = Qt::UserRole;           // the node's GId, absent when it has none
constexpr int kStoredNameRole = Qt::UserRole + 1;  // the name before an edit began

// Ends an in-place edit of a group name: a blank name is refused (the node keeps its text),
// anything else is shown as typed and handed to the window to store trimmed.
class TGroupNameDelegate : public QStyledItemDelegate {
  public:
    using Finished = std::function<void(const QModelIndex&, const QString& typed)>;
    TGroupNameDelegate(Finished finished, QObject* parent)
        : QStyledItemDelegate(parent), m_finished(std::move(finished)) {}

    void setModelData(QWidget* editor, QAbstractItemModel*,
                      const QModelIndex& index) const override {
        const auto* line = qobject_cast<QLineEdit*>(editor);
        if (line != nullptr) {
            // The window decides what the node shows; it may ask the user first, which must not
            // happen inside the editor's own commit.
            const QPersistentModelIndex node(index);
            const QString typed = line->text();
            QTimer::singleShot(0, parent(), [this, node, typed] {
                if (node.isValid()) {
                    m_finished(node, typed);
                }
            });
        }
    }

  private:
    Finished m_finished;
};

}  // namespace

void TForm1::BuildTree() {
    tvGroupList = new QTreeWidget;
    tvGroupList->setObjectName("tvGroupList");
    tvGroupList->setHeaderHidden(true);
    tvGroupList->setRootIsDecorated(false);
    tvGroupList->setToolTip("双击显示商品/代码/文章列表");
    tvGroupList->setEditTriggers(QAbstractItemView::SelectedClicked |
                                 QAbstractItemView::EditKeyPressed);
    tvGroupList->setContextMenuPolicy(Qt::CustomContextMenu);
    tvGroupList->setItemDelegate(new TGroupNameDelegate(
        [this](const QModelIndex& index, const QString& typed) {
            QTreeWidgetItem* item = tvGroupList->topLevelItem(index.row());
            if (item != nullptr) {
                FinishGroupEdit(item, typed, item->data(0, kStoredNameRole).toString());
            }
        },
        this));
    connect(tvGroupList, &QTreeWidget::itemDoubleClicked, this, [this] {
        LoadProductList();
        LoadCodeList();
        LoadArticleList();
    });

    popmnugroup = new QMenu(this);
    popmnugroup->setObjectName("popmnugroup");
    popmnugroup->addAction("添加分组", this, &TForm1::AddGroup);
    popmnugroup->addSeparator();
    popmnugroup->addAction("刷新", this, &TForm1::LoadGroupTree);
    popmnugroup->addAction("重命名", this, &TForm1::RenameGroup);
    popmnugroup->addAction("删除", this, &TForm1::DeleteGroup);
    popmnugroup->addAction("清除失败淘宝商品", this, &TForm1::DeleteFailedProducts);
    popmnugroup->addAction("清除全部淘宝商品", this, &TForm1::DeleteAllProducts);
    connect(tvGroupList, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // The menu acts on the node under the pointer.
        if (QTreeWidgetItem* item = tvGroupList->itemAt(at)) {
            tvGroupList->setCurrentItem(item);
        }
        popmnugroup->popup(tvGroupList->viewport()->mapToGlobal(at));
    });
}

void TForm1::BuildListMenus() {
    popmnu1 = new QMenu(this);
    popmnu1->setObjectName("popmnu1");
    popmnu1->addAction("打开编辑", this, &TForm1::OpenProductEditor);
    popmnu1->addAction("全选", this, [this] { lvAList->Model()->SetAllChecked(true); });
    popmnu1->addAction("全不选", this, [this] { lvAList->Model()->SetAllChecked(false); });
    popmnu1->addAction("选择以下8个", this, [this] { TickRun(8); });
    popmnu1->addAction("选择以下16个", this, [this] { TickRun(16); });
    popmnu1->addAction("选择以下20个", this, [this] { TickRun(20); });

    popmnu3 = new QMenu(this);
    popmnu3->setObjectName("popmnu3");
    popmnu3->addAction("打开代码", this, &TForm1::OpenCodeEditor);
    popmnu3->addAction("删除", this, &TForm1::DeleteCode);
    popmnu3->addAction("刷新", this, &TForm1::LoadCodeList);

    popmnu2 = new QMenu(this);
    popmnu2->setObjectName("popmnu2");
    popmnu2->addAction("添加规则", this, [this] { OpenRuleEditor(true); });
    popmnu2->addAction("编辑规则", this, [this] { OpenRuleEditor(false); });
    popmnu2->addAction("删除规则", this, &TForm1::DeleteRule);

    popmnu5 = new QMenu(this);
    popmnu5->setObjectName("popmnu5");
    popmnu5->addAction("打开编辑", this, &TForm1::OpenArticleEditor);
    popmnu5->addAction("删除", this, [this] { DeleteArticles(false); });
    popmnu5->addAction("全部删除", this, [this] { DeleteArticles(true); });
    popmnu5->addAction("刷新", this, &TForm1::LoadArticleList);

    const std::pair<TRecordList*, QMenu*> menus[] = {
        {lvAList, popmnu1}, {lvCode, popmnu3}, {lvRuleList, popmnu2}, {lvAticles, popmnu5}};
    for (const auto& [list, menu] : menus) {
        QMenu* m = menu;
        TRecordList* l = list;
        connect(l, &QWidget::customContextMenuRequested, this,
                [m, l](const QPoint& at) { m->popup(l->viewport()->mapToGlobal(at)); });
    }
    connect(lvAList, &QAbstractItemView::doubleClicked, this, &TForm1::OpenProductEditor);
    connect(lvCode, &QAbstractItemView::doubleClicked, this, &TForm1::OpenCodeEditor);
    connect(lvRuleList, &QAbstractItemView::doubleClicked, this, [this] { OpenRuleEditor(false); });
    connect(lvAticles, &QAbstractItemView::doubleClicked, this, &TForm1::OpenArticleEditor);
}

qint64 TForm1::SelectedGroup() const {
    const QTreeWidgetItem* item = tvGroupList->currentItem();
    return item == nullptr ? 0 : item->data(0, kGroupRole).toLongLong();
}

void TForm1::LoadGroupTree() {
    tvGroupList->clear();
    Guarded([this] {
        TQuery& q = m_dm->qry1;
        q.Clear();
        q.Add(Sql::GroupTree());
        q.Open();
        for (q.First(); !q.Eof(); q.Next()) {
            auto* item = new QTreeWidgetItem(tvGroupList, {q.Field(1).toString()});
            item->setFlags(item->flags() | Qt::ItemIsEditable);
            item->setData(0, kGroupRole, q.Field(0).toLongLong());
            item->setData(0, kStoredNameRole, q.Field(1).toString());
        }
        q.Close();
    });
    if (tvGroupList->topLevelItemCount() > 0) {
        tvGroupList->setCurrentItem(tvGroupList->topLevelItem(0));
    }
}

void TForm1::LoadProductList() {
    lvAList->Clear();
    if (const qint64 group = SelectedGroup(); group > 0) {
        Guarded(
            [&] { lvAList->Load(m_dm->ConnectionName(), Sql::ProductList(group), true, *this); });
    }
}

void TForm1::LoadCodeList() {
    lvCode->Clear();
    if (const qint64 group = SelectedGroup(); group > 0) {
        Guarded([&] { lvCode->Load(m_dm->ConnectionName(), Sql::CodeList(group), true, *this); });
    }
}

void TForm1::LoadArticleList() {
    lvAticles->Clear();
    if (const qint64 group = SelectedGroup(); group > 0) {
        Guarded([&] {
            lvAticles->Load(m_dm->ConnectionName(), Sql::ArticleList(group), false, *this);
        });
    }
}

void TForm1::LoadRuleList() {
    Guarded([this] { lvRuleList->Load(m_dm->ConnectionName(), Sql::RuleList(), true, *this); });
}

void TForm1::AddGroup() {
    Guarded([this] {
        const QString name = RecordCommands::NewGroupName(tvGroupList->topLevelItemCount());
        auto* item = new QTreeWidgetItem(tvGroupList, {name});
        item->setFlags(item->flags() | Qt::ItemIsEditable);
        item->setData(0, kStoredNameRole, name);
        if (const auto group = RecordCommands::AddGroup(*m_dm, name)) {
            item->setData(0, kGroupRole, *group);
        }
        tvGroupList->setCurrentItem(item);
        tvGroupList->editItem(item);
        LoadGroupCombos();
    });
}

void TForm1::RenameGroup() {
    if (QTreeWidgetItem* item = tvGroupList->currentItem()) {
        item->setData(0, kStoredNameRole, item->text(0));
        tvGroupList->editItem(item);
    }
}

void TForm1::FinishGroupEdit(QTreeWidgetItem* item, const QString& typed, const QString& previous) {
    const QString name = typed.trimmed();
    if (name.isEmpty()) {
        item->setText(0, previous);
        ShowInfo("分组名称不能为空！");
        return;
    }
    item->setText(0, typed);
    item->setData(0, kStoredNameRole, typed);
    Guarded([&] {
        const QVariant group = item->data(0, kGroupRole);
        if (group.isValid() && group.toLongLong() > 0) {
            RecordCommands::RenameGroup(*m_dm, group.toLongLong(), name);
        } else if (const auto added = RecordCommands::AddGroup(*m_dm, name)) {
            item->setData(0, kGroupRole, *added);
        }
        LoadGroupCombos();
    });
}

void TForm1::DeleteGroup() {
    QTreeWidgetItem* item = tvGroupList->currentItem();
    if (item == nullptr) {
        return;
    }
    Guarded([&] {
        if (!AskYesNo("确定要删除此分组吗，将删除该分组下的所有文章？")) {
            return;
        }
        RecordCommands::DeleteGroup(*m_dm, item->data(0, kGroupRole).toLongLong());
        delete tvGroupList->takeTopLevelItem(tvGroupList->indexOfTopLevelItem(item));
        LoadGroupCombos();
    });
}

void TForm1::DeleteFailedProducts() {
    if (tvGroupList->currentItem() == nullptr) {
        return;
    }
    Guarded([this] {
        if (AskYesNo("确定要清除处理失败的淘宝商品吗？")) {
            RecordCommands::DeleteFailedProducts(*m_dm, SelectedGroup());
            LoadProductList();
        }
    });
}

void TForm1::DeleteAllProducts() {
    if (tvGroupList->currentItem() == nullptr) {
        return;
    }
    Guarded([this] {
        if (AskYesNo("确定要清除该分类全部淘宝商品吗？")) {
            RecordCommands::DeleteAllProducts(*m_dm, SelectedGroup());
            LoadProductList();
        }
    });
}

void TForm1::TickRun(int count) {
    const int first = lvAList->SelectedRow();
    if (first < 0) {
        return;
    }
    const int last = std::min(first + count, lvAList->Model()->rowCount());
    for (int row = first; row < last; ++row) {
        lvAList->Model()->SetChecked(row, true);
    }
}

void TForm1::DeleteCode() {
    const int row = lvCode->SelectedRow();
    if (row < 0) {
        return;
    }
    Guarded([&] {
        if (AskYesNo("确定要删除该代码吗？")) {
            RecordCommands::DeleteCode(*m_dm, lvCode->Model()->Key(row).toLongLong());
            LoadCodeList();
        }
    });
}

void TForm1::DeleteRule() {
    const int row = lvRuleList->SelectedRow();
    if (row < 0) {
        return;
    }
    Guarded([&] {
        if (AskYesNo("是否删除该规则？")) {
            RecordCommands::DeleteRule(*m_dm, lvRuleList->Model()->Key(row).toLongLong());
            ShowInfo("删除成功！");
            LoadRuleList();
            LoadRuleCombos();
        }
    });
}

void TForm1::DeleteArticles(bool all) {
    const QList<int> selected = lvAticles->SelectedRows();
    if (selected.isEmpty()) {
        return;
    }
    Guarded([&] {
        QList<qint64> keys;
        const int rows = lvAticles->Model()->rowCount();
        if (all) {
            for (int row = 0; row < rows; ++row) {
                keys << lvAticles->Model()->Key(row).toLongLong();
            }
        } else {
            for (int row : selected) {
                keys << lvAticles->Model()->Key(row).toLongLong();
            }
        }
        if (!AskYesNo(all ? "确定要删除全部的文章吗？" : "确定要删除选择的文章吗？")) {
            return;
        }
        RecordCommands::DeleteArticles(*m_dm, keys);
        ShowInfo("删除文章成功!");
        LoadArticleList();
    });
}

bool TForm1::RunDialog(TEditorDialog& dialog) {
    ++m_nested;
    const auto leave = qScopeGuard([this] { --m_nested; });
    dialog.show();
    dialog.Prepare();
    if (DialogHook) {
        DialogHook(dialog);
    } else if (dialog.isVisible()) {
        dialog.exec();
    }
    return dialog.result() == QDialog::Accepted;
}

void TForm1::OpenProductEditor() {
    const int row = lvAList->SelectedRow();
    if (row < 0 || !m_dm) {
        return;
    }
    Guarded([&] {
        const qint64 product = lvAList->Model()->Key(row).toLongLong();
        TForm7 dialog(*this, *m_dm, product,
                      TForm7::Read(*m_dm, product, lvAList->Model()->Text(row, 1)), this);
        if (RunDialog(dialog)) {
            LoadProductList();
        }
    });
}

void TForm1::OpenRuleEditor(bool newRule) {
    const int row = newRule ? -1 : lvRuleList->SelectedRow();
    if ((!newRule && row < 0) || !m_dm) {
        return;
    }
    Guarded([&] {
        const TRecordListModel* model = lvRuleList->Model();
        TForm2 dialog(*this, *m_dm, newRule ? 0 : model->Key(row).toLongLong(),
                      newRule ? QString() : model->Text(row, 1),
                      newRule ? QString() : model->Text(row, 2), this);
        if (RunDialog(dialog)) {
            LoadRuleList();
            LoadRuleCombos();
        }
    });
}

void TForm1::OpenCodeEditor() {
    const int row = lvCode->SelectedRow();
    if (row < 0 || !m_dm) {
        return;
    }
    // Opening the code editor fails without a message.
    try {
        const TRecordListModel* model = lvCode->Model();
        TForm17 dialog(*this, *m_dm, model->Key(row).toLongLong(), model->Text(row, 1),
                       model->Text(row, 3), this);
        if (RunDialog(dialog)) {
            LoadCodeList();
        }
    } catch (...) {
    }
}

void TForm1::OpenArticleEditor() {
    const int row = lvAticles->SelectedRow();
    if (row < 0 || !m_dm) {
        return;
    }
    // Opening the article editor fails without a message.
    try {
        const TRecordListModel* model = lvAticles->Model();
        TForm3 dialog(*this, *m_dm, model->Key(row).toLongLong(),
                      {model->Text(row, 1), model->Text(row, 3) == "True",
                       model->Text(row, 4) == "True", model->Text(row, 5) == "True"},
                      this);
        if (RunDialog(dialog)) {
            LoadArticleList();
        }
    } catch (...) {
    }
}
