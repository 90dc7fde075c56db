#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryFile>
#include <QThread>
#include <QUrl>
#include <set>

#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "engine/Gbk.h"
#include "engine/HTTPtask.h"
#include "engine/HttpClient.h"
#include "engine/OutsideHosts.h"
#include "engine/ThreadPool.h"
#include "sites/SitesServer.h"
#include "tests/support/TestSupport.h"

namespace {

// A socket listening on a free loopback port; the port, or -1 when it could not listen.
int ListenOnLoopback(int fd) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
        listen(fd, 16) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        return ntohs(address.sin_port);
    }
    return -1;
}

// A loopback socket that listens and never answers: it counts the connections made to it,
// whatever the scheme of the client that made them. One thread.
class Tripwire {
  public:
    Tripwire()
        : m_fd(socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0)), m_port(ListenOnLoopback(m_fd)) {}
    ~Tripwire() {
        for (const int fd : m_accepted) {
            close(fd);
        }
        if (m_fd >= 0) {
            close(m_fd);
        }
    }
    Tripwire(const Tripwire&) = delete;
    Tripwire& operator=(const Tripwire&) = delete;

    int Port() const { return m_port; }
    // Every connection made so far, taken from the backlog.
    int Connections() {
        for (int fd; (fd = accept(m_fd, nullptr, nullptr)) >= 0;) {
            m_accepted.push_back(fd);
        }
        return static_cast<int>(m_accepted.size());
    }

  private:
    int m_fd = -1;
    int m_port = -1;
    std::vector<int> m_accepted;
};

// An HTTP worker whose job is a script of requests given by the test.
class ProbeTask : public THTTPtask {
  public:
    std::function<void(ProbeTask&)> Script;
    // The retry lines of the requests so far, and what to do at each (worker thread).
    QStringList RetryLines;
    std::function<void()> OnRetrying;

  protected:
    void Process() override { Script(*this); }
    void Retrying(const QString& line) override {
        RetryLines << line;
        if (OnRetrying) {
            OnRetrying();
        }
    }
};

class ProbePool : public TThreadPool {
  public:
    std::function<void(ProbeTask&)> Script;
    int ReadTimeout = 50000;
    ProbePool() {
        WorkerClass = [] { return std::make_unique<ProbeTask>(); };
    }
    ~ProbePool() override { Detach(); }

  protected:
    void PrepareWorker(TThreadTask& created, TTaskRecord&) override {
        auto& worker = static_cast<ProbeTask&>(created);
        worker.ReadTimeout = ReadTimeout;
        worker.Script = Script;
    }
};

class HttpTaskTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_GT(server.Start(), 0);
        base = QString::fromStdString("http://" + server.HostPort());
    }
    void TearDown() override { OutsideHosts::SetRoute(""); }

    // Runs the script on one worker of a real pool and waits for the run to end.
    void RunTask(const std::function<void(ProbeTask&)>& script, int readTimeout = 5000) {
        ProbePool pool;
        bool done = false;
        pool.OnFinished = [&done](TThreadPool*) { done = true; };
        pool.OnTerminated = [&done](TThreadPool*) { done = true; };
        pool.ReadTimeout = readTimeout;
        pool.Script = script;
        pool.AddTask(0, nullptr);
        pool.Start();
        ASSERT_TRUE(PumpUntil([&] { return done; }, 30000));
    }

    QString Get(const QString& path, bool utf8 = false) {
        QString response;
        RunTask([&](ProbeTask& task) {
            task.Utf8Response = utf8;
            task.HttpGet(base + path);
            response = task.Response;
        });
        return response;
    }

    // A GET of a whole address, whatever its scheme.
    QString GetUrl(const QString& url, int readTimeout = 5000) {
        QString response = "unset";
        RunTask(
            [&](ProbeTask& task) {
                task.HttpGet(url);
                response = task.Response;
            },
            readTimeout);
        return response;
    }

    SitesServer server;
    QString base;
};

