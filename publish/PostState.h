#pragma once

#include <QString>
#include <condition_variable>
#include <functional>
#include <mutex>

#include "publish/BlogTask.h"

// What a publishing run hands every posting task unchanged, read from the tab at its start.
struct TPostSettings {
    qint64 GId = 0;  // chooses the accounts only; articles and products come from every group
    int PostNum = 2;
    int ProductNum = 8;
    QString RCode;
    bool IsXjc = true;
    bool IsWzl = true;
    bool IsRandom = true;
    // The pauses that pace the services: before every Sina article, after every NetEase one.
    int SinaWaitMs = 60000;
    int NetEasePauseMs = 5000;
};

// The payload of one account's task record.
struct TPostAccount : TTaskPayload {
    qint64 UId = 0;
    QString BlogUserName;
    QString BlogPassWord;  // plain
    int BlogType = 0;
};

// Serves one blog account on its worker thread: its own store connection, the two word
// libraries, the log-in, the articles this account has not posted yet, and per article the
// post's build, the post, the report and, on success, the posting mark. Every step is reported
// through ReportResult; the password never is. Stop ends the task before its next article or
// during a pause; an article whose post has begun is finished and recorded. Abort comes from
// the window thread.
class TPostState : public TBlogTask {
    Q_OBJECT
  public:
    TPostSettings Settings;
    qint64 UId = 0;
    QString UserName;
    QString Password;
    int BlogType = -1;  // a record without an account ends at once

    // Ends a pause at once; cuts the open request unless it is an article's post.
    void Abort() override;

  protected:
    void Process() override;

  private:
    struct TArticle {
        qint64 AId = 0;
        QString Title;
    };

    // Waits, ending early on Stop; false when stopped.
    bool Pause(int ms);
    // Enters an article's post, unless Stop came first.
    bool BeginPost();
    void EndPost();
    void Report(const QString& word, const QString& text, bool success);

    std::mutex m_stopLock;
    std::condition_variable m_stopSignal;
    bool m_posting = false;
};

// The posting pool: up to 30 accounts at once, the last queued first; each worker gets the
// run's settings and one account. OnAccountDone runs on the window thread as each task ends.
class TPostStatePool : public THTTPtaskPool {
    Q_OBJECT
  public:
    TPostStatePool();

    TPostSettings Settings;
    TAdvThreadTask::ResultHandler OnResult;
    std::function<void()> OnAccountDone;

  protected:
    void PrepareWorker(int slot, TTaskRecord& record) override;
};
