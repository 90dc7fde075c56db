#pragma once

#include <QPointer>
#include <QWidget>

class QCheckBox;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class TGroupSelector;
class TPostingRecords;
class TRuleSelector;
class TRunProgressBar;
class TTabHost;

// The publishing tab ("文章发布"): the publishing run's inputs, Start and Stop with its log and
// progress, and "发布记录" (unknown outcomes and the posting history) beside the window.
// Window thread only.
class TPublishingTab : public QWidget {
    Q_OBJECT
  public:
    explicit TPublishingTab(TTabHost& host);

    void Log(const QString& message);
    void StartPublish();
    // The click is acknowledged at once; a post under way is finished and recorded first.
    void StopPublish();
    void OpenPostingRecords();
    // Closes the records beside the window.
    void CloseRecords();

  private:
    void SetRunning(bool running);

    TTabHost& m_host;
    TGroupSelector* m_group = nullptr;
    QSpinBox* m_postsPerAccount = nullptr;
    TRuleSelector* m_rule = nullptr;
    QSpinBox* m_productsPerCode = nullptr;
    QCheckBox* m_similarWords = nullptr;
    QCheckBox* m_textLinks = nullptr;
    QCheckBox* m_random = nullptr;
    QCheckBox* m_sameGroup = nullptr;
    QPushButton* m_start = nullptr;
    QPushButton* m_stop = nullptr;
    QPlainTextEdit* m_log = nullptr;
    TRunProgressBar* m_progress = nullptr;
    QPointer<TPostingRecords> m_records;
    bool m_running = false;
};
