#include "engine/Run.h"

#include <QScopeGuard>

TRun::TRun(TWindow& window, TWindow::TLog log) : m_window(window), m_log(log) {}

TRun::~TRun() {
    // The running requests are cut; the workers' reports then find the run gone.
    if (m_pool) {
        m_pool->Stop();
    }
}

int& TRun::PumpDepth() {
    static int depth = 0;  // window thread only
    return depth;
}

void TRun::Pump() {
    int& depth = PumpDepth();
    if (depth > 0) {
        return;
    }
    ++depth;
    const auto leave = qScopeGuard([&depth] { --depth; });
    m_window.ProcessEvents();
}

void TRun::Begin() {
    m_heldEnd.reset();
    m_stopRequested = false;
    m_result = TRunResult{};
    m_progress = TRunProgress{};
    m_running = true;
    m_open = true;
    emit RunningChanged(true);
}

void TRun::End(TRunResult::TEnd end, const QString& closingLine) {
    if (!m_open) {
        return;
    }
    m_open = false;
    EndProgress();
    if (!closingLine.isEmpty()) {
        Log(ClosingLine(closingLine));
    }
    m_running = false;
    m_result.End = end;
    m_result.Progress = m_progress;
    const TRunResult result = m_result;
    emit RunningChanged(false);
    emit Finished(result);
}

void TRun::Stop() {
    bool others = false;
    for (const QPointer<TRun>& other : m_alsoStops) {
        others = others || (other && other->Running());
    }
    OnStop(m_running || others);
    if (m_running) {
        m_stopRequested = true;
        if (m_pool) {
            m_pool->Stop();
        }
    } else if (!others) {
        // Nothing runs: the buttons go back to idle whatever they showed.
        emit RunningChanged(false);
    }
    for (const QPointer<TRun>& other : m_alsoStops) {
        if (other && other->Running()) {
            other->Stop();
        }
    }
}

void TRun::Attempt(const std::function<void()>& step) {
    try {
        step();
    } catch (const std::exception& e) {
        m_heldEnd.reset();
        ReleasePool();
        EndProgress();
        // Nothing is left to stop while the message is shown.
        m_running = false;
        ShowError(QString::fromUtf8(e.what()));
        End(TRunResult::TEnd::Failed);
    }
}

void TRun::AdoptPool(std::unique_ptr<TThreadPool> pool, TPhaseEnding ending) {
    ReleasePool();
    m_ending = std::move(ending);
    // The pool's last event: the handler runs inside it and frees it later.
    pool->OnFinished = [this](TThreadPool*) { EndPhase(TPhaseEnd::Done); };
    pool->OnTerminated = [this](TThreadPool*) { EndPhase(TPhaseEnd::Stopped); };
    m_pool = std::move(pool);
}

void TRun::EndPhase(TPhaseEnd end) {
    if (end != TPhaseEnd::Nothing && HoldsPhaseEnd()) {
        // The finished pool stays until the phase ends.
        m_heldEnd = end;
        return;
    }
    m_heldEnd.reset();
    ReleasePool();
    const TPhaseEnding ending = std::move(m_ending);
    m_ending = {};
    switch (end) {
        case TPhaseEnd::Nothing:
            // Nothing is left to stop while the message is shown.
            m_running = false;
            if (!ending.NothingInfo.isEmpty()) {
                m_window.ShowInfo(ending.NothingInfo);
            }
            if (!ending.NothingLine.isEmpty()) {
                Log(ending.NothingLine);
            }
            End(TRunResult::TEnd::Nothing);
            return;
        case TPhaseEnd::Stopped:
            End(TRunResult::TEnd::Stopped, ending.StoppedLine);
            return;
        case TPhaseEnd::Done:
            if (ending.OnDone) {
                Attempt(ending.OnDone);
            } else {
                End(TRunResult::TEnd::Done, ending.DoneLine);
            }
            return;
    }
}

void TRun::EndHeldPhase() {
    if (m_heldEnd) {
        EndPhase(*m_heldEnd);
    }
}

void TRun::FeedEnded(int queued, int total, const QString& startedLine) {
    if (StopRequested()) {
        // Stop came while the feed was queueing: no worker starts.
        EndPhase(TPhaseEnd::Stopped);
    } else if (queued == 0) {
        // A pool started empty would never end its phase.
        EndPhase(TPhaseEnd::Nothing);
    } else {
        m_pool->Start();
        if (!startedLine.isEmpty()) {
            Log(startedLine);
        }
        BeginProgress(total >= 0 ? total : queued);
    }
}

void TRun::ReleasePool() {
    // The deletion waits until the event that released the pool has returned into it.
    if (m_pool) {
        m_pool.release()->deleteLater();
    }
}

void TRun::BeginProgress(int queued) {
    m_progress = TRunProgress{};
    m_progress.Queued = queued;
    m_progress.Active = true;
    m_clock.start();
    Show();
}

void TRun::CountDone(bool stored) {
    ++m_progress.Done;
    ++(stored ? m_progress.Stored : m_progress.Failed);
    Show();
}

void TRun::CountRecordDone() {
    ++m_progress.Done;
    Show();
}

void TRun::CountOutcome(bool stored) {
    ++(stored ? m_progress.Stored : m_progress.Failed);
    Show();
}

void TRun::CountUnknown() {
    ++m_progress.Unknown;
    Show();
}

void TRun::CountRetry() {
    ++m_progress.Retried;
    Show();
}

void TRun::EndProgress() {
    if (!m_progress.Active) {
        return;
    }
    m_progress.Active = false;
    Show();
}

void TRun::Show() {
    m_progress.ElapsedMs = m_clock.isValid() ? m_clock.elapsed() : 0;
    emit ProgressChanged(m_progress);
}

void ShowRunIn(TRun& run, TWindow& window) {
    const TWindow::TLog log = run.LogChannel();
    QObject::connect(&run, &TRun::LogLine, &run,
                     [&window, log](const QString& line) { window.Log(log, line); });
    QObject::connect(
        &run, &TRun::ProgressChanged, &run,
        [&window, log](const TRunProgress& progress) { window.ShowProgress(log, progress); });
}
