#pragma once

#include <QCoreApplication>
#include <functional>

class TConsoleWindow;
class TRun;

// A run of veltro-cli from its start to its end: the run's log and progress go to the console,
// the application's event loop runs until the run has ended, and Ctrl-C asks the run to stop (a second Ctrl-C ends the
// program at once). Window thread.
namespace HeadlessRun {

// Starts the run and returns when it has ended; true when Ctrl-C stopped it.
bool Execute(QCoreApplication& app, TConsoleWindow& window, TRun& run,
             const std::function<void()>& start);

}  // namespace HeadlessRun
