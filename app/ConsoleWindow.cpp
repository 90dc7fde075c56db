/*
 * Sends a headless run's output to the standard streams. Log lines go to standard output and are
 * also appended to DailyLog under the log's name. Info texts go to standard output, and error
 * messages and progress lines go to standard error. Each write to standard output is flushed at
 * once, so a pipe or scheduler reading it sees every line as soon as it is written.
 */
#include "app/ConsoleWindow.h"

#include <cstdio>

#include "engine/Run.h"
#include "store/DailyLog.h"

void TConsoleWindow::Log(TLog log, const QString& message) {
    const QString line = LogLine(QTime::currentTime(), message);
    std::fputs(qPrintable(line + "\n"), stdout);
    std::fflush(stdout);
    DailyLog::Append(LogName(log), line);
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
    // Every general error shown is counted here; the commands read Errors after a run to choose
    // exit status 1.
    ++Errors;
    std::fputs(kSystemErrorText, stderr);
    std::fputs("\n", stderr);
}

void TConsoleWindow::ShowProgress(TLog, const TRunProgress& progress) {
    // When a phase ends, the throttle is reset to 0. This lets the next phase print its first
    // progress line as soon as its ElapsedMs reaches ProgressEveryMs.
    if (!progress.Active) {
        m_lastProgressMs = 0;
        QString unknown =
            progress.Unknown > 0 ? QString("，结果未知 %1").arg(progress.Unknown) : QString();
        if (progress.Retried > 0) {
            unknown += QString("，重试 %1 次").arg(progress.Retried);
        }
        std::fprintf(stderr, "%s\n",
                     qPrintable(QString("完成 %1 / %2，成功 %3，失败 %4%5，用时 %6 秒")
                                    .arg(progress.Done)
                                    .arg(progress.Queued)
                                    .arg(progress.Stored)
                                    .arg(progress.Failed)
                                    .arg(unknown)
                                    .arg(progress.ElapsedMs / 1000.0, 0, 'f', 1)));
        return;
    }
    // With ProgressEveryMs at 3000, a line printed at 3200 ms holds back the next one until 6200
    // ms; a phase shorter than 3000 ms prints only its summary.
    if (progress.ElapsedMs < m_lastProgressMs + ProgressEveryMs) {
        return;
    }
    m_lastProgressMs = progress.ElapsedMs;
    std::fprintf(stderr, "%s\n",
                 qPrintable(QString("进度 %1 / %2，成功 %3，失败 %4，%5 条/秒")
                                .arg(progress.Done)
                                .arg(progress.Queued)
                                .arg(progress.Stored)
                                .arg(progress.Failed)
                                .arg(progress.Rate(), 0, 'f', 1)));
}

void TConsoleWindow::ShowSystemError(TLog, const QString& detail) {
    if (!detail.isEmpty()) {
        std::fprintf(stderr, "%s%s\n", kErrorDetail, qPrintable(detail));
    }
    ShowSystemError();
}
