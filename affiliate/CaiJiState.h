#pragma once

#include "engine/HTTPtask.h"

// The payload of one product of the code fetch. Texts travel whole, however long: an identifier
// or an address cut short would ask for another product's code.
struct TCaiJiRecord : TTaskPayload {
    qint64 AId = 0;
    QString ATitle;
    QString ADetailLink;
    bool IsChuli = false;
    bool IsShop = false;
    QString ATaokeCode;
    QString AImageLink;
    QString APrice;
};

// Fetches one product's affiliate link from its code page, builds its HTML block and, for a
// single product, writes the item's description to the product's detail file; then reports
// AId "|$|" outcome "|$|" title "|$|" link "|$|" block "|$|" (ReportResult). The log-in cookie
// goes with the code page only: the item page and the description are fetched first, before the
// worker's client carries it. A request cut by Stop is not reported, so the product stays
// unprocessed. Runs on its worker thread.
class TCaiJiState : public THTTPtask {
    Q_OBJECT
  public:
    qint64 AId = 0;
    QString Cookie;  // the browser's cookie string of the affiliate host
    QString ATitle;
    QString ADetailLink;
    QString AImageLink;
    bool IsChuli = false;
    bool IsShop = false;
    QString ATaokeCode;
    QString APrice;
    bool ForceUpdate = true;

    // The link a code page names, empty when it names none that can be used.
    static QString LinkOf(const QString& page, bool shop);
    // The report text of a fetched product.
    static QString Fetched(qint64 id, const QString& title, const QString& link,
                           const QString& block);
    static QString Failed(qint64 id, const QString& title);

  protected:
    void Process() override;

  private:
    // The item's description, empty when the item page names none or it does not match.
    QString Description();
    void Report(const QString& text) { ReportResult(text, true); }
};

// The code fetch's pool: up to 30 workers, one product each, every worker with the cookie string
// and the force-update flag the pool was created with.
class TCaiJiStatePool : public THTTPtaskPool {
    Q_OBJECT
  public:
    TCaiJiStatePool();
    QString Cookie;
    bool ForceUpdate = true;
    TAdvThreadTask::ResultHandler OnResult;

  protected:
    void PrepareWorker(int slot, TTaskRecord& record) override;
};