TEST_F(HttpTaskTest, EveryRequestCarriesTheFixedHeaders) {
    RunTask([&](ProbeTask& task) {
        task.HttpGet(base + "/_fault/echo");
        task.Referer = "http://www.alimama.com/from";
        task.HostHeader = "www.alimama.com";
        QStringList fields = {"a=1"};
        task.HttpPost(base + "/_fault/echo", fields);
    });
    const auto requests = server.Requests();
    auto describe = [&requests] {
        std::string text;
        for (const auto& request : requests) {
            text += request.Method + " " + request.Path + " [";
            for (const auto& [name, value] : request.Headers) {
                text += name + "=" + value + "; ";
            }
            text += "]\n";
        }
        return text;
    };
    ASSERT_EQ(requests.size(), 2u) << describe();
    const std::map<std::string, std::string> fixed = {
        {"Cache-Control", "no-cache"},
        {"Content-Type", "application/x-www-form-urlencoded"},
        {"Accept",
         "image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, application/x-shockwave-flash, "
         "application/vnd.ms-excel, application/vnd.ms-powerpoint, application/msword, */*"},
        {"Accept-Language", "en-US,zh-cn;q=0.5"},
        {"Accept-Charset", "utf-8;q=0.7,*;q=0.7"},
        {"Connection", "Keep-Alive"},
        {"Accept-Encoding", "deflate"},
        {"User-Agent",
         "Mozilla/4.0 (compatible; MSIE 7.0; Windows NT 5.1; .NET CLR 2.0.50727; .NET CLR "
         "3.0.04506.648; .NET CLR 3.5.21022)"},
    };
    for (const auto& request : requests) {
        for (const auto& [name, value] : fixed) {
            EXPECT_EQ(request.Header(name), value) << request.Method << " " << name;
        }
    }
    std::set<std::string> getNames;
    for (const auto& [name, value] : requests[0].Headers) {
        getNames.insert(name);
    }
    std::set<std::string> expected = {"Host"};
    for (const auto& [name, value] : fixed) {
        expected.insert(name);
    }
    EXPECT_EQ(getNames, expected) << "nothing else goes on the wire with a GET\n" << describe();
    EXPECT_EQ(requests[0].Method, "GET");
    EXPECT_EQ(requests[1].Method, "POST");
    EXPECT_EQ(requests[1].Header("Referer"), "http://www.alimama.com/from");
    EXPECT_EQ(requests[1].Header("Host"), "www.alimama.com");
    EXPECT_FALSE(requests[1].HasHeader("Expect"));
    EXPECT_EQ(requests[1].Body, "a=1");
}

TEST_F(HttpTaskTest, PostBodiesOnTheWire) {
    struct Case {
        bool gbk;
        bool raw;
        QStringList fields;
        std::string body;
    } cases[] = {
        {false, false, {"v=50%"}, "v=50%25"},
        {false, false, {"a=中 文", "b=1"}, "a=%E4%B8%AD%20%E6%96%87&b=1"},
        {false, true, {"a=1%", "b=x&y"}, "a=1%25&b=x%26y"},
        {false, true, {"", "b=2"}, "b=2"},
        {true, false, {"c=a&b", "t=x&y+1"}, "c=a%26b&t=x%26y%2B1"},
        {true, false, {"t=中"}, "t=%D6%D0"},
        {true, true, {"t=中"}, "t=%D6%D0"},
    };
    for (const Case& c : cases) {
        server.ClearRequests();
        RunTask([&](ProbeTask& task) {
            task.GbkForm = c.gbk;
            task.RawForm = c.raw;
            QStringList fields = c.fields;
            task.HttpPost(base + "/_fault/echo", fields);
        });
        const auto requests = server.Requests();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].Body, c.body) << c.fields.join('|').toStdString();
    }
}

// A gate a test opens from one thread and waits on from another, for at most ten seconds.
class Gate {
  public:
    void Open() {
        std::lock_guard<std::mutex> lock(m_lock);
        m_open = true;
        m_opened.notify_all();
    }
    bool Wait() {
        std::unique_lock<std::mutex> lock(m_lock);
        return m_opened.wait_for(lock, std::chrono::seconds(10), [this] { return m_open; });
    }

  private:
    std::mutex m_lock;
    std::condition_variable m_opened;
    bool m_open = false;
};

// The job's work while an answer is awaited runs once the whole request is at the site (the
// site's handler runs only on a whole request, and waits for the work before it answers), and
// only once, however many requests follow.
TEST_F(HttpTaskTest, WorkWhileWaitingRunsAfterTheWholeRequestWentOutAndBeforeTheAnswer) {
    const struct {
        const char* name;
        bool post;
        int bodyBytes;  // a body far larger than the connection's buffers goes out in pieces
    } cases[] = {{"get", false, 0}, {"small post", true, 10}, {"large post", true, 16 << 20}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Gate received;
        Gate worked;
        server.Handle("127.0.0.1", "/wait", [&](const httplib::Request&, httplib::Response& r) {
            received.Open();
            r.set_content(worked.Wait() ? "after" : "before", "text/plain");
        });
        int runs = 0;
        bool requestWasAtTheSite = false;
        QString first;
        QString second;
        RunTask([&](ProbeTask& task) {
            task.RawForm = true;
            task.WhileNextRequestWaits([&] {
                ++runs;
                requestWasAtTheSite = received.Wait();
                worked.Open();
            });
            if (c.post) {
                task.HttpPost(base + "/wait", {"b=" + QString(c.bodyBytes, 'x')});
            } else {
                task.HttpGet(base + "/wait");
            }
            first = task.Response;
            task.HttpGet(base + "/wait");
            second = task.Response;
        });
        EXPECT_EQ(runs, 1);
        EXPECT_TRUE(requestWasAtTheSite);
        EXPECT_EQ(first, "after");
        EXPECT_EQ(second, "after");
    }
}

