#pragma once

#include <QString>
#include <QStringList>

#include "collect/ArticlePageTask.h"
#include "collect/ResultPageTask.h"
#include "engine/Run.h"

class TStore;

// An article collection run: the list phase (result pages on one worker, each page's articles
// inserted or refreshed in the group) and then the content phase (every unprocessed article of
// the group fetched on 30 workers, stored or rejected). Both phases keep the group the run
// started with. Its handlers write the store through the window thread's connection; its log
// is the collection log. Window thread only, like every run.
class TCollectRun : public TRun {
  public:
    struct TInputs {
        QString Keyword;
        int StartPage = 1;
        int EndPage = 1;
        qint64 Group = 0;  // 0: no group chosen
        bool FilterAffiliate = true;
    };

    TCollectRun(TWindow& window, TStore& store);

    void Start(const TInputs& inputs);
    // The content phase on its own for the group, as the end of the list phase starts it.
    void StartContentPhase(qint64 group);

    // The report handlers, on the window thread.
    void OnResultPage(const TResultPageReport& report);
    void OnArticlePage(const TArticlePageReport& report);

    // The addresses of the result pages from low to high, the keyword form-encoded in GBK.
    static QStringList PageAddresses(const QString& keyword, int startPage, int endPage);

  protected:
    void OnStop(bool anyRunning) override;
    // The closing line says how many records were neither stored nor marked.
    QString ClosingLine(const QString& line) const override;

  private:
    // Raises StoreError when the store cannot list the group's articles.
    void ContentPhase();
    void NotStored(const QString& line);

    TStore& m_store;
    qint64 m_group = 0;
};
