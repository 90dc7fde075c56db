#pragma once

#include <QString>
#include <functional>
#include <memory>

class TDM1;
class TWindow;
class TGetlistStatePool;
class TGetContentPool;

// The window side of an article collection run: the list phase (result pages on one worker,
// each page's articles inserted or refreshed in the group) and then the content phase (every
// unprocessed article of the group fetched on 30 workers, stored or rejected). The feeds and
// the report handlers run on the window thread and write the store through query1; progress
// goes to the collection log. Used alike by the window, the headless program and the tests.
class TCollectRun {
  public:
    struct TInputs {
        QString Keyword;
        int StartPage = 1;
        int EndPage = 1;
        qint64 Group = 0;  // 0: no group chosen
        bool FilterAffiliate = true;
    };

    TCollectRun(TWindow& window, TDM1& dm);
    ~TCollectRun();
    TCollectRun(const TCollectRun&) = delete;
    TCollectRun& operator=(const TCollectRun&) = delete;

    // The group the selector shows at this moment; the content phase reads it when it starts.
    std::function<qint64()> CurrentGroup;
    // The other run that the collection's Stop also stops: the affiliate code fetch.
    std::function<bool()> CodeFetchRunning;
    std::function<void()> StopCodeFetch;
    // The read time-out of every request (50000 ms in the program; tests shorten it).
    int ReadTimeout = 50000;

    void Start(const TInputs& inputs);
    void Stop();
    bool Running() const;

    // The content phase on its own, as the end of the list phase starts it.
    void StartContentPhase();

    // The report handlers, on the window thread.
    void OnListReport(const QString& text);
    void OnContentReport(const QString& text);

    // The addresses of the result pages from low to high, the keyword form-encoded in GBK.
    static QStringList PageAddresses(const QString& keyword, int startPage, int endPage);

  private:
    void OnListDone();
    void OnListStopped();
    void OnContentDone();
    void OnContentStopped();
    // Lets the window handle pending events between the entries of a report.
    void Pump();

    // Workers keep copies of the report handlers: they reach this run only while it lives.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
    TWindow& m_window;
    TDM1& m_dm;
    bool m_filterAffiliate = true;
    bool m_pumping = false;
    std::unique_ptr<TGetlistStatePool> m_listPool;
    std::unique_ptr<TGetContentPool> m_contentPool;
};