// Every turn for work while waiting is held by a task of its own, whose work waits for the
// release; once all are held, one task more runs the script.
void RunWithEveryTurnHeld(SitesServer& server, const QString& base, Gate& release,
                          const std::function<void(ProbeTask&)>& script) {
    const int turns = std::clamp(QThread::idealThreadCount() - 1, 1, 64);
    Gate allHeld;
    std::atomic<int> held{0};
    server.Handle("127.0.0.1", "/hold", [&](const httplib::Request&, httplib::Response& r) {
        r.set_content(release.Wait() ? "held" : "", "text/plain");
    });
    std::atomic<int> roles{0};
    ProbePool pool;
    pool.ThreadCount = turns + 1;
    pool.Script = [&](ProbeTask& task) {
        if (roles++ < turns) {
            task.WhileNextRequestWaits([&] {
                if (++held == turns) {
                    allHeld.Open();
                }
                release.Wait();
            });
            task.HttpGet(base + "/hold");
            return;
        }
        EXPECT_TRUE(allHeld.Wait());
        script(task);
    };
    bool done = false;
    pool.OnFinished = [&done](TThreadPool*) { done = true; };
    for (int i = 0; i < turns + 1; ++i) {
        pool.AddTask(i, nullptr);
    }
    pool.Start();
    EXPECT_TRUE(PumpUntil([&] { return done; }, 30000));
    EXPECT_EQ(held, turns);
}

// Work while waiting runs a few tasks at a time (one less than the processors, at least one).
// While every turn is held, a request's work waits for one, and work that finds none before the
// answer waits for the task's next request.
TEST_F(HttpTaskTest, WorkWhileWaitingTakesATurnOrWaitsForTheNextRequest) {
    Gate release;
    // Long enough for work with a turn to run before the answer.
    server.Handle("127.0.0.1", "/slow", [&](const httplib::Request&, httplib::Response& r) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        r.set_content("slow", "text/plain");
    });
    std::atomic<int> runs{0};
    int runsWhileHeld = -1;
    QString answer;
    RunWithEveryTurnHeld(server, base, release, [&](ProbeTask& task) {
        task.WhileNextRequestWaits([&] { ++runs; });
        task.HttpGet(base + "/slow");
        answer = task.Response;
        runsWhileHeld = runs;
        release.Open();
        task.HttpGet(base + "/slow");
    });
    EXPECT_EQ(answer, "slow") << "the request ends without its work";
    EXPECT_EQ(runsWhileHeld, 0);
    EXPECT_EQ(runs, 1) << "the next request's wait runs it";
}

// A turn given back while a request waits for its answer wakes it: its work runs then, before
// the answer, which here comes only after the work.
TEST_F(HttpTaskTest, WorkAwaitingATurnRunsWhenOneIsGivenBackBeforeTheAnswer) {
    Gate release;
    Gate worked;
    // The awaiting request has gone out: the turns are given back, and its answer waits for
    // its work.
    server.Handle("127.0.0.1", "/after-work", [&](const httplib::Request&, httplib::Response& r) {
        release.Open();
        r.set_content(worked.Wait() ? "after work" : "without work", "text/plain");
    });
    QString answer;
    RunWithEveryTurnHeld(server, base, release, [&](ProbeTask& task) {
        task.WhileNextRequestWaits([&] { worked.Open(); });
        task.HttpGet(base + "/after-work");
        answer = task.Response;
    });
    EXPECT_EQ(answer, "after work");
}

// Work given before a request that never goes out waits for the next one; work that takes
// longer than the read time-out, and than the whole request may take, does not fail the
// request it ran under.
TEST_F(HttpTaskTest, WorkWhileWaitingWaitsForARequestThatGoesOutAndDoesNotCountAsSilence) {
    int port = 0;  // a loopback port that was listening and is closed
    {
        const Tripwire closed;
        port = closed.Port();
    }
    Gate worked;
    server.Handle("127.0.0.1", "/slow", [&](const httplib::Request&, httplib::Response& r) {
        r.set_content(worked.Wait() ? "answer" : "", "text/plain");
    });
    int runs = 0;
    QString refused = "unset";
    QString answered;
    bool ok = false;
    RunTask(
        [&](ProbeTask& task) {
            task.WhileNextRequestWaits([&] {
                ++runs;
                // Longer than the read time-out and the whole request's bound (five read
                // time-outs), as a busy store can be.
                std::this_thread::sleep_for(std::chrono::milliseconds(600));
                worked.Open();
            });
            task.Retries = 0;
            task.HttpGet(QString("http://127.0.0.1:%1/").arg(port));
            refused = task.Response;
            EXPECT_EQ(runs, 0) << "nothing went out";
            task.HttpGet(base + "/slow");
            answered = task.Response;
            ok = task.LastOk;
        },
        100);
    EXPECT_EQ(refused, "");
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(ok);
    EXPECT_EQ(answered, "answer");
}

