#include "sites/SitesServer.h"

#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>

#include <algorithm>
#include <cctype>

namespace {

// The library listens with a backlog of 5, so 30 clients connecting at once lose SYNs and wait
// a second to retry; a second listen() on the bound socket raises the backlog.
class ListeningServer : public httplib::Server {
  public:
    void RaiseBacklog() { ::listen(svr_sock_, 1024); }
};

// A kept-alive connection holds one of the library's threads until the client closes it or the
// keep-alive time runs out, and stopping waits for those threads. Clients keep their idle
// connections open, so Stop shuts down every connection accepted on the port itself.
void CloseOpenConnections(int port) {
    rlimit limit{};
    if (port <= 0 || getrlimit(RLIMIT_NOFILE, &limit) != 0) {
        return;
    }
    const int last = static_cast<int>(std::min<rlim_t>(limit.rlim_cur, 65536));
    for (int fd = 3; fd < last; ++fd) {
        sockaddr_in local{};
        socklen_t length = sizeof(local);
        int listening = 0;
        socklen_t optionLength = sizeof(listening);
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) == 0 &&
            local.sin_family == AF_INET && ntohs(local.sin_port) == port &&
            getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &optionLength) == 0 &&
            listening == 0) {
            shutdown(fd, SHUT_RDWR);
        }
    }
}

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string HostOf(const httplib::Request& request) {
    std::string host = request.get_header_value("Host");
    const auto colon = host.rfind(':');
    if (colon != std::string::npos && host.find(']') == std::string::npos) {
        host.resize(colon);
    }
    return Lower(host);
}

std::string QueryOf(const httplib::Request& request) {
    const auto mark = request.target.find('?');
    return mark == std::string::npos ? std::string() : request.target.substr(mark + 1);
}

}  // namespace

std::string SitesServer::Recorded::Header(const std::string& name) const {
    const std::string key = Lower(name);
    for (const auto& [n, v] : Headers) {
        if (Lower(n) == key) {
            return v;
        }
    }
    return {};
}

bool SitesServer::Recorded::HasHeader(const std::string& name) const {
    const std::string key = Lower(name);
    return std::any_of(Headers.begin(), Headers.end(),
                       [&](const auto& header) { return Lower(header.first) == key; });
}

SitesServer::SitesServer(int threads) : m_server(std::make_unique<ListeningServer>()) {
    // The library's defaults (8 threads, 5 requests per connection) would throttle 30 workers.
    m_server->new_task_queue = [threads] {
        return new httplib::ThreadPool(static_cast<size_t>(threads));
    };
    m_server->set_keep_alive_max_count(1000000);
    m_server->set_keep_alive_timeout(5);
    m_server->set_tcp_nodelay(true);
    m_server->set_payload_max_length(64 * 1024 * 1024);
    auto serve = [this](const httplib::Request& request, httplib::Response& response) {
        Serve(request, response);
    };
    m_server->Get(".*", serve);
    // Bodies are read here: the library itself refuses a form body over 8 KB (a post with its
    // article) before any handler sees it.
    m_server->Post(".*", [this](const httplib::Request& request, httplib::Response& response,
                                const httplib::ContentReader& reader) {
        httplib::Request whole = request;
        reader([&whole](const char* data, size_t length) {
            whole.body.append(data, length);
            return true;
        });
        if (whole.get_header_value("Content-Type").rfind("application/x-www-form-urlencoded", 0) ==
            0) {
            httplib::detail::parse_query_text(whole.body, whole.params);
        }
        Serve(whole, response);
    });
    m_server->Put(".*", serve);
    AddFaultPages(*this);
}

SitesServer::~SitesServer() {
    Stop();
}

void SitesServer::SetKeepAlive(bool keep) {
    m_server->set_keep_alive_max_count(keep ? 1000000 : 1);
}

int SitesServer::Start(const std::string& address, int port) {
    if (port == 0) {
        m_port = m_server->bind_to_any_port(address);
    } else {
        m_port = m_server->bind_to_port(address, port) ? port : -1;
    }
    if (m_port < 0) {
        return -1;
    }
    static_cast<ListeningServer*>(m_server.get())->RaiseBacklog();
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    while (!m_server->is_running()) {
        std::this_thread::yield();
    }
    return m_port;
}

