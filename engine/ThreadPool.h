#pragma once

#include <QObject>
#include <QPointer>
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

// A batch of task records run on up to ThreadCount workers at once, the last queued record
// first; each ended worker's slot gets the next record, and the run ends with OnFinished, or
// with OnTerminated after Stop. Everything here runs on the window thread; workers only clear
// their running entry (under the running list's lock) and send their termination notice.
// The queue's lock is always taken before the running list's lock, never the other way.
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
    // The termination notice of a worker; settles the first inactive running entry.
    void WorkerDone(TThreadTask* sender);

    // Creates a worker of the pool's class, suspended.
    WorkerFactory WorkerClass;
    int ThreadCount = 1;
    PoolEvent OnTerminated;
    PoolEvent OnFinished;
    // A worker's run has ended (its record done or cut); runs before the slot is settled.
    PoolEvent OnWorkerEnded;

    bool AllDispatched() const { return m_allDispatched; }
    bool Finished() const { return m_finished; }
    bool Stopped() const { return m_stopped; }
    int QueuedCount();
    int RunningCount();

  protected:
    // Copies the settings and the record's payload into the worker just created in slot.
    virtual void PrepareWorker(int slot, TTaskRecord& record) = 0;
    // Creates a worker of WorkerClass, suspended, and puts it into the slot.
    virtual std::unique_ptr<TThreadTask> CreateWorker(int slot);

    TThreadTask* WorkerAt(int slot) const;

  private:
    void StartWorkers();
    void Dispatch(int slot);

    bool m_allDispatched = false;
    bool m_finished = false;
    bool m_stopped = false;
    // A freed worker reads as an empty slot, so Stop never reaches a worker that is gone.
    std::vector<QPointer<TThreadTask>> m_workers;
    std::shared_ptr<TRunningList> m_running;
    std::mutex m_tasksLock;
    std::list<TTaskRecord> m_tasks;
};
