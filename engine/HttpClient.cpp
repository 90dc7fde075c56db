#include "engine/HttpClient.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QThread>
#include <QUrl>
#include <algorithm>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "engine/Curl.h"
#include "engine/OutsideHosts.h"

namespace {

constexpr long kMaxRedirects = 15;
// How long a request's answer is awaited before the caller's work while waiting begins.
constexpr int kSettleMs = 2;

qint64 NowMs() {
    static const QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.elapsed();
}

void GlobalInit() {
    // The library is loaded (or fails to load) outside call_once, which then never raises.
    const TCurl& curl = Curl();
    static std::once_flag once;
    std::call_once(once, [&curl] { curl.global_init(CURL_GLOBAL_DEFAULT); });
}

// Each worker thread drives its transfers through a multi handle of its own, kept for the
// thread's life, so that Abort can wake a transfer that waits for data. The multi handle's
// connection cache is the thread's: the next worker on the same thread finds the connections
// kept alive by the last one. Connections are never shared across threads, which libcurl does
// not support for concurrently running transfers.
CURLM* ThreadMulti() {
    struct Multi {
        Multi() {
            handle = Curl().multi_init();
            Curl().multi_setopt(handle, CURLMOPT_MAXCONNECTS, 64L);
        }
        ~Multi() { Curl().multi_cleanup(handle); }
        CURLM* handle;
    };
    static thread_local Multi multi;
    return multi.handle;
}

struct SlistDeleter {
    void operator()(curl_slist* list) const { Curl().slist_free_all(list); }
};
using Slist = std::unique_ptr<curl_slist, SlistDeleter>;

Slist MakeList(const QList<QByteArray>& lines) {
    curl_slist* list = nullptr;
    for (const QByteArray& line : lines) {
        list = Curl().slist_append(list, line.constData());
    }
    return Slist(list);
}

// The route's connect-to entries as libcurl's list, kept for the thread's next request while
// they stay the same: the same few hosts go to every request under a route.
curl_slist* RouteList(const QList<QByteArray>& entries) {
    thread_local QList<QByteArray> kept;
    thread_local Slist list;
    if (entries != kept) {
        list = MakeList(entries);
        kept = entries;
    }
    return list.get();
}

// The handle of the last client freed on this thread, for the next one: making a handle costs
// more than a short request. It keeps nothing of its last client but what libcurl keeps across
// a reset (its TLS sessions); its cookies are erased before it is kept.
struct TSpareHandle {
    ~TSpareHandle() {
        if (Easy != nullptr) {
            Curl().easy_cleanup(Easy);
        }
    }
    CURL* Easy = nullptr;
};
thread_local TSpareHandle tSpare;

// Work done while a request waits runs a few tasks at a time, one less than the processors (at
// least one): thirty tasks whose requests went out together would otherwise take every
// processor from the requests and answers still on their way, theirs and the sites'. A request
// whose work finds no turn waits for a turn and its answer together: a turn given back wakes
// its multi handle. Work that finds no turn before its request's answer is done at its turn,
// as work that came too late is. Any thread.
class TAheadTurns {
  public:
    static TAheadTurns& Instance() {
        static TAheadTurns turns(std::clamp(QThread::idealThreadCount() - 1, 1, kMostTurns));
        return turns;
    }

    // Takes a turn; without one, the multi handle is woken when one is given back.
    bool TakeOrAwait(CURLM* multi) {
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_free > 0) {
            --m_free;
            std::erase(m_awaiting, multi);
            return true;
        }
        if (std::find(m_awaiting.begin(), m_awaiting.end(), multi) == m_awaiting.end()) {
            m_awaiting.push_back(multi);
        }
        return false;
    }
    // Every request that awaited a turn stops before its thread, and so its multi handle,
    // may end; the wake-ups are sent under the same lock.
    void StopAwaiting(CURLM* multi) {
        std::lock_guard<std::mutex> lock(m_lock);
        std::erase(m_awaiting, multi);
    }
    void GiveBack() {
        std::lock_guard<std::mutex> lock(m_lock);
        ++m_free;
        for (CURLM* multi : m_awaiting) {
            Curl().multi_wakeup(multi);
        }
        m_awaiting.clear();
    }

