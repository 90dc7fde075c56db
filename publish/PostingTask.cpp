#include "publish/PostingTask.h"

#include <QScopeGuard>
#include <algorithm>
#include <atomic>
#include <exception>

#include "publish/NetEaseClient.h"
#include "publish/PostBody.h"
#include "publish/PublishTexts.h"
#include "publish/SinaClient.h"
#include "store/Articles.h"
#include "store/PostingMarks.h"
#include "store/Store.h"

namespace {

std::atomic<int> gRenewClaimAfterMs{10000};

}  // namespace

void TPostingTask::SetRenewClaimAfterMs(int ms) {
    gRenewClaimAfterMs = ms;
}

void TPostingTask::Retrying(const QString& line) {
    TellNow();
    TJob::Retrying(line);
}

void TPostingTask::Note(const QString& line) {
    TellNow();
    TJob::Note(line);
}

void TPostingTask::Tell(TPostReport::TStep step, const QString& text, bool success, bool recorded) {
    TellSoon(step, text, success, recorded);
    TellNow();
}

void TPostingTask::TellSoon(TPostReport::TStep step, const QString& text, bool success,
                            bool recorded) {
    m_untold.push_back(TPostReport{step, Job.BlogUserName, text, success, recorded});
}

void TPostingTask::TellNow() {
    if (m_untold.empty()) {
        return;
    }
    Hand(std::exchange(m_untold, {}));
}

bool TPostingTask::PauseAfterTelling(int ms) {
    // A line about a pause shows before it.
    if (ms > 0) {
        TellNow();
    }
    return Pause(ms);
}

bool TPostingTask::BeginPost() {
    std::lock_guard<std::mutex> lock(m_stopLock);
    if (Terminated()) {
        return false;
    }
    m_posting = true;
    return true;
}

void TPostingTask::EndPost() {
    std::lock_guard<std::mutex> lock(m_stopLock);
    m_posting = false;
}

void TPostingTask::Abort() {
    std::lock_guard<std::mutex> lock(m_stopLock);
    // A pause ends at once (no post is under way during one). A post cut in flight may have gone in
    // all the same: it would be recorded as failed and posted again by the next run.
    if (!m_posting) {
        THTTPtask::Abort();
    }
}

void TPostingTask::LookForTaken(TStore& store, const std::vector<Articles::TUnposted>& articles,
                                size_t from, std::vector<TReady>& ready) const {
    QList<qint64> keys;
    for (size_t i = from; i < articles.size(); ++i) {
        // A claim taken ahead decided its article already.
        if (!ready[i].Taken && !ready[i].ClaimedAhead) {
            keys << articles[i].AId;
        }
    }
    if (keys.isEmpty()) {
        return;
    }
    // Another run (of this machine or another) took these pairs since the list was read.
    QSet<qint64> taken;
    try {
        taken = PostingMarks::TakenAmong(store, keys, Job.UId);
    } catch (const std::exception&) {
        // The claim decides, and says what the store answers.
        return;
    }
    for (size_t i = from; i < articles.size(); ++i) {
        if (taken.contains(articles[i].AId)) {
            ready[i].Made = true;
            ready[i].Taken = true;
        }
    }
}

void TPostingTask::MakeReady(TStore& store, const Articles::TUnposted& article,
                             const PostBody::TRewriting& rewriting, TReady& ready) {
    ready.Made = true;
    if (m_claimAhead) {
        // Claimed as it is made ready rather than at its turn: no pause lies between, and the
        // claims of tasks posting in step no longer hold up their posts. The claim is taken
        // back should the post never go out.
        ready.ClaimedAhead = true;
        ready.ClaimedSince.start();
        try {
            ready.Attempt =
                PostingMarks::Claim(store, article.AId, Job.UId, Job.BlogType, article.ATitle);
        } catch (const std::exception& e) {
            ready.ClaimError = QString::fromUtf8(e.what());
            return;
        }
        if (!ready.Attempt) {
            ready.Taken = true;
            return;
        }
    }
    // No post without its text: the article stays unposted for this account.
    QString text;
    try {
        text = PostBody::ArticleText(store, article.AId);
    } catch (const std::exception& e) {
        ready.TextError = QString::fromUtf8(e.what());
        return;
    }
    try {
        ready.Post = PostBody::Build(
            Shared.RCode, PostBody::DrawProducts(store, Shared.ProductNum, Shared.DrawGroup),
            article.ATitle, text, rewriting, [&ready](const QString& word) {
                ready.Notices.push_back(word == PublishTexts::kTextLinks
                                            ? TPostReport::TStep::TextLinks
                                            : TPostReport::TStep::SimilarWords);
            });
    } catch (const std::exception& e) {
        ready.BuildError = QString::fromUtf8(e.what());
    }
}

void TPostingTask::WithdrawAhead(TStore& store, TReady& ready) {
    if (!ready.Attempt) {
        return;
    }
    // Left "posting" when the store cannot take it back: listed among the open claims later.
    try {
        PostingMarks::Withdraw(store, *ready.Attempt);
    } catch (...) {
    }
    ready.Attempt.reset();
}

