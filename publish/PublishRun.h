#pragma once

#include <QString>
#include <optional>

#include "engine/Run.h"
#include "publish/PostState.h"

class TDM1;

// A publishing run: the active accounts of a group, each served by a posting task on up to 30
// workers, their reports turned into lines of the publishing log. The feed and the handlers
// run on the window thread and read the store through query1; the tasks write their posting
// marks on connections of their own. Progress: accounts done of those queued, posts made and
// failed. Used alike by the window, the headless program and the tests.
class TPublishRun : public TRun {
  public:
    struct TInputs {
        qint64 Group = 0;             // 0: no group chosen
        std::optional<QString> Rule;  // the chosen rule's code; nothing: no rule chosen
        int PostNum = 2;
        int ProductNum = 8;
        bool IsXjc = true;
        bool IsWzl = true;
        bool IsRandom = true;
        int SinaWaitMs = 60000;
        int NetEasePauseMs = 5000;
    };

    // The longest user name or password an account may have; longer ones are not queued.
    static constexpr int kMaxAccountText = 990;

    TPublishRun(TWindow& window, TDM1& dm);

    // The read time-out of every request (50000 ms in the program; tests shorten it).
    int ReadTimeout = 50000;

    void Start(const TInputs& inputs);
    void Stop();
    bool Running() const override;

    // The report handler, on the window thread.
    void OnPostReport(const QString& text, bool success);

  private:
    // Queues the group's active accounts; returns how many.
    int Feed(qint64 group);
    void OnFinished();
    void OnTerminated();
    void Finish(const QString& closingLine);

    TDM1& m_dm;
    TPoolSlot<TPostStatePool> m_pool;
};
