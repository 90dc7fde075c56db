#pragma once

#include <QTreeWidget>
#include <functional>

#include "engine/Window.h"

class QMenu;
class TStore;

// The group tree of the main window ("tvGroupList"): one node per group, in-place renaming,
// its pop-up menu ("popmnugroup") and the commands of that menu. Which group the record lists
// hold is shown in bold; an empty tree says how to add a group. The store work is the core's
// (RecordCommands); the window is asked and told through TWindow and the signals below.
// Window thread only.
class TGroupTree : public QTreeWidget {
    Q_OBJECT
  public:
    // store answers the window's data module, or nothing once the window is closing.
    TGroupTree(TWindow& window, std::function<TStore*()> store, QWidget* parent = nullptr);

    QMenu* Menu() const { return m_menu; }
    // The GId of the selected node; 0 when none or when the node carries none.
    qint64 SelectedGroup() const;
    // Marks the node whose group the lists now hold.
    void ShowListed(qint64 group);
    // Selects the group's node; false when there is none.
    bool Select(qint64 group);

    void Load();

    static constexpr char kEmptyHint[] = "还没有分组：在这里点右键，选择“添加分组”。";
    void AddGroup();
    void RenameGroup();
    void DeleteGroup();
    void DeleteFailedProducts();
    void DeleteAllProducts();
    // The group's failed products (or articles) become unprocessed again, for the next run.
    void RetryFailedProducts();
    void RetryFailedArticles();

  signals:
    // Groups were added, renamed or deleted: the selectors follow.
    void GroupsChanged();
    // The products (articles) of the group changed.
    void ProductsChanged(qint64 group);
    void ArticlesChanged(qint64 group);
    // A node was double-clicked: the lists show its group (0 for a node without one).
    void GroupChosen(qint64 group);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void FinishEdit(QTreeWidgetItem* item, const QString& typed, const QString& previous);
    // Runs a command: any failure shows the general error message with its own words logged.
    void Guarded(const std::function<void(TStore&)>& action);

    TWindow& m_window;
    std::function<TStore*()> m_store;
    QMenu* m_menu = nullptr;
    qint64 m_listed = 0;
};