TPostingTask::TPostEnd TPostingTask::PostOne(TStore& store, const Articles::TUnposted& article,
                                             TReady& ready, bool netEase, const QString& token) {
    using TStep = TPostReport::TStep;
    // The claim comes before anything goes out; a store that cannot take it stops the
    // account before any post.
    std::optional<PostingMarks::TAttempt> attempt;
    std::optional<QString> unclaimed = ready.ClaimError;
    if (ready.ClaimedAhead) {
        // A claim that stood a while (a slow request before, its retries) is dated anew, so
        // that it is never offered to the user as left by an ended program while its post is
        // under way; one the user decided meanwhile is not posted.
        if (ready.Attempt && ready.ClaimedSince.elapsed() >= gRenewClaimAfterMs) {
            try {
                if (!PostingMarks::Renew(store, *ready.Attempt)) {
                    ready.Attempt.reset();
                    Tell(TStep::Elsewhere, article.ATitle, false);
                    return TPostEnd::Skipped;
                }
            } catch (const std::exception& e) {
                // Taken back by the task's end, where the store takes that much.
                Tell(TStep::Unclaimed,
                     article.ATitle + PublishTexts::kFieldSeparator + QString::fromUtf8(e.what()),
                     false, false);
                return TPostEnd::StopAccount;
            }
        }
        attempt = std::exchange(ready.Attempt, std::nullopt);
    } else {
        try {
            attempt =
                PostingMarks::Claim(store, article.AId, Job.UId, Job.BlogType, article.ATitle);
        } catch (const std::exception& e) {
            unclaimed = QString::fromUtf8(e.what());
        }
    }
    if (unclaimed) {
        Tell(TStep::Unclaimed, article.ATitle + PublishTexts::kFieldSeparator + *unclaimed, false,
             false);
        return TPostEnd::StopAccount;
    }
    if (!attempt) {
        Tell(TStep::Elsewhere, article.ATitle, false);
        return TPostEnd::Skipped;
    }
    for (const TStep notice : ready.Notices) {
        TellSoon(notice, article.ATitle, true);
    }
    // Nothing went out when the post could not be built.
    TPostOutcome outcome{TPostOutcome::TKind::Refused, ready.BuildError};
    QString title = article.ATitle;
    if (ready.Post) {
        title = ready.Post->Title;
        try {
            outcome = netEase
                          ? NetEaseClient::Post(*this, Job.BlogUserName, title, ready.Post->Body)
                          : SinaClient::Post(*this, token, title, ready.Post->Body);
        } catch (const std::exception& e) {
            outcome = {TPostOutcome::TKind::Refused, QString::fromUtf8(e.what())};
        }
    }
    QString unrecorded;
    try {
        switch (outcome.Kind) {
            case TPostOutcome::TKind::Posted:
                PostingMarks::Confirm(store, *attempt);
                break;
            case TPostOutcome::TKind::Refused:
                PostingMarks::Release(store, *attempt, outcome.Reason);
                break;
            case TPostOutcome::TKind::Unknown:
                PostingMarks::LeaveUnknown(store, *attempt, outcome.Reason);
                break;
        }
    } catch (const std::exception& e) {
        unrecorded = QString::fromUtf8(e.what());
        // The claim stays; said as unknown at once, where the store still takes that much.
        if (outcome.Kind != TPostOutcome::TKind::Unknown) {
            try {
                PostingMarks::LeaveUnknown(store, *attempt, unrecorded);
            } catch (const std::exception&) {
            }
        }
    }
    if (outcome.Kind == TPostOutcome::TKind::Unknown) {
        Tell(TStep::Unknown, title + PublishTexts::kFieldSeparator + outcome.Reason, false,
             unrecorded.isEmpty());
    } else {
        Tell(TStep::Post, title, outcome.Posted(), unrecorded.isEmpty());
    }
    if (!unrecorded.isEmpty()) {
        // The claim stays as it was written: the pair is never posted again by itself.
        Tell(TStep::Unmarked, title + PublishTexts::kFieldSeparator + unrecorded, false, false);
        return TPostEnd::StopAccount;
    }
    return TPostEnd::Posted;
}

