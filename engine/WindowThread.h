#pragma once

#include <functional>

// The window thread is the thread that runs the application's event loop (the QApplication of
// the window or the QCoreApplication of a headless run). Workers reach it only through
// RunOnWindowThread.
namespace WindowThread {

bool IsCurrent();

// Runs the operation on the window thread and waits until it has returned; an exception it
// raises is raised again in the caller. Called on the window thread it simply runs it. Once
// the program is shutting down (or without an application object) it does nothing: no handler
// ever runs on a worker thread.
void RunOnWindowThread(const std::function<void()>& operation);

// From now on hand-overs are dropped; the program is ending.
void BeginShutdown();
bool ShuttingDown();

}  // namespace WindowThread
