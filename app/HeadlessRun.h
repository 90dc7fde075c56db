#pragma once

#include <QCoreApplication>
#include <QString>
#include <functional>
#include <optional>

class TConsoleWindow;
class TRun;
class TWorkspace;

// A run of veltro-cli from its start to its end: the run's log and progress go to the console,
// the application's event loop runs until the run has ended, and SIGINT, SIGTERM or SIGHUP ask
// the run to stop as Ctrl-C does: it settles (a post under way is finished and recorded) and
// the program exits 128 + the signal. A second signal ends the program at once. Window thread.
namespace HeadlessRun {

// Starts the run (one of the workspace's) and returns when it has ended: the signal that
// stopped it, or 0. A signal stops everything of the workspace and waits until it has settled,
// as closing the window does.
int Execute(QCoreApplication& app, TConsoleWindow& window, TWorkspace& workspace, TRun& run,
            const std::function<void()>& start);

// The exit status after a run: 128 + the signal that stopped it, otherwise the one given.
int ExitStatus(int signal, int otherwise);

}  // namespace HeadlessRun

// The value of --retries (0 to 10; 2 when empty), or nothing with the error set.
std::optional<int> RetryCount(const QString& text, QString& error);
