#pragma once

#include <QtGlobal>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

// A worker: runs one task record on a thread of its own and then ends. Created suspended; the
// pool sets its fields and resumes it. Its thread body runs BeforeRun, Run (exceptions dropped)
// and AfterRun; then it asks for the worker that takes its slot next (NextWorker), which runs on
// the same thread right after it, so a record waits for no other thread. Each ended worker's
// termination notice runs on the window thread, in the order they ended, and the worker is freed
// there. Threads come from a process-wide set that keeps ended threads for the next workers, so a
// worker costs no thread creation.
class TThreadTask {
  public:
    TThreadTask();
    virtual ~TThreadTask();
    TThreadTask(const TThreadTask&) = delete;
    TThreadTask& operator=(const TThreadTask&) = delete;

    int TaskId = -1;
    int Slot = -1;
    // Unique for the life of the process, unlike an address, which a later worker may reuse
    // while its pool's running list still holds an entry of the earlier one.
    const quint64 Handle;
    // The termination notice handler; runs on the window thread once the run has ended.
    std::function<void(TThreadTask* sender)> OnTerminate;
    // On the worker's thread once its run has ended and before its termination notice is sent:
    // the worker that takes its slot next, created and prepared, or none.
    std::function<std::unique_ptr<TThreadTask>()> NextWorker;

    // Starts a suspended worker, which from then on owns itself.
    static void Resume(std::unique_ptr<TThreadTask> worker);
    // The end of the program, on the window thread before the application object goes: every
    // running worker is asked to end and its request cut, hand-overs are dropped from then on,
    // and the call returns when every worker thread has finished (window events are handled
    // meanwhile, so a worker blocked in a hand-over gets free).
    static void ShutdownWorkers();
    // Workers made and not yet freed, in the whole process: once it is back where it was, every
    // worker of a run has ended and nothing of it can still report.
    static int Existing();
    // The terminate request: only sets the flag that the worker's own code may read.
    void Terminate() { m_terminated = true; }
    bool Terminated() const { return m_terminated; }
    // Window thread: cut short what the worker is blocked in. Does nothing by default.
    virtual void Abort() {}

  protected:
    // On the window thread, as the termination notice arrives and before its handler runs: what
    // the worker left to be told at its end. Not at the end of the program.
    virtual void Settle() {}
    virtual void BeforeRun() {}
    virtual void Run() = 0;
    virtual void AfterRun() {}

  private:
    friend void SettleAndNotify(TThreadTask* sender);
    friend void RunOnThisThread(std::shared_ptr<TThreadTask> worker);
    void Execute();

    std::atomic<bool> m_terminated{false};
};
