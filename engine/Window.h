#pragma once

#include <QString>
#include <QTime>

struct TRunProgress;

// The window as the runs see it: four status logs, three message boxes, the progress shown
// under a log and the processing of pending window events; a run's state reaches the window
// through the run's own signals. The main window implements it with widgets, the
// headless program with standard output, the tests with a recorder. Window thread only.
class TWindow {
  public:
    enum class TLog { Browser, Collect, Post, Products };

    virtual ~TWindow() = default;

    virtual void Log(TLog log, const QString& message) = 0;
    virtual void ShowInfo(const QString& text) = 0;
    virtual bool AskYesNo(const QString& text) = 0;
    // Always shows the one general error text, kSystemErrorText.
    virtual void ShowSystemError() = 0;
    // Handles pending window events, so the window stays responsive inside long loops.
    virtual void ProcessEvents() = 0;
    // A run's counts changed (or it ended: !progress.Active). Called often; show it sparingly.
    virtual void ShowProgress(TLog, const TRunProgress&) {}
    // The general error message; the error's own words go to the log, where a user can copy
    // them into a report.
    virtual void ShowSystemError(TLog log, const QString& detail) {
        if (!detail.isEmpty()) {
            Log(log, kErrorDetail + detail);
        }
        ShowSystemError();
    }

    void LogBrowser(const QString& message) { Log(TLog::Browser, message); }
    void LogCollect(const QString& message) { Log(TLog::Collect, message); }
    void LogPost(const QString& message) { Log(TLog::Post, message); }
    void LogProducts(const QString& message) { Log(TLog::Products, message); }

    static constexpr char kSystemErrorText[] = "系统错误，请重试，如果不能解决，请联系管理员！";
    static constexpr char kErrorDetail[] = "错误：";

    // The tab a log belongs to, as the log files name it.
    static QString LogName(TLog log) {
        return log == TLog::Browser   ? "淘客浏览器"
               : log == TLog::Collect ? "文章采集"
               : log == TLog::Post    ? "文章发布"
                                      : "商品列表";
    }

    // "HH:mm:ss - message", the line a status log shows.
    static QString LogLine(const QTime& time, const QString& message) {
        return time.toString("HH:mm:ss") + " - " + message;
    }
};
