#pragma once

#include <QCoreApplication>
#include <functional>

#include "engine/Window.h"

// The window of a headless run: the logs go to standard output as "HH:mm:ss - message" lines
// (all four logs), ShowInfo texts on a line of their own, the general error message to standard
// error; questions are answered Yes. When a run's buttons go back to idle, OnIdle is called.
class TConsoleWindow : public TWindow {
  public:
    void Log(TLog log, const QString& message) override;
    void ShowInfo(const QString& text) override;
    bool AskYesNo(const QString& text) override;
    void ShowSystemError() override;
    void SetHarvestRunning(bool running) override { Changed(running); }
    void SetCollectRunning(bool running) override { Changed(running); }
    void SetPostRunning(bool running) override { Changed(running); }
    void ProcessEvents() override { QCoreApplication::processEvents(); }

    std::function<void()> OnIdle;
    int Errors = 0;

  private:
    void Changed(bool running);
};
