#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "engine/JobPool.h"
#include "engine/Window.h"

// What a run has counted so far, from the reports its handlers took on the window thread.
struct TRunProgress {
    int Queued = 0;
    int Done = 0;
    int Stored = 0;
    int Failed = 0;
    int Unknown = 0;  // outcomes that cannot be known (a post whose answer never came whole)
    int Retried = 0;  // requests tried again after a transient failure
    qint64 ElapsedMs = 0;
    bool Active = false;  // false once the run has ended

    double Rate() const { return ElapsedMs > 0 ? Done * 1000.0 / ElapsedMs : 0.0; }
};

// How a run ended, as its Finished signal tells it.
struct TRunResult {
    enum class TEnd {
        Done,     // every record went through
        Stopped,  // Stop ended it; what was cut short stays unprocessed
        Nothing,  // there was nothing to do
        Failed,   // an error ended it (the general error message was shown)
    };
    TEnd End = TEnd::Done;
    TRunProgress Progress;  // of the last phase
    // Records neither stored nor marked (a site not reached, a file or a statement that failed):
    // the next run takes them again.
    int Unstored = 0;
    bool Unreachable = false;  // a site could not be reached
};

// What the end of a phase says, and where the run goes on: kept while the phase's pool runs.
struct TPhaseEnding {
    // Nothing was queued: the message shown and the line logged; empty texts say nothing.
    QString NothingInfo;
    QString NothingLine;
    // The closing lines.
    QString DoneLine;
    QString StoppedLine;
    // Every record went through: the run goes on here instead of ending.
    std::function<void()> OnDone;
};

// One phase of a run: its records, fed to up to Workers workers of Task, what the run does with
// each report, and what the phase's end says. The run ends with its phase unless OnDone goes on
// to another one.
template <class Task>
struct TPhase : TPhaseEnding {
    std::vector<typename Task::Record> Records;
    typename Task::Settings Settings;
    int Workers = 30;
    // The count the progress starts from; -1: the records queued.
    int Total = -1;
    std::function<void(const typename Task::Report&)> OnReport;
    // A worker's run has ended, with or without a report.
    std::function<void()> OnWorkerEnded;
    // Logged as the workers start; empty: nothing.
    QString StartedLine;
};

// The skeleton of every run: its life cycle from Begin to exactly one End, the pool of its
// current phase (created, fed, started and freed here alone), the three ways a feed ends
// (stopped while queueing, nothing queued, workers started), the liveness guard its workers'
// handlers pass, the event pump that only the outermost handler runs, Stop (also of the runs
// it was told to stop with it), and the progress counts. The window, veltro-cli and the tests
// learn of a run only through its signals. A run is built, started and freed on the window
// thread; workers reach it only through report handlers that find it alive.
class TRun : public QObject {
    Q_OBJECT
  public:
    TRun(TWindow& window, TWindow::TLog log);
    ~TRun() override;

    bool Running() const { return m_running; }
    const TRunProgress& Progress() const { return m_progress; }
    bool StopRequested() const { return m_stopRequested; }
    int Unstored() const { return m_result.Unstored; }
    // How the last run ended.
    const TRunResult& Result() const { return m_result; }
    bool Unreachable() const { return m_result.Unreachable; }
    // The log the run writes; where a command's error text goes.
    TWindow::TLog LogChannel() const { return m_log; }

    // No further record is dispatched, the requests under way are cut (a job may finish what
    // must not be cut), and the run ends once its workers have; the runs added with AlsoStop
    // are stopped too. Stopping an idle run only says so.
    void Stop();
    // Stopping this run stops that one as well (the harvest's code fetch).
    void AlsoStop(TRun& other) { m_alsoStops.emplace_back(&other); }

    // The read time-out of every request (50000 ms in the program; tests shorten it).
    int ReadTimeout = 50000;
    // How often a request that failed transiently is tried again (see THTTPtask::Retries).
    int Retries = 2;

    // True while some run's handler or feed is handling window events: freeing a run or the
    // store now would pull them from under it.
    static bool Pumping() { return PumpDepth() > 0; }

  signals:
    void RunningChanged(bool running);
    // The counts changed, or the phase ended (!progress.Active). Often: show it sparingly.
    void ProgressChanged(const TRunProgress& progress);
    void LogLine(const QString& message);
    void Finished(const TRunResult& result);

  protected:
    // The run begins: counts and the stop request start afresh, RunningChanged(true).
    void Begin();
    // The run ends, once: the progress closes, the closing line (if any) is logged,
    // RunningChanged(false) and Finished follow.
    void End(TRunResult::TEnd end, const QString& closingLine = {});

    // Creates the phase's pool, feeds it (events are handled between records; Stop ends the
    // feed), and then either starts the workers or, when stopped or empty, frees the pool and
    // ends the phase at once; otherwise the pool's own end ends it.
    template <class Task>
    void RunPhase(TPhase<Task> phase);

