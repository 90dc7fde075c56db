/*
 * Adapts a TBrowser to the TBrowserPage interface that the affiliate code drives. Each page
 * operation is forwarded to the browser while it still exists; once it is gone, the call gives an
 * empty answer instead. The profile's cookie store feeds m_cookies through the cookieAdded and
 * cookieRemoved signals, so CookieString can build a Cookie header that includes HttpOnly cookies.
 * Wait and Idle run the window's callbacks, and Closing reads the program-wide flag.
 */
#include "ui/AffiliateBrowser.h"

#include <QDateTime>
#include <QThread>
#include <QWebEngineCookieStore>
#include <QWebEnginePage>
#include <QWebEngineProfile>

#include "ui/Browser.h"

namespace {

// The affiliate pages that take the cookie string (the code pages) live under this path.
constexpr char kCodePath[] = "/spreader/";

// A cookie's identity is its name, its domain (compared without case) and its path; value and
// expiry do not count, so a changed cookie replaces the stored one instead of being added twice.
bool SameCookie(const QNetworkCookie& a, const QNetworkCookie& b) {
    return a.name() == b.name() && a.domain().compare(b.domain(), Qt::CaseInsensitive) == 0 &&
           a.path() == b.path();
}

// A host-only cookie names its host; a domain cookie (".example.com") also goes to sub-hosts.
bool ForHost(const QNetworkCookie& cookie, const QString& host) {
    QString domain = cookie.domain().toLower();
    const QString h = host.toLower();
    if (domain.startsWith('.')) {
        domain.remove(0, 1);
        return h == domain || h.endsWith("." + domain);
    }
    return h == domain;
}

}  // namespace

TAffiliateBrowser::TAffiliateBrowser(TBrowser& browser, std::function<void()> wait,
                                     std::function<void()> idle)
    : m_browser(&browser), m_wait(std::move(wait)), m_idle(std::move(idle)) {
    // The store belongs to the profile, so cookies set by any page in that profile arrive here,
    // not only those of this view.
    QWebEngineCookieStore* store = browser.page()->profile()->cookieStore();
    connect(store, &QWebEngineCookieStore::cookieAdded, this, &TAffiliateBrowser::Added);
    connect(store, &QWebEngineCookieStore::cookieRemoved, this, &TAffiliateBrowser::Removed);
    // Cookies set before this window existed (the profile lives as long as the program).
    store->loadAllCookies();
}

// Overwrites in place, so a re-announced cookie keeps its first position and takes the new value
// and expiry.
void TAffiliateBrowser::Added(const QNetworkCookie& cookie) {
    for (QNetworkCookie& known : m_cookies) {
        if (SameCookie(known, cookie)) {
            known = cookie;
            return;
        }
    }
    m_cookies.push_back(cookie);
}

// Matches by identity alone, so the stored cookie goes whatever value it held.
void TAffiliateBrowser::Removed(const QNetworkCookie& cookie) {
    std::erase_if(m_cookies,
                  [&cookie](const QNetworkCookie& known) { return SameCookie(known, cookie); });
}

// Builds "name=value" pairs joined by "; ", for example "a=1; b=2"; the result is empty when no
// cookie passes the expiry, path and host checks.
QString TAffiliateBrowser::CookieString(const QString& host) {
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QStringList pairs;
    for (const QNetworkCookie& cookie : m_cookies) {
        // Session cookies never count as expired; a persistent one counts as expired once its
        // expiry is at or before the current UTC time.
        const bool expired = !cookie.isSessionCookie() && cookie.expirationDate().toUTC() <= now;
        // The cookie's path must be a prefix of the code path: "/" and "/spreader" pass, while
        // "/spreader/x" and "/other" do not.
        const bool onPath = cookie.path().isEmpty() || QString(kCodePath).startsWith(cookie.path());
        if (!expired && onPath && ForHost(cookie, host)) {
            // Name and value are byte arrays; the joined bytes are read as UTF-8.
            pairs << QString::fromUtf8(cookie.name() + "=" + cookie.value());
        }
    }
    return pairs.join("; ");
}

void TAffiliateBrowser::NavigateAndWait(const QString& address, int limitMs) {
    // m_browser is a QPointer, which turns null when the browser widget is destroyed; each
    // forwarder then does nothing instead of touching a deleted object.
    if (m_browser) {
        m_browser->NavigateAndWait(address, limitMs);
    }
}

int TAffiliateBrowser::ReadyState() {
    // With no browser this answers 0, the same as "no document".
    return m_browser ? m_browser->ReadyState() : 0;
}

QString TAffiliateBrowser::CurrentAddress() {
    return m_browser ? m_browser->CurrentAddress() : QString();
}

QString TAffiliateBrowser::DocumentHtml() {
    return m_browser ? m_browser->DocumentHtml() : QString();
}

bool TAffiliateBrowser::HasElement(const QString& id) {
    return m_browser && m_browser->HasElement(id);
}

void TAffiliateBrowser::SetElementValue(const QString& id, const QString& value) {
    if (m_browser) {
        m_browser->SetElementValue(id, value);
    }
}

void TAffiliateBrowser::Click(const QString& id) {
    if (m_browser) {
        m_browser->Click(id);
    }
}

void TAffiliateBrowser::RunScript(const QString& script) {
    if (m_browser) {
        m_browser->RunScript(script);
    }
}

// The 1 ms sleep after the events are handled keeps a loop that polls through Idle from spinning
// the processor.
void TAffiliateBrowser::Idle() {
    m_idle();
    QThread::msleep(1);
}

// This is the flag shared by all browsers, not state of this one.
bool TAffiliateBrowser::Closing() {
    return TBrowser::Closing();
}
