#pragma once

#include <QGroupBox>
#include <QPointer>
#include <QThread>

class QLabel;
class QLineEdit;
class QPushButton;

// The settings tab's "数据库" box: which store the data folder uses (its own SQLite file, or a
// PostgreSQL store that several machines share), a test of an address, and saving the choice
// for the next start. The test runs on a thread of its own, so a server that does not answer
// never freezes the window; its answer is dropped when the panel is gone. Window thread only.
class TStorePanel : public QGroupBox {
    Q_OBJECT
  public:
    explicit TStorePanel(QWidget* parent = nullptr);
    // Waits for a test still under way: it uses the program's connection registry.
    ~TStorePanel() override;

  signals:
    // A test ended: empty when the store could be used, the reason otherwise.
    void Tested(const QString& failure);

  private:
    void Test();
    void Save();
    void ShowResult(const QString& text, bool good);

    QLineEdit* m_address;
    QLabel* m_current;
    QLabel* m_result;
    QPushButton* m_test;
    QPointer<QThread> m_testing;
};