void TPostingTask::Process() {
    using TStep = TPostReport::TStep;
    TStore store;

    PostBody::TRewriting rewriting;
    rewriting.BlogType = Job.BlogType;
    rewriting.IsWzl = Shared.IsWzl;
    rewriting.IsXjc = Shared.IsXjc;
    rewriting.LinkLibrary = Shared.LinkLibrary;
    rewriting.WordLibrary = Shared.WordLibrary;

    const bool netEase = Job.BlogType == PublishTexts::kNetEase;
    const bool sina = Job.BlogType == PublishTexts::kSina;
    if (!netEase && !sina) {
        return;
    }
    const QString service = netEase ? PublishTexts::kNetEaseName : PublishTexts::kSinaName;
    if (Terminated()) {
        return;
    }

    // The articles, read when the first of them is made ready, and each article's post made
    // ready during the request before its turn (the log-in, the token page, the post before).
    // Whatever was not made ready in time is made at its turn.
    std::optional<std::vector<Articles::TUnposted>> articles;
    std::exception_ptr listError;
    std::vector<TReady> ready;
    size_t next = 0;  // the first article not made ready
    m_claimAhead = (sina ? Shared.SinaWaitMs : Shared.NetEasePauseMs) == 0;
    // Whatever ends the task, no claim taken ahead stays for a post that never went out.
    const auto withdrawUnposted = qScopeGuard([&] {
        for (TReady& made : ready) {
            WithdrawAhead(store, made);
        }
    });
    const auto readList = [&] {
        if (articles || listError) {
            return;
        }
        try {
            articles = Articles::Unposted(store, Job.UId, Shared.PostNum, Shared.IsRandom,
                                          Shared.DrawGroup);
            ready.resize(articles->size());
        } catch (...) {
            listError = std::current_exception();
        }
    };
    const auto makeNextReady = [&] {
        if (Terminated()) {
            return;
        }
        // A list read now leaves out what was taken; one read earlier is looked at again, once
        // for all the articles still to come.
        const bool listed = articles || listError;
        readList();
        if (!articles || next >= articles->size()) {
            return;
        }
        if (listed) {
            LookForTaken(store, *articles, next, ready);
        }
        // One article made ready, past those seen taken (also by a claim taken ahead).
        while (next < articles->size()) {
            const size_t made = next++;
            if (ready[made].Taken) {
                continue;
            }
            MakeReady(store, (*articles)[made], rewriting, ready[made]);
            if (!ready[made].Taken) {
                break;
            }
        }
    };
    // The work refers to this frame: none may be left for a request after it.
    const auto dropWork = qScopeGuard([this] { WhileNextRequestWaits({}); });

    // The lines that only tell what is under way go out while the next request waits, so that
    // no request waits for the window thread to show them; a line that counts (a post, a
    // failure) is told before the task goes on, after any not yet told.
    WhileEachRequestWaits([this] { TellNow(); });
    const auto tellRest = qScopeGuard([this] {
        WhileEachRequestWaits({});
        try {
            TellNow();
        } catch (...) {
        }
    });

    const QString& user = Job.BlogUserName;
    TellSoon(TStep::BeginLogin, service, false);
    WhileNextRequestWaits(makeNextReady);
    const bool loggedIn = netEase ? NetEaseClient::Login(*this, user, Job.BlogPassWord)
                                  : SinaClient::Login(*this, user, Job.BlogPassWord);
    // A blog that could not be reached is not a wrong password.
    if (!loggedIn) {
        Tell(LastUnreachable ? TStep::Unreachable : TStep::Login, service, false);
        return;
    }
    TellSoon(TStep::Login, service, true);
    QString token;
    if (sina) {
        WhileNextRequestWaits(makeNextReady);
        token = SinaClient::FetchToken(*this, user);
        if (token.isEmpty()) {
            return;
        }
    }

    readList();
    if (listError) {
        std::rethrow_exception(listError);
    }
    for (size_t i = 0; i < articles->size(); ++i) {
        const Articles::TUnposted& article = (*articles)[i];
        if (Terminated()) {
            break;
        }
        if (!ready[i].Made) {
            LookForTaken(store, *articles, i, ready);
            if (!ready[i].Taken) {
                MakeReady(store, article, rewriting, ready[i]);
            }
        } else if (!ready[i].Taken && (sina || ready[i].TextError)) {
            // Made ready a request or more ago: a pair taken since is said as taken, not as
            // missing its text, and skipped before the Sina wait rather than after it.
            LookForTaken(store, *articles, i, ready);
        }
        next = std::max(next, i + 1);
        if (ready[i].Taken) {
            Tell(TStep::Elsewhere, article.ATitle, false);
            continue;
        }
        if (ready[i].TextError) {
            WithdrawAhead(store, ready[i]);
            Tell(TStep::TextMissing,
                 article.ATitle + "（编号 " + QString::number(article.AId) + "，" +
                     *ready[i].TextError + "）",
                 false);
            continue;
        }
        if (sina) {
            TellSoon(TStep::Wait, QString::number(Shared.SinaWaitMs / 1000.0), true);
            if (!PauseAfterTelling(Shared.SinaWaitMs)) {
                break;
            }
        }
        if (!BeginPost()) {
            break;
        }
        WhileNextRequestWaits(makeNextReady);
        const TPostEnd end = PostOne(store, article, ready[i], netEase, token);
        EndPost();
        if (end == TPostEnd::StopAccount) {
            return;
        }
        if (end == TPostEnd::Skipped) {
            continue;
        }
        if (netEase && !PauseAfterTelling(Shared.NetEasePauseMs)) {
            break;
        }
    }
}
