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
// link "|$|" title "|$|" group entries joined by "|**|".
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
    // text when the block holds no link.
    std::optional<QString> ParsePage(const QString& page) const;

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
