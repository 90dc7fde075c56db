#include "engine/ThreadPool.h"

TThreadPool::TThreadPool() : m_state(std::make_shared<TPoolState>()) {
    m_state->Pool = this;
}

TThreadPool::~TThreadPool() {
    Detach();
}

void TThreadPool::Detach() {
    std::list<TTaskRecord> dropped;
    {
        std::lock_guard<std::mutex> lock(m_state->Lock);
        // Workers still running take nothing more and find no pool to tell.
        m_state->Pool = nullptr;
        m_state->Stopped = true;
        dropped.swap(m_state->Tasks);
        m_state->Entries.clear();
    }
    while (!dropped.empty()) {
        dropped.pop_back();
    }
}

void TThreadPool::AddTask(int id, std::unique_ptr<TTaskPayload> data) {
    std::lock_guard<std::mutex> lock(m_state->Lock);
    m_state->Tasks.push_back(TTaskRecord{id, std::move(data)});
}

bool TThreadPool::AllDispatched() const {
    std::lock_guard<std::mutex> lock(m_state->Lock);
    return m_state->AllDispatched;
}

int TThreadPool::QueuedCount() {
    std::lock_guard<std::mutex> lock(m_state->Lock);
    return static_cast<int>(m_state->Tasks.size());
}

int TThreadPool::RunningCount() {
    std::lock_guard<std::mutex> lock(m_state->Lock);
    return static_cast<int>(m_state->Entries.size());
}

void TThreadPool::Start() {
    if (ThreadCount > 0) {
        StartWorkers();
    }
}

void TThreadPool::StartWorkers() {
    {
        std::lock_guard<std::mutex> lock(m_state->Lock);
        const int queued = static_cast<int>(m_state->Tasks.size());
        if (queued < ThreadCount) {
            ThreadCount = queued;
        }
        m_state->Slots.assign(static_cast<size_t>(ThreadCount), nullptr);
    }
    for (int slot = 0; slot < ThreadCount; ++slot) {
        Dispatch(slot);
    }
}

std::unique_ptr<TThreadTask> TThreadPool::TakeNext(int slot) {
    TPoolState& state = *m_state;
    if (state.Stopped || state.Tasks.empty()) {
        return nullptr;
    }
    TTaskRecord& record = state.Tasks.back();
    std::unique_ptr<TThreadTask> worker = WorkerClass();
    worker->Slot = slot;
    worker->TaskId = record.Id;
    worker->OnTerminate = [state = m_state](TThreadTask* sender) {
        TThreadPool* pool = nullptr;
        {
            std::lock_guard<std::mutex> lock(state->Lock);
            pool = state->Pool;
        }
        // The pool is freed on this thread alone, so it cannot go between here and the call.
        if (pool != nullptr) {
            pool->WorkerDone(sender);
        }
    };
    worker->NextWorker = [state = m_state, slot] { return TakeNext(state, slot); };
    PrepareWorker(*worker, record);
    state.Tasks.pop_back();
    if (state.Tasks.empty()) {
        state.AllDispatched = true;
    }
    state.Entries.push_back(TRunningEntry{worker->Handle, slot, worker->TaskId});
    state.Slots[static_cast<size_t>(slot)] = worker.get();
    return worker;
}

std::unique_ptr<TThreadTask> TThreadPool::TakeNext(const std::shared_ptr<TPoolState>& state,
                                                   int slot) {
    std::lock_guard<std::mutex> lock(state->Lock);
    return state->Pool != nullptr ? state->Pool->TakeNext(slot) : nullptr;
}

void TThreadPool::Dispatch(int slot) {
    std::unique_ptr<TThreadTask> worker;
    {
        std::lock_guard<std::mutex> lock(m_state->Lock);
        worker = TakeNext(slot);
    }
    if (worker) {
        TThreadTask::Resume(std::move(worker));
    }
}

void TThreadPool::WorkerDone(TThreadTask* sender) {
    if (m_finished) {
        return;
    }
    {
        // The worker is freed after this notice, whatever a handler below does: Stop must not
        // find it in its slot then. Its running entry stays until the handler has run, so that
        // no notice handled meanwhile ends the pool first.
        std::lock_guard<std::mutex> lock(m_state->Lock);
        std::vector<TThreadTask*>& bySlot = m_state->Slots;
        const auto at = static_cast<size_t>(sender->Slot);
        if (sender->Slot >= 0 && at < bySlot.size() && bySlot[at] == sender) {
            bySlot[at] = nullptr;
        }
    }
    if (OnWorkerEnded) {
        try {
            OnWorkerEnded(this);
        } catch (...) {
            // A handler's failure fails nothing else: the pool goes on to its end.
        }
    }
    bool refill = false;
    bool finished = false;
    int slot = -1;
    {
        std::lock_guard<std::mutex> lock(m_state->Lock);
        TPoolState& state = *m_state;
        for (auto it = state.Entries.begin(); it != state.Entries.end(); ++it) {
            if (it->Thread == sender->Handle) {
                slot = it->Slot;
                state.Entries.erase(it);
                break;
            }
        }
        if (slot < 0) {
            return;
        }
        // The slot was not handed on (the queue ran out, Stop came, or the worker's thread
        // could not take the record): it is refilled here when records wait.
        refill = state.Slots[static_cast<size_t>(slot)] == nullptr && !state.Stopped &&
                 !state.Tasks.empty();
        finished = !refill && state.Entries.empty() && (state.Stopped || state.Tasks.empty());
    }
    if (finished) {
        m_finished = true;
        // The handler may free this pool: it is the pool's last act.
        const PoolEvent event = m_stopped ? OnTerminated : OnFinished;
        if (event) {
            event(this);
        }
        return;
    }
    if (refill) {
        Dispatch(slot);
    }
}

void TThreadPool::Stop() {
    m_stopped = true;
    std::vector<TThreadTask*> running;
    {
        std::lock_guard<std::mutex> lock(m_state->Lock);
        m_state->Stopped = true;
        running = m_state->Slots;
    }
    // No worker is freed meanwhile: that happens on this thread, in the termination notices.
    for (TThreadTask* worker : running) {
        if (worker == nullptr) {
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