  private:
    static constexpr int kMostTurns = 64;
    explicit TAheadTurns(int turns) : m_free(turns) {}
    std::mutex m_lock;
    int m_free;
    std::vector<CURLM*> m_awaiting;
};

class TAheadTurn {
  public:
    explicit TAheadTurn(CURLM* multi) : m_taken(TAheadTurns::Instance().TakeOrAwait(multi)) {}
    ~TAheadTurn() {
        if (m_taken) {
            TAheadTurns::Instance().GiveBack();
        }
    }
    TAheadTurn(const TAheadTurn&) = delete;
    TAheadTurn& operator=(const TAheadTurn&) = delete;
    bool Taken() const { return m_taken; }

  private:
    const bool m_taken;
};

// The request's header lines and all of its body have been handed to the connection.
bool WentOut(CURL* easy, qsizetype bodyBytes) {
    long requestBytes = 0;
    curl_off_t uploaded = 0;
    return Curl().easy_getinfo(easy, CURLINFO_REQUEST_SIZE, &requestBytes) == CURLE_OK &&
           requestBytes > 0 &&
           Curl().easy_getinfo(easy, CURLINFO_SIZE_UPLOAD_T, &uploaded) == CURLE_OK &&
           uploaded >= bodyBytes;
}

}  // namespace

