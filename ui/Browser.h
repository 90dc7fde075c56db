#pragma once

#include <QVariant>
#include <QWebEngineView>

// The embedded browser with the operations the system needs of it, each synchronous for its
// caller: while QtWebEngine works, the window's events are handled. Window thread only.
class TBrowser : public QWebEngineView {
    Q_OBJECT
  public:
    explicit TBrowser(QWidget* parent = nullptr);

    // Starts loading and returns at once.
    void Navigate(const QString& address);
    // A folder's path loads as "file:///" + the folder; a blank address loads nothing. Returns
    // when the document is complete, the limit has passed, or the program is closing.
    void NavigateAndWait(const QString& address, int limitMs);
    // 0 no document, 1 loading, 3 interactive, 4 complete.
    int ReadyState();
    QString CurrentAddress() const;
    // The root element's inner HTML as the browser serializes the current document.
    QString DocumentHtml();
    // Makes the text the shown document and waits until it is in.
    void LoadHtml(const QString& html, int limitMs = 10000);
    // The cookies the shown document's script sees.
    QString CookieString();
    bool HasElement(const QString& id);
    QString ElementValue(const QString& id);
    // Writes the value (as the attribute "value" and the live value) and tells the page.
    void SetElementValue(const QString& id, const QString& value);
    void Click(const QString& id);
    // Runs the script in the page and does not wait for what it loads.
    void RunScript(const QString& script);
    // Runs the script and returns its value; an invalid value when it threw or timed out.
    QVariant Evaluate(const QString& script, int limitMs = 10000);

    // The text as a script's string literal.
    static QString JsString(const QString& text);

    // Set while the program closes: waits end at once.
    static void SetClosing(bool closing);
    // Some wait of a browser is handling events right now.
    static bool Waiting();
    static bool Closing();

  signals:
    // A load has finished, also one the page started itself.
    void DownloadComplete();

  private:
    bool m_loading = false;
};
