#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

// The stand-in outside services on one loopback HTTP server. Requests are dispatched on their
// Host header (port dropped, case ignored) and path; every request is recorded for the tests.
// Any host also answers the fault pages under "/_fault/" (see FaultPages.cpp). Handlers run on
// the server's own threads.
class SitesServer {
  public:
    struct Recorded {
        std::string Method;
        std::string Host;
        std::string Path;
        std::string Query;  // the raw query text after "?", "" when none
        std::vector<std::pair<std::string, std::string>> Headers;  // as received, in order
        std::string Body;                                          // the raw body
        int RemotePort = 0;  // the client's side of the connection it came on

        std::string Header(const std::string& name) const;  // "" when absent; case ignored
        bool HasHeader(const std::string& name) const;
    };
    using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

    // Each open connection holds one of the threads while it idles (up to five seconds): a
    // team of processes, which keeps a few hundred open, needs more than the default.
    explicit SitesServer(int threads = 256);
    ~SitesServer();
    SitesServer(const SitesServer&) = delete;
    SitesServer& operator=(const SitesServer&) = delete;

    // Whether a connection stays open after an answer (before Start; the default). The library
    // looks at each idle open connection a hundred times a second: where a few hundred clients
    // share one machine with the server, closing after each answer costs less.
    void SetKeepAlive(bool keep);

    // Serves on address:port (port 0: any free port) from a thread of its own; returns the port,
    // or -1 when it cannot bind.
    int Start(const std::string& address = "127.0.0.1", int port = 0);
    void Stop();
    int Port() const { return m_port; }
    // "127.0.0.1:PORT", the text that --sites takes.
    std::string HostPort() const;

    // A page of a service: path "*" answers every path of that host; a host "*.example.com"
    // with path "*" answers every path of every sub-host of example.com.
    void Handle(const std::string& host, const std::string& path, Handler handler);

    std::vector<Recorded> Requests() const;
    size_t RequestCount() const;
    void ClearRequests();

    // Every answer waits this long first (a slow outside service).
    void SetDelayMs(int ms) { m_delayMs = ms; }

    // Knobs the pages read, such as the version the update service names.
    void SetSetting(const std::string& key, const std::string& value);
    std::string Setting(const std::string& key, const std::string& fallback = "") const;

    // For the fault pages: wait until Stop or until the time is up; false once stopping.
    bool WaitWhileRunning(int ms);

  private:
    void Serve(const httplib::Request& request, httplib::Response& response);
    void Record(const httplib::Request& request);

    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    int m_port = -1;
    std::atomic<int> m_delayMs{0};
    std::atomic<int> m_busyAnswered{0};

    mutable std::mutex m_lock;
    std::map<std::pair<std::string, std::string>, Handler> m_handlers;
    std::vector<Recorded> m_requests;
    std::map<std::string, std::string> m_settings;

    std::mutex m_stopLock;
    std::condition_variable m_stopSignal;
    bool m_stopping = false;
};

// Adds the pages of every stand-in service (the fault pages come with every server).
void AddAllServices(SitesServer& server);
void AddTaobaoLoginPages(SitesServer& server);
// The affiliate platform behind the log-in (see AlimamaPages.cpp): the product and shop lists,
// the code pages, the item pages and the images.
void AddAlimamaPages(SitesServer& server);
// The session cookie a log-in of the account sets on the affiliate host: "cookie2=...".
std::string AlimamaSessionCookie(const std::string& user);
// The affiliate link the code pages give the account for an identifier.
std::string AlimamaLink(const std::string& user, const std::string& pid, bool shop);
// The account the Cookie header's session belongs to; "" for none, an unknown account or, with
// the knob "alimama.expired" set, any session.
std::string AlimamaSessionUser(const SitesServer& server, const std::string& cookieHeader);
// One entry of the affiliate lists' sample data, the same for every run.
struct AlimamaEntry {
    std::string Id;  // the identifier the list page's getSingleCode call carries
    std::string Title;
    std::string DetailLink;
    std::string ImageLink;
    std::string Sales;
    std::string Price;
    std::string Commission;
};
// The entries of list page n (from 1); empty past the last page.
std::vector<AlimamaEntry> AlimamaListPage(bool shops, int page);
int AlimamaPageCount(bool shops);
void AddPublisherPages(SitesServer& server);
void AddSosoSearchPages(SitesServer& server);
// The two blog services (see NetEasePages.cpp and SinaPages.cpp).
void AddNetEasePages(SitesServer& server);
void AddSinaPages(SitesServer& server);
// The kind of a stand-in article (see SosoSearchPages.cpp), for tests that expect it.
int SosoArticleKind(const std::string& keywordHex, int page, int index);

// Adds the fault pages (delays, resets, hangs, huge and deflate bodies, redirect chains, error
// statuses, encodings, cookies) that any host answers under "/_fault/".
void AddFaultPages(SitesServer& server);