THttpClient::THttpClient() {
    GlobalInit();
    m_easy = std::exchange(tSpare.Easy, nullptr);
    if (m_easy == nullptr) {
        m_easy = Curl().easy_init();
    }
    Curl().easy_setopt(m_easy, CURLOPT_MAXCONNECTS, 64L);
    // Without these a page could send the client to file:, ftp:, gopher: and other schemes; a
    // libcurl too old to know them is refused rather than left to follow any scheme.
    if (Curl().easy_setopt(m_easy, CURLOPT_PROTOCOLS_STR, "http,https") != CURLE_OK ||
        Curl().easy_setopt(m_easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") != CURLE_OK) {
        Curl().easy_cleanup(m_easy);
        throw std::runtime_error("libcurl 版本过旧，需要 7.85 或更新的版本");
    }
}

THttpClient::~THttpClient() {
    // A handle keeps things a reset does not clear: the host of a Host line it sent (which
    // its cookies would then be filed under) and its TLS sessions (which would tie one worker
    // to the next at the server). Only a handle that had neither is kept, and never one still
    // in a transfer.
    if (tSpare.Easy != nullptr || m_easy == nullptr || m_inRequest || m_keptState) {
        Curl().easy_cleanup(m_easy);
        return;
    }
    Curl().easy_setopt(m_easy, CURLOPT_COOKIELIST, "ALL");
    Curl().easy_reset(m_easy);
    tSpare.Easy = m_easy;
}

const QList<QByteArray>& THttpClient::FixedHeaders() {
    static const QList<QByteArray> headers = {
        "Cache-Control: no-cache",
        "Content-Type: application/x-www-form-urlencoded",
        "Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, "
        "application/x-shockwave-flash, application/vnd.ms-excel, "
        "application/vnd.ms-powerpoint, application/msword, */*",
        "Accept-Language: en-US,zh-cn;q=0.5",
        "Accept-Charset: utf-8;q=0.7,*;q=0.7",
        "Connection: Keep-Alive",
    };
    return headers;
}

const char* THttpClient::UserAgent() {
    return "Mozilla/4.0 (compatible; MSIE 7.0; Windows NT 5.1; .NET CLR 2.0.50727; .NET CLR "
           "3.0.04506.648; .NET CLR 3.5.21022)";
}

void THttpClient::TouchData() {
    m_lastDataMs = NowMs();
}

size_t THttpClient::OnBody(char* data, size_t size, size_t count, void* self) {
    auto* client = static_cast<THttpClient*>(self);
    const size_t bytes = size * count;
    // The bytes come decoded, so the cap holds for chunked bodies and deflate bombs alike, which
    // an announced-length limit cannot see. A short count aborts the transfer.
    if (client->m_body.size() + static_cast<qint64>(bytes) > client->m_maxBodyBytes) {
        return 0;
    }
    client->m_body.append(data, static_cast<qsizetype>(bytes));
    client->TouchData();
    return bytes;
}

size_t THttpClient::OnHeader(char* data, size_t size, size_t count, void* self) {
    auto* client = static_cast<THttpClient*>(self);
    QByteArray line(data, static_cast<qsizetype>(size * count));
    client->TouchData();
    if (line.startsWith("HTTP/")) {
        // A new response begins (after a redirect or an interim answer): keep only the last.
        client->m_headers.clear();
        client->m_body.clear();
        return size * count;
    }
    line = line.trimmed();
    if (!line.isEmpty()) {
        client->m_headers << line;
    }
    return size * count;
}

THttpClient::Result THttpClient::Perform(const Request& request) {
    Result result;
    m_body.clear();
    m_headers.clear();
    if (request.ForgetCookie) {
        m_cookieLine.clear();
    }

    CURL* easy = m_easy;
    const QByteArray url = request.Url.toUtf8();
    if (Curl().easy_setopt(easy, CURLOPT_URL, url.constData()) != CURLE_OK) {
        // Refused by libcurl (longer than it takes, for one): nothing goes out, and nothing of
        // an earlier request's address is used instead.
        result.NotSent = true;
        return result;
    }
    Curl().easy_setopt(easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    Curl().easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    Curl().easy_setopt(easy, CURLOPT_PROXY, "");
    // A request that carries a cookie text, a host line or a body follows redirects itself, and
    // only within its host: libcurl would send them on to wherever a redirect leads (a cookie of
    // its store is matched against the host line, a 307 posts the body again).
    const bool guarded = !request.Cookie.isEmpty() || !m_cookieLine.isEmpty() ||
                         !request.Host.isEmpty() || request.Method == "POST";
    Curl().easy_setopt(easy, CURLOPT_FOLLOWLOCATION, guarded ? 0L : 1L);
    Curl().easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
    Curl().easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "deflate");
    Curl().easy_setopt(easy, CURLOPT_USERAGENT, UserAgent());
    Curl().easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request.ReadTimeoutMs));
    // The write callback holds every body to the cap; libcurl's limit refuses an announced
    // oversized body before any of it arrives.
    m_maxBodyBytes = request.MaxBodyBytes;
    Curl().easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(m_maxBodyBytes));
    Curl().easy_setopt(easy, CURLOPT_WRITEFUNCTION, &THttpClient::OnBody);
    Curl().easy_setopt(easy, CURLOPT_WRITEDATA, this);
    Curl().easy_setopt(easy, CURLOPT_HEADERFUNCTION, &THttpClient::OnHeader);
    Curl().easy_setopt(easy, CURLOPT_HEADERDATA, this);

    QList<QByteArray> lines = FixedHeaders();
    lines << "Expect:";
    if (!request.Host.isEmpty()) {
        m_keptState = true;
        lines << "Host: " + request.Host;
    }
    if (!request.Cookie.isEmpty()) {
        // An explicit cookie text starts from an empty store; the store's later cookies go out
        // beside it. As a header line it stays with the host asked: libcurl drops it on a
        // redirect to another host, where the cookie option would follow.
        Curl().easy_setopt(easy, CURLOPT_COOKIELIST, "ALL");
        m_cookieLine =
            "Cookie: " + QByteArray(request.Cookie).replace('\r', ' ').replace('\n', ' ');
    }
    if (!m_cookieLine.isEmpty()) {
        lines << m_cookieLine;
    }
    const Slist headers = MakeList(lines);
    Curl().easy_setopt(easy, CURLOPT_HTTPHEADER, headers.get());
    Curl().easy_setopt(easy, CURLOPT_REFERER,
                       request.Referer.isEmpty() ? nullptr : request.Referer.constData());

    Curl().easy_setopt(easy, CURLOPT_CONNECT_TO, RouteList(OutsideHosts::ConnectTo(request.Url)));

    // A post goes out on a connection of its own: on a kept-alive one that turned out dead,
    // libcurl would send it again by itself, and a post must never go out twice unasked.
    Curl().easy_setopt(easy, CURLOPT_FRESH_CONNECT, request.Method == "POST" ? 1L : 0L);
    // And it is closed after its answer: no later post could use it, and every post would
    // otherwise leave one more idle connection open at the site until the cache is full.
    Curl().easy_setopt(easy, CURLOPT_FORBID_REUSE, request.Method == "POST" ? 1L : 0L);
    if (request.Method == "POST") {
        Curl().easy_setopt(easy, CURLOPT_POST, 1L);
        Curl().easy_setopt(easy, CURLOPT_POSTFIELDSIZE, static_cast<long>(request.Body.size()));
        Curl().easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, request.Body.constData());
    } else {
        Curl().easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    }

    {
        std::lock_guard<std::mutex> lock(m_abortLock);
        m_aborted = request.Cancel != nullptr && request.Cancel->load();
        if (m_aborted) {
            result.Aborted = true;
            result.NotSent = true;
            Curl().easy_setopt(easy, CURLOPT_HTTPHEADER, nullptr);
            Curl().easy_setopt(easy, CURLOPT_CONNECT_TO, nullptr);
            return result;
        }
        m_multi = ThreadMulti();
        m_inRequest = true;
    }
    // The request's time bounds are kept here rather than by libcurl, which stops a few
    // milliseconds early on its own clock.
    QDeadlineTimer whole(qint64{request.ReadTimeoutMs} * kWholeRequestFactor);
    // An empty cookie file switches the in-memory cookie store on, its cookies kept. libcurl
    // holds the name until a transfer reads it, so it is named just before each one: a client
    // that never transfers leaves no name behind to be lost with its handle.
    Curl().easy_setopt(easy, CURLOPT_COOKIEFILE, "");
    TouchData();
    Curl().multi_add_handle(m_multi, easy);
    bool failed = false;
    bool timedOut = false;
    bool settled = false;
    bool awaitedTurn = false;
    const auto stopAwaiting = qScopeGuard([&] {
        if (awaitedTurn) {
            TAheadTurns::Instance().StopAwaiting(m_multi);
        }
    });
    int running = 1;
    while (running > 0) {
        if (Curl().multi_perform(m_multi, &running) != CURLM_OK) {
            failed = true;
            break;
        }
        if (running == 0) {
            break;
        }
        {
            std::lock_guard<std::mutex> lock(m_abortLock);
            if (m_aborted) {
                failed = true;
                break;
            }
        }
        if ((request.WhileWaiting || request.OnceOut) && WentOut(easy, request.Body.size())) {
            // The site is given a moment with the request first: where it shares the machine's
            // processors, work started at once would hold back its answer.
            if (!settled) {
                settled = true;
                Curl().multi_poll(m_multi, nullptr, 0, kSettleMs, nullptr);
                continue;
            }
            // What the caller tells first; its work then, when a turn is free.
            std::optional<TAheadTurn> turn;
            std::function<void()> work = std::exchange(request.OnceOut, {});
            if (!work) {
                if (turn.emplace(m_multi).Taken()) {
                    work = std::exchange(request.WhileWaiting, {});
                } else {
                    awaitedTurn = true;
                }
            }
            if (work) {
                QElapsedTimer working;
                working.start();
                try {
                    work();
                } catch (...) {
                }
                // The work's time is the caller's, not the site's: the site's silence is counted
                // from here (what it sent meanwhile is read next), and the whole request may
                // take that much longer.
                TouchData();
                whole = QDeadlineTimer(whole.remainingTime() + working.elapsed());
                continue;
            }
        }
        const qint64 idle = NowMs() - m_lastDataMs;
        if (idle >= request.ReadTimeoutMs || whole.hasExpired()) {
            failed = true;
            timedOut = true;
            break;
        }
        const int wait = static_cast<int>(
            std::min({request.ReadTimeoutMs - idle, whole.remainingTime(), qint64{1000}}));
        Curl().multi_poll(m_multi, nullptr, 0, std::max(wait, 1), nullptr);
    }
    CURLcode code = CURLE_OK;
    int pending = 0;
    while (CURLMsg* message = Curl().multi_info_read(m_multi, &pending)) {
        if (message->msg == CURLMSG_DONE && message->easy_handle == easy) {
            code = message->data.result;
        }
    }
    // Removing an unfinished transfer closes its connection; the next request opens a new one.
    Curl().multi_remove_handle(m_multi, easy);
    {
        std::lock_guard<std::mutex> lock(m_abortLock);
        m_inRequest = false;
    }
    Curl().easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &result.Status);
    // A redirect may have led to https, whose sessions the handle keeps.
    const char* scheme = nullptr;
    Curl().easy_getinfo(easy, CURLINFO_SCHEME, &scheme);
    if (scheme != nullptr && qstricmp(scheme, "http") != 0) {
        m_keptState = true;
    }
    Curl().easy_setopt(easy, CURLOPT_HTTPHEADER, nullptr);
    Curl().easy_setopt(easy, CURLOPT_CONNECT_TO, nullptr);

    result.Headers = m_headers;
    result.Whole = !failed && code == CURLE_OK && result.Status > 0;
    result.Ok = result.Whole && result.Status < 400;
    {
        std::lock_guard<std::mutex> lock(m_abortLock);
        result.Aborted = !result.Ok && m_aborted;
    }
    const bool transport = code == CURLE_COULDNT_CONNECT || code == CURLE_COULDNT_RESOLVE_HOST ||
                           code == CURLE_OPERATION_TIMEDOUT || code == CURLE_RECV_ERROR ||
                           code == CURLE_SEND_ERROR || code == CURLE_PARTIAL_FILE ||
                           code == CURLE_GOT_NOTHING;
    result.Unreachable = !result.Ok && !result.Aborted &&
                         (timedOut || transport || (result.Status == 0 && code != CURLE_OK) ||
                          (result.Status == 0 && failed));
    result.Dropped = result.Unreachable && !timedOut && result.Status == 0 &&
                     (code == CURLE_COULDNT_CONNECT || code == CURLE_RECV_ERROR ||
                      code == CURLE_SEND_ERROR || code == CURLE_GOT_NOTHING);
    // Nothing left this side: no byte of a request was written (a connection refused or never
    // made in time, a name not found). A redirect means the first request went out.
    long redirects = 0;
    Curl().easy_getinfo(easy, CURLINFO_REDIRECT_COUNT, &redirects);
    long requestBytes = 0;
    Curl().easy_getinfo(easy, CURLINFO_REQUEST_SIZE, &requestBytes);
    result.NotSent = redirects == 0 && request.Redirects == 0 && requestBytes == 0 && !result.Whole;
    result.Redirects = static_cast<int>(redirects) + request.Redirects;
    if (result.Ok) {
        result.Body = std::move(m_body);
    } else {
        result.Partial = std::move(m_body);
    }
    m_body.clear();
    if (guarded && result.Whole && result.Status >= 300 && result.Status < 400) {
        const char* location = nullptr;
        Curl().easy_getinfo(easy, CURLINFO_REDIRECT_URL, &location);
        if (location != nullptr) {
            return Redirected(request, QString::fromUtf8(location), result);
        }
    }
    return result;
}

