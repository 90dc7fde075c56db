#pragma once

#include <QString>
#include <QThread>
#include <functional>
#include <list>
#include <memory>
#include <mutex>

class TThreadTask;

// One line of a pool's running list: a dispatched worker that has not yet been settled.
struct TRunningEntry {
    const TThreadTask* Thread = nullptr;  // the worker finds its own entry by it
    bool Active = true;                   // cleared by the worker as the last act of its run
    int Slot = -1;
    int TaskId = -1;
};

// The running list, shared by the pool (window thread) and its workers, always under Lock.
struct TRunningList {
    std::mutex Lock;
    std::list<TRunningEntry> Entries;
};

// A worker: one thread that runs one task record and then ends. Created suspended; the pool
// sets its fields and resumes it. Its thread body runs BeforeRun, Run (exceptions dropped) and
// AfterRun, clears its running entry's Active flag, then hands its termination notice to the
// window thread and waits for it; the object frees itself afterwards (on the window thread).
class TThreadTask : public QThread {
    Q_OBJECT
public:
    TThreadTask();
    ~TThreadTask() override;

    std::shared_ptr<TRunningList> RunningList;
    int TaskId = -1;
    int Slot = -1;
    // The termination notice handler; runs on the window thread once the run has ended.
    std::function<void(TThreadTask* sender)> OnTerminate;

    // Starts the suspended worker.
    void Resume() { start(); }
    // The terminate request: only sets the flag that the worker's own code may read.
    void Terminate() { requestInterruption(); }
    bool Terminated() const { return isInterruptionRequested(); }
    // Window thread: cut short what the worker is blocked in. Does nothing by default.
    virtual void Abort() {}

protected:
    virtual void BeforeRun() {}
    virtual void Run() = 0;
    virtual void AfterRun() {}

private:
    void run() final;  // the thread body: Execute, then the termination notice
    void Execute();
    void MarkInactive();
};

// A worker that hands texts to the window thread: ReportStatus (text) and ReportResult (text,
// success) each wait until the handler has run there, so one worker's texts arrive in order.
class TAdvThreadTask : public TThreadTask {
    Q_OBJECT
public:
    using StatusHandler = std::function<void(const QString& text, TAdvThreadTask* sender)>;
    using ResultHandler =
        std::function<void(const QString& text, bool success, TAdvThreadTask* sender)>;

    QString ReportText;
    bool ReportSuccess = false;
    StatusHandler OnStatus;
    ResultHandler OnResult;
    QString Response;

protected:
    void ReportStatus(const QString& text);
    void ReportResult(const QString& text, bool success);
};
