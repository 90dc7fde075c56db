#include "app/HeadlessRun.h"

#include <QTimer>
#include <csignal>

#include "app/ConsoleWindow.h"
#include "engine/Run.h"

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

volatile std::sig_atomic_t gSignal = 0;

void OnSignal(int number) {
    gSignal = number;
    // A second signal ends the program at once: what is under way stays claimed, which is safe.
    for (const int each : kSignals) {
        std::signal(each, SIG_DFL);
    }
}

}  // namespace

namespace HeadlessRun {

int Execute(QCoreApplication& app, TConsoleWindow& window, TRun& run,
            const std::function<void()>& start) {
    ShowRunIn(run, window);
    // A run that ends inside its own start never reaches the event loop.
    bool started = false;
    const QMetaObject::Connection ended =
        QObject::connect(&run, &TRun::RunningChanged, &app, [&](bool running) {
            if (!running && started) {
                app.quit();
            }
        });
    gSignal = 0;
    for (const int each : kSignals) {
        std::signal(each, OnSignal);
    }
    QTimer watch;
    bool stopping = false;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (gSignal != 0 && !stopping) {
            stopping = true;
            run.Stop();
        }
    });
    watch.start(50);
    start();
    started = true;
    if (run.Running()) {
        app.exec();
    }
    QObject::disconnect(ended);
    return gSignal;
}

int ExitStatus(int signal, int otherwise) {
    return signal != 0 ? 128 + signal : otherwise;
}

}  // namespace HeadlessRun
