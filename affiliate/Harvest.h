#pragma once

#include <QString>
#include <QStringList>

#include "affiliate/AffiliateTexts.h"
#include "engine/Run.h"

class TBrowserPage;
class TCodeFetchRun;
class TStore;

// The harvest of the affiliate list pages shown in the browser tab: for each page number it has
// the page's own script show that page, waits, cuts the browser's document into product blocks
// and adds or refreshes each product of the group; then it starts the code fetch for the group
// with the browser's log-in cookie. Runs on the window thread from its start button to its end,
// handling window events at every wait and after every product; Stop is seen between pages.
// The run ends after it has started the code fetch, which goes on as a run of its own.
class THarvest : public TRun {
  public:
    struct TInputs {
        qint64 Group = 0;  // 0: no group chosen
        bool Shops = false;
        int StartPage = 1;
        int EndPage = 5;
        bool ForceUpdate = true;
    };

    THarvest(TWindow& window, TStore& store, TBrowserPage& browser, TCodeFetchRun& codes);

    // The bound of the wait for a ready document after a page change.
    int ReadyLimitMs = 50000;

    // Stop ends the page loop before its next page, and the code fetch this harvest started.
    void Start(const TInputs& inputs);

    // The product blocks of a document, in page order; raises TPatternError when the block
    // pattern gives up on it or the page's budget is spent.
    static QStringList Blocks(const QString& html, const TMatchBudget* budget = nullptr);
    // The seven values of one block; a value whose pattern does not match (or gives up) is empty.
    // Raises TPatternError when the page's budget is spent.
    static AffiliateTexts::TProductValues Values(const QString& block,
                                                 const TMatchBudget* budget = nullptr);

  protected:
    // Says at once that the stop was heard: the page at hand is finished first.
    void OnStop(bool anyRunning) override;

  private:
    void HarvestPage(int page);
    void Store(const AffiliateTexts::TProductValues& product);
    void Stopped();

    TStore& m_store;
    TBrowserPage& m_browser;
    TCodeFetchRun& m_codes;
    TInputs m_inputs;
    bool m_stored = false;
};
