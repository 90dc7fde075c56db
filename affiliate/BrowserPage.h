#pragma once

#include <QElapsedTimer>
#include <QString>

// The embedded browser of the browser tab as the log-in and the harvest use it: each operation
// is synchronous for its caller and handles window events while the browser works. The window
// implements it with its browser and its one-shot timer; tests may implement it too. Window
// thread only.
class TBrowserPage {
  public:
    virtual ~TBrowserPage() = default;

    // Loads the address and returns when the document is complete or limitMs has passed; a blank
    // address loads nothing, a folder's path loads as "file:///" + the folder.
    virtual void NavigateAndWait(const QString& address, int limitMs) = 0;
    // 0 no document, 1 loading, 3 interactive, 4 complete.
    virtual int ReadyState() = 0;
    virtual QString CurrentAddress() = 0;
    // The root element's inner HTML as the browser serializes its current document.
    virtual QString DocumentHtml() = 0;
    virtual bool HasElement(const QString& id) = 0;
    virtual void SetElementValue(const QString& id, const QString& value) = 0;
    virtual void Click(const QString& id) = 0;
    // Runs the script in the shown page; does not wait for what it loads.
    virtual void RunScript(const QString& script) = 0;
    // The cookies the browser holds for the host, HttpOnly ones included: "name=value; ...".
    virtual QString CookieString(const QString& host) = 0;
    // The wait after a log-in and after each page change (eight seconds in the window; tests
    // shorten it). Window events are handled meanwhile.
    virtual void Wait() = 0;
    // Handles pending window events and sleeps a millisecond, between two checks of a loop.
    virtual void Idle() = 0;
    // The window is closing: every wait ends at once.
    virtual bool Closing() { return false; }
};

// Waits until the shown document is interactive or complete, at most limitMs; false when it did
// not get there in time.
inline bool WaitUntilReady(TBrowserPage& page, int limitMs) {
    QElapsedTimer timer;
    timer.start();
    while (page.ReadyState() < 3) {
        if (timer.elapsed() >= limitMs || page.Closing()) {
            return false;
        }
        page.Idle();
    }
    return true;
}
