#include "engine/ThreadTask.h"

#include "engine/WindowThread.h"

TThreadTask::TThreadTask()
{
    // Free-on-terminate: the object is deleted on the window thread once its thread has ended.
    connect(this, &QThread::finished, this, &QObject::deleteLater);
}

TThreadTask::~TThreadTask() = default;

void TThreadTask::run()
{
    Execute();
    if (OnTerminate) {
        try {
            WindowThread::RunOnWindowThread([this] { OnTerminate(this); });
        } catch (...) {
            // The pool's handler settles its own state; nothing is left to do here.
        }
    }
}

void TThreadTask::Execute()
{
    try {
        BeforeRun();
        try {
            Run();
        } catch (...) {
            // A job's failure ends the worker like any other end.
        }
        AfterRun();
    } catch (...) {
    }
    MarkInactive();
}

void TThreadTask::MarkInactive()
{
    if (!RunningList) {
        return;
    }
    std::lock_guard<std::mutex> lock(RunningList->Lock);
    for (TRunningEntry& entry : RunningList->Entries) {
        if (entry.Thread == this) {
            entry.Active = false;
            break;
        }
    }
}

void TAdvThreadTask::ReportStatus(const QString& text)
{
    ReportText = text;
    WindowThread::RunOnWindowThread([this] {
        if (OnStatus) {
            OnStatus(ReportText, this);
        }
    });
}

void TAdvThreadTask::ReportResult(const QString& text, bool success)
{
    ReportText = text;
    ReportSuccess = success;
    WindowThread::RunOnWindowThread([this] {
        if (OnResult) {
            OnResult(ReportText, ReportSuccess, this);
        }
    });
}