THttpClient::Result THttpClient::Redirected(const Request& request, const QString& location,
                                            Result answer) {
    const QUrl from(request.Url);
    const QUrl to(location);
    const bool sameSite = to.scheme() == from.scheme() &&
                          to.host().compare(from.host(), Qt::CaseInsensitive) == 0 &&
                          to.port(-1) == from.port(-1);
    if (!sameSite || request.Redirects >= kMaxRedirects) {
        // The answer pointed elsewhere: nothing goes there, and the request did not come back
        // whole (what the server did with it is not known).
        answer.Ok = false;
        answer.Whole = false;
        answer.RefusedRedirect = to.host().isEmpty() ? location : to.host();
        answer.Partial.clear();
        return answer;
    }
    Request next = request;
    next.WhileWaiting = std::exchange(request.WhileWaiting, {});
    next.Url = location;
    next.Cookie.clear();  // its line stays with the client for this host
    next.Redirects = request.Redirects + 1;
    // As browsers do: a 307 or 308 repeats the request, any other redirect fetches the target.
    if (answer.Status != 307 && answer.Status != 308) {
        next.Method = "GET";
        next.Body.clear();
    }
    Result result = Perform(next);
    request.WhileWaiting = std::move(next.WhileWaiting);
    return result;
}

void THttpClient::Abort() {
    std::lock_guard<std::mutex> lock(m_abortLock);
    if (m_inRequest) {
        m_aborted = true;
        Curl().multi_wakeup(m_multi);
    }
}
