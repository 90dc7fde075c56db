// The fault pages every host answers: what a misbehaving outside service can do to a client.
//   /_fault/page?size=N&ms=M   N bytes of text (default 2048) after M ms
//   /_fault/echo               the request's method, path, query and headers as text
//   /_fault/reset              a promised body that breaks off: the connection is cut
//   /_fault/hang?ms=M          no answer for M ms (default 60000) or until the server stops
//   /_fault/stall?ms=M         the headers and a first piece of body, then nothing for M ms
//   /_fault/huge?mb=N          N megabytes (default 16) of body in chunks, no length announced;
//                              with sized=1 the length is announced instead
//   /_fault/drip?n=N&ms=M      N bytes (default 400) one at a time, M ms apart (default 25)
//   /_fault/redirect?n=N       a chain of N redirects, then the text "arrived"
//   /_fault/goto?url=U         a redirect to U, whatever its scheme (file:, ftp:, gopher:...)
//   /_fault/status?code=C      status C with a body
//   /_fault/flaky?key=K&fail=N&code=C&after=S
//                              the first N requests of key K answer status C (default 503),
//                              with "Retry-After: S" when S is given; later ones "recovered"
//   /_fault/deflate            a deflate-compressed body ("deflate body ok" repeated)
//   /_fault/bomb               about 40 KB of deflate that inflates to 40 MB of text
//   /_fault/gbk, /_fault/utf8  the text "中文页面" in GBK or UTF-8
//   /_fault/setcookie?name=V   sets the cookie name=V, answers "cookie set"
//   /_fault/cookies            the Cookie header the request carried
#include <httplib.h>

#include <QByteArray>
#include <QStringEncoder>
#include <map>
#include <memory>
#include <mutex>

#include "sites/SitesServer.h"

namespace {

int IntParam(const httplib::Request& request, const char* name, int fallback) {
    if (!request.has_param(name)) {
        return fallback;
    }
    try {
        return std::stoi(request.get_param_value(name));
    } catch (...) {
        return fallback;
    }
}

std::string Filler(size_t size) {
    static const std::string kLine =
        "<p>The quick brown fox jumps over the lazy dog 0123456789 stand-in page text.</p>\n";
    std::string text;
    text.reserve(size);
    while (text.size() < size) {
        text += kLine;
    }
    text.resize(size);
    return text;
}

// HTTP's "deflate" is a zlib stream; qCompress puts a four-byte length before it.
QByteArray Deflate(const QByteArray& text) {
    return qCompress(text, 9).mid(4);
}

// Packed once, on the first request for it, so that servers which never serve it pay nothing.
const QByteArray& DeflateBomb() {
    static const QByteArray packed = [] {
        constexpr qsizetype kInflatedBytes = 40 * 1024 * 1024;
        const QByteArray line = QByteArray::fromStdString(Filler(84));
        return Deflate(line.repeated(kInflatedBytes / line.size()));
    }();
    return packed;
}

}  // namespace