// A loopback site of one thread that answers each connection in turn with what Answer gives for
// its request line, as soon as the request's head has come and before any of its body is read,
// and then reads whatever the client still sends until it closes.
class EarlySite {
  public:
    explicit EarlySite(std::function<std::string(const std::string& line)> answer)
        : m_answer(std::move(answer)),
          m_fd(socket(AF_INET, SOCK_STREAM, 0)),
          m_port(ListenOnLoopback(m_fd)),
          m_thread([this] { Serve(); }) {}
    ~EarlySite() {
        shutdown(m_fd, SHUT_RDWR);  // ends the accept
        m_thread.join();
        close(m_fd);
    }
    EarlySite(const EarlySite&) = delete;
    EarlySite& operator=(const EarlySite&) = delete;

    int Port() const { return m_port; }

  private:
    void Serve() {
        for (int c; (c = accept(m_fd, nullptr, nullptr)) >= 0; close(c)) {
            std::string head;
            char buffer[65536];
            ssize_t n = 0;
            while (head.find("\r\n\r\n") == std::string::npos &&
                   (n = recv(c, buffer, sizeof buffer, 0)) > 0) {
                head.append(buffer, static_cast<size_t>(n));
            }
            const std::string answer = m_answer(head.substr(0, head.find("\r\n")));
            send(c, answer.data(), answer.size(), MSG_NOSIGNAL);
            while (recv(c, buffer, sizeof buffer, 0) > 0) {
            }
        }
    }

    std::function<std::string(const std::string& line)> m_answer;
    int m_fd = -1;
    int m_port = -1;
    std::thread m_thread;
};

// Work handed to a request that the site answers with a redirect before the request's body is
// all out runs while the request the redirect leads to awaits its answer, and never again.
TEST_F(HttpTaskTest, WorkWhileWaitingRunsOnceWhenARedirectIsFollowed) {
    Gate worked;
    EarlySite site([&](const std::string& line) -> std::string {
        if (line.rfind("POST /moved ", 0) == 0) {
            return "HTTP/1.1 302 Found\r\nLocation: /landing\r\nContent-Length: 0\r\n"
                   "Connection: close\r\n\r\n";
        }
        const std::string body = worked.Wait() ? "landed" : "";
        return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) +
               "\r\nConnection: close\r\n\r\n" + body;
    });
    Tripwire silent;  // never answers: work still held would run while it is awaited
    int runs = 0;
    QString landed;
    RunTask(
        [&](ProbeTask& task) {
            task.Retries = 0;
            task.WhileNextRequestWaits([&] {
                ++runs;
                worked.Open();
            });
            // A post follows its redirect itself, within its host.
            task.HttpPost(QString("http://127.0.0.1:%1/moved").arg(site.Port()),
                          {"b=" + QString(4 << 20, 'x')});
            landed = task.Response;
            task.HttpGet(QString("http://127.0.0.1:%1/").arg(silent.Port()));
            task.WhileNextRequestWaits({});
        },
        1000);
    EXPECT_EQ(landed, "landed");
    EXPECT_EQ(runs, 1);
}

// Work that raises, against its contract, leaves the client whole: the next request gets its
// own answer.
TEST_F(HttpTaskTest, WorkWhileWaitingThatRaisesLeavesTheClientWhole) {
    Gate thrown;
    server.Handle("127.0.0.1", "/first", [&](const httplib::Request&, httplib::Response& r) {
        r.set_content(thrown.Wait() ? "first" : "", "text/plain");
    });
    server.Handle("127.0.0.1", "/second", [](const httplib::Request&, httplib::Response& r) {
        r.set_content("second", "text/plain");
    });
    QString second;
    RunTask([&](ProbeTask& task) {
        task.WhileNextRequestWaits([&] {
            thrown.Open();
            throw std::runtime_error("work failed");
        });
        task.HttpGet(base + "/first");
        task.HttpGet(base + "/second");
        second = task.Response;
    });
    EXPECT_EQ(second, "second");
}

// The client ends of connections to the loopback port still open, from the system's table.
int OpenConnectionsTo(int port) {
    QFile table("/proc/net/tcp");
    if (!table.open(QIODevice::ReadOnly)) {
        return -1;
    }
    int open = 0;
    table.readLine();  // the heading
    while (!table.atEnd()) {
        // sl local_address rem_address st ...
        const QList<QByteArray> fields = table.readLine().simplified().split(' ');
        if (fields.size() > 3 && fields[2].split(':').value(1).toInt(nullptr, 16) == port &&
            fields[3] == "01") {
            ++open;
        }
    }
    return open;
}

// A post goes out on a connection of its own and closes it: it never rides on a connection that
// might have died meanwhile, and a run of posts leaves no idle connections behind at the site.
// GETs keep sharing theirs.
TEST_F(HttpTaskTest, EachPostHasAConnectionOfItsOwn) {
    int openAfter = -1;
    RunTask([&](ProbeTask& task) {
        for (int i = 0; i < 3; ++i) {
            task.HttpGet(base + "/_fault/echo");
            task.HttpPost(base + "/_fault/echo", {"n=1"});
        }
        task.HttpGet(base + "/_fault/echo");
        openAfter = OpenConnectionsTo(server.Port());
    });
    EXPECT_EQ(openAfter, 1) << "only the GETs' connection stays open";
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 7u);
    std::set<int> getPorts;
    std::set<int> postPorts;
    for (const auto& request : requests) {
        (request.Method == "POST" ? postPorts : getPorts).insert(request.RemotePort);
    }
    EXPECT_EQ(getPorts.size(), 1u) << "the GETs share one kept-alive connection";
    EXPECT_EQ(postPorts.size(), 3u);
    EXPECT_FALSE(postPorts.count(*getPorts.begin())) << "no GET rides on a post's connection";
}

