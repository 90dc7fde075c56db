/*
 * Holds the process-wide shutdown flag and hands operations to the application's thread, blocking
 * the caller until they return. The flag is atomic because worker threads read it while the window
 * thread sets it.
 */
#include "engine/WindowThread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <atomic>
#include <exception>

namespace WindowThread {

namespace {
std::atomic<bool> gShuttingDown{false};
}  // namespace

bool IsCurrent() {
    const QCoreApplication* app = QCoreApplication::instance();
    return app == nullptr || app->thread() == QThread::currentThread();
}

void BeginShutdown() {
    gShuttingDown = true;
}

bool ShuttingDown() {
    return gShuttingDown;
}

void RunOnWindowThread(const std::function<void()>& operation) {
    const QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr || gShuttingDown) {
        return;
    }
    // A blocking queued call from the application's own thread would wait on itself, so the
    // operation runs directly.
    if (app->thread() == QThread::currentThread()) {
        operation();
        return;
    }
    std::exception_ptr failure;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [&] {
            try {
                operation();
            } catch (...) {
                failure = std::current_exception();
            }
        },
        Qt::BlockingQueuedConnection);
    if (failure) {
        std::rethrow_exception(failure);
    }
}

}  // namespace WindowThread
