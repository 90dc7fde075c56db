/*
 * Makes QtWebEngine's asynchronous view usable as synchronous calls. Each waiting call starts the
 * work, then runs processEvents until one of three things ends it: a flag set by a signal or
 * callback, the time limit, or the closing flag. Two file statics are shared by every browser.
 * gClosing is raised by SetClosing to cut all waits short. gWaiting is counted up by TWaitScope
 * for the length of each wait, so Waiting() can tell that some browser is in use further up the
 * stack. Page operations are sent as scripts, with ids and values quoted by JsString.
 */
#include "ui/Browser.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonValue>
#include <QTimer>
#include <QUrl>
#include <QWebEnginePage>

namespace {

// Shared by all browsers; constructing any browser lowers it again.
bool gClosing = false;
int gWaiting = 0;  // waits on the stack, window thread only

// Counts a wait while it handles events: a browser must outlive the waits on it.
struct TWaitScope {
    // Because the count is kept by a scoped object, it drops on every way out of a wait, including
    // the early return.
    TWaitScope() { ++gWaiting; }
    ~TWaitScope() { --gWaiting; }
    TWaitScope(const TWaitScope&) = delete;
    TWaitScope& operator=(const TWaitScope&) = delete;
};

}  // namespace

bool TBrowser::Waiting() {
    return gWaiting > 0;
}

bool TBrowser::Closing() {
    return gClosing;
}

TBrowser::TBrowser(QWidget* parent) : QWebEngineView(parent) {
    // A new browser clears the closing flag for all browsers, so waits work again after an earlier
    // close raised it.
    gClosing = false;
    // loadStarted also fires for loads the page starts itself, so m_loading follows those too.
    connect(this, &QWebEngineView::loadStarted, this, [this] { m_loading = true; });
    connect(this, &QWebEngineView::loadFinished, this, [this](bool) {
        m_loading = false;
        emit DownloadComplete();
    });
}

void TBrowser::SetClosing(bool closing) {
    gClosing = closing;
}

void TBrowser::Navigate(const QString& address) {
    // Set before load so that NavigateAndWait cannot take the previous document's "complete" as
    // the new one before loadStarted arrives.
    m_loading = true;
    load(QUrl::fromUserInput(address));
}

void TBrowser::NavigateAndWait(const QString& address, int limitMs) {
    const QString trimmed = address.trimmed();
    if (trimmed.isEmpty()) {
        return;
    }
    // A trimmed address that names an existing folder becomes a file URL; anything else goes
    // through QUrl::fromUserInput in Navigate.
    const QFileInfo folder(trimmed);
    if (folder.isDir()) {
        Navigate(QUrl::fromLocalFile(folder.absoluteFilePath()).toString());
    } else {
        Navigate(trimmed);
    }
    const TWaitScope waiting;
    QElapsedTimer timer;
    timer.start();
    // Each round evaluates readyState (up to 2 s) and then handles events for up to 10 ms, so a
    // limit can be overrun by about 2 s. On a timeout or close the method returns just the same,
    // giving no sign of which happened.
    while (!gClosing && timer.elapsed() < limitMs) {
        if (!m_loading && ReadyState() == 4) {
            return;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}

int TBrowser::ReadyState() {
    // A script that failed or timed out gives an invalid value, which reads as an empty string and
    // so as 0; the value 2 is never returned.
    const QString state = Evaluate("document.readyState", 2000).toString();
    if (state == "complete") {
        return 4;
    }
    if (state == "interactive") {
        return 3;
    }
    if (state == "loading") {
        return 1;
    }
    return 0;
}

QString TBrowser::CurrentAddress() const {
    return url().toString();
}

QString TBrowser::DocumentHtml() {
    // An empty string when there is no root element or the evaluation failed.
    return Evaluate("document.documentElement ? document.documentElement.innerHTML : ''")
        .toString();
}

void TBrowser::LoadHtml(const QString& html, int limitMs) {
    // done lives on this stack frame; the connection is removed before returning, so the lambda
    // cannot write to it afterwards.
    bool done = false;
    QMetaObject::Connection finished =
        connect(this, &QWebEngineView::loadFinished, this, [&done](bool) { done = true; });
    // about:blank is the base URL for the relative links in the text.
    setHtml(html, QUrl("about:blank"));
    const TWaitScope waiting;
    QElapsedTimer timer;
    timer.start();
    while (!done && !gClosing && timer.elapsed() < limitMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    disconnect(finished);
}

QString TBrowser::CookieString() {
    return Evaluate("document.cookie").toString();
}

bool TBrowser::HasElement(const QString& id) {
    // JsString quotes the id, so quotes inside it cannot break the script; a failed evaluation
    // reads as false.
    return Evaluate("document.getElementById(" + JsString(id) + ") !== null").toBool();
}

QString TBrowser::ElementValue(const QString& id) {
    // Uses the live value where the element has one and falls back to the "value" attribute; a
    // missing element gives null, which reads as an empty string.
    return Evaluate("(function(){var e=document.getElementById(" + JsString(id) +
                    ");return e?(e.value!==undefined?e.value:e.getAttribute('value')):null;})()")
        .toString();
}

void TBrowser::SetElementValue(const QString& id, const QString& value) {
    // The bubbling input and change events let the page's listeners react as if the user had
    // typed. A missing element changes nothing, and the script's result is not checked.
    Evaluate("(function(){var e=document.getElementById(" + JsString(id) +
             ");if(!e)return false;e.setAttribute('value'," + JsString(value) +
             ");e.value=" + JsString(value) +
             ";e.dispatchEvent(new Event('input',{bubbles:true}));"
             "e.dispatchEvent(new Event('change',{bubbles:true}));return true;})()");
}

void TBrowser::Click(const QString& id) {
    Evaluate("(function(){var e=document.getElementById(" + JsString(id) +
             ");if(e){e.click();return true;}return false;})()");
}

void TBrowser::RunScript(const QString& script) {
    // No wait and no result: the script is only queued.
    page()->runJavaScript(script);
}

QVariant TBrowser::Evaluate(const QString& script, int limitMs) {
    // Shared pointers, because the callback can still run after a timed-out Evaluate has returned;
    // it then writes into these objects instead of a finished stack frame.
    auto result = std::make_shared<QVariant>();
    auto done = std::make_shared<bool>(false);
    page()->runJavaScript(script, [result, done](const QVariant& value) {
        *result = value;
        *done = true;
    });
    const TWaitScope waiting;
    QElapsedTimer timer;
    timer.start();
    // On a timeout or close the result stays an invalid QVariant.
    while (!*done && !gClosing && timer.elapsed() < limitMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return *result;
}

QString TBrowser::JsString(const QString& text) {
    // Example: the text a"b becomes the JSON array ["a\"b"], and cutting the first and last
    // character leaves "a\"b", a quoted literal.
    return QString::fromUtf8(
               QJsonDocument::fromVariant(QVariantList{text}).toJson(QJsonDocument::Compact))
        .mid(1)
        .chopped(1);
}
