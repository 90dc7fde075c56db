#include "app/ConsoleWindow.h"

#include <cstdio>

void TConsoleWindow::Log(TLog, const QString& message) {
    std::fputs(qPrintable(LogLine(QTime::currentTime(), message) + "\n"), stdout);
    std::fflush(stdout);
}

void TConsoleWindow::ShowInfo(const QString& text) {
    std::fputs(qPrintable(text + "\n"), stdout);
    std::fflush(stdout);
}

bool TConsoleWindow::AskYesNo(const QString& text) {
    ShowInfo(text);
    return true;
}

void TConsoleWindow::ShowSystemError() {
    ++Errors;
    std::fputs(kSystemErrorText, stderr);
    std::fputs("\n", stderr);
}

void TConsoleWindow::Changed(bool running) {
    if (!running && OnIdle) {
        OnIdle();
    }
}
