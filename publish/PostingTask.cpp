#include "publish/PostingTask.h"

#include <QScopeGuard>
#include <chrono>

#include "publish/NetEaseClient.h"
#include "publish/PostBody.h"
#include "publish/PublishTexts.h"
#include "publish/SinaClient.h"
#include "store/Articles.h"
#include "store/PostingMarks.h"
#include "store/Settings.h"
#include "store/Store.h"
#include "store/TextFunctions.h"

namespace {

// A library's lines; a missing row or an empty value is an empty library.
QStringList ReadLibrary(TStore& store, const QString& key) {
    const QString value = Settings::Read(store, key);
    return value.isEmpty() ? QStringList() : SplitText(value, PublishTexts::kLibraryLineBreak);
}

// The posting marks of all tasks go in one at a time: the store's own wait for a busy write
// lock sleeps in growing steps, which thirty tasks posting in step would all pay.
std::mutex& MarkLock() {
    static std::mutex lock;
    return lock;
}

// A pause waits in slices, each of which ends early on Stop.
constexpr int kPauseSliceMs = 250;

}  // namespace

void TPostingTask::Report(TPostReport::TStep step, const QString& text, bool success) {
    Hand(TPostReport{step, Job.BlogUserName, text, success});
}

bool TPostingTask::Pause(int ms) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(std::max(ms, 0));
    std::unique_lock<std::mutex> lock(m_stopLock);
    while (!Terminated()) {
        const Clock::time_point now = Clock::now();
        if (now >= end) {
            return true;
        }
        m_stopSignal.wait_for(
            lock, std::min<Clock::duration>(end - now, std::chrono::milliseconds(kPauseSliceMs)));
    }
    return false;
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
    m_stopSignal.notify_all();
    // A post cut in flight may have gone in all the same: it would be recorded as failed and
    // posted again by the next run.
    if (!m_posting) {
        THTTPtask::Abort();
    }
}

void TPostingTask::Process() {
    using TStep = TPostReport::TStep;
    TStore store;

    PostBody::TRewriting rewriting;
    rewriting.BlogType = Job.BlogType;
    rewriting.IsWzl = Shared.IsWzl;
    rewriting.IsXjc = Shared.IsXjc;
    rewriting.LinkLibrary = ReadLibrary(store, PublishTexts::kTextLinkLibrary);
    rewriting.WordLibrary = ReadLibrary(store, PublishTexts::kSimilarWordLibrary);

    const bool netEase = Job.BlogType == PublishTexts::kNetEase;
    const bool sina = Job.BlogType == PublishTexts::kSina;
    if (!netEase && !sina) {
        return;
    }
    const QString service = netEase ? PublishTexts::kNetEaseName : PublishTexts::kSinaName;
    if (Terminated()) {
        return;
    }
    const QString& user = Job.BlogUserName;
    Report(TStep::BeginLogin, service, false);
    const bool loggedIn = netEase ? NetEaseClient::Login(*this, user, Job.BlogPassWord)
                                  : SinaClient::Login(*this, user, Job.BlogPassWord);
    Report(TStep::Login, service, loggedIn);
    if (!loggedIn) {
        return;
    }
    QString token;
    if (sina) {
        token = SinaClient::FetchToken(*this, user);
        if (token.isEmpty()) {
            return;
        }
    }

    for (const Articles::TUnposted& article :
         Articles::Unposted(store, Job.UId, Shared.PostNum, Shared.IsRandom)) {
        if (Terminated()) {
            break;
        }
        if (sina) {
            Report(TStep::Wait, QString::number(Shared.SinaWaitMs / 1000.0), true);
            if (!Pause(Shared.SinaWaitMs)) {
                break;
            }
        }
        if (!BeginPost()) {
            break;
        }
        {
            const auto posting = qScopeGuard([this] { EndPost(); });
            const PostBody::TPost post = PostBody::Build(
                Shared.RCode, PostBody::DrawProducts(store, Shared.ProductNum), article.ATitle,
                PostBody::ArticleText(article.AId), rewriting,
                [this, &article](const QString& word) {
                    Report(word == PublishTexts::kTextLinks ? TStep::TextLinks
                                                             : TStep::SimilarWords,
                           article.ATitle, true);
                });
            const bool posted = netEase ? NetEaseClient::Post(*this, user, post.Title, post.Body)
                                        : SinaClient::Post(*this, token, post.Title, post.Body);
            Report(TStep::Post, post.Title, posted);
            if (posted) {
                try {
                    const std::lock_guard<std::mutex> marking(MarkLock());
                    PostingMarks::Mark(store, article.AId, Job.UId);
                } catch (const std::exception& e) {
                    // Said, not swallowed: the article may be posted again by the next run.
                    Report(TStep::Unmarked,
                           post.Title + PublishTexts::kFieldSeparator + QString::fromUtf8(e.what()),
                           false);
                }
            }
        }
        if (netEase && !Pause(Shared.NetEasePauseMs)) {
            break;
        }
    }
}