void SitesServer::Stop() {
    {
        std::lock_guard<std::mutex> lock(m_stopLock);
        m_stopping = true;
    }
    m_stopSignal.notify_all();
    if (m_thread.joinable()) {
        m_server->stop();
        CloseOpenConnections(m_port);
        m_thread.join();
    }
}

std::string SitesServer::HostPort() const {
    return "127.0.0.1:" + std::to_string(m_port);
}

void SitesServer::Handle(const std::string& host, const std::string& path, Handler handler) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_handlers[{Lower(host), path}] = std::move(handler);
}

std::vector<SitesServer::Recorded> SitesServer::Requests() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_requests;
}

size_t SitesServer::RequestCount() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_requests.size();
}

void SitesServer::ClearRequests() {
    std::lock_guard<std::mutex> lock(m_lock);
    m_requests.clear();
}

void SitesServer::SetSetting(const std::string& key, const std::string& value) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_settings[key] = value;
}

std::string SitesServer::Setting(const std::string& key, const std::string& fallback) const {
    std::lock_guard<std::mutex> lock(m_lock);
    const auto it = m_settings.find(key);
    return it == m_settings.end() ? fallback : it->second;
}

bool SitesServer::WaitWhileRunning(int ms) {
    std::unique_lock<std::mutex> lock(m_stopLock);
    return !m_stopSignal.wait_for(lock, std::chrono::milliseconds(ms),
                                  [this] { return m_stopping; });
}

void SitesServer::Record(const httplib::Request& request) {
    Recorded recorded;
    recorded.Method = request.method;
    recorded.Host = request.get_header_value("Host");
    recorded.Path = request.path;
    recorded.Query = QueryOf(request);
    for (const auto& [name, value] : request.headers) {
        // The library files the peer's addresses among the headers; they were never sent.
        if (name != "REMOTE_ADDR" && name != "REMOTE_PORT" && name != "LOCAL_ADDR" &&
            name != "LOCAL_PORT") {
            recorded.Headers.emplace_back(name, value);
        }
    }
    recorded.Body = request.body;
    recorded.RemotePort = request.remote_port;
    std::lock_guard<std::mutex> lock(m_lock);
    m_requests.push_back(std::move(recorded));
}

void SitesServer::Serve(const httplib::Request& request, httplib::Response& response) {
    Record(request);
    if (const int delay = m_delayMs.load(); delay > 0) {
        WaitWhileRunning(delay);
    }
    // "sites.busy" = N: requests (fault pages aside) are answered 503 with "Retry-After: 0",
    // as a busy site does, until N have been answered so in the server's life.
    const int busy = std::atoi(Setting("sites.busy", "0").c_str());
    if (busy > 0 && request.path.rfind("/_fault/", 0) != 0 && m_busyAnswered.fetch_add(1) < busy) {
        response.status = 503;
        response.set_header("Retry-After", "0");
        response.set_content("<html><body>503 Service Unavailable</body></html>", "text/html");
        return;
    }
    const std::string host = HostOf(request);
    Handler handler;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        auto it = m_handlers.find({host, request.path});
        if (it == m_handlers.end()) {
            it = m_handlers.find({host, "*"});
        }
        // A page of "*.example.com" answers every sub-host, such as a user's own blog host.
        for (auto dot = host.find('.'); it == m_handlers.end() && dot != std::string::npos;
             dot = host.find('.', dot + 1)) {
            it = m_handlers.find({"*" + host.substr(dot), "*"});
        }
        if (it == m_handlers.end() && request.path.rfind("/_fault/", 0) == 0) {
            it = m_handlers.find({"*", request.path});
        }
        if (it != m_handlers.end()) {
            handler = it->second;
        }
    }
    if (!handler) {
        response.status = 404;
        response.set_content("<html><body>404 Not Found</body></html>", "text/html");
        return;
    }
    handler(request, response);
}
