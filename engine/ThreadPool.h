#pragma once

#include <QObject>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/ThreadTask.h"

// The payload block of a queued task; each job defines its own.
struct TTaskPayload {
    virtual ~TTaskPayload() = default;
};

// One queued task: its number given by the feed and its payload, owned by the queue.
struct TTaskRecord {
    int Id = 0;
    std::unique_ptr<TTaskPayload> Data;
};

class TThreadPool;

// One line of a pool's running list: a dispatched worker whose end has not yet been settled.
struct TRunningEntry {
    quint64 Thread = 0;  // the worker's handle
    int Slot = -1;
    int TaskId = -1;
};

// What a pool shares with its workers' threads, always under Lock: the queue, the running list,
// the worker in each slot, and whether records are still taken out. It outlives the pool while
// workers hold it; Pool is null once the pool is freed.
struct TPoolState {
    std::mutex Lock;
    std::list<TTaskRecord> Tasks;
    std::list<TRunningEntry> Entries;
    // The slot's current worker; cleared on the window thread before that worker is freed.
    std::vector<TThreadTask*> Slots;
    TThreadPool* Pool = nullptr;
    bool Stopped = false;
    bool AllDispatched = false;
};

// A batch of task records run on up to ThreadCount workers at once, the last queued record
// first; each ended worker's slot gets the next record, and the run ends with OnFinished, or
// with OnTerminated after Stop. The pool lives on the window thread, where its events run and
// where it starts its first workers. A worker whose run has ended takes its slot's next record
// on its own thread (through the shared state's lock, with the pool's PrepareWorker, which
// therefore reads only what does not change once the pool has started); the window thread
// refills a slot only when that could not happen. A derived pool's destructor calls Detach
// first, so that no worker thread prepares a worker in a pool half freed.
class TThreadPool : public QObject {
    Q_OBJECT
  public:
    using PoolEvent = std::function<void(TThreadPool* sender)>;
    using WorkerFactory = std::function<std::unique_ptr<TThreadTask>()>;

    TThreadPool();
    ~TThreadPool() override;

    void AddTask(int id, std::unique_ptr<TTaskPayload> data);
    void Start();
    void Stop();
    // The termination notice of a worker: settles its running entry.
    void WorkerDone(TThreadTask* sender);

    // Creates a worker of the pool's class, suspended; called on any of the pool's threads.
    WorkerFactory WorkerClass;
    int ThreadCount = 1;
    PoolEvent OnTerminated;
    PoolEvent OnFinished;
    // A worker's run has ended (its record done or cut); runs before its running entry is
    // settled (the slot refilled, or the pool's end). A failure of it is dropped.
    PoolEvent OnWorkerEnded;

    bool AllDispatched() const;
    bool Finished() const { return m_finished; }
    bool Stopped() const { return m_stopped; }
    int QueuedCount();
    int RunningCount();

  protected:
    // Copies the settings and the record's payload into the worker just created for it. Runs
    // under the shared state's lock, on the window thread or on the thread of the slot's
    // previous worker.
    virtual void PrepareWorker(TThreadTask& worker, TTaskRecord& record) = 0;
    // Workers still running take no further record and tell this pool nothing more; the
    // queued records are freed. Waits for a worker being prepared.
    void Detach();

  private:
    void StartWorkers();
    void Dispatch(int slot);
    // The slot's next worker, made from the last queued record, listed and running-entered;
    // null when nothing is to be taken. Under the state's lock.
    std::unique_ptr<TThreadTask> TakeNext(int slot);
    static std::unique_ptr<TThreadTask> TakeNext(const std::shared_ptr<TPoolState>& state,
                                                 int slot);

    bool m_finished = false;
    bool m_stopped = false;
    const std::shared_ptr<TPoolState> m_state;
};
