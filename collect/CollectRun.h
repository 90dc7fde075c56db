#pragma once

#include <QString>
#include <QStringList>
#include <functional>

#include "collect/GetContentState.h"
#include "collect/GetlistState.h"
#include "engine/Run.h"

class TDM1;

// An article collection run: the list phase (result pages on one worker, each page's articles
// inserted or refreshed in the group) and then the content phase (every unprocessed article of
// the group fetched on 30 workers, stored or rejected). Both phases keep the group the run
// started with. The feeds and the report handlers run on the window thread and write the store
// through query1; progress goes to the collection log. Used alike by the window, the headless
// program and the tests.
class TCollectRun : public TRun {
  public:
    struct TInputs {
        QString Keyword;
        int StartPage = 1;
        int EndPage = 1;
        qint64 Group = 0;  // 0: no group chosen
        bool FilterAffiliate = true;
    };

    TCollectRun(TWindow& window, TDM1& dm);

    // The other run that the collection's Stop also stops: the affiliate code fetch.
    std::function<bool()> CodeFetchRunning;
    std::function<void()> StopCodeFetch;
    // The read time-out of every request (50000 ms in the program; tests shorten it).
    int ReadTimeout = 50000;

    void Start(const TInputs& inputs);
    void Stop();
    bool Running() const override;

    // The content phase on its own for the group, as the end of the list phase starts it.
    void StartContentPhase(qint64 group);

    // Records of the last run that were neither stored nor marked: a site that could not be
    // reached, a file or a statement that failed. The next run takes those articles again.
    int Unstored() const { return m_unstored; }
    // The last run could not reach the search site or an article's site.
    bool Unreachable() const { return m_unreachable; }

    // The report handlers, on the window thread.
    void OnListReport(const QString& text);
    void OnPageStatus(const QString& text);
    void OnContentReport(const QString& text);

    // The addresses of the result pages from low to high, the keyword form-encoded in GBK.
    static QStringList PageAddresses(const QString& keyword, int startPage, int endPage);

  private:
    struct TArticle {
        qint64 AId = 0;
        QString Link;
    };

    void OnListDone();
    void OnListStopped();
    void OnContentDone();
    void OnContentStopped();
    void Finish(const QString& closingLine);
    void NotStored(const QString& line);
    std::vector<TArticle> ArticlesToFetch(qint64 group);

    TDM1& m_dm;
    qint64 m_group = 0;
    bool m_filterAffiliate = true;
    int m_unstored = 0;
    bool m_unreachable = false;
    TPoolSlot<TGetlistStatePool> m_listPool;
    TPoolSlot<TGetContentPool> m_contentPool;
};
