#include "engine/ThreadTask.h"

#include <QCoreApplication>
#include <QThreadPool>
#include <memory>
#include <set>

#include "engine/WindowThread.h"

namespace {

// The threads that workers run on. Ended workers leave their thread for the next one; idle
// threads go after a minute. Several pools of 30 may run at once, so the set may grow. The end
// of the program joins the threads (ShutdownWorkers): a thread's own libcurl and TLS state must
// go before the libraries' exit handlers free theirs.
std::unique_ptr<QThreadPool>& ThreadSet() {
    static std::unique_ptr<QThreadPool> threads;
    return threads;
}

QThreadPool& WorkerThreads() {
    std::unique_ptr<QThreadPool>& threads = ThreadSet();
    if (!threads) {
        threads = std::make_unique<QThreadPool>();
        threads->setMaxThreadCount(1024);
        threads->setExpiryTimeout(60000);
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

}  // namespace

TThreadTask::TThreadTask() : Handle(NextHandle()) {}

TThreadTask::~TThreadTask() = default;

void TThreadTask::Resume(std::unique_ptr<TThreadTask> worker) {
    std::shared_ptr<TThreadTask> self(std::move(worker));
    {
        std::lock_guard<std::mutex> lock(Live().Lock);
        Live().Workers.insert(self.get());
    }
    WorkerThreads().start([self]() mutable {
        std::shared_ptr<TThreadTask> running = std::move(self);
        if (!WindowThread::ShuttingDown()) {
            running->Execute();
        } else {
            running->MarkInactive();
        }
        {
            std::lock_guard<std::mutex> lock(Live().Lock);
            Live().Workers.erase(running.get());
        }
        if (QCoreApplication::instance() == nullptr) {
            return;
        }
        // The notice runs WorkerDone on the window thread; the worker is freed there afterwards,
        // when the last reference, the one the notice holds, goes.
        TThreadTask* sender = running.get();
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [running = std::move(running), sender]() mutable {
                if (sender->OnTerminate) {
                    try {
                        sender->OnTerminate(sender);
                    } catch (...) {
                    }
                }
                running.reset();
            },
            Qt::QueuedConnection);
    });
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
    while (!ThreadSet()->waitForDone(20)) {
        QCoreApplication::processEvents();
    }
    // Joins the idle threads, whose per-thread state goes with them.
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
    MarkInactive();
}

void TThreadTask::MarkInactive() {
    if (!RunningList) {
        return;
    }
    std::lock_guard<std::mutex> lock(RunningList->Lock);
    for (TRunningEntry& entry : RunningList->Entries) {
        if (entry.Thread == Handle) {
            entry.Active = false;
            break;
        }
    }
}
