#pragma once

#include <QCoreApplication>
#include <functional>

#include "engine/Window.h"

// The window of a headless run: the logs go to standard output as "HH:mm:ss - message" lines
// (all four logs), ShowInfo texts on a line of their own, the general error message to standard
// error; questions are answered Yes.
class TConsoleWindow : public TWindow {
  public:
    void Log(TLog log, const QString& message) override;
    void ShowInfo(const QString& text) override;
    bool AskYesNo(const QString& text) override;
    void ShowSystemError() override;
    void ProcessEvents() override { QCoreApplication::processEvents(); }
    // A progress line on standard error every few seconds while a run lasts longer than that,
    // and a summary when a phase of it ends.
    void ShowProgress(TLog log, const TRunProgress& progress) override;
    // The error's own words go to standard error with the general message.
    void ShowSystemError(TLog log, const QString& detail) override;
    using TWindow::ShowSystemError;

    int ProgressEveryMs = 3000;

    int Errors = 0;

  private:
    qint64 m_lastProgressMs = 0;
};
