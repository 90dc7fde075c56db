/*
 * Shows the store's groups as a flat list of top-level nodes, each holding its name as text, its
 * GId under kGroupRole and its pre-edit name under kStoredNameRole. Every menu command reads the
 * current node and runs its store work through Guarded, which fetches the store on each call and
 * turns exceptions into error messages; results reach the window through the class's signals. A
 * rename goes from editItem through the delegate, which defers the commit by a zero timer to
 * FinishEdit, where the name is checked and either renamed in the store or added as a new group.
 * ShowListed and paintEvent only change how nodes look.
 */
#include "ui/GroupTree.h"

#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTimer>

#include "store/Articles.h"
#include "store/Codes.h"
#include "store/Groups.h"
#include "store/Products.h"
#include "store/Rules.h"

namespace {

// Reading an absent GId with toLongLong yields 0, so SelectedGroup reports 0 for such a node, and
// Select(0) finds the first one.
constexpr int kGroupRole = Qt::UserRole;           // the node's GId, absent when it has none
// Set by NewNode, refreshed by RenameGroup and by each accepted edit; FinishEdit puts it back as
// the text when the typed name is blank.
constexpr int kStoredNameRole = Qt::UserRole + 1;  // the name before an edit began

// Ends an in-place edit of a group name: a blank name is refused (the node keeps its text),
// anything else is shown as typed and handed to the tree to store trimmed.
class TGroupNameDelegate : public QStyledItemDelegate {
  public:
    using Finished = std::function<void(const QModelIndex&, const QString& typed)>;
    TGroupNameDelegate(Finished finished, QObject* parent)
        : QStyledItemDelegate(parent), m_finished(std::move(finished)) {}

    // The model is never written here: the node's text is left to FinishEdit, and an editor that
    // is not a QLineEdit commits nothing.
    void setModelData(QWidget* editor, QAbstractItemModel*,
                      const QModelIndex& index) const override {
        const auto* line = qobject_cast<QLineEdit*>(editor);
        if (line != nullptr) {
            // The tree decides what the node shows; it may ask the user first, which must not
            // happen inside the editor's own commit.
            const QPersistentModelIndex node(index);
            const QString typed = line->text();
            // The tree is the timer's context object, so a tree destroyed before the zero-delay
            // call runs drops the call.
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

// Appends a top-level, editable node without a GId; callers set kGroupRole once the store has
// given one.
QTreeWidgetItem* NewNode(QTreeWidget* tree, const QString& name) {
    auto* item = new QTreeWidgetItem(tree, {name});
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    item->setData(0, kStoredNameRole, name);
    return item;
}

}  // namespace

TGroupTree::TGroupTree(TWindow& window, std::function<TStore*()> store, QWidget* parent)
    : QTreeWidget(parent), m_window(window), m_store(std::move(store)) {
    setObjectName("tvGroupList");
    setHeaderHidden(true);
    setRootIsDecorated(false);
    setToolTip("双击显示商品/代码/文章列表");
    setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    setContextMenuPolicy(Qt::CustomContextMenu);
    // The callback finds the node by row among the top-level nodes, which holds because NewNode
    // creates only top-level nodes. The previous name is read when the edit ends, not when it
    // starts.
    setItemDelegate(new TGroupNameDelegate(
        [this](const QModelIndex& index, const QString& typed) {
            QTreeWidgetItem* item = topLevelItem(index.row());
            if (item != nullptr) {
                FinishEdit(item, typed, item->data(0, kStoredNameRole).toString());
            }
        },
        this));
    // Emits the GId of the current node, not of the node the signal passes.
    connect(this, &QTreeWidget::itemDoubleClicked, this,
            [this] { emit GroupChosen(SelectedGroup()); });

    m_menu = new QMenu(this);
    m_menu->setObjectName("popmnugroup");
    m_menu->addAction("添加分组", this, &TGroupTree::AddGroup);
    m_menu->addSeparator();
    m_menu->addAction("刷新", this, &TGroupTree::Load);
    m_menu->addAction("重命名", this, &TGroupTree::RenameGroup);
    m_menu->addAction("删除", this, &TGroupTree::DeleteGroup);
    m_menu->addAction("清除失败淘宝商品", this, &TGroupTree::DeleteFailedProducts);
    m_menu->addAction("清除全部淘宝商品", this, &TGroupTree::DeleteAllProducts);
    m_menu->addSeparator();
    m_menu->addAction("重新处理失败的商品", this, &TGroupTree::RetryFailedProducts);
    m_menu->addAction("重新采集失败的文章", this, &TGroupTree::RetryFailedArticles);
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // The menu acts on the node under the pointer.
        if (QTreeWidgetItem* item = itemAt(at)) {
            // Over empty space the current node is left as it is, and the menu still opens for it.
            setCurrentItem(item);
        }
        m_menu->popup(viewport()->mapToGlobal(at));
    });
}

// With no store the action is skipped silently; a std::exception is shown with its own text under
// the products log, anything else as the general error.
void TGroupTree::Guarded(const std::function<void(TStore&)>& action) {
    TStore* store = m_store();
    if (store == nullptr) {
        return;  // closing: the store is gone
    }
    try {
        action(*store);
    } catch (const std::exception& e) {
        m_window.ShowSystemError(TWindow::TLog::Products, QString::fromUtf8(e.what()));
    } catch (...) {
        m_window.ShowSystemError();
    }
}

qint64 TGroupTree::SelectedGroup() const {
    const QTreeWidgetItem* item = currentItem();
    return item == nullptr ? 0 : item->data(0, kGroupRole).toLongLong();
}

// Remembered in m_listed so Load can mark it again after rebuilding. For group 5 only the node
// with GId 5 turns bold; a group of 0 or less clears every mark.
void TGroupTree::ShowListed(qint64 group) {
    m_listed = group;
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = topLevelItem(i);
        QFont font = item->font(0);
        font.setBold(group > 0 && item->data(0, kGroupRole).toLongLong() == group);
        item->setFont(0, font);
    }
}