// A GET that failed transiently is tried again, up to the task's count; an answer that came,
// a post and a body cut off are not.
TEST_F(HttpTaskTest, TransientFailuresAreTriedAgain) {
    // A port that refuses: the tripwire's, once it is gone.
    const int refusedPort = Tripwire().Port();
    const struct {
        const char* Name;
        QString Url;
        bool Post;
        int Retries;
        QString Response;
        int Tried;
    } cases[] = {
        {"503, then an answer", base + "/_fault/flaky?key=a&fail=2", false, 2, "recovered", 2},
        {"503 past the count", base + "/_fault/flaky?key=b&fail=3", false, 2, "", 2},
        {"429 with Retry-After", base + "/_fault/flaky?key=c&fail=1&code=429&after=0", false, 2,
         "recovered", 1},
        {"no retries", base + "/_fault/flaky?key=d&fail=1&code=500", false, 0, "", 0},
        {"404 decides", base + "/_fault/status?code=404", false, 2, "", 0},
        {"a post", base + "/_fault/flaky?key=e&fail=1", true, 2, "", 0},
        {"refused", QString("http://127.0.0.1:%1/").arg(refusedPort), false, 2, "", 2},
        {"a body cut off", base + "/_fault/reset", false, 2, "", 0},
    };
    for (const auto& c : cases) {
        QStringList lines;
        QString response = "unset";
        RunTask([&](ProbeTask& task) {
            task.Retries = c.Retries;
            if (c.Post) {
                task.HttpPost(c.Url, {"a=1"});
            } else {
                task.HttpGet(c.Url);
            }
            response = task.Response;
            lines = task.RetryLines;
        });
        EXPECT_EQ(response, c.Response) << c.Name;
        EXPECT_EQ(lines.size(), c.Tried) << c.Name << ": " << lines.join('\n').toStdString();
    }
    const auto flaky = server.Requests();
    EXPECT_EQ(std::count_if(flaky.begin(), flaky.end(),
                            [](const auto& r) { return r.Query == "key=a&fail=2"; }),
              3)
        << "the first try and two retries";
}

// Stop ends the wait before a retry at once, without the retry.
TEST_F(HttpTaskTest, StopEndsTheWaitBeforeARetry) {
    THTTPtask::SetRetryBaseMs(60000);
    ProbePool pool;
    bool done = false;
    std::atomic<bool> retrying{false};
    pool.OnTerminated = [&done](TThreadPool*) { done = true; };
    pool.OnFinished = [&done](TThreadPool*) { done = true; };
    pool.Script = [&](ProbeTask& task) {
        task.OnRetrying = [&retrying] { retrying = true; };
        task.HttpGet(base + "/_fault/flaky?key=stop&fail=1");
    };
    pool.AddTask(0, nullptr);
    pool.Start();
    ASSERT_TRUE(PumpUntil([&] { return retrying.load(); }, 10000));
    pool.Stop();
    EXPECT_TRUE(PumpUntil([&] { return done; }, 5000)) << "the minute's wait was cut";
    EXPECT_EQ(server.Requests().size(), 1u) << "no retry after Stop";
    THTTPtask::SetRetryBaseMs(1);
}

TEST_F(HttpTaskTest, AnExplicitCookieTextReplacesTheCollectedCookies) {
    std::vector<QString> seen;
    RunTask([&](ProbeTask& task) {
        task.HttpGet(base + "/_fault/setcookie?a=1");
        EXPECT_TRUE(task.ResponseHeaders.contains("Set-Cookie: a=1; Path=/"))
            << task.ResponseHeaders.join('|').toStdString();
        task.HttpGet(base + "/_fault/cookies");
        seen.push_back(task.Response);
        task.CookieText = "x=9";
        task.HttpGet(base + "/_fault/cookies");
        seen.push_back(task.Response);
        task.CookieText.clear();
        task.HttpGet(base + "/_fault/cookies");
        seen.push_back(task.Response);
    });
    EXPECT_EQ(seen, std::vector<QString>({"a=1", "x=9", "x=9"}));
}

