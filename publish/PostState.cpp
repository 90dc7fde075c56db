/*
 * Runs one blog account's publishing on its worker thread and lets the window thread stop it.
 * Process reads the two libraries and logs in (for Sina it also fetches the token). It then reads
 * this account's unposted articles into a list and, for each one, waits or pauses, builds the
 * post, sends it and marks it posted. m_stopLock guards m_posting and the stop signal: BeginPost
 * and EndPost bracket each post, and Abort, which takes the same lock, cuts the request only
 * outside that bracket. The pool gives each worker its settings, its account and its callbacks.
 */
#include "publish/PostState.h"

#include <QScopeGuard>
#include <chrono>
#include <vector>

#include "publish/NetEaseClient.h"
#include "publish/PostBody.h"
#include "publish/PublishTexts.h"
#include "publish/SinaClient.h"
#include "store/Statements.h"
#include "store/TextFunctions.h"
#include "store/dm.h"

namespace {

// A library's lines; a missing row or an empty value is an empty library.
QStringList ReadLibrary(TQuery& query, const QString& key) {
    // The query is cleared before each read and closed after it, so the caller can use it again
    // for the next library and then for the article list.
    query.Clear();
    query.Add(Sql::ReadSetting());
    query.SetParam("ParamName", key);
    query.Open();
    // A missing row and an empty value both give an empty list, with no split of empty text.
    const QString value = query.RecordCount() > 0 ? query.Field(0).toString() : QString();
    query.Close();
    return value.isEmpty() ? QStringList() : SplitText(value, PublishTexts::kLibraryLineBreak);
}

// The posting marks of all tasks go in one at a time: the store's own wait for a busy write
// lock sleeps in growing steps, which thirty tasks posting in step would all pay.
std::mutex& MarkLock() {
    // A function-local static: one mutex shared by every task in the process, made once on first
    // use.
    static std::mutex lock;
    return lock;
}

// A pause waits in slices, each of which ends early on Stop.
constexpr int kPauseSliceMs = 250;

}  // namespace

void TPostState::Report(const QString& word, const QString& text, bool success) {
    // A line is word, user name and text joined by the field separator; the text is a service
    // name, a title or a count of seconds.
    ReportResult(
        word + PublishTexts::kFieldSeparator + UserName + PublishTexts::kFieldSeparator + text,
        success);
}

bool TPostState::Pause(int ms) {
    using Clock = std::chrono::steady_clock;
    // The deadline is fixed once, and a negative ms counts as zero, so Pause(0) returns true at
    // once unless the task has already stopped.
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(std::max(ms, 0));
    std::unique_lock<std::mutex> lock(m_stopLock);
    while (!Terminated()) {
        const Clock::time_point now = Clock::now();
        if (now >= end) {
            return true;
        }
        // Each wait lasts one slice at most, so a stop that Terminated reports is noticed within
        // 250 ms even without a notify: 600 ms waits as 250, 250 and 100 ms. Abort's notify_all
        // ends the slice at once.
        m_stopSignal.wait_for(
            lock, std::min<Clock::duration>(end - now, std::chrono::milliseconds(kPauseSliceMs)));
    }
    return false;
}

bool TPostState::BeginPost() {
    // Abort takes the same lock, so it never looks at m_posting between this check and the flag's
    // change.
    std::lock_guard<std::mutex> lock(m_stopLock);
    if (Terminated()) {
        return false;
    }
    m_posting = true;
    return true;
}

void TPostState::EndPost() {
    std::lock_guard<std::mutex> lock(m_stopLock);
    m_posting = false;
}

void TPostState::Abort() {
    std::lock_guard<std::mutex> lock(m_stopLock);
    // Wakes any Pause slice now, so a stop during a Sina wait or a NetEase pause takes effect at
    // once.
    m_stopSignal.notify_all();
    // A post cut in flight may have gone in all the same: it would be recorded as failed and
    // posted again by the next run.
    if (!m_posting) {
        THTTPtask::Abort();
    }
}

