#include "publish/PublishRun.h"

#include <vector>

#include "publish/PublishTexts.h"
#include "store/Statements.h"
#include "store/TextFunctions.h"
#include "store/dm.h"

namespace {

struct TAccountRow {
    qint64 UId = 0;
    QString UserName;
    QString StoredPassword;
    int BlogType = 0;
};

}  // namespace

TPublishRun::TPublishRun(TWindow& window, TDM1& dm) : TRun(window, TWindow::TLog::Post), m_dm(dm) {}

bool TPublishRun::Running() const {
    return static_cast<bool>(m_pool);
}

void TPublishRun::Start(const TInputs& inputs) {
    if (inputs.Group <= 0) {
        m_window.ShowInfo(PublishTexts::kChooseGroup);
        return;
    }
    if (!inputs.Rule) {
        m_window.ShowInfo(PublishTexts::kChooseRule);
        return;
    }
    m_window.SetPostRunning(true);
    Log(PublishTexts::kStarted);
    try {
        BeginRun();
        if (!m_pool) {
            TPostStatePool& pool = m_pool.Create();
            pool.ReadTimeout = ReadTimeout;
            pool.Settings.GId = inputs.Group;
            pool.Settings.PostNum = inputs.PostNum;
            pool.Settings.ProductNum = inputs.ProductNum;
            pool.Settings.RCode = *inputs.Rule;
            pool.Settings.IsXjc = inputs.IsXjc;
            pool.Settings.IsWzl = inputs.IsWzl;
            pool.Settings.IsRandom = inputs.IsRandom;
            pool.Settings.SinaWaitMs = inputs.SinaWaitMs;
            pool.Settings.NetEasePauseMs = inputs.NetEasePauseMs;
            pool.OnResult = WhileAlive([this](const QString& text, bool success, TAdvThreadTask*) {
                OnPostReport(text, success);
            });
            pool.OnAccountDone = WhileAlive([this] { CountRecordDone(); });
            pool.OnFinished = [this](TThreadPool*) { OnFinished(); };
            pool.OnTerminated = [this](TThreadPool*) { OnTerminated(); };
        }
        const int queued = Feed(inputs.Group);
        if (StopRequested()) {
            // Stop came while the feed was queueing: no task starts.
            m_pool.Release();
            Finish(PublishTexts::kStopped);
        } else if (queued > 0) {
            BeginProgress(queued);
            m_pool->Start();
        } else {
            // A start that queued nothing keeps no pool: the next one reads the tab afresh.
            m_pool.Release();
            m_window.ShowInfo(PublishTexts::kNothingToPostInfo);
            Log(PublishTexts::kNothingToPost);
            m_window.SetPostRunning(false);
        }
    } catch (const std::exception& e) {
        m_pool.Release();
        ShowError(QString::fromUtf8(e.what()));
        m_window.SetPostRunning(false);
    }
}

int TPublishRun::Feed(qint64 group) {
    // The rows are read whole before any event is handled: a command run meanwhile may use the
    // same statement object.
    std::vector<TAccountRow> rows;
    TQuery& q = m_dm.query1;
    q.Clear();
    q.Add(Sql::ActiveAccounts(group));
    q.Open();
    for (q.First(); !q.Eof(); q.Next()) {
        rows.push_back({q.FieldByName("UId").toLongLong(), q.FieldByName("BlogUserName").toString(),
                        q.FieldByName("BlogPassWord").toString(),
                        q.FieldByName("BlogType").toInt()});
    }
    q.Close();
    int queued = 0;
    for (size_t row = 0; row < rows.size() && !StopRequested(); ++row) {
        // An account that cannot be read (a malformed password, a name too long) is skipped.
        try {
            auto account = std::make_unique<TPostAccount>();
            account->UId = rows[row].UId;
            account->BlogUserName = rows[row].UserName;
            account->BlogPassWord =
                FromNarrow(Unscramble(rows[row].StoredPassword, kBlogPasswordKey));
            account->BlogType = rows[row].BlogType;
            if (account->BlogUserName.size() <= kMaxAccountText &&
                account->BlogPassWord.size() <= kMaxAccountText) {
                m_pool->AddTask(static_cast<int>(row), std::move(account));
                ++queued;
            }
        } catch (...) {
        }
        Pump();
    }
    return queued;
}

void TPublishRun::OnPostReport(const QString& text, bool success) {
    try {
        const QStringList pieces = SplitText(text, PublishTexts::kFieldSeparator);
        if (pieces.size() < 3) {
            return;
        }
        const QString& word = pieces[0];
        const QString& user = pieces[1];
        // A title may hold the separator itself: it is kept whole.
        const QString rest = pieces.mid(2).join(PublishTexts::kFieldSeparator);
        const QString who = PublishTexts::kUser + user;
        if (word == PublishTexts::kPost) {
            Log(who + (success ? PublishTexts::kPosted : PublishTexts::kPostFailed) + rest);
            CountOutcome(success);
        } else if (word == PublishTexts::kSimilarWords) {
            Log(who + PublishTexts::kRewritten + rest);
        } else if (word == PublishTexts::kLogin) {
            Log(rest + who + (success ? PublishTexts::kLoggedIn : PublishTexts::kLoginFailed));
        } else if (word == PublishTexts::kBeginLogin) {
            Log(rest + who + PublishTexts::kLoggingIn);
        } else if (word == PublishTexts::kWait) {
            Log(who + PublishTexts::kWaiting + rest + PublishTexts::kWaitingEnd);
        } else if (word == PublishTexts::kTextLinks) {
            Log(who + PublishTexts::kLinked + rest);
        } else if (word == PublishTexts::kUnmarked) {
            Log(who + PublishTexts::kUnmarkedLine + rest);
        }
        Pump();
    } catch (...) {
    }
}

void TPublishRun::OnFinished() {
    m_pool.Release();
    Finish(PublishTexts::kDone);
}

void TPublishRun::OnTerminated() {
    m_pool.Release();
    Finish(PublishTexts::kStopped);
}

void TPublishRun::Finish(const QString& closingLine) {
    EndProgress();
    Log(closingLine);
    m_window.SetPostRunning(false);
}

void TPublishRun::Stop() {
    Log(PublishTexts::kStopping);
    if (m_pool) {
        RequestStop();
        m_pool.Stop();
    }
}