// Stops at the first node whose GId matches.
bool TGroupTree::Select(qint64 group) {
    for (int i = 0; i < topLevelItemCount(); ++i) {
        if (topLevelItem(i)->data(0, kGroupRole).toLongLong() == group) {
            setCurrentItem(topLevelItem(i));
            return true;
        }
    }
    return false;
}

void TGroupTree::Load() {
    // Cleared before the store is read, so a failing read leaves the tree empty or filled only up
    // to the failure.
    clear();
    Guarded([this](TStore& store) {
        for (const Groups::TGroupRow& group : Groups::All(store)) {
            NewNode(this, group.GName)->setData(0, kGroupRole, group.GId);
        }
    });
    if (topLevelItemCount() > 0) {
        setCurrentItem(topLevelItem(0));
    }
    ShowListed(m_listed);
}

// The node is created before the store call, so if Add gives no GId (or throws) the node stays
// without one, and FinishEdit tries Add again when its edit ends. The name is built from the node
// count taken before the new node is added.
void TGroupTree::AddGroup() {
    Guarded([this](TStore& store) {
        const QString name = Groups::NewGroupName(topLevelItemCount());
        QTreeWidgetItem* item = NewNode(this, name);
        if (const auto group = Groups::Add(store, name)) {
            item->setData(0, kGroupRole, *group);
        }
        setCurrentItem(item);
        editItem(item);
        emit GroupsChanged();
    });
}

void TGroupTree::RenameGroup() {
    if (QTreeWidgetItem* item = currentItem()) {
        // Records the current text so that a blank entry can restore it.
        item->setData(0, kStoredNameRole, item->text(0));
        editItem(item);
    }
}

