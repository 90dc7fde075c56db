#include "affiliate/CodeFetchRun.h"

#include "affiliate/AffiliateTexts.h"
#include "store/Statements.h"
#include "store/TextFunctions.h"
#include "store/dm.h"

using namespace AffiliateTexts;

namespace {

QString Why(const QString& reason) {
    return reason.isEmpty() ? QString() : "（" + reason + "）";
}

}  // namespace

TCodeFetchRun::TCodeFetchRun(TWindow& window, TDM1& dm)
    : TRun(window, TWindow::TLog::Browser), m_dm(dm) {}

std::vector<TCaiJiRecord> TCodeFetchRun::ProductsToFetch(qint64 group) {
    // The rows are read whole before any event is handled: a command run meanwhile may use the
    // same statement object.
    std::vector<TCaiJiRecord> products;
    TQuery& q = m_dm.qry1;
    q.Clear();
    q.Add(Sql::ProductsToFetch(group));
    q.Open();
    for (q.First(); !q.Eof(); q.Next()) {
        TCaiJiRecord r;
        r.AId = q.FieldByName("AId").toLongLong();
        r.ATitle = q.FieldByName("ATitle").toString();
        r.ADetailLink = q.FieldByName("ADetailLink").toString();
        r.ATaokeCode = q.FieldByName("ATaokeCode").toString();
        r.IsChuli = q.FieldByName("IsChuli").toInt() != 0;
        r.IsShop = q.FieldByName("IsShop").toInt() != 0;
        r.AImageLink = q.FieldByName("AImageLink").toString();
        r.APrice = q.FieldByName("APrice").toString();
        products.push_back(std::move(r));
    }
    q.Close();
    return products;
}

int TCodeFetchRun::Start(qint64 group, const QString& cookie, bool forceUpdate) {
    if (m_pool) {
        return 0;  // one fetch at a time; the running one keeps its group and cookie
    }
    BeginRun();
    TCaiJiStatePool& pool = m_pool.Create();
    pool.ReadTimeout = ReadTimeout;
    pool.ThreadCount = Workers;
    pool.Cookie = cookie;
    pool.ForceUpdate = forceUpdate;
    pool.OnResult =
        WhileAlive([this](const QString& text, bool, TAdvThreadTask*) { OnCodeReport(text); });
    pool.OnFinished = [this](TThreadPool*) { OnCodeDone(); };
    pool.OnTerminated = [this](TThreadPool*) { OnCodeStopped(); };

    int queued = 0;
    std::vector<TCaiJiRecord> products;
    try {
        products = ProductsToFetch(group);
    } catch (...) {
        m_pool.Release();
        throw;
    }
    // The statement lists the highest key first and the pool dispatches the last queued record
    // first, so products are fetched from the lowest key upwards.
    for (TCaiJiRecord& product : products) {
        if (StopRequested()) {
            break;
        }
        try {
            m_pool->AddTask(queued, std::make_unique<TCaiJiRecord>(std::move(product)));
            ++queued;
        } catch (...) {
        }
        Pump();
    }
    if (StopRequested()) {
        // Stop came while the feed was queueing: no worker starts.
        m_pool.Release();
        Finish(kCodesStopped);
        return 0;
    }
    if (queued == 0) {
        // A pool started empty would never end its run.
        m_pool.Release();
        m_window.ShowInfo(kNothingToAnalyse);
        m_window.SetHarvestRunning(false);
        return 0;
    }
    Log(kCodesStarted);
    m_pool->Start();
    BeginProgress(queued);
    return queued;
}

void TCodeFetchRun::OnCodeReport(const QString& text) {
    if (text.isEmpty()) {
        return;
    }
    const QStringList parts = SplitText(text, kSeparator);
    if (parts.size() <= 2) {
        return;
    }
    bool ok = false;
    const qint64 id = parts[0].trimmed().toLongLong(&ok);
    const QString& outcome = parts[1];
    const QString title = parts.value(2);
    if (!ok) {
        return;
    }
    if (outcome == kOutcomeError) {
        Log(kCodeError + title);
        CountDone(false);
    } else if (outcome == kOutcomeUnstored) {
        Log(kCodeUnstored + title + Why(parts.value(3)));
        CountDone(false);
    } else if (outcome == kOutcomeGet) {
        const QString link = parts.value(3);
        const QString block = parts.value(4);
        bool stored = false;
        TQuery& q = m_dm.qry1;
        try {
            q.Clear();
            if (!link.isEmpty() && !block.isEmpty()) {
                q.Add(Sql::FetchSucceeded(id));
                q.SetParam("ATaokeLink", link);
                q.SetParam("AHtmlContent", block);
                q.ExecSQL();
                Log(kCodeSucceeded + title);
                stored = true;
            } else {
                q.Add(Sql::FetchFailed(id));
                q.ExecSQL();
                Log(kCodeFailed + title);
            }
            q.Close();
        } catch (const std::exception& e) {
            // The product keeps its old state and is taken again by the next run.
            q.Close();
            stored = false;
            Log(kCodeUnstored + title + Why(QString::fromUtf8(e.what())));
        }
        CountDone(stored);
    } else {
        return;
    }
    Pump();
}

void TCodeFetchRun::OnCodeDone() {
    m_pool.Release();
    Finish(kCodesDone);
}

void TCodeFetchRun::OnCodeStopped() {
    m_pool.Release();
    Finish(kCodesStopped);
}

void TCodeFetchRun::Finish(const QString& closingLine) {
    EndProgress();
    Log(closingLine);
    m_window.SetHarvestRunning(false);
}

void TCodeFetchRun::Stop() {
    if (!m_pool) {
        return;
    }
    RequestStop();
    m_pool.Stop();
}
