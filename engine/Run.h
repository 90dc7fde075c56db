#pragma once

#include <QElapsedTimer>
#include <memory>
#include <utility>

#include "engine/Window.h"

// What a run has counted so far, from the reports its handlers took on the window thread.
struct TRunProgress {
    int Queued = 0;
    int Done = 0;
    int Stored = 0;
    int Failed = 0;
    qint64 ElapsedMs = 0;
    bool Active = false;  // false once the run has ended

    double Rate() const { return ElapsedMs > 0 ? Done * 1000.0 / ElapsedMs : 0.0; }
};

// The pool of one phase of a run: created at the phase's start, released by the handler of its
// own last event, stopped and freed with the run. Window thread only.
template <class Pool>
class TPoolSlot {
  public:
    TPoolSlot() = default;
    TPoolSlot(const TPoolSlot&) = delete;
    TPoolSlot& operator=(const TPoolSlot&) = delete;
    // The running requests are cut; the workers' reports then find the run gone.
    ~TPoolSlot() { Stop(); }

    Pool& Create() {
        if (!m_pool) {
            m_pool = std::make_unique<Pool>();
        }
        return *m_pool;
    }
    // The deletion waits until the event that released the pool has returned into it.
    void Release() {
        if (m_pool) {
            m_pool.release()->deleteLater();
        }
    }
    void Stop() {
        if (m_pool) {
            m_pool->Stop();
        }
    }
    Pool* operator->() const { return m_pool.get(); }
    explicit operator bool() const { return m_pool != nullptr; }

  private:
    std::unique_ptr<Pool> m_pool;
};

// What every run shares: the window and the status log it writes, the liveness token that its
// workers' handlers check, the event pump that only the outermost handler runs, the stop
// request that feeds and handlers look at, and the progress counters shown in the window.
// A run is built, started and freed on the window thread; workers reach it only through
// handlers wrapped by WhileAlive.
class TRun {
  public:
    TRun(TWindow& window, TWindow::TLog log) : m_window(window), m_log(log) {}
    virtual ~TRun() = default;
    TRun(const TRun&) = delete;
    TRun& operator=(const TRun&) = delete;

    virtual bool Running() const = 0;
    const TRunProgress& Progress() const { return m_progress; }
    bool StopRequested() const { return m_stopRequested; }

    // True while some run's handler or feed is handling window events: freeing a run or the
    // store now would pull them from under it.
    static bool Pumping() { return PumpDepth() > 0; }

  protected:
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

    // Lets the window handle pending events. Events handled here may run another worker's
    // report, whose handler would pump again and keep the first worker waiting until the whole
    // chain has returned: only the outermost handler of any run pumps.
    void Pump();

    void BeginRun() { m_stopRequested = false; }
    void RequestStop() { m_stopRequested = true; }

    // A phase with this many records begins: counts start again from zero.
    void BeginProgress(int queued);
    void CountDone(bool stored);
    // For runs whose records each bring several outcomes: a record done, and one outcome.
    void CountRecordDone();
    void CountOutcome(bool stored);
    void EndProgress();

    // The general error message, with the error's own text in the run's log.
    void ShowError(const QString& detail) { m_window.ShowSystemError(m_log, detail); }
    void Log(const QString& message) { m_window.Log(m_log, message); }

    TWindow& m_window;
    const TWindow::TLog m_log;

  private:
    static int& PumpDepth();
    void Show();

    std::shared_ptr<const int> m_alive = std::make_shared<const int>(0);
    bool m_stopRequested = false;
    TRunProgress m_progress;
    QElapsedTimer m_clock;
};