void AddFaultPages(SitesServer& server) {
    server.Handle("*", "/_fault/page", [&server](const httplib::Request& q, httplib::Response& r) {
        if (const int ms = IntParam(q, "ms", 0); ms > 0) {
            server.WaitWhileRunning(ms);
        }
        r.set_content(Filler(static_cast<size_t>(IntParam(q, "size", 2048))), "text/html");
    });
    server.Handle("*", "/_fault/echo", [](const httplib::Request& q, httplib::Response& r) {
        std::string text = q.method + " " + q.target + "\n";
        for (const auto& [name, value] : q.headers) {
            text += name + ": " + value + "\n";
        }
        r.set_content(text, "text/plain");
    });
    server.Handle("*", "/_fault/reset", [](const httplib::Request&, httplib::Response& r) {
        r.set_content_provider(100000, "text/plain",
                               [](size_t offset, size_t, httplib::DataSink& sink) {
                                   if (offset == 0) {
                                       sink.write("partial", 7);
                                       return true;
                                   }
                                   return false;  // cuts the connection in the middle of the body
                               });
    });
    server.Handle("*", "/_fault/hang", [&server](const httplib::Request& q, httplib::Response& r) {
        server.WaitWhileRunning(IntParam(q, "ms", 60000));
        r.set_content("late", "text/plain");
    });
    server.Handle("*", "/_fault/stall", [&server](const httplib::Request& q, httplib::Response& r) {
        const int ms = IntParam(q, "ms", 60000);
        r.set_chunked_content_provider(
            "text/plain", [&server, ms, sent = false](size_t, httplib::DataSink& sink) mutable {
                if (!sent) {
                    sent = true;
                    sink.write("first piece", 11);
                    return true;
                }
                server.WaitWhileRunning(ms);
                sink.done();
                return true;
            });
    });
    server.Handle("*", "/_fault/huge", [](const httplib::Request& q, httplib::Response& r) {
        const size_t total = static_cast<size_t>(IntParam(q, "mb", 16)) * 1024 * 1024;
        auto chunk = std::make_shared<std::string>(Filler(64 * 1024));
        if (IntParam(q, "sized", 0) != 0) {
            r.set_content_provider(
                total, "text/plain", [chunk](size_t, size_t length, httplib::DataSink& sink) {
                    return sink.write(chunk->data(), std::min(chunk->size(), length));
                });
            return;
        }
        r.set_chunked_content_provider("text/plain", [chunk, total, sent = size_t{0}](
                                                         size_t, httplib::DataSink& sink) mutable {
            if (sent >= total) {
                sink.done();
                return true;
            }
            const size_t n = std::min(chunk->size(), total - sent);
            sent += n;
            return sink.write(chunk->data(), n);
        });
    });
    server.Handle("*", "/_fault/drip", [&server](const httplib::Request& q, httplib::Response& r) {
        const int n = IntParam(q, "n", 400);
        const int ms = IntParam(q, "ms", 25);
        r.set_chunked_content_provider(
            "text/plain", [&server, n, ms, sent = 0](size_t, httplib::DataSink& sink) mutable {
                if (sent >= n) {
                    sink.done();
                    return true;
                }
                if (sent > 0 && !server.WaitWhileRunning(ms)) {
                    return false;
                }
                ++sent;
                return sink.write("d", 1);  // false once the client has gone
            });
    });
    server.Handle("*", "/_fault/redirect", [](const httplib::Request& q, httplib::Response& r) {
        const int n = IntParam(q, "n", 1);
        if (n <= 0) {
            r.set_content("arrived", "text/plain");
            return;
        }
        r.set_redirect("/_fault/redirect?n=" + std::to_string(n - 1), 302);
        r.set_content("moving on", "text/plain");
    });
    server.Handle("*", "/_fault/goto", [](const httplib::Request& q, httplib::Response& r) {
        r.set_redirect(q.get_param_value("url"), 302);
        r.set_content("moving on", "text/plain");
    });
    server.Handle("*", "/_fault/status", [](const httplib::Request& q, httplib::Response& r) {
        r.status = IntParam(q, "code", 500);
        r.set_content("error body " + std::to_string(r.status), "text/html");
    });
    struct Counts {
        std::mutex Lock;
        std::map<std::string, int> Seen;
    };
    auto counts = std::make_shared<Counts>();
    server.Handle("*", "/_fault/flaky", [counts](const httplib::Request& q, httplib::Response& r) {
        int seen = 0;
        {
            const std::lock_guard<std::mutex> lock(counts->Lock);
            seen = ++counts->Seen[q.get_param_value("key")];
        }
        if (seen <= IntParam(q, "fail", 1)) {
            r.status = IntParam(q, "code", 503);
            if (q.has_param("after")) {
                r.set_header("Retry-After", q.get_param_value("after"));
            }
            r.set_content("busy", "text/plain");
            return;
        }
        r.set_content("recovered", "text/plain");
    });
    server.Handle("*", "/_fault/deflate", [](const httplib::Request&, httplib::Response& r) {
        const QByteArray packed = Deflate(QByteArray("deflate body ok\n").repeated(200));
        r.set_header("Content-Encoding", "deflate");
        r.set_content(packed.constData(), static_cast<size_t>(packed.size()), "text/plain");
    });
    server.Handle("*", "/_fault/bomb", [](const httplib::Request&, httplib::Response& r) {
        const QByteArray& packed = DeflateBomb();
        r.set_header("Content-Encoding", "deflate");
        r.set_content(packed.constData(), static_cast<size_t>(packed.size()), "text/plain");
    });
    server.Handle("*", "/_fault/gbk", [](const httplib::Request&, httplib::Response& r) {
        QStringEncoder gbk("GBK");
        const QByteArray bytes = gbk.encode(QString::fromUtf8("中文页面"));
        r.set_content(bytes.constData(), static_cast<size_t>(bytes.size()),
                      "text/html; charset=gbk");
    });
    server.Handle("*", "/_fault/utf8", [](const httplib::Request&, httplib::Response& r) {
        r.set_content("中文页面", "text/html; charset=utf-8");
    });
    server.Handle("*", "/_fault/setcookie", [](const httplib::Request& q, httplib::Response& r) {
        for (const auto& [name, value] : q.params) {
            r.set_header("Set-Cookie", name + "=" + value + "; Path=/");
        }
        r.set_content("cookie set", "text/plain");
    });
    server.Handle("*", "/_fault/cookies", [](const httplib::Request& q, httplib::Response& r) {
        r.set_content(q.get_header_value("Cookie"), "text/plain");
    });
}