void TPostState::Process() {
    TTaskConnection connection;
    TQuery& articles = connection.qry1;
    TQuery& work = connection.qry2;

    PostBody::TRewriting rewriting;
    rewriting.BlogType = BlogType;
    rewriting.IsWzl = Settings.IsWzl;
    rewriting.IsXjc = Settings.IsXjc;
    rewriting.LinkLibrary = ReadLibrary(articles, PublishTexts::kTextLinkLibrary);
    rewriting.WordLibrary = ReadLibrary(articles, PublishTexts::kSimilarWordLibrary);

    const bool netEase = BlogType == PublishTexts::kNetEase;
    const bool sina = BlogType == PublishTexts::kSina;
    // Any other blog type ends the task with no log-in and nothing reported.
    if (!netEase && !sina) {
        return;
    }
    const QString service = netEase ? PublishTexts::kNetEaseName : PublishTexts::kSinaName;
    if (Terminated()) {
        return;
    }
    // Reported with success false, before any outcome is known.
    Report(PublishTexts::kBeginLogin, service, false);
    const bool loggedIn = netEase ? NetEaseClient::Login(*this, UserName, Password)
                                  : SinaClient::Login(*this, UserName, Password);
    Report(PublishTexts::kLogin, service, loggedIn);
    if (!loggedIn) {
        return;
    }
    QString token;
    if (sina) {
        token = SinaClient::FetchToken(*this, UserName);
        // Without a token there are no posts: the task ends after its log-in line.
        if (token.isEmpty()) {
            return;
        }
    }

    // The whole list is copied out and the query closed before the loop, so no cursor stays open
    // during the posting.
    std::vector<TArticle> selected;
    articles.Clear();
    articles.Add(Sql::UnpostedArticles(Settings.PostNum, UId, Settings.IsRandom));
    articles.Open();
    for (articles.First(); !articles.Eof(); articles.Next()) {
        selected.push_back(
            {articles.FieldByName("AId").toLongLong(), articles.FieldByName("ATitle").toString()});
    }
    articles.Close();

    for (const TArticle& article : selected) {
        if (Terminated()) {
            break;
        }
        if (sina) {
            // The wait is shown in seconds, so 60000 ms reads "60" and 1500 ms reads "1.5". It
            // comes before every article, the first one too.
            Report(PublishTexts::kWait, QString::number(Settings.SinaWaitMs / 1000.0), true);
            if (!Pause(Settings.SinaWaitMs)) {
                break;
            }
        }
        if (!BeginPost()) {
            break;
        }
        {
            // The guard clears m_posting however the block ends, even when building the post
            // throws, so Abort can cut requests again afterwards.
            const auto posting = qScopeGuard([this] { EndPost(); });
            const PostBody::TPost post = PostBody::Build(
                Settings.RCode, PostBody::DrawProducts(work, Settings.ProductNum), article.Title,
                PostBody::ArticleText(article.AId), rewriting,
                [this, &article](const QString& word) { Report(word, article.Title, true); });
            const bool posted = netEase
                                    ? NetEaseClient::Post(*this, UserName, post.Title, post.Body)
                                    : SinaClient::Post(*this, token, post.Title, post.Body);
            Report(PublishTexts::kPost, post.Title, posted);
            if (posted) {
                try {
                    // The lock is held for this one write only. The catch also closes the query,
                    // which the next article's product draw uses.
                    const std::lock_guard<std::mutex> marking(MarkLock());
                    work.Clear();
                    work.Add(Sql::MarkPosted(article.AId, UId));
                    work.ExecSQL();
                    work.Close();
                } catch (const std::exception& e) {
                    // Said, not swallowed: the article may be posted again by the next run.
                    work.Close();
                    Report(PublishTexts::kUnmarked,
                           post.Title + PublishTexts::kFieldSeparator + QString::fromUtf8(e.what()),
                           false);
                }
            }
        }
        // The NetEase pause follows every article, posted or not; a stop during it ends the loop.
        if (netEase && !Pause(Settings.NetEasePauseMs)) {
            break;
        }
    }
}

TPostStatePool::TPostStatePool() {
    // Every worker this pool makes is a TPostState, which the static_cast in PrepareWorker relies
    // on.
    WorkerClass = [] { return std::make_unique<TPostState>(); };
    ThreadCount = 30;
}

void TPostStatePool::PrepareWorker(int slot, TTaskRecord& record) {
    // The base prepares the worker first, so the OnTerminate it sets is wrapped below, not
    // replaced.
    THTTPtaskPool::PrepareWorker(slot, record);
    auto* worker = static_cast<TPostState*>(WorkerAt(slot));
    worker->OnResult = OnResult;
    worker->Settings = Settings;
    if (OnAccountDone) {
        // OnAccountDone runs first and then the notice taken from the worker, each time the task
        // ends.
        worker->OnTerminate = [done = OnAccountDone,
                               notice = std::move(worker->OnTerminate)](TThreadTask* sender) {
            done();
            if (notice) {
                notice(sender);
            }
        };
    }
    const auto* account = static_cast<const TPostAccount*>(record.Data.get());
    // Without an account payload, the worker's account fields are left as they were.
    if (account == nullptr) {
        return;
    }
    worker->UId = account->UId;
    worker->UserName = account->BlogUserName;
    worker->Password = account->BlogPassWord;
    worker->BlogType = account->BlogType;
}
