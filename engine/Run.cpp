#include "engine/Run.h"

#include <QScopeGuard>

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

void TRun::EndProgress() {
    if (!m_progress.Active) {
        return;
    }
    m_progress.Active = false;
    Show();
}

void TRun::Show() {
    m_progress.ElapsedMs = m_clock.isValid() ? m_clock.elapsed() : 0;
    m_window.ShowProgress(m_log, m_progress);
}