// A thread keeps the HTTP handle of its last client for its next one; nothing of the last one
// goes with it. Here the first client sent a Host line, which libcurl would otherwise go on
// filing the next client's cookies under, sending them to every host.
TEST_F(HttpTaskTest, TheNextClientOnAThreadInheritsNothing) {
    ASSERT_TRUE(OutsideHosts::SetRoute(QString::fromStdString(server.HostPort())));
    // An address longer than libcurl takes fails before its transfer, where the cookie store
    // would have been switched on.
    const QString refused =
        "http://www.alimama.com/_fault/setcookie?old=1&pad=" + QString(9 * 1000 * 1000, QChar('x'));
    struct Case {
        const char* name;
        QByteArray host;
        QString firstUrl;
    } cases[] = {
        {"after a Host line", "alice.blog.163.com",
         "http://www.alimama.com/_fault/setcookie?old=1"},
        {"after a plain request", "", "http://www.alimama.com/_fault/setcookie?old=1"},
        {"after a refused address", "", refused},
    };
    for (const Case& c : cases) {
        {
            THttpClient first;
            THttpClient::Request request;
            request.Url = c.firstUrl;
            request.Host = c.host;
            const THttpClient::Result result = first.Perform(request);
            if (c.firstUrl == refused) {
                EXPECT_FALSE(result.Ok);
                EXPECT_TRUE(result.NotSent) << "an address libcurl refuses sends nothing";
            }
        }
        THttpClient next;
        THttpClient::Request request;
        request.Url = "http://www.alimama.com/_fault/setcookie?a=1";
        ASSERT_TRUE(next.Perform(request).Ok) << c.name;
        request.Url = "http://item.taobao.com/_fault/cookies";
        const THttpClient::Result other = next.Perform(request);
        ASSERT_TRUE(other.Ok) << c.name;
        EXPECT_EQ(other.Body, "") << c.name << ": a host-only cookie went to another host";
        request.Url = "http://www.alimama.com/_fault/cookies";
        EXPECT_EQ(next.Perform(request).Body, "a=1") << c.name;
    }
}

TEST_F(HttpTaskTest, CookiesDoNotCrossWorkers) {
    RunTask([&](ProbeTask& task) { task.HttpGet(base + "/_fault/setcookie?a=1"); });
    EXPECT_EQ(Get("/_fault/cookies"), "");
}

TEST_F(HttpTaskTest, FailedRequestsLeaveAnEmptyResponse) {
    struct Case {
        const char* path;
        QString response;
    } cases[] = {
        {"/_fault/redirect?n=15", "arrived"},
        {"/_fault/redirect?n=16", ""},
        {"/_fault/status?code=500", ""},
        {"/_fault/status?code=404", ""},
        {"/_fault/reset", ""},
        {"/_fault/page?size=5", "<p>Th"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Get(c.path), c.response) << c.path;
    }
}

TEST_F(HttpTaskTest, ARefusedConnectionGivesAnEmptyResponse) {
    SitesServer closed;
    const int port = closed.Start();
    closed.Stop();
    QString response = "unset";
    RunTask([&](ProbeTask& task) {
        task.HttpGet(QString("http://127.0.0.1:%1/").arg(port));
        response = task.Response;
    });
    EXPECT_EQ(response, "");
}

TEST_F(HttpTaskTest, NoDataForTheReadTimeOutFailsTheRequest) {
    for (const char* path : {"/_fault/hang?ms=20000", "/_fault/stall?ms=20000"}) {
        QString response = "unset";
        qint64 elapsed = 0;
        RunTask(
            [&](ProbeTask& task) {
                QElapsedTimer timer;
                timer.start();
                task.HttpGet(base + path);
                elapsed = timer.elapsed();
                response = task.Response;
            },
            300);
        EXPECT_EQ(response, "") << path;
        EXPECT_GE(elapsed, 250) << path;
        EXPECT_LT(elapsed, 5000) << path;
    }
}

// Stop stops: the open request returns at once and the task sends no further request.
TEST_F(HttpTaskTest, AbortReturnsABlockedReadAtOnceAndNoFurtherRequestGoesOut) {
    ProbePool pool;
    bool terminated = false;
    pool.OnTerminated = [&terminated](TThreadPool*) { terminated = true; };
    QString first = "unset";
    QString second = "unset";
    bool secondAborted = false;
    qint64 blocked = 0;
    pool.Script = [&](ProbeTask& task) {
        QElapsedTimer timer;
        timer.start();
        task.HttpGet(base + "/_fault/hang?ms=20000");
        blocked = timer.elapsed();
        first = task.Response;
        task.HttpGet(base + "/_fault/page?size=3");
        second = task.Response;
        secondAborted = task.LastAborted;
    };
    pool.AddTask(0, nullptr);
    pool.Start();
    ASSERT_TRUE(PumpUntil([&] { return server.RequestCount() == 1; }));
    PumpFor(100);
    pool.Stop();
    ASSERT_TRUE(PumpUntil([&] { return terminated; }));
    EXPECT_EQ(first, "");
    EXPECT_LT(blocked, 3000);
    EXPECT_EQ(second, "");
    EXPECT_TRUE(secondAborted);
    EXPECT_EQ(server.RequestCount(), 1u);
}

