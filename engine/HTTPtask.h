#pragma once

#include <QStringList>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

#include "engine/HttpClient.h"
#include "engine/ThreadTask.h"

// The worker class of every network job: one HTTP client for the whole run, request settings
// the job may change between requests, and HttpGet/HttpPost that never raise (a failed request
// leaves Response empty). Process is the job; Abort (window thread) fails the open request and
// every later one.
class THTTPtask : public TThreadTask {
  public:
    // The decoded body of the last request.
    QString Response;
    int ReadTimeout = 50000;
    // How often a GET is tried again after a transient failure: a connection refused, reset or
    // closed before any answer, or a 5xx or 429 answer. Each retry waits longer (exponentially,
    // with jitter, or as the answer's Retry-After says, up to a minute); Stop ends the wait.
    int Retries = 2;
    QString CookieText;
    QString Referer;
    QString HostHeader;
    bool GbkForm = false;
    bool RawForm = false;
    bool Utf8Response = false;
    // A response body larger than this, counted after decoding, fails its request.
    qint64 MaxResponseBytes = THttpClient::kMaxBodyBytes;
    // The final response's header lines of the last request, "Name: value".
    QStringList ResponseHeaders;
    // How the last request failed, when it did: cut by Abort, or the site was not reached.
    bool LastAborted = false;
    bool LastUnreachable = false;
    // The last request got its whole answer, with a status below 400.
    bool LastOk = false;
    // The last request's final answer came whole, whatever its status.
    bool LastWhole = false;
    // Nothing of the last request left this side (see THttpClient::Result::NotSent).
    bool LastNotSent = false;
    // What arrived of the last answer when it did not come whole, decoded like Response.
    QString Arrived;
    // The last request's final answer came through a redirect.
    bool LastRedirected = false;
    // The final answer's status, 0 when none came.
    long LastStatus = 0;
    // The host a redirect of the last request pointed to and that was refused, or empty.
    QString LastRefusedRedirect;

    // The log line of a refused redirect.
    static constexpr char kRedirectRefused[] = "请求被转向其他网站，已拒绝：";
    // The log line of a retry: the reason, then the wait, then the address.
    static constexpr char kRetrying[] = "请求暂时失败（%1），%2 秒后重试第 %3 次：%4";

    // The first retry's wait before its jitter; each later one doubles it (tests shorten it).
    static void SetRetryBaseMs(int ms);
    static int RetryBaseMs();

    void Abort() override;

    // The cookie text stops going out with later requests.
    void ForgetCookieText() {
        CookieText.clear();
        m_forgetCookie = true;
    }

    // The requests, for the job's own code on the worker thread (the blog clients among it).
    void HttpGet(const QString& url);
    // HttpGet with the body's bytes as they came, for a job that reads them without decoding
    // them first; Response stays empty.
    QByteArray HttpGetBytes(const QString& url);
    void HttpPost(const QString& url, const QStringList& fields);
    // Work the job does while the answer to its next request is awaited, once that request has
    // gone out: see THttpClient::Request::WhileWaiting. It waits for a later request when the
    // next one never goes out or is answered first; an empty function clears it.
    void WhileNextRequestWaits(std::function<void()> work) { m_whileWaiting = std::move(work); }
    // What the job does first while each of its requests waits, whatever the work waiting for a
    // turn: see THttpClient::Request::OnceOut. An empty function clears it.
    void WhileEachRequestWaits(std::function<void()> told) { m_onceOut = std::move(told); }

  protected:
    void Run() override;
    virtual bool CanProcess() { return true; }
    virtual void Process() = 0;
    // A request was refused where a redirect led: the job says so in its run's log.
    virtual void Note(const QString& line) { (void)line; }
    // A request is about to be tried again: the job tells its run, which logs and counts it.
    virtual void Retrying(const QString& line) { Note(line); }
    // Waits up to ms: the pauses that pace a service and the waits before a retry. False as
    // soon as Stop or Abort ends the wait.
    bool Pause(int ms);

  private:
    QByteArray Request(const QByteArray& method, const QString& url, const QStringList& fields);

    std::function<void()> m_onceOut;
    std::mutex m_clientLock;  // guards m_client against Abort from the window thread
    // Set by Abort: the task sends no further request, also when Abort came before the client
    // or the request existed.
    std::atomic<bool> m_cancelled{false};
    // Abort wakes a pause at once; a stop request alone is seen within a slice.
    std::mutex m_pauseLock;
    std::condition_variable m_pauseSignal;
    bool m_forgetCookie = false;
    std::function<void()> m_whileWaiting;
    std::unique_ptr<THttpClient> m_client;
};
