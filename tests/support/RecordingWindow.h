#pragma once

#include <QCoreApplication>
#include <QStringList>
#include <deque>
#include <functional>
#include <vector>

#include "engine/Run.h"
#include "engine/Window.h"

// A window for tests: records every log line, message and run state change, and answers AskYesNo
// from a script (Yes when the script has run out).
class RecordingWindow : public TWindow {
  public:
    struct Buttons {
        bool Harvest = false;
        bool Collect = false;
        bool Post = false;
    };

    void Log(TLog log, const QString& message) override { Logs[static_cast<int>(log)] << message; }
    void ShowInfo(const QString& text) override { Infos << text; }
    bool AskYesNo(const QString& text) override {
        Questions << text;
        if (Answers.empty()) {
            return true;
        }
        const bool answer = Answers.front();
        Answers.pop_front();
        return answer;
    }
    void ShowSystemError() override { ++SystemErrors; }
    // Records the run's log lines, progress and running state, as the main window shows them.
    void Attach(TRun& run) {
        ShowRunIn(run, *this);
        bool* flag = run.LogChannel() == TLog::Collect ? &Running.Collect
                     : run.LogChannel() == TLog::Post  ? &Running.Post
                                                       : &Running.Harvest;
        QObject::connect(&run, &TRun::RunningChanged, &run,
                         [flag](bool running) { *flag = running; });
    }
    void ProcessEvents() override {
        ++EventPumps;
        if (OnProcessEvents) {
            OnProcessEvents();
        }
        QCoreApplication::processEvents();
    }
    void ShowProgress(TLog log, const TRunProgress& progress) override {
        Progress[static_cast<int>(log)].push_back(progress);
    }

    const QStringList& LogOf(TLog log) const { return Logs[static_cast<int>(log)]; }

    QStringList Logs[4];
    QStringList Infos;
    QStringList Questions;
    std::deque<bool> Answers;
    int SystemErrors = 0;
    int EventPumps = 0;
    // Tests act between two steps of a feed or a handler here.
    std::function<void()> OnProcessEvents;
    std::vector<TRunProgress> Progress[4];
    Buttons Running;
};
