#pragma once

#include <QNetworkCookie>
#include <QObject>
#include <QPointer>
#include <functional>
#include <vector>

#include "affiliate/BrowserPage.h"

class TBrowser;

// The browser tab's browser as the affiliate log-in and harvest see it. Besides the page
// operations it keeps every cookie of the browser's profile as the cookie store announces it,
// HttpOnly ones included, which a page's own script never sees: the code fetch needs the
// session cookie, and that one is HttpOnly. The waits are the window's. Window thread only.
class TAffiliateBrowser : public QObject, public TBrowserPage {
    Q_OBJECT
  public:
    // wait is the window's eight-second wait; idle handles window events once.
    TAffiliateBrowser(TBrowser& browser, std::function<void()> wait, std::function<void()> idle);

    void NavigateAndWait(const QString& address, int limitMs) override;
    int ReadyState() override;
    QString CurrentAddress() override;
    QString DocumentHtml() override;
    bool HasElement(const QString& id) override;
    void SetElementValue(const QString& id, const QString& value) override;
    void Click(const QString& id) override;
    void RunScript(const QString& script) override;
    QString CookieString(const QString& host) override;
    void Wait() override { m_wait(); }
    bool Closing() override;
    void Idle() override;

  private:
    void Added(const QNetworkCookie& cookie);
    void Removed(const QNetworkCookie& cookie);

    QPointer<TBrowser> m_browser;
    std::function<void()> m_wait;
    std::function<void()> m_idle;
    std::vector<QNetworkCookie> m_cookies;  // in the order they were first set
};