// A stop that comes before the worker has sent its request is not lost.
TEST_F(HttpTaskTest, AnAbortBeforeTheRequestRefusesIt) {
    ProbePool pool;
    bool terminated = false;
    pool.OnTerminated = [&terminated](TThreadPool*) { terminated = true; };
    std::atomic<bool> stopped{false};
    std::atomic<bool> started{false};
    bool aborted = false;
    pool.Script = [&](ProbeTask& task) {
        started = true;
        while (!stopped) {
            QThread::msleep(1);
        }
        task.HttpGet(base + "/_fault/hang?ms=20000");
        aborted = task.LastAborted;
    };
    pool.AddTask(0, nullptr);
    pool.Start();
    ASSERT_TRUE(PumpUntil([&] { return started.load(); }));
    pool.Stop();
    stopped = true;
    ASSERT_TRUE(PumpUntil([&] { return terminated; }, 3000));
    EXPECT_TRUE(aborted);
    EXPECT_EQ(server.RequestCount(), 0u);
}

TEST_F(HttpTaskTest, BodiesAreDecodedAsGbkOrUtf8) {
    EXPECT_EQ(Get("/_fault/gbk"), QString::fromUtf8("中文页面"));
    EXPECT_EQ(Get("/_fault/utf8", true), QString::fromUtf8("中文页面"));
    EXPECT_NE(Get("/_fault/utf8", false), QString::fromUtf8("中文页面"));
    QString posted;
    RunTask([&](ProbeTask& task) {
        task.Utf8Response = true;  // a POST answer is always read as GBK
        QStringList fields;
        task.HttpPost(base + "/_fault/gbk", fields);
        posted = task.Response;
    });
    EXPECT_EQ(posted, QString::fromUtf8("中文页面"));
}

TEST_F(HttpTaskTest, DeflateBodiesAreDecoded) {
    const QString body = Get("/_fault/deflate");
    EXPECT_TRUE(body.startsWith("deflate body ok\n"));
    EXPECT_EQ(body.size(), 200 * 16);
}

TEST_F(HttpTaskTest, HugeBodiesArriveWhole) {
    EXPECT_EQ(Get("/_fault/huge?mb=8").size(), 8 * 1024 * 1024);
}

TEST_F(HttpTaskTest, OnlyHttpAndHttpsAreFetchedOrFollowed) {
    QTemporaryFile secret;
    ASSERT_TRUE(secret.open());
    secret.write("local secret");
    secret.flush();
    const QString file = QUrl::fromLocalFile(secret.fileName()).toString();
    Tripwire wire;
    ASSERT_GT(wire.Port(), 0);
    const QString other = QString("127.0.0.1:%1").arg(wire.Port());
    const QString here = QString::fromStdString(server.HostPort());
    const auto via = [&](const QString& target) {
        return base + "/_fault/goto?url=" + QString::fromLatin1(QUrl::toPercentEncoding(target));
    };
    struct Case {
        QString url;
        QString response;
    } cases[] = {
        {file, ""},
        {"gopher://" + other + "/", ""},
        {"dict://" + other + "/", ""},
        {"ftp://" + other + "/", ""},
        {"HTTP://" + here + "/_fault/page?size=5", "<p>Th"},
        {via(file), ""},
        {via("gopher://" + other + "/"), ""},
        {via("dict://" + other + "/"), ""},
        {via("ftp://" + other + "/"), ""},
        {via(base + "/_fault/page?size=5"), "<p>Th"},
        {via("/_fault/page?size=5"), "<p>Th"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetUrl(c.url, 1000), c.response) << c.url.toStdString();
    }
    EXPECT_EQ(wire.Connections(), 0) << "no other scheme even connects";
    EXPECT_EQ(GetUrl("http://" + other + "/", 300), "");
    EXPECT_EQ(wire.Connections(), 1) << "the wire sees an http request";
}

TEST_F(HttpTaskTest, BodiesAreHeldToTheCapAfterDecoding) {
    constexpr qint64 kMb = 1024 * 1024;
    constexpr qint64 kCap = THttpClient::kMaxBodyBytes;
    static_assert(kCap == 32 * kMb);
    struct Case {
        const char* path;
        qint64 cap;
        qsizetype size;  // 0: the request fails
    } cases[] = {
        {"/_fault/huge?mb=31", kCap, 31 * kMb},
        {"/_fault/huge?mb=32", kCap, 32 * kMb},
        {"/_fault/huge?mb=32&sized=1", kCap, 32 * kMb},
        {"/_fault/huge?mb=300", kCap, 0},  // chunked, no length: the cap stops it at 32 MB
        {"/_fault/huge?mb=40&sized=1", kCap, 0},
        {"/_fault/bomb", kCap, 0},  // 40 KB on the wire, 40 MB inflated
        {"/_fault/deflate", kCap, 200 * 16},
        {"/_fault/deflate", 200 * 16 - 1, 0},
        {"/_fault/page?size=1000", 1000, 1000},
        {"/_fault/page?size=1001", 1000, 0},
    };
    for (const Case& c : cases) {
        qsizetype size = -1;
        RunTask([&](ProbeTask& task) {
            task.MaxResponseBytes = c.cap;
            task.HttpGet(base + c.path);
            size = task.Response.size();
        });
        EXPECT_EQ(size, c.size) << c.path << " cap " << c.cap;
    }
}

