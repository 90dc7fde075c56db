#pragma once

#include <QWidget>

class QCheckBox;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class TGroupSelector;
class TRecordList;
class TRunProgressBar;
class TTabHost;

// The collection tab ("文章采集"): the keyword search's inputs, Start and Stop of the
// collection run with its log and progress, and the listed group's articles with their menu.
// Window thread only.
class TCollectionTab : public QWidget {
    Q_OBJECT
  public:
    explicit TCollectionTab(TTabHost& host);

    // Lists the group's articles (none for 0).
    void ShowGroup(qint64 group);
    void Log(const QString& message);

    void StartCollect();
    // The click is acknowledged at once; the run ends after its cut requests.
    void StopCollect();
    void DeleteArticles(bool all);
    void OpenArticleEditor();

  private:
    void BuildMenu();
    void SetRunning(bool running);

    TTabHost& m_host;
    QLineEdit* m_keyword = nullptr;
    QSpinBox* m_startPage = nullptr;
    QSpinBox* m_endPage = nullptr;
    TGroupSelector* m_saveGroup = nullptr;
    QPushButton* m_start = nullptr;
    QPushButton* m_stop = nullptr;
    QCheckBox* m_skipAffiliate = nullptr;
    QPlainTextEdit* m_log = nullptr;
    TRunProgressBar* m_progress = nullptr;
    TRecordList* m_articles = nullptr;
    QMenu* m_menu = nullptr;
    // The group the run saves into, as it was started; the lists follow it at the end.
    qint64 m_runGroup = 0;
    bool m_running = false;
};
