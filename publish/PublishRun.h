#pragma once

#include <QString>
#include <optional>

#include "engine/Run.h"
#include "publish/PostingTask.h"

class TStore;

// A publishing run: the active accounts of a group, each served by a posting task on up to 30
// workers, their reports turned into lines of the publishing log. The feed and the handlers
// run on the window thread; the tasks read the store and write their posting marks on
// connections of their own. Progress: accounts done of those queued, posts made and failed.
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
        // Articles and products from the chosen group only, not from every group.
        bool SameGroup = false;
    };

    // The longest user name or password an account may have; longer ones are not queued.
    static constexpr int kMaxAccountText = 990;

    TPublishRun(TWindow& window, TStore& store);

    void Start(const TInputs& inputs);

    // The report handler, on the window thread.
    void OnPostReport(const TPostReport& report);

    // What went wrong in the last run: posts refused or unknown, log-ins that failed, articles
    // without their text, posts or claims that could not be recorded.
    int Problems() const { return m_problems; }

  protected:
    void OnStop(bool anyRunning) override;
    // The closing line counts the unknown outcomes and what could not be recorded.
    QString ClosingLine(const QString& line) const override;

  private:
    TStore& m_store;
    int m_problems = 0;
};