TEST_F(HttpTaskTest, ARequestUnfinishedAfterFiveReadTimeOutsFails) {
    constexpr int kReadTimeout = 400;
    struct Case {
        const char* path;
        QString response;
    } cases[] = {
        {"/_fault/drip?n=4&ms=25", "dddd"},
        // A byte every 25 ms for 25 s: never idle for the read time-out, never done either.
        {"/_fault/drip?n=1000&ms=25", ""},
    };
    for (const Case& c : cases) {
        QString response = "unset";
        qint64 elapsed = 0;
        RunTask(
            [&](ProbeTask& task) {
                QElapsedTimer timer;
                timer.start();
                task.HttpGet(base + c.path);
                elapsed = timer.elapsed();
                response = task.Response;
            },
            kReadTimeout);
        EXPECT_EQ(response, c.response) << c.path;
        if (c.response.isEmpty()) {
            EXPECT_GE(elapsed, THttpClient::kWholeRequestFactor * kReadTimeout) << c.path;
        }
    }
}

TEST_F(HttpTaskTest, OutsideHostsAreRoutedToTheStandInKeepingTheirHostName) {
    ASSERT_TRUE(OutsideHosts::SetRoute(QString::fromStdString(server.HostPort())));
    server.Handle("www.alimama.com", "/hello",
                  [](const auto&, auto& r) { r.set_content("alimama here", "text/plain"); });
    server.Handle("alice.blog.163.com", "/",
                  [](const auto&, auto& r) { r.set_content("alice here", "text/plain"); });
    QStringList answers;
    RunTask([&](ProbeTask& task) {
        for (const char* url : {"http://www.alimama.com/hello", "http://alice.blog.163.com/",
                                "http://www.alimama.com/_fault/redirect?n=2"}) {
            task.HttpGet(url);
            answers << task.Response;
        }
    });
    EXPECT_EQ(answers, QStringList({"alimama here", "alice here", "arrived"}));
    const auto requests = server.Requests();
    ASSERT_GE(requests.size(), 2u);
    EXPECT_EQ(requests[0].Host, "www.alimama.com");
    EXPECT_EQ(requests[1].Host, "alice.blog.163.com");
}

// A request that carries a cookie text, a host line or a body follows a redirect only within its
// own scheme and host: what it carries never reaches another server (here another port of the
// loopback), and the task says where it was refused. A plain GET still goes wherever it is sent.
TEST_F(HttpTaskTest, RequestsWithACookieAHostLineOrABodyKeepToTheirHost) {
    SitesServer elsewhere;
    ASSERT_GT(elsewhere.Start(), 0);
    const std::string other = "http://" + elsewhere.HostPort() + "/landing";
    for (SitesServer* s : {&server, &elsewhere}) {
        s->Handle("127.0.0.1", "/landing", [](const httplib::Request& q, httplib::Response& r) {
            r.set_content("landed " + q.method + " " + q.body, "text/plain");
        });
    }
    server.Handle("127.0.0.1", "/away", [other](const httplib::Request& q, httplib::Response& r) {
        r.set_redirect(other, std::stoi(q.get_param_value("code")));
    });
    server.Handle("127.0.0.1", "/near", [](const httplib::Request& q, httplib::Response& r) {
        r.set_redirect("/landing", std::stoi(q.get_param_value("code")));
    });
    struct Case {
        const char* name;
        const char* path;
        bool post;
        const char* cookie;
        bool hostLine;
        QString answer;  // what the task reads; empty: refused
    };
    const Case cases[] = {
        {"a cookie text, 302 away", "/away?code=302", false, "NTES_SESS=secret", false, ""},
        {"a host line, 302 away", "/away?code=302", false, "", true, ""},
        {"a post, 302 away", "/away?code=302", true, "", false, ""},
        {"a post, 307 away", "/away?code=307", true, "", false, ""},
        {"a post with its cookie, 307 near", "/near?code=307", true, "s=1", true,
         "landed POST passcode=a%25b"},
        {"a post, 302 near", "/near?code=302", true, "", false, "landed GET "},
        {"a plain get, 302 away", "/away?code=302", false, "", false, "landed GET "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t before = elsewhere.Requests().size();
        QString answer = "unset";
        QString refused;
        RunTask([&](ProbeTask& task) {
            task.CookieText = c.cookie;
            task.HostHeader = c.hostLine ? QString::fromStdString(server.HostPort()) : QString();
            task.RawForm = true;
            if (c.post) {
                QStringList fields{"passcode=a%b"};
                task.HttpPost(base + c.path, fields);
            } else {
                task.HttpGet(base + c.path);
            }
            answer = task.Response;
            refused = task.LastRefusedRedirect;
        });
        EXPECT_EQ(answer, c.answer);
        const bool away = QString(c.path).startsWith("/away");
        const bool guarded = c.post || *c.cookie || c.hostLine;
        EXPECT_EQ(elsewhere.Requests().size() - before, away && !guarded ? 1u : 0u)
            << "nothing of a guarded request reaches another server";
        EXPECT_EQ(!refused.isEmpty(), away && guarded);
    }
}

}  // namespace
