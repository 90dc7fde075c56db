#include "engine/HTTPtask.h"

#include "engine/FormBody.h"
#include "engine/Gbk.h"

#include <QDeadlineTimer>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QUrl>
#include <algorithm>
#include <chrono>
#include <utility>

namespace {

// VELTRO_RETRY_BASE_MS shortens the waits of a whole program (the tests' child programs).
int InitialRetryBaseMs() {
    bool ok = false;
    const int ms = qEnvironmentVariableIntValue("VELTRO_RETRY_BASE_MS", &ok);
    return ok && ms >= 0 ? ms : 1000;
}

std::atomic<int> gRetryBaseMs{InitialRetryBaseMs()};
constexpr int kMostRetryWaitMs = 60000;
constexpr int kPauseSliceMs = 250;

// Why a GET is worth trying again, or empty when it is not: only failures that say nothing
// of the page (a connection refused or dropped before any answer, a server error, too many
// requests). A time-out has waited long enough already; an answer that came is never
// second-guessed.
QString TransientReason(const THttpClient::Result& result) {
    if (result.Aborted || !result.RefusedRedirect.isEmpty()) {
        return {};
    }
    if (result.Dropped && result.Partial.isEmpty()) {
        return "连接失败";
    }
    if (result.Status == 429 || (result.Status >= 500 && result.Status <= 599)) {
        return "状态 " + QString::number(result.Status);
    }
    return {};
}

// The wait before the given retry (1, 2, ...): the answer's Retry-After in seconds when it
// names one, else the base doubled for each earlier retry plus up to half of that again.
int RetryWaitMs(int retry, const THttpClient::Result& result, int baseMs) {
    for (const QByteArray& line : result.Headers) {
        if (line.toLower().startsWith("retry-after:")) {
            bool ok = false;
            const int seconds = line.mid(12).trimmed().toInt(&ok);
            if (ok && seconds >= 0) {
                return std::min(seconds, kMostRetryWaitMs / 1000) * 1000;
            }
        }
    }
    const qint64 doubled = qint64{baseMs} << std::min(retry - 1, 10);
    const qint64 jitter =
        doubled > 0 ? QRandomGenerator::global()->bounded(doubled / 2 + 1) : qint64{0};
    return static_cast<int>(std::min<qint64>(doubled + jitter, kMostRetryWaitMs));
}

}  // namespace

void THTTPtask::SetRetryBaseMs(int ms) {
    gRetryBaseMs = std::max(ms, 0);
}

int THTTPtask::RetryBaseMs() {
    return gRetryBaseMs;
}

bool THTTPtask::Pause(int ms) {
    QDeadlineTimer wait(std::max(ms, 0));
    std::unique_lock<std::mutex> lock(m_pauseLock);
    while (!m_cancelled && !Terminated()) {
        if (wait.hasExpired()) {
            return true;
        }
        m_pauseSignal.wait_for(lock, std::chrono::milliseconds(std::clamp<qint64>(
                                         wait.remainingTime(), 1, kPauseSliceMs)));
    }
    return false;
}

void THTTPtask::Run() {
    {
        std::lock_guard<std::mutex> lock(m_clientLock);
        m_client = std::make_unique<THttpClient>();
    }
    struct FreeClient {
        THTTPtask* task;
        ~FreeClient() {
            std::lock_guard<std::mutex> lock(task->m_clientLock);
            task->m_client.reset();
        }
    } freeClient{this};
    if (CanProcess()) {
        Process();
    }
}

void THTTPtask::Abort() {
    m_cancelled = true;
    {
        std::lock_guard<std::mutex> lock(m_pauseLock);
        m_pauseSignal.notify_all();
    }
    std::lock_guard<std::mutex> lock(m_clientLock);
    if (m_client) {
        m_client->Abort();
    }
}

QByteArray THTTPtask::Request(const QByteArray& method, const QString& url,
                              const QStringList& fields) {
    LastAborted = false;
    LastUnreachable = false;
    LastOk = false;
    LastNotSent = false;
    LastWhole = false;
    LastRedirected = false;
    LastStatus = 0;
    Arrived.clear();
    LastRefusedRedirect.clear();
    try {
        THttpClient::Request request;
        request.Method = method == "hmPost" ? "POST" : "GET";
        request.Url = url;
        request.ReadTimeoutMs = ReadTimeout;
        request.MaxBodyBytes = MaxResponseBytes;
        request.Cancel = &m_cancelled;
        request.Cookie = CookieText.toUtf8();
        request.ForgetCookie = std::exchange(m_forgetCookie, false);
        request.Referer = Referer.toUtf8();
        request.Host = HostHeader.toUtf8();
        if (request.Method == "POST") {
            request.Body = GbkForm   ? FormBody::GbkBody(fields)
                           : RawForm ? FormBody::RawBody(fields)
                                     : FormBody::DefaultBody(fields);
        }
        THttpClient* client = m_client.get();
        if (client == nullptr) {
            return {};
        }
        // Handed on to the request; whatever it did not run waits for the next one.
        request.WhileWaiting = std::exchange(m_whileWaiting, {});
        request.OnceOut = m_onceOut;
        const auto keepUnrun = qScopeGuard([&] {
            if (request.WhileWaiting) {
                m_whileWaiting = std::move(request.WhileWaiting);
            }
        });
        THttpClient::Result result = client->Perform(request);
        for (int retry = 1; request.Method == "GET" && retry <= Retries; ++retry) {
            const QString reason = TransientReason(result);
            if (reason.isEmpty() || m_cancelled || Terminated()) {
                break;
            }
            const int waitMs = RetryWaitMs(retry, result, RetryBaseMs());
            Retrying(
                QString(kRetrying).arg(reason).arg(waitMs / 1000.0, 0, 'f', 1).arg(retry).arg(url));
            if (!Pause(waitMs)) {
                break;
            }
            result = client->Perform(request);
        }
        LastAborted = result.Aborted || (!result.Ok && Terminated());
        LastUnreachable = result.Unreachable;
        LastOk = result.Ok;
        LastNotSent = result.NotSent;
        LastWhole = result.Whole;
        LastRedirected = result.Redirects > 0;
        LastStatus = result.Status;
        LastRefusedRedirect = result.RefusedRedirect;
        if (!result.RefusedRedirect.isEmpty()) {
            Note(kRedirectRefused + QUrl(url).host() + " → " + result.RefusedRedirect);
        }
        if (!result.Partial.isEmpty()) {
            Arrived = Utf8Response && method != "hmPost" ? QString::fromUtf8(result.Partial)
                                                         : Gbk::Decode(result.Partial);
        }
        ResponseHeaders.clear();
        for (const QByteArray& line : result.Headers) {
            ResponseHeaders << QString::fromLatin1(line);
        }
        return std::move(result.Body);
    } catch (...) {
        return {};
    }
}

// A page is held at most twice: the previous response goes before the request, and the raw
// bytes go as soon as they are decoded.
void THTTPtask::HttpGet(const QString& url) {
    Response.clear();
    const QByteArray body = Request("hmGet", url, {});
    Response = Utf8Response ? QString::fromUtf8(body) : Gbk::Decode(body);
}

QByteArray THTTPtask::HttpGetBytes(const QString& url) {
    Response.clear();
    return Request("hmGet", url, {});
}

void THTTPtask::HttpPost(const QString& url, const QStringList& fields) {
    Response.clear();
    const QByteArray body = Request("hmPost", url, fields);
    Response = Gbk::Decode(body);
}
