#include "engine/HTTPtask.h"

#include "engine/FormBody.h"
#include "engine/Gbk.h"

#include <QUrl>
#include <utility>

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
        THttpClient::Result result = client->Perform(request);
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

void THTTPtask::HttpPost(const QString& url, const QStringList& fields) {
    Response.clear();
    const QByteArray body = Request("hmPost", url, fields);
    Response = Gbk::Decode(body);
}
