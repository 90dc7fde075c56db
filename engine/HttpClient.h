#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <atomic>
#include <functional>
#include <mutex>

typedef void CURL;
typedef void CURLM;
struct curl_slist;

// One worker's HTTP client on libcurl: HTTP/1.1 with keep-alive, an in-memory cookie store for
// the client's lifetime, up to 15 redirects, deflate bodies decoded, and a read time-out that
// fails a request when no data came for that long. Only http and https are fetched or followed;
// a request carrying a cookie text, a host line or a body follows redirects within its own scheme
// and host only, so none of them reaches another host; and a request is bounded in size and in
// time: what a hostile page sends cannot fill the memory or hold a worker for ever. Kept-alive
// connections belong to the performing thread. Perform runs on one thread at a time; Abort may be
// called from any thread and makes a blocked Perform return at once.
class THttpClient {
  public:
    // The largest body a request accepts, counted after decoding: a larger one fails it.
    static constexpr qint64 kMaxBodyBytes = 32 * 1024 * 1024;
    // A request still unfinished after this many read time-outs fails, however steadily data
    // comes in.
    static constexpr int kWholeRequestFactor = 5;

    struct Request {
        QByteArray Method = "GET";  // "GET" or "POST"
        QString Url;
        QByteArray Body;
        QByteArray Referer;  // empty: no Referer header
        QByteArray Host;     // empty: the host of the URL
        // Explicit cookie text: replaces the cookie store when set, and is sent with every later
        // request of the client to the host asked, never to a host a redirect leads to.
        QByteArray Cookie;
        int ReadTimeoutMs = 50000;
        qint64 MaxBodyBytes = kMaxBodyBytes;
        // Once set, the request is refused, or cut at once when it is under way. Read under the
        // same lock as Abort's, so that a cancel that comes just before the request starts is
        // not lost.
        const std::atomic<bool>* Cancel = nullptr;
        int Redirects = 0;  // followed so far by the client itself
        // The explicit cookie text given before is no longer sent (from this request on).
        bool ForgetCookie = false;
        // The caller's own work, done on the performing thread once the whole request has gone
        // out, while its answer is awaited (after a redirect the client follows itself, while
        // the next request's is); run at most once (it is cleared as it starts), and not at all
        // when the answer comes first, the request never went out or Abort came. What it raises
        // is dropped. Its time counts neither against the read time-out nor the whole request's.
        mutable std::function<void()> WhileWaiting;
        // The same, done first and by every request however busy the processors are (it waits
        // for no turn, see the client): what the caller tells of the request meanwhile.
        mutable std::function<void()> OnceOut;
    };
    struct Result {
        bool Ok = false;     // a final response below 400 came whole
        bool Whole = false;  // a final response came whole, whatever its status
        long Status = 0;
        QByteArray Body;            // empty when !Ok
        QList<QByteArray> Headers;  // the final response's header lines, "Name: value"
        // Why a request failed: Abort cut it, or the site could not be reached (no connection,
        // no name, a time-out, a connection lost before the answer was whole). A failure that
        // is neither is an answer of the site (an error status, a body over the limit).
        bool Aborted = false;
        bool Unreachable = false;
        // Nothing of the request left this side: no connection was made (refused, no name) or
        // it was cut before it began. A request that went out and got no whole answer may have
        // been acted on all the same.
        bool NotSent = false;
        // The connection was refused, or reset or closed before any answer came (not a
        // time-out): a failure worth trying again.
        bool Dropped = false;
        // What arrived of a body when the request failed after its answer began.
        QByteArray Partial;
        // A request with a cookie text, a host line or a body follows redirects within its own
        // scheme and host only: the host (or address) of one it refused, which fails it.
        QString RefusedRedirect;
        // Redirects followed to the final answer.
        int Redirects = 0;
    };

    THttpClient();
    ~THttpClient();
    THttpClient(const THttpClient&) = delete;
    THttpClient& operator=(const THttpClient&) = delete;

    Result Perform(const Request& request);
    void Abort();

    static const QList<QByteArray>& FixedHeaders();
    static const char* UserAgent();

  private:
    Result Redirected(const Request& request, const QString& location, Result answer);
    static size_t OnBody(char* data, size_t size, size_t count, void* self);
    static size_t OnHeader(char* data, size_t size, size_t count, void* self);
    void TouchData();

    CURL* m_easy = nullptr;
    CURLM* m_multi = nullptr;  // the performing thread's, while a request runs
    std::mutex m_abortLock;
    bool m_inRequest = false;
    bool m_aborted = false;
    QByteArray m_body;
    qint64 m_maxBodyBytes = kMaxBodyBytes;
    QList<QByteArray> m_headers;
    qint64 m_lastDataMs = 0;
    QByteArray m_cookieLine;  // the last explicit cookie text's header line
    // A request sent a Host line or went to another scheme than plain http: the handle holds
    // what a reset does not clear, and is not kept for the next client.
    bool m_keptState = false;
};
