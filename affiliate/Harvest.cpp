#include "affiliate/Harvest.h"

#include <QScopeGuard>

#include "affiliate/BrowserPage.h"
#include "affiliate/CodeFetchRun.h"
#include "engine/Pattern.h"
#include "store/Statements.h"
#include "store/dm.h"

using namespace AffiliateTexts;

THarvest::THarvest(TWindow& window, TDM1& dm, TBrowserPage& browser, TCodeFetchRun& codes)
    : TRun(window, TWindow::TLog::Browser), m_dm(dm), m_browser(browser), m_codes(codes) {}

QStringList THarvest::Blocks(const QString& html) {
    if (html.isEmpty()) {
        return {};
    }
    return TPattern::Cached(BlockPattern(), kPatternOptions).AllGroups(html);
}

TProductValues THarvest::Values(const QString& block) {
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
    if (m_running) {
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
        BeginRun();
        m_stored = false;
        m_inputs = inputs;
        m_running = true;
        const auto leave = qScopeGuard([this] { m_running = false; });
        Log(kHarvestStarted);
        m_window.SetHarvestRunning(true);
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
        m_running = false;
        if (m_stored) {
            // The fetch keeps the harvest buttons in the running state until it ends.
            m_codes.Start(inputs.Group, m_browser.CookieString(OutsideHosts::kAlimama),
                          inputs.ForceUpdate);
        } else {
            m_window.ShowInfo(kNothingToAnalyse);
            m_window.SetHarvestRunning(false);
        }
    } catch (const std::exception& e) {
        EndProgress();
        ShowError(QString::fromUtf8(e.what()));
        m_window.SetHarvestRunning(false);
    }
}

void THarvest::Stopped() {
    EndProgress();
    m_window.ShowInfo(kHarvestStoppedInfo);
    Log(kHarvestStopped);
    m_window.SetHarvestRunning(false);
}

void THarvest::Stop() {
    if (m_running) {
        RequestStop();
    }
    if (m_codes.Running()) {
        m_codes.Stop();
    }
}

void THarvest::HarvestPage(int page) {
    Log(kGoToPage + QString::number(page) + kGoToPageEnd);
    m_browser.RunScript(PageChangeScript(page));
    WaitUntilReady(m_browser, ReadyLimitMs);
    // The page's script loads the list some time after the call.
    m_browser.Wait();
    Log(kAnalysingList);
    QStringList blocks;
    try {
        blocks = Blocks(m_browser.DocumentHtml());
    } catch (const TPatternError&) {
        Log(kPageUnreadable + QString::number(page) + kPageUnreadableEnd);
    }
    for (const QString& block : blocks) {
        const TProductValues product = Values(block);
        if (product.ATitle.isEmpty() || product.ATaokeCode.isEmpty()) {
            continue;
        }
        Store(product);
        Pump();
    }
    Pump();
}

void THarvest::Store(const TProductValues& product) {
    TQuery& exists = m_dm.query1;
    exists.Clear();
    exists.Add(Sql::ProductExists(m_inputs.Group));
    exists.SetParam("ATaokeCode", product.ATaokeCode);
    exists.Open();
    const bool known = exists.RecordCount() > 0 && exists.Field(0).toInt() >= 1;
    TQuery& q = m_dm.qry1;
    q.Clear();
    if (!known) {
        Log(kAddingProduct + product.ATitle + "...");
        q.Add(Sql::AddProduct(m_inputs.Group, m_inputs.Shops));
    } else {
        // The refresh leaves IsShop, the processed flags and the fetched link as they are.
        Log(kProductExists + product.ATitle + kProductExistsEnd);
        q.Add(Sql::RefreshProduct(m_inputs.Group));
    }
    q.SetParam("ATaokeCode", product.ATaokeCode);
    q.SetParam("ATitle", product.ATitle);
    q.SetParam("ADetailLink", product.ADetailLink);
    q.SetParam("AImageLink", product.AImageLink);
    q.SetParam("APrice", product.APrice);
    q.SetParam("AYongjin", product.AYongjin);
    q.SetParam("ATuiCount", product.ATuiCount);
    q.ExecSQL();
    q.Close();
    m_stored = true;
    exists.Close();
}