    // Runs a step of the run; an error it raises shows the general error message and ends the
    // run as failed.
    void Attempt(const std::function<void()>& step);

    // What the run says when Stop comes; anyRunning: this run or one it stops with it runs.
    virtual void OnStop(bool anyRunning) { (void)anyRunning; }
    // The phase's workers have ended (all done, or stopped): true holds the phase's end while
    // work of the run's own is still under way; the run calls EndHeldPhase once it is done.
    virtual bool HoldsPhaseEnd() const { return false; }
    // The held phase ends now, unless the run still holds it; nothing when none is held.
    void EndHeldPhase();
    // The run's closing line as logged; a run may add what it counted.
    virtual QString ClosingLine(const QString& line) const { return line; }
    // A reason in the brackets of a log line, or nothing.
    static QString Why(const QString& reason) {
        return reason.isEmpty() ? QString() : "（" + reason + "）";
    }

    // Lets the window handle pending events. Events handled here may run another worker's
    // report, whose handler would pump again and keep the first worker waiting until the whole
    // chain has returned: only the outermost handler of any run pumps.
    void Pump();

    void BeginProgress(int queued);
    void CountDone(bool stored);
    // For runs whose records each bring several outcomes: a record done, and one outcome.
    void CountRecordDone();
    void CountOutcome(bool stored);
    void CountUnknown();
    void CountRetry();
    void EndProgress();

    void NoteUnstored() { ++m_result.Unstored; }
    void NoteUnreachable() { m_result.Unreachable = true; }

    // The general error message, with the error's own text in the run's log.
    void ShowError(const QString& detail) { m_window.ShowSystemError(m_log, detail); }
    void Log(const QString& message) { emit LogLine(message); }

    TWindow& m_window;

  private:
    enum class TPhaseEnd { Done, Stopped, Nothing };

    // A handler that reaches this run only while it lives; workers keep copies of it.
    template <typename Handler>
    auto WhileAlive(Handler handler) const {
        return [alive = std::weak_ptr<const int>(m_alive),
                handler = std::move(handler)](auto&&... args) {
            if (alive.lock()) {
                handler(std::forward<decltype(args)>(args)...);
            }
        };
    }
    void AdoptPool(std::unique_ptr<TThreadPool> pool, TPhaseEnding ending);
    // The feed has queued this many records: starts the workers, or frees the pool and ends
    // the phase at once (stopped while queueing, or empty).
    void FeedEnded(int queued, int total, const QString& startedLine);
    void EndPhase(TPhaseEnd end);
    void ReleasePool();
    static int& PumpDepth();
    void Show();

    const TWindow::TLog m_log;
    std::shared_ptr<const int> m_alive = std::make_shared<const int>(0);
    std::unique_ptr<TThreadPool> m_pool;
    TPhaseEnding m_ending;
    std::optional<TPhaseEnd> m_heldEnd;
    std::vector<QPointer<TRun>> m_alsoStops;  // a run freed first reads as null
    bool m_running = false;                   // begun and still to be stopped
    bool m_open = false;                      // begun and not yet ended
    bool m_stopRequested = false;
    TRunProgress m_progress;
    TRunResult m_result;
    QElapsedTimer m_clock;
};

template <class Task>
void TRun::RunPhase(TPhase<Task> phase) {
    auto pool = std::make_unique<TJobPool<Task>>();
    TJobPool<Task>& jobs = *pool;
    jobs.ThreadCount = phase.Workers;
    jobs.ReadTimeout = ReadTimeout;
    jobs.Retries = Retries;
    jobs.Shared = std::move(phase.Settings);
    jobs.OnReport = WhileAlive(
        [this, handler = std::move(phase.OnReport)](const typename Task::Report& report) {
            // A handler's failure stays here: the worker waiting for it goes on with its record.
            try {
                if (handler) {
                    handler(report);
                }
                Pump();
            } catch (...) {
            }
        });
    jobs.OnNote = WhileAlive([this](const QString& line) { Log(line); });
    jobs.OnRetry = WhileAlive([this](const QString& line) {
        Log(line);
        CountRetry();
    });
    if (phase.OnWorkerEnded) {
        jobs.OnWorkerEnded =
            WhileAlive([handler = std::move(phase.OnWorkerEnded)](TThreadPool*) { handler(); });
    }
    AdoptPool(std::move(pool), std::move(static_cast<TPhaseEnding&>(phase)));
    int queued = 0;
    for (typename Task::Record& record : phase.Records) {
        if (StopRequested()) {
            break;
        }
        jobs.Add(std::move(record));
        ++queued;
        Pump();
    }
    FeedEnded(queued, phase.Total, phase.StartedLine);
}

// Shows a run's log lines and progress in the window's log of the run (the headless program
// and the tests; the main window connects its widgets itself).
void ShowRunIn(TRun& run, TWindow& window);
