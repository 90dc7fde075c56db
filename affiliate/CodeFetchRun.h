#pragma once

#include <QString>
#include <vector>

#include "affiliate/CaiJiState.h"
#include "engine/Run.h"

class TDM1;

// The affiliate code fetch: every unprocessed product of a group on up to 30 workers, each
// asking the affiliate host for the product's code page with the log-in cookie, the report
// handler storing link and HTML block (or marking the product failed) through qry1. Progress
// and log lines go to the browser tab's log; the harvest buttons come back to idle when the run
// ends. Started by a harvest in the window, or on its own by the headless program. Window thread
// only, like every run.
class TCodeFetchRun : public TRun {
  public:
    TCodeFetchRun(TWindow& window, TDM1& dm);

    // The read time-out of every request (50000 ms in the program; tests shorten it).
    int ReadTimeout = 50000;
    // Workers at once (30 in the program; a test that watches the dispatch order takes one).
    int Workers = 30;

    // Creates the pool with the cookie string and the force-update flag, queues the group's
    // unprocessed products, lowest key dispatched first, and starts. Returns the number queued;
    // with none, says "没有可以分析的任务！" and sets the harvest buttons back to idle.
    int Start(qint64 group, const QString& cookie, bool forceUpdate);
    void Stop();
    bool Running() const override { return static_cast<bool>(m_pool); }

    // The report handler, on the window thread.
    void OnCodeReport(const QString& text);

  private:
    void OnCodeDone();
    void OnCodeStopped();
    void Finish(const QString& closingLine);
    std::vector<TCaiJiRecord> ProductsToFetch(qint64 group);

    TDM1& m_dm;
    TPoolSlot<TCaiJiStatePool> m_pool;
};
