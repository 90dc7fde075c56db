#include "engine/ThreadPool.h"

TThreadPool::TThreadPool() : m_running(std::make_shared<TRunningList>()) {}

TThreadPool::~TThreadPool() {
    {
        std::lock_guard<std::mutex> lock(m_tasksLock);
        while (!m_tasks.empty()) {
            m_tasks.pop_back();
        }
    }
    std::lock_guard<std::mutex> lock(m_running->Lock);
    m_running->Entries.clear();
}

void TThreadPool::AddTask(int id, std::unique_ptr<TTaskPayload> data) {
    std::lock_guard<std::mutex> lock(m_tasksLock);
    m_tasks.push_back(TTaskRecord{id, std::move(data)});
}

int TThreadPool::QueuedCount() {
    std::lock_guard<std::mutex> lock(m_tasksLock);
    return static_cast<int>(m_tasks.size());
}

int TThreadPool::RunningCount() {
    std::lock_guard<std::mutex> lock(m_running->Lock);
    return static_cast<int>(m_running->Entries.size());
}

void TThreadPool::Start() {
    if (ThreadCount > 0) {
        StartWorkers();
    }
}

void TThreadPool::StartWorkers() {
    {
        std::lock_guard<std::mutex> lock(m_tasksLock);
        const int queued = static_cast<int>(m_tasks.size());
        if (queued < ThreadCount) {
            ThreadCount = queued;
        }
    }
    m_workers.assign(static_cast<size_t>(ThreadCount), nullptr);
    for (int slot = 0; slot < ThreadCount; ++slot) {
        Dispatch(slot);
    }
}

std::unique_ptr<TThreadTask> TThreadPool::CreateWorker(int slot) {
    std::unique_ptr<TThreadTask> worker = WorkerClass();
    m_workers[static_cast<size_t>(slot)] = worker.get();
    return worker;
}

TThreadTask* TThreadPool::WorkerAt(int slot) const {
    return m_workers[static_cast<size_t>(slot)].data();
}

void TThreadPool::Dispatch(int slot) {
    std::lock_guard<std::mutex> tasksLock(m_tasksLock);
    if (m_tasks.empty()) {
        return;
    }
    TTaskRecord& record = m_tasks.back();
    std::unique_ptr<TThreadTask> created = CreateWorker(slot);
    TThreadTask* worker = created.get();
    worker->Slot = slot;
    worker->TaskId = record.Id;
    worker->RunningList = m_running;
    QPointer<TThreadPool> pool(this);
    worker->OnTerminate = [pool](TThreadTask* sender) {
        if (pool) {
            pool->WorkerDone(sender);
        }
    };
    PrepareWorker(slot, record);
    const int id = record.Id;
    m_tasks.pop_back();
    if (m_tasks.empty()) {
        m_allDispatched = true;
    }
    {
        std::lock_guard<std::mutex> runningLock(m_running->Lock);
        m_running->Entries.push_back(TRunningEntry{worker->Handle, true, slot, id});
    }
    TThreadTask::Resume(std::move(created));
}

void TThreadPool::WorkerDone(TThreadTask*) {
    if (OnWorkerEnded) {
        OnWorkerEnded(this);
    }
    int slot = -1;
    {
        std::lock_guard<std::mutex> lock(m_running->Lock);
        auto& entries = m_running->Entries;
        for (auto it = entries.begin(); it != entries.end(); ++it) {
            if (!it->Active) {
                slot = it->Slot;
                entries.erase(it);
                if (ThreadCount > 1 ? entries.empty()
                                    : (ThreadCount == 1 && (m_allDispatched || m_stopped))) {
                    m_finished = true;
                }
                if (slot >= 0 && static_cast<size_t>(slot) < m_workers.size()) {
                    m_workers[static_cast<size_t>(slot)] = nullptr;
                }
                break;
            }
        }
    }
    if (m_finished) {
        // The handler may free this pool: it is the pool's last act.
        const PoolEvent event = m_stopped ? OnTerminated : (m_allDispatched ? OnFinished : nullptr);
        if (event) {
            event(this);
        }
        return;
    }
    if (slot >= 0 && !m_stopped) {
        Dispatch(slot);
    }
}

void TThreadPool::Stop() {
    m_stopped = true;
    for (const QPointer<TThreadTask>& worker : m_workers) {
        if (!worker) {
            continue;
        }
        try {
            worker->Terminate();
        } catch (...) {
            continue;
        }
        try {
            worker->Abort();
        } catch (...) {
        }
    }
}
