#pragma once

#include <QWidget>
#include <memory>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTimer;
class TAffiliateBrowser;
class TBrowser;
class TGroupSelector;
class TRunProgressBar;
class TTabHost;

// The browser tab ("淘客浏览器"): the embedded browser with its address bar, the affiliate
// log-in, the harvest of the list pages with Start and Stop (Stop also ends the code fetch the
// harvest hands over to), the tab's log and progress, and the eight-second wait the log-in and
// the harvest pace the site with. It attaches its browser page to the workspace, which makes the
// harvest and the log-in on it. Window thread only.
class TBrowserTab : public QWidget {
    Q_OBJECT
  public:
    explicit TBrowserTab(TTabHost& host);
    ~TBrowserTab() override;

    // The browser; null once released.
    TBrowser* Browser() const;
    void Log(const QString& message);

    // Fills the log-in fields from a remembered account and opens the log-in page.
    void Start();
    void LoginAffiliate();
    void StartHarvest();
    void StopHarvest();

    // The eight-second wait: handles window events until the timer has fired or the window
    // closes.
    void WaitOnTimer();
    void SetTimerInterval(int ms);

    // Frees the browser page and the browser; the workspace has let go of the page before.
    void Release();

  private:
    void SetRunning(bool running);

    TTabHost& m_host;
    QLineEdit* m_address = nullptr;
    QPushButton* m_go = nullptr;
    TBrowser* m_browser = nullptr;
    QRadioButton* m_shops = nullptr;
    TGroupSelector* m_saveGroup = nullptr;
    QSpinBox* m_startPage = nullptr;
    QSpinBox* m_endPage = nullptr;
    QPushButton* m_start = nullptr;
    QPushButton* m_stop = nullptr;
    QCheckBox* m_forceUpdate = nullptr;
    QLineEdit* m_user = nullptr;
    QLineEdit* m_password = nullptr;
    QPushButton* m_login = nullptr;
    QCheckBox* m_remember = nullptr;
    QPlainTextEdit* m_log = nullptr;
    TRunProgressBar* m_progress = nullptr;
    QTimer* m_timer = nullptr;
    std::unique_ptr<TAffiliateBrowser> m_page;
    bool m_timerFired = true;
    // The group the harvest saves into, as it was started; the lists follow it at the end.
    qint64 m_runGroup = 0;
    bool m_running = false;
};
