#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "engine/HTTPtask.h"
#include "engine/ThreadPool.h"
#include "engine/WindowThread.h"

// The settings of a job whose workers share none.
struct TNoSettings {};

// A network job's worker: the record it was given (moved in, never copied field by field), the
// settings every worker of its pool shares, and a typed hand-over of its reports to the window
// thread. A job names its three types and writes Process.
//
// Report waits until the handler has run on the window thread, so one worker's reports arrive
// in order and a report's texts travel whole: nothing a page holds can shift a field. A job's
// last report may go with its end instead (HandLast): the worker does not wait for the window
// thread, which is told the report and the end at once.
template <class RecordT, class SettingsT, class ReportT>
class TJob : public THTTPtask {
  public:
    using Record = RecordT;
    using Settings = SettingsT;
    using Report = ReportT;
    using ReportHandler = std::function<void(const Report&)>;

    Record Job;
    Settings Shared;
    ReportHandler OnReport;
    // A line for the run's log, on the window thread.
    std::function<void(const QString&)> OnNote;
    // A request is tried again: its line, on the window thread.
    std::function<void(const QString&)> OnRetry;

  protected:
    void Retrying(const QString& line) override {
        WindowThread::RunOnWindowThread([this, &line] {
            if (OnRetry) {
                OnRetry(line);
            }
        });
    }
    void Note(const QString& line) override {
        WindowThread::RunOnWindowThread([this, &line] {
            if (OnNote) {
                OnNote(line);
            }
        });
    }

    void Hand(const Report& report) {
        WindowThread::RunOnWindowThread([this, &report] {
            if (OnReport) {
                OnReport(report);
            }
        });
    }
    // Several reports in their order, for one wait on the window thread.
    void Hand(const std::vector<Report>& reports) {
        WindowThread::RunOnWindowThread([this, &reports] {
            if (OnReport) {
                for (const Report& report : reports) {
                    OnReport(report);
                }
            }
        });
    }
    // The report is told on the window thread just before the worker's end; the job's code
    // hands nothing after it.
    void HandLast(Report report) { m_last = std::move(report); }

    void Settle() override {
        if (m_last && OnReport) {
            OnReport(*m_last);
        }
        m_last.reset();
    }

  private:
    std::optional<Report> m_last;
};

// The pool of one job: up to ThreadCount workers of Task, each given the next record, the
// shared settings, the read time-out and the report handlers. Set up on the window thread
// before Start; from then on the workers' threads read the settings and handlers to prepare
// the next workers, so they stay as they are.
template <class Task>
class TJobPool : public TThreadPool {
  public:
    using Record = typename Task::Record;
    using Settings = typename Task::Settings;
    using ReportHandler = typename Task::ReportHandler;

    TJobPool() {
        WorkerClass = [] { return std::make_unique<Task>(); };
    }
    ~TJobPool() override { Detach(); }

    Settings Shared;
    int ReadTimeout = 50000;
    int Retries = 2;
    ReportHandler OnReport;
    std::function<void(const QString&)> OnNote;
    std::function<void(const QString&)> OnRetry;

    void Add(Record record) { AddTask(m_next++, std::make_unique<TPayload>(std::move(record))); }

  protected:
    void PrepareWorker(TThreadTask& created, TTaskRecord& record) override {
        auto* worker = static_cast<Task*>(&created);
        worker->ReadTimeout = ReadTimeout;
        worker->Retries = Retries;
        worker->Shared = Shared;
        worker->OnReport = OnReport;
        worker->OnNote = OnNote;
        worker->OnRetry = OnRetry;
        worker->Job = std::move(static_cast<TPayload&>(*record.Data).Value);
    }

  private:
    struct TPayload : TTaskPayload {
        explicit TPayload(Record value) : Value(std::move(value)) {}
        Record Value;
    };
    int m_next = 0;
};