// Only the check and the store use the trimmed name: typing "  Shoes " shows "  Shoes " on the
// node but stores "Shoes"; "   " restores previous and shows a notice.
void TGroupTree::FinishEdit(QTreeWidgetItem* item, const QString& typed, const QString& previous) {
    const QString name = typed.trimmed();
    if (name.isEmpty()) {
        item->setText(0, previous);
        m_window.ShowInfo("分组名称不能为空！");
        return;
    }
    item->setText(0, typed);
    // Written before the store call, so a failing store call still leaves the typed name as the
    // node's text.
    item->setData(0, kStoredNameRole, typed);
    Guarded([&](TStore& store) {
        const QVariant group = item->data(0, kGroupRole);
        // A node without a positive GId gets a new group instead of a rename.
        if (group.isValid() && group.toLongLong() > 0) {
            Groups::Rename(store, group.toLongLong(), name);
        } else if (const auto added = Groups::Add(store, name)) {
            item->setData(0, kGroupRole, *added);
        }
        emit GroupsChanged();
    });
}

void TGroupTree::DeleteGroup() {
    QTreeWidgetItem* item = currentItem();
    if (item == nullptr) {
        return;
    }
    // The question is asked only when a store exists; the node is removed only after
    // Groups::Delete returns, so a failing delete keeps it.
    Guarded([&](TStore& store) {
        if (!m_window.AskYesNo("确定要删除此分组吗，将删除该分组下的所有文章？")) {
            return;
        }
        Groups::Delete(store, item->data(0, kGroupRole).toLongLong());
        delete takeTopLevelItem(indexOfTopLevelItem(item));
        emit GroupsChanged();
    });
}

// Needs a current node, but one without a GId sends 0 to the store. ProductsChanged is emitted
// even when nothing was reset.
void TGroupTree::RetryFailedProducts() {
    if (currentItem() == nullptr) {
        return;
    }
    Guarded([this](TStore& store) {
        const qint64 group = SelectedGroup();
        const int count = Products::RetryFailed(store, group);
        emit ProductsChanged(group);
        m_window.ShowInfo(count > 0 ? QString("已将 %1 个失败的商品重新设为未处理，"
                                              "在“淘客浏览器”里“开始分析并处理”时会重新获取。")
                                          .arg(count)
                                    : QString("该分组没有处理失败的商品。"));
    });
}

void TGroupTree::RetryFailedArticles() {
    if (currentItem() == nullptr) {
        return;
    }
    Guarded([this](TStore& store) {
        const qint64 group = SelectedGroup();
        const int count = Articles::RetryFailed(store, group);
        emit ArticlesChanged(group);
        m_window.ShowInfo(count > 0 ? QString("已将 %1 篇失败的文章重新设为未处理，"
                                              "下次“文章采集”时会重新处理。")
                                          .arg(count)
                                    : QString("该分组没有处理失败的文章。"));
    });
}

// Nothing is deleted or signalled unless the user answers yes.
void TGroupTree::DeleteFailedProducts() {
    if (currentItem() == nullptr) {
        return;
    }
    Guarded([this](TStore& store) {
        if (m_window.AskYesNo("确定要清除处理失败的淘宝商品吗？")) {
            const qint64 group = SelectedGroup();
            Products::DeleteFailed(store, group);
            emit ProductsChanged(group);
        }
    });
}

void TGroupTree::DeleteAllProducts() {
    if (currentItem() == nullptr) {
        return;
    }
    Guarded([this](TStore& store) {
        if (m_window.AskYesNo("确定要清除该分类全部淘宝商品吗？")) {
            const qint64 group = SelectedGroup();
            Products::DeleteAll(store, group);
            emit ProductsChanged(group);
        }
    });
}

void TGroupTree::paintEvent(QPaintEvent* event) {
    // The base class paints first, and the hint is drawn over its empty viewport, inset by 8
    // pixels on each side.
    QTreeWidget::paintEvent(event);
    if (topLevelItemCount() == 0) {
        // A first start: say where groups come from.
        QPainter painter(viewport());
        painter.setPen(palette().color(QPalette::PlaceholderText));
        painter.drawText(viewport()->rect().adjusted(8, 8, -8, -8),
                         Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, kEmptyHint);
    }
}
