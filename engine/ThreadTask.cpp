#include "engine/ThreadTask.h"

#include <QCoreApplication>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include "engine/WindowThread.h"

namespace {

// The threads that workers run on. Ended workers leave their thread for the next one; idle
// threads go after a minute. Several pools of 30 may run at once, so the set may grow. The end
// of the program joins every thread (ShutdownWorkers): a thread's own libcurl and TLS state,
// which its thread-local destructors and the libraries' thread-exit handlers free, must be gone
// before the libraries' exit handlers free theirs. Hence plain joined threads: a QThread's wait
// returns before those handlers have run.
class TWorkerThreads {
  public:
    ~TWorkerThreads() { Join(); }

    void Start(std::function<void()> job) {
        std::vector<std::thread> ended;
        {
            const std::lock_guard<std::mutex> lock(m_lock);
            ended.swap(m_ended);
        }
        for (std::thread& thread : ended) {
            thread.join();
        }
        {
            const std::lock_guard<std::mutex> lock(m_lock);
            // An idle thread not yet promised to a queued job takes this one.
            const bool idleFree = m_idle > static_cast<int>(m_jobs.size());
            m_jobs.push_back(std::move(job));
            ++m_pending;
            if (idleFree) {
                m_wake.notify_one();
            } else {
                try {
                    std::thread thread([this] { Loop(); });
                    const std::thread::id id = thread.get_id();
                    m_threads.emplace(id, std::move(thread));
                } catch (...) {
                    // No thread to be had: a running one takes the job later; with none, the
                    // job is not queued and the caller learns so.
                    if (m_threads.empty()) {
                        m_jobs.pop_back();
                        --m_pending;
                        throw;
                    }
                }
            }
        }
    }

    // Whether every job started has returned, waiting up to ms for it.
    bool WaitForDone(int ms) {
        std::unique_lock<std::mutex> lock(m_lock);
        return m_done.wait_for(lock, std::chrono::milliseconds(ms),
                               [this] { return m_pending == 0; });
    }

    // Lets every thread end and waits until each has ended entirely.
    void Join() {
        std::vector<std::thread> all;
        {
            const std::lock_guard<std::mutex> lock(m_lock);
            m_closing = true;
            m_wake.notify_all();
        }
        for (;;) {
            {
                const std::lock_guard<std::mutex> lock(m_lock);
                for (auto& [id, thread] : m_threads) {
                    all.push_back(std::move(thread));
                }
                m_threads.clear();
                for (std::thread& thread : m_ended) {
                    all.push_back(std::move(thread));
                }
                m_ended.clear();
            }
            if (all.empty()) {
                return;
            }
            for (std::thread& thread : all) {
                thread.join();
            }
            all.clear();
        }
    }

  private:
    void Loop() {
        std::unique_lock<std::mutex> lock(m_lock);
        for (;;) {
            if (!m_jobs.empty()) {
                std::function<void()> job = std::move(m_jobs.front());
                m_jobs.pop_front();
                lock.unlock();
                job();
                job = nullptr;  // what the job holds goes before it counts as done
                lock.lock();
                if (--m_pending == 0) {
                    m_done.notify_all();
                }
                continue;
            }
            if (m_closing) {
                break;
            }
            ++m_idle;
            const bool woken =
                m_wake.wait_for(lock, kIdleExpiry, [this] { return !m_jobs.empty() || m_closing; });
            --m_idle;
            if (!woken) {
                break;
            }
        }
        // The thread hands itself over to be joined by the next start or by Join.
        const auto self = m_threads.find(std::this_thread::get_id());
        if (self != m_threads.end()) {
            m_ended.push_back(std::move(self->second));
            m_threads.erase(self);
        }
    }

    static constexpr std::chrono::seconds kIdleExpiry{60};

