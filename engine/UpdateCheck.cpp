/*
 * Builds the update service's address, fetches its answer on a separate std::thread while the
 * calling thread keeps handling window events, and turns the GBK-decoded text into a version and a
 * download address. Query polls an atomic flag every 5 ms and joins the thread before reading the
 * body, so the locals the request captures by reference outlive it.
 */
#include "engine/UpdateCheck.h"

#include <QUrl>
#include <atomic>
#include <thread>

#include "engine/Gbk.h"
#include "engine/HttpClient.h"
#include "engine/OutsideHosts.h"
#include "engine/Window.h"

namespace UpdateCheck {

namespace {

bool IsWebAddress(const QString& text) {
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == "http" || scheme == "https") && !url.host().isEmpty();
}

}  // namespace

QString ServiceAddress() {
    return QString("http://") + OutsideHosts::kPublisher + "/update/version.txt";
}

QString HomePage() {
    return QString("http://") + OutsideHosts::kPublisher + "/";
}

TUpdateInfo Parse(const QString& answer) {
    TUpdateInfo info;
    // Keys may come in any order; a later line with the same key replaces the earlier value, e.g.
    // " version= 2.1 " gives "2.1".
    for (const QString& raw : answer.split('\n')) {
        const QString line = raw.trimmed();
        if (line.startsWith("version=")) {
            info.Version = line.mid(8).trimmed();
        } else if (line.startsWith("url=")) {
            const QString url = line.mid(4).trimmed();
            // A refused address also clears one kept from an earlier url= line.
            info.Url = IsWebAddress(url) ? url : QString();
        }
    }
    return info;
}

TUpdateInfo Query(TWindow& window, int timeoutMs) {
    std::atomic<bool> done{false};
    QByteArray body;
    std::thread request([&] {
        // A client that cannot be made (no libcurl) reads as no answer, as an unreachable
        // service does.
        try {
            THttpClient client;
            THttpClient::Request r;
            r.Url = ServiceAddress();
            r.ReadTimeoutMs = timeoutMs;
            body = client.Perform(r).Body;
        } catch (const std::exception&) {
        }
        done = true;
    });
    while (!done) {
        window.ProcessEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    request.join();
    return Parse(Gbk::Decode(body));
}

}  // namespace UpdateCheck
