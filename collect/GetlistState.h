#pragma once

#include <QStringList>
#include <optional>

#include "engine/HTTPtask.h"

// The payload of the list phase's one task record. The page addresses travel as a list, so any
// page range (up to 1000 pages) fits.
struct TGetlistRecord : TTaskPayload {
    qint64 GId = 0;
    int ItemLimit = 0;   // 0: no limit
    int SecondFlag = 1;  // read by no step
    QStringList Urls;
    QString BlockPattern;
    QString ItemPattern;
    QString LinkTemplate;
    bool TitlesOn = true;
    QString TitlePattern;
    QString CookieText;
};

// Fetches the result pages one after another and reports each page's articles as
// link "|$|" title "|$|" group entries joined by "|**|" (ReportResult). Every page also gets a
// status report (ReportStatus): "ok", "unreachable" or "error" + "|$|" + address + "|$|" +
// reason. A stop request ends the task before the next page; a page cut by it is not reported.
class TGetlistState : public THTTPtask {
    Q_OBJECT
  public:
    qint64 GId = 0;
    QStringList Urls;
    QString BlockPattern;
    QString ItemPattern;
    QString LinkTemplate;
    bool TitlesOn = true;
    QString TitlePattern;

    // One page's report from its HTML: nothing when the page holds no result block, an empty
    // text when the block holds no link. Page text never forges an entry: links that leave the
    // search host or carry a separator are dropped, separators are taken out of titles.
    // Raises TPatternError when a pattern gave up on the page.
    std::optional<QString> ParsePage(const QString& page) const;

    static QString PageStatus(const QString& kind, const QString& url, const QString& reason) {
        return kind + "|$|" + url + "|$|" + reason;
    }

  protected:
    void Process() override;
};

// The list phase's pool: one worker.
class TGetlistStatePool : public THTTPtaskPool {
    Q_OBJECT
  public:
    TGetlistStatePool();
    TAdvThreadTask::ResultHandler OnResult;

  protected:
    void PrepareWorker(int slot, TTaskRecord& record) override;
};
