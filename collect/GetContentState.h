#pragma once

#include "engine/HTTPtask.h"

// The payload of one article of the content phase. The link travels whole, however long.
struct TGetContentRecord : TTaskPayload {
    qint64 AId = 0;
    int Utf8 = 1;  // 1: the page is read as UTF-8
    QString Link;
    QString TitlePattern;
    QString ContentPattern;
    QString CookieText;
};

// Fetches one article page, rejects it when it carries affiliate links of others, otherwise
// writes its text to the article's file; reports AId "|$|" result "|$|" reason. A request cut
// by Stop is not reported, so its article stays for the next run.
class TGetContentState : public THTTPtask {
    Q_OBJECT
  public:
    qint64 AId = 0;
    bool Utf8 = true;
    QString Link;
    QString TitlePattern;
    QString ContentPattern;
    bool FilterAffiliate = true;  // handed over from the tab; no step reads it

    // "error", "taoke" or "" (stored), for a fetched page; writes the file when stored. Raises
    // StoreError when the file cannot be written, TPatternError when the pattern gave up.
    QString Classify(QString page) const;

  protected:
    void Process() override;
};

// The content phase's pool: up to 30 workers, one article each; reports through OnStatus.
class TGetContentPool : public THTTPtaskPool {
    Q_OBJECT
  public:
    TGetContentPool();
    bool FilterAffiliate = true;

  protected:
    void PrepareWorker(int slot, TTaskRecord& record) override;
};