    std::mutex m_lock;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    std::deque<std::function<void()>> m_jobs;
    std::map<std::thread::id, std::thread> m_threads;
    std::vector<std::thread> m_ended;
    int m_idle = 0;
    int m_pending = 0;
    bool m_closing = false;
};

std::unique_ptr<TWorkerThreads>& ThreadSet() {
    static std::unique_ptr<TWorkerThreads> threads;
    return threads;
}

TWorkerThreads& WorkerThreads() {
    std::unique_ptr<TWorkerThreads>& threads = ThreadSet();
    if (!threads) {
        threads = std::make_unique<TWorkerThreads>();
    }
    return *threads;
}

// The workers between their start and the end of their run, so that the end of the program
// can reach them. A worker leaves the set before its termination notice is sent, and is freed
// only by that notice, so it lives while it is listed.
struct LiveWorkers {
    std::mutex Lock;
    std::set<TThreadTask*> Workers;
};

LiveWorkers& Live() {
    static LiveWorkers* live = new LiveWorkers;  // never freed: workers may end after statics go
    return *live;
}

quint64 NextHandle() {
    static std::atomic<quint64> last{0};
    return ++last;
}

std::atomic<int> gExisting{0};

}  // namespace

TThreadTask::TThreadTask() : Handle(NextHandle()) {
    ++gExisting;
}

TThreadTask::~TThreadTask() {
    --gExisting;
}

int TThreadTask::Existing() {
    return gExisting;
}

// The termination notice on the window thread: the worker's last report, then its handler.
void SettleAndNotify(TThreadTask* sender) {
    if (!WindowThread::ShuttingDown()) {
        try {
            sender->Settle();
        } catch (...) {
            // A handler that failed on the last report fails nothing else, as on any other.
        }
    }
    if (sender->OnTerminate) {
        try {
            sender->OnTerminate(sender);
        } catch (...) {
        }
    }
}

namespace {

// The end of a worker's life on its thread (or on the window thread when no thread could be
// had): it leaves the live set, and its termination notice runs WorkerDone on the window
// thread, where the worker is freed afterwards, when the last reference, the notice's, goes.
void Ended(std::shared_ptr<TThreadTask> running) {
    {
        std::lock_guard<std::mutex> lock(Live().Lock);
        Live().Workers.erase(running.get());
    }
    if (QCoreApplication::instance() == nullptr) {
        return;
    }
    TThreadTask* sender = running.get();
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [running = std::move(running), sender]() mutable {
            SettleAndNotify(sender);
            running.reset();
        },
        Qt::QueuedConnection);
}

void Enlist(TThreadTask* worker) {
    std::lock_guard<std::mutex> lock(Live().Lock);
    Live().Workers.insert(worker);
}

}  // namespace

// The worker's thread body: the worker's run, then the run of each worker its slot hands on to
// this thread. The next worker is taken before the ended one's notice is sent, so the window
// thread never finds the slot empty while records wait.
void RunOnThisThread(std::shared_ptr<TThreadTask> running) {
    while (running) {
        std::unique_ptr<TThreadTask> next;
        if (!WindowThread::ShuttingDown()) {
            running->Execute();
            if (running->NextWorker && !WindowThread::ShuttingDown()) {
                try {
                    next = running->NextWorker();
                } catch (...) {
                    // No worker to be had here: the window thread refills the slot instead.
                }
            }
        }
        Ended(std::move(running));
        if (next) {
            running = std::shared_ptr<TThreadTask>(std::move(next));
            // Listed before it can run, so the end of the program reaches it (see above).
            Enlist(running.get());
        }
    }
}

void TThreadTask::Resume(std::unique_ptr<TThreadTask> worker) {
    std::shared_ptr<TThreadTask> self(std::move(worker));
    Enlist(self.get());
    try {
        WorkerThreads().Start([self]() mutable { RunOnThisThread(std::move(self)); });
    } catch (...) {
        // No thread could be made: the worker ends without running, as at shutdown.
        Ended(std::move(self));
    }
}

void TThreadTask::ShutdownWorkers() {
    WindowThread::BeginShutdown();
    {
        std::lock_guard<std::mutex> lock(Live().Lock);
        for (TThreadTask* worker : Live().Workers) {
            worker->Terminate();
            try {
                worker->Abort();
            } catch (...) {
            }
        }
    }
    if (!ThreadSet()) {
        return;
    }
    while (!ThreadSet()->WaitForDone(20)) {
        QCoreApplication::processEvents();
    }
    // Joins the threads, whose per-thread state goes with them.
    ThreadSet().reset();
    // The termination notices free the workers.
    QCoreApplication::processEvents();
}

void TThreadTask::Execute() {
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
}
