#pragma once

#include <QElapsedTimer>
#include <QString>
#include <mutex>
#include <optional>
#include <vector>

#include "engine/JobPool.h"
#include "publish/PostBody.h"
#include "store/Articles.h"
#include "store/PostingMarks.h"

class TStore;

// What a publishing run hands every posting task unchanged, read from the tab at its start.
struct TPostSettings {
    int PostNum = 2;
    int ProductNum = 8;
    QString RCode;
    bool IsXjc = true;
    bool IsWzl = true;
    bool IsRandom = true;
    // The pauses that pace the services: before every Sina article, after every NetEase one.
    int SinaWaitMs = 60000;
    int NetEasePauseMs = 5000;
    // The only group articles and products are drawn from; 0: every group.
    qint64 DrawGroup = 0;
    // The text-link and similar-word libraries' lines, read once for every account.
    QStringList LinkLibrary;
    QStringList WordLibrary;
};

// One account's task record.
struct TPostAccount {
    qint64 UId = 0;
    QString BlogUserName;
    QString BlogPassWord;  // plain
    int BlogType = -1;     // a record without an account ends at once
};

// One step of a posting task, as the publishing log tells it.
struct TPostReport {
    enum class TStep {
        BeginLogin,    // Text: the service's name
        Login,         // Text: the service's name; Success: logged in
        Unreachable,   // Text: the service's name: its log-in could not reach the blog
        Wait,          // Text: the seconds of the pause before the article
        TextLinks,     // Text: the article's title
        SimilarWords,  // Text: the article's title
        Post,          // Text: the post's title; Success: posted; Recorded: and confirmed
        Unknown,       // Text: the post's title and why: no whole answer came
        Unmarked,      // Text: the post's title and why its posting mark was not stored
        Unclaimed,     // Text: the article's title and why its claim could not be written
        Elsewhere,     // Text: the article's title, claimed by another run meanwhile
        TextMissing,   // Text: the article's title and why its text cannot be read
    };
    TStep Step = TStep::Post;
    QString User;
    QString Text;
    bool Success = false;
    bool Recorded = true;
};

// Serves one blog account on its worker thread: its own store connection, the two word
// libraries, the log-in, the articles this account has not posted or claimed yet, and per
// article its text and the post's build (made ready while the account's request before awaits
// its answer), the claim (taken as it is made ready when the service is not paced, and taken
// back if its post never goes out), the post, the report and the claim's end (confirmed with
// the posting mark, released, or left unknown). A store that cannot take the claim or its end
// stops the task before its next post. Every step is reported, in order; the password never
// is. Stop ends the task before its next article or during a pause; an article whose post has
// begun is finished and recorded. Abort comes from the window thread.
class TPostingTask : public TJob<TPostAccount, TPostSettings, TPostReport> {
  public:
    // A claim taken ahead older than this (10 s) at its post's turn is dated anew first; tests
    // set 0.
    static void SetRenewClaimAfterMs(int ms);

    // Ends a pause at once; cuts the open request unless it is an article's post.
    void Abort() override;

  protected:
    void Process() override;
    // A retry's or a refused redirect's line comes after the lines kept to be told soon.
    void Retrying(const QString& line) override;
    void Note(const QString& line) override;

  private:
    enum class TPostEnd { Posted, Skipped, StopAccount };

    // An article's post made ready ahead of its turn, while an earlier request of the account
    // awaits its answer, so that the post goes out as soon as its turn comes: whether the pair
    // was seen taken, the text, and the post built with its drawn products. What it would have
    // told is told at the article's turn, in the same order.
    struct TReady {
        bool Made = false;
        bool Taken = false;
        std::optional<QString> TextError;  // the text could not be read: the article is skipped
        std::optional<PostBody::TPost> Post;
        QString BuildError;  // drawing or building failed: the claimed post fails with it
        std::vector<TPostReport::TStep> Notices;  // the rewriting's steps
        // Claimed as it was made ready: the attempt it holds until its post (none when the pair
        // was taken), or why the store refused the claim (told at its turn).
        bool ClaimedAhead = false;
        QElapsedTimer ClaimedSince;
        std::optional<PostingMarks::TAttempt> Attempt;
        std::optional<QString> ClaimError;
    };
    // Marks the articles from `from` on that are claimed or posted for the account by now, in
    // one look; none when the store cannot say (the claim decides).
    void LookForTaken(TStore& store, const std::vector<Articles::TUnposted>& articles, size_t from,
                      std::vector<TReady>& ready) const;
    void MakeReady(TStore& store, const Articles::TUnposted& article,
                   const PostBody::TRewriting& rewriting, TReady& ready);
    // Claims, posts and records one article made ready.
    TPostEnd PostOne(TStore& store, const Articles::TUnposted& article, TReady& ready, bool netEase,
                     const QString& token);
    // Takes back a claim taken ahead whose post will not go out.
    void WithdrawAhead(TStore& store, TReady& ready);
    // Enters an article's post, unless Stop came first.
    bool BeginPost();
    void EndPost();
    // Tells the report, after those kept to be told soon, and waits until the window thread has
    // them.
    void Tell(TPostReport::TStep step, const QString& text, bool success, bool recorded = true);
    // Keeps the report to be told while the next request waits, before a pause, or with the next
    // report told, whichever comes first.
    void TellSoon(TPostReport::TStep step, const QString& text, bool success, bool recorded = true);
    void TellNow();
    bool PauseAfterTelling(int ms);

    std::mutex m_stopLock;
    bool m_posting = false;
    // Claims go with the making ready: no pause of the service lies between them and the posts.
    bool m_claimAhead = false;
    std::vector<TPostReport> m_untold;  // in their order
};
