#pragma once

#include <QFrame>
#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QMenu;
class QPushButton;
class TStore;
class TRecordList;
class TWindow;

// The floating blog account panel over the main window: the edit rows of one account (add or
// update), the filter of the account list, and the list with its menu. The list shows what the
// last search found, with the passwords masked; what a command deletes is what the list shows,
// whatever has been typed into the filter since. Window thread only.
class TAccountPanel : public QFrame {
    Q_OBJECT
  public:
    TAccountPanel(TWindow& window, const std::function<TStore*()>& store, QWidget* parent);

    // Centres the panel over its parent, shows it and lists the accounts its filter finds; the
    // edit rows are kept.
    void Open();
    void LoadBlogUserList();
    void EditSelected();
    void SaveAccount();
    void DeleteSelected();
    void DeleteListed();

    QComboBox* cbb3 = nullptr;
    QComboBox* cbbSaveGroup = nullptr;
    QPushButton* btn7 = nullptr;
    QLineEdit* edtBlogUser = nullptr;
    QLineEdit* edtBlogPwd = nullptr;
    QPushButton* btn8 = nullptr;
    QLineEdit* edtBlogTitle = nullptr;
    QCheckBox* chkActive = nullptr;
    QComboBox* cbbGrp = nullptr;
    QLineEdit* edtSUser = nullptr;
    QPushButton* btn9 = nullptr;
    QLineEdit* edtUId = nullptr;
    TRecordList* lvBlogUsers = nullptr;
    QMenu* popmnu4 = nullptr;

  private:
    // The filter a list load used: a group (0 all) and a text the account names contain.
    struct TFilter {
        qint64 Group = 0;
        QString Search;
    };

    void Guarded(const std::function<void()>& action);
    qint64 FilterGroup() const;
    void Load(const TFilter& filter);
    // Loads the list again with the filter of its last load.
    void Refresh();

    TWindow& m_window;
    std::function<TStore*()> m_store;
    TFilter m_listed;
};
