#include "affiliate/CodeFetchRun.h"

#include "affiliate/AffiliateTexts.h"
#include "store/Products.h"
#include "store/Texts.h"

using namespace AffiliateTexts;

TCodeFetchRun::TCodeFetchRun(TWindow& window, TStore& store)
    : TRun(window, TWindow::TLog::Browser), m_store(store) {}

int TCodeFetchRun::Start(qint64 group, const QString& cookie, bool forceUpdate) {
    if (Running()) {
        return 0;  // one fetch at a time; the running one keeps its group and cookie
    }
    TPhase<TCodeFetchTask> phase;
    // Read before the run begins: a store that fails leaves nothing running.
    phase.Records = Products::ToFetch(m_store, group);
    Begin();
    // The statement lists the highest key first and the pool dispatches the last queued record
    // first, so products are fetched from the lowest key upwards.
    phase.Workers = Workers;
    phase.Settings = {cookie, forceUpdate};
    phase.OnReport = [this](const TCodeFetchReport& report) { OnCodeReport(report); };
    phase.StartedLine = kCodesStarted;
    phase.NothingInfo = kNothingToAnalyse;
    phase.DoneLine = kCodesDone;
    phase.StoppedLine = kCodesStopped;
    RunPhase(std::move(phase));
    return Running() ? Progress().Queued : 0;
}

void TCodeFetchRun::OnCodeReport(const TCodeFetchReport& report) {
    using TOutcome = TCodeFetchReport::TOutcome;
    switch (report.Outcome) {
        case TOutcome::Failed:
            Log(kCodeError + report.Title);
            CountDone(false);
            return;
        case TOutcome::Unstored:
            NoteUnstored();
            Log(kCodeUnstored + report.Title + Why(report.Reason));
            CountDone(false);
            return;
        case TOutcome::Fetched:
            break;
    }
    bool stored = false;
    try {
        if (report.Description) {
            Texts::Save(m_store, Texts::TKind::Detail, report.AId, *report.Description);
        }
        if (!report.Link.isEmpty() && !report.Block.isEmpty()) {
            Products::FetchSucceeded(m_store, report.AId, report.Link, report.Block);
            Log(kCodeSucceeded + report.Title);
            stored = true;
        } else {
            Products::FetchFailed(m_store, report.AId);
            Log(kCodeFailed + report.Title);
        }
    } catch (const std::exception& e) {
        // The product keeps its old state and is taken again by the next run.
        NoteUnstored();
        stored = false;
        Log(kCodeUnstored + report.Title + Why(QString::fromUtf8(e.what())));
    }
    CountDone(stored);
}
