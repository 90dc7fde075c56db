#pragma once

#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QTableWidget;
class TStore;
class TWindow;

// The publishing records: the posts whose outcome is unknown, each to be marked "已发布" (it
// went in: the posting mark is written) or "重新发布" (it did not: a later run posts it), and
// the history of every post attempt, filtered by group, account, article, outcome and day.
// Shown without blocking the window; it reads the store afresh on every Reload. Window thread.
class TPostingRecords : public QDialog {
    Q_OBJECT
  public:
    TPostingRecords(TWindow& window, const std::function<TStore*()>& store, QWidget* parent);

    void Reload();
    // The decision on the selected unknown outcomes.
    void ConfirmSelected();
    void ReleaseSelected();
    void ApplyFilter();

    QTableWidget* lvUnknown = nullptr;
    QPushButton* btnConfirmPosted = nullptr;
    QPushButton* btnRepost = nullptr;
    QTableWidget* lvHistory = nullptr;
    QComboBox* cbbHistoryGroup = nullptr;
    QLineEdit* edtHistoryAccount = nullptr;
    QLineEdit* edtHistoryArticle = nullptr;
    QComboBox* cbbHistoryOutcome = nullptr;
    QCheckBox* chkHistoryDay = nullptr;
    QDateEdit* edtHistoryDay = nullptr;

  private:
    void Decide(bool posted);
    void Guarded(const std::function<void(TStore&)>& action);

    TWindow& m_window;
    std::function<TStore*()> m_store;
};
