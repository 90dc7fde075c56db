#pragma once

#include <optional>

#include "engine/JobPool.h"
#include "store/Products.h"

// What every worker of a code fetch shares.
struct TCodeFetchSettings {
    QString Cookie;  // the browser's cookie string of the affiliate host
    bool ForceUpdate = true;
};

// What became of one product.
struct TCodeFetchReport {
    enum class TOutcome {
        Fetched,   // Block holds the code, Link the link (empty: the page named no usable one);
                   // the description is in its file
        Failed,    // the code page was empty or could not be read: nothing is stored
        Unstored,  // the description could not be written: the product waits; Reason says why
    };
    qint64 AId = 0;
    TOutcome Outcome = TOutcome::Failed;
    QString Title;
    QString Link;
    QString Block;
    QString Reason;
    // Fetched single product on a store whose texts live in it: the description, for the run
    // to store with the product (the task writes the side file otherwise).
    std::optional<QString> Description;
};

// Fetches one product's affiliate link from its code page, builds its HTML block and, for a
// single product, writes the item's description to the product's detail file; then reports.
// The code page comes first, with the log-in cookie, and an empty one ends the product's work;
// the item page and the description follow without the cookie. A request cut by Stop is not
// reported, so the product stays unprocessed. Runs on its worker thread.
class TCodeFetchTask : public TJob<Products::TProductRow, TCodeFetchSettings, TCodeFetchReport> {
  public:
    // The link a code page names, empty when it names none that can be used.
    static QString LinkOf(const QString& page, bool shop);

  protected:
    void Process() override;

  private:
    // The item's description, empty when the item page names none or it does not match.
    QString Description();
};
