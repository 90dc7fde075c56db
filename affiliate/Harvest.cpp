#include "affiliate/Harvest.h"

#include "affiliate/BrowserPage.h"
#include "affiliate/CodeFetchRun.h"
#include "engine/Pattern.h"
#include "store/Products.h"

using namespace AffiliateTexts;

THarvest::THarvest(TWindow& window, TStore& store, TBrowserPage& browser, TCodeFetchRun& codes)
    : TRun(window, TWindow::TLog::Browser), m_store(store), m_browser(browser), m_codes(codes) {
    AlsoStop(m_codes);
}

QStringList THarvest::Blocks(const QString& html, const TMatchBudget* budget) {
    if (html.isEmpty()) {
        return {};
    }
    return TPattern::Cached(BlockPattern(), kPatternOptions).AllGroups(html, budget);
}

TProductValues THarvest::Values(const QString& block, const TMatchBudget* budget) {
    if (budget != nullptr) {
        budget->Spend();
    }
    TProductValues values;
    const QByteArray utf8 = block.toUtf8();
    for (const TValuePattern& pattern : ValuePatterns()) {
        try {
            values.*pattern.Value =
                TPattern::Cached(pattern.Pattern, kPatternOptions).FirstGroupUtf8(utf8);
        } catch (const TPatternError&) {
            (values.*pattern.Value).clear();
        }
    }
    return values;
}

void THarvest::Start(const TInputs& inputs) {
    if (Running()) {
        return;
    }
    try {
        if (inputs.Group <= 0) {
            m_window.ShowInfo(kChooseGroup);
            return;
        }
        if (!IsAffiliatePage(m_browser.CurrentAddress())) {
            m_window.ShowInfo(kOpenListFirst);
            return;
        }
        m_stored = false;
        m_inputs = inputs;
        Begin();
        Log(kHarvestStarted);
        if (inputs.EndPage >= inputs.StartPage) {
            BeginProgress(inputs.EndPage - inputs.StartPage + 1);
        }
        for (int page = inputs.StartPage; page <= inputs.EndPage; ++page) {
            if (StopRequested()) {
                Stopped();
                return;
            }
            HarvestPage(page);
            CountDone(true);
        }
        if (StopRequested()) {
            Stopped();
            return;
        }
        EndProgress();
        Log(kListDone);
        if (m_stored) {
            // The fetch begins before the harvest ends, so the tab stays busy between the two.
            m_codes.Start(inputs.Group, m_browser.CookieString(OutsideHosts::kAlimama),
                          inputs.ForceUpdate);
            End(TRunResult::TEnd::Done);
        } else {
            m_window.ShowInfo(kNothingToAnalyse);
            End(TRunResult::TEnd::Nothing);
        }
    } catch (const std::exception& e) {
        EndProgress();
        ShowError(QString::fromUtf8(e.what()));
        End(TRunResult::TEnd::Failed);
    }
}

void THarvest::Stopped() {
    // The closing line carries the time the harvest ended, not the time its message was read.
    End(TRunResult::TEnd::Stopped, kHarvestStopped);
    m_window.ShowInfo(kHarvestStoppedInfo);
}

void THarvest::OnStop(bool anyRunning) {
    if (anyRunning) {
        Log(kStopping);
    }
}

void THarvest::HarvestPage(int page) {
    Log(kGoToPage + QString::number(page) + kGoToPageEnd);
    m_browser.RunScript(PageChangeScript(page));
    WaitUntilReady(m_browser, ReadyLimitMs);
    // The page's script loads the list some time after the call.
    m_browser.Wait();
    Log(kAnalysingList);
    // The page's blocks are read and stored one by one, with the window's events handled
    // between them. A stop heard meanwhile lets the page at hand be finished. The page's
    // budget is for finding its blocks, each block has its own: the time spent storing and
    // handling events is not the patterns'.
    try {
        const TMatchBudget pageBudget;
        const QStringList blocks = Blocks(m_browser.DocumentHtml(), &pageBudget);
        for (const QString& block : blocks) {
            Pump();
            const TMatchBudget blockBudget;
            const TProductValues product = Values(block, &blockBudget);
            if (!product.ATitle.isEmpty() && !product.ATaokeCode.isEmpty()) {
                Store(product);
            }
        }
    } catch (const TPatternError& e) {
        Log(kPageUnreadable + QString::number(page) + kPageUnreadableEnd + Why(e.what()));
    }
    Pump();
}

void THarvest::Store(const TProductValues& product) {
    // The refresh leaves IsShop, the processed flags and the fetched link as they are.
    const bool added = Products::AddOrRefresh(m_store, m_inputs.Group, m_inputs.Shops, product);
    Log(added ? kAddingProduct + product.ATitle + "..."
              : kProductExists + product.ATitle + kProductExistsEnd);
    m_stored = true;
}
