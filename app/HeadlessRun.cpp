#include "app/HeadlessRun.h"

#include <QTimer>
#include <csignal>

#include "app/ConsoleWindow.h"
#include "engine/Run.h"

namespace {

volatile std::sig_atomic_t gInterrupted = 0;

void OnInterrupt(int) {
    gInterrupted = 1;
    std::signal(SIGINT, SIG_DFL);  // a second Ctrl-C ends the program at once
}

}  // namespace

namespace HeadlessRun {

bool Execute(QCoreApplication& app, TConsoleWindow& window, TRun& run,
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
    std::signal(SIGINT, OnInterrupt);
    QTimer interrupts;
    bool stopping = false;
    QObject::connect(&interrupts, &QTimer::timeout, [&] {
        if (gInterrupted && !stopping) {
            stopping = true;
            run.Stop();
        }
    });
    interrupts.start(50);
    start();
    started = true;
    if (run.Running()) {
        app.exec();
    }
    QObject::disconnect(ended);
    return gInterrupted != 0;
}

}  // namespace HeadlessRun
