#pragma once

#include <QCoreApplication>
#include <functional>

class TConsoleWindow;
class TRun;

// A run of veltro-cli from its start to its end: the application's event loop runs until the
// run's buttons are back at idle, and Ctrl-C asks the run to stop (a second Ctrl-C ends the
// program at once). Window thread.
namespace HeadlessRun {

// Starts the run and returns when it has ended; true when Ctrl-C stopped it.
bool Execute(QCoreApplication& app, TConsoleWindow& window, const TRun& run,
             const std::function<void()>& start, const std::function<void()>& stop);

}  // namespace HeadlessRun
