#include "app/HeadlessRun.h"

#include <QTimer>
#include <atomic>
#include <csignal>
#include <iterator>

#include "app/ConsoleWindow.h"
#include "engine/Run.h"
#include "workspace/Workspace.h"

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

std::atomic<int> gSignal{0};
static_assert(std::atomic<int>::is_always_lock_free);

void OnSignal(int number) {
    gSignal = number;
    // A second signal ends the program at once: what is under way stays claimed, which is safe.
    for (const int each : kSignals) {
        std::signal(each, SIG_DFL);
    }
}

// The handlers of the run's signals, and what they replaced. A signal the program was started
// to ignore (nohup's SIGHUP) stays ignored.
class TSignalHandlers {
  public:
    TSignalHandlers() {
        // A reader that went away (a pipe into a pager closed by Ctrl-C) must not end the
        // program while it settles: writes to it simply fail.
        std::signal(SIGPIPE, SIG_IGN);
        for (size_t i = 0; i < std::size(kSignals); ++i) {
            m_before[i] = std::signal(kSignals[i], SIG_IGN);
            std::signal(kSignals[i], m_before[i] == SIG_IGN ? SIG_IGN : OnSignal);
        }
    }
    ~TSignalHandlers() {
        for (size_t i = 0; i < std::size(kSignals); ++i) {
            std::signal(kSignals[i], m_before[i] == SIG_IGN ? SIG_IGN : SIG_DFL);
        }
    }

  private:
    void (*m_before[std::size(kSignals)])(int) = {};
};

}  // namespace

namespace HeadlessRun {

int Execute(QCoreApplication& app, TConsoleWindow& window, TWorkspace& workspace, TRun& run,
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
    const TSignalHandlers handlers;
    QTimer watch;
    bool stopping = false;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (gSignal != 0 && !stopping) {
            stopping = true;
            workspace.StopAllThen(nullptr, [&app] { app.quit(); });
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

std::optional<int> RetryCount(const QString& text, QString& error) {
    if (text.isEmpty()) {
        return 2;
    }
    bool ok = false;
    const int count = text.trimmed().toInt(&ok);
    if (!ok || count < 0 || count > 10) {
        error = "--retries 要写 0 到 10 的次数，而不是 " + text;
        return std::nullopt;
    }
    return count;
}
