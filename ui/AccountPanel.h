#pragma once

#include <QFrame>
#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QMenu;
class QPushButton;
class TDM1;
class TRecordList;
class TWindow;

// The floating blog account panel over the main window: the edit rows of one account (add or
// update), the filter of the account list, and the list with its menu. Window thread only.
class TAccountPanel : public QFrame {
    Q_OBJECT
  public:
    TAccountPanel(TWindow& window, const std::function<TDM1*()>& store, QWidget* parent);

    // Centres the panel over its parent and shows it; neither loads the list nor clears a row.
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
    void Guarded(const std::function<void()>& action);
    qint64 FilterGroup() const;

    TWindow& m_window;
    std::function<TDM1*()> m_store;
};
