#pragma once

#include <QString>

#include "affiliate/CodeFetchTask.h"
#include "engine/Run.h"

class TStore;

// The affiliate code fetch: every unprocessed product of a group on up to 30 workers, each
// asking the affiliate host for the product's code page with the log-in cookie, the report
// handler storing link and HTML block (or marking the product failed). Its log is the browser
// tab's. Started by a harvest in the window, or on its own by the headless program. Window
// thread only, like every run.
class TCodeFetchRun : public TRun {
  public:
    TCodeFetchRun(TWindow& window, TStore& store);

    // Workers at once (30 in the program; a test that watches the dispatch order takes one).
    int Workers = 30;

    // Queues the group's unprocessed products with the cookie string and the force-update flag,
    // lowest key dispatched first, and starts. Returns the number queued; with none, says
    // "没有可以分析的任务！" and ends.
    int Start(qint64 group, const QString& cookie, bool forceUpdate);

    // The report handler, on the window thread.
    void OnCodeReport(const TCodeFetchReport& report);

  private:
    TStore& m_store;
};
