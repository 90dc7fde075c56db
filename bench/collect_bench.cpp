// Article collection, content phase: 3,000 unprocessed articles of about 30 KB fetched on 30
// workers through the report handler, the store and the article files.
//  (a) with a 50 ms answer delay, wall time against the ideal 3000 / 30 x 50 ms;
//  (b) without delay, wall time against Scrapy (CONCURRENT_REQUESTS=30, no per-domain limit, no
//      delay) fetching the same 3,000 pages and writing each to a file, and against
//      curl --parallel --parallel-max 30 doing the same, in the same run.
// Last line: collect: wall/ideal=R1 wall/scrapy=R2 wall/curl=R3.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

#include <unistd.h>

#include "collect/CollectRun.h"
#include "engine/OutsideHosts.h"
#include "engine/ThreadTask.h"
#include "engine/Window.h"
#include "sites/SitesServer.h"
#include "store/AppFolder.h"
#include "store/Articles.h"
#include "store/Connection.h"
#include "store/Groups.h"
#include "store/Statement.h"
#include "store/Store.h"

namespace {

constexpr int kArticles = 3000;
constexpr int kWorkers = 30;
constexpr int kDelayMs = 50;
constexpr int kPageBytes = 30 * 1024;
constexpr int kRepeats = 2;

// The run's window: counts the stored articles and ends the event loop when the run is idle.
class BenchWindow : public TWindow {
  public:
    void Log(TLog, const QString& message) override {
        stored += message.startsWith("处理文章成功") ? 1 : 0;
    }
    void ShowInfo(const QString&) override {}
    bool AskYesNo(const QString&) override { return true; }
    void ShowSystemError() override { ++errors; }
    void ProcessEvents() override { QCoreApplication::processEvents(); }

    QEventLoop loop;
    int stored = 0;
    int errors = 0;
};

// Every side starts with nothing of an earlier one waiting to be written: the collection syncs
// its files, and a sync would otherwise also write what the peers left in the page cache.
void SettleDisk() {
    ::sync();
}

QString PagePath(int delayMs, int i) {
    return QString("/_fault/page?size=%1&ms=%2&n=%3").arg(kPageBytes).arg(delayMs).arg(i);
}

// A group of its own for each run, its articles listed as a result page adds them.
qint64 Queue(TStore& store, int delayMs) {
    const qint64 group = Groups::Add(store, "bench").value_or(0);
    TTransaction seeding(store);
    for (int i = 0; i < kArticles; ++i) {
        Articles::Add(store, group, QString("文章%1").arg(i),
                      "http://blog.soso.com" + PagePath(delayMs, i));
    }
    seeding.Commit();
    return group;
}

double RunContents(TStore& store, int delayMs) {
    const qint64 group = Queue(store, delayMs);
    BenchWindow window;
    TCollectRun run(window, store);
    ShowRunIn(run, window);
    QObject::connect(&run, &TRun::RunningChanged, &window.loop, [&window](bool running) {
        if (!running) {
            window.loop.quit();
        }
    });
    SettleDisk();
    QElapsedTimer timer;
    timer.start();
    run.StartContentPhase(group);
    window.loop.exec();
    const double ms = timer.nsecsElapsed() / 1e6;
    if (window.stored != kArticles || window.errors != 0) {
        std::fprintf(stderr, "collect: %d of %d articles stored\n", window.stored, kArticles);
        std::exit(1);
    }
    return ms;
}

double RunScrapy(const SitesServer& server, const QString& folder) {
    QDir().mkpath(folder + "/pages");
    QFile urls(folder + "/urls.txt");
    urls.open(QIODevice::WriteOnly);
    for (int i = 0; i < kArticles; ++i) {
        urls.write(QString("http://%1%2\n")
                       .arg(QString::fromStdString(server.HostPort()), PagePath(0, i))
                       .toUtf8());
    }
    urls.close();
    QFile spider(folder + "/spider.py");
    spider.open(QIODevice::WriteOnly);
    spider.write(R"(import sys, scrapy
from scrapy.crawler import CrawlerProcess
folder = sys.argv[1]
class Pages(scrapy.Spider):
    name = "pages"
    def start_requests(self):
        with open(folder + "/urls.txt") as f:
            for n, url in enumerate(f.read().split()):
                yield scrapy.Request(url, cb_kwargs={"n": n}, dont_filter=True)
    def parse(self, response, n):
        with open("%s/pages/%d.txt" % (folder, n), "wb") as out:
            out.write(response.body)
process = CrawlerProcess(settings={"CONCURRENT_REQUESTS": 30, "CONCURRENT_REQUESTS_PER_DOMAIN": 30,
    "CONCURRENT_REQUESTS_PER_IP": 0, "DOWNLOAD_DELAY": 0, "LOG_LEVEL": "ERROR", "ROBOTSTXT_OBEY": False,
    "TELNETCONSOLE_ENABLED": False, "COOKIES_ENABLED": False, "RETRY_ENABLED": False})
process.crawl(Pages)
process.start()
)");
    spider.close();
    QProcess python;
    SettleDisk();
    QElapsedTimer timer;
    timer.start();
    // Debian's own interpreter, which has Debian's Scrapy.
    python.start("/usr/bin/python3", {folder + "/spider.py", folder});
    if (!python.waitForFinished(300000) || python.exitCode() != 0) {
        std::fprintf(stderr, "collect: scrapy failed: %s\n",
                     python.readAllStandardError().constData());
        std::exit(1);
    }
    const double ms = timer.nsecsElapsed() / 1e6;
    if (QDir(folder + "/pages").entryList(QDir::Files).size() != kArticles) {
        std::fprintf(stderr, "collect: scrapy wrote too few pages\n");
        std::exit(1);
    }
    return ms;
}

// curl fetching the same pages into files, 30 at a time.
double RunCurl(const SitesServer& server, const QString& folder) {
    QDir().mkpath(folder + "/pages");
    QFile config(folder + "/curl.txt");
    config.open(QIODevice::WriteOnly);
    for (int i = 0; i < kArticles; ++i) {
        config.write(QString("url = \"http://%1%2\"\noutput = \"%3/pages/%4.txt\"\n")
                         .arg(QString::fromStdString(server.HostPort()), PagePath(0, i), folder)
                         .arg(i)
                         .toUtf8());
    }
    config.close();
    QProcess curl;
    SettleDisk();
    QElapsedTimer timer;
    timer.start();
    curl.start("curl", {"--parallel", "--parallel-max", QString::number(kWorkers), "-s", "-K",
                        folder + "/curl.txt"});
    if (!curl.waitForFinished(300000) || curl.exitCode() != 0) {
        std::fprintf(stderr, "collect: curl failed\n");
        std::exit(1);
    }
    const double ms = timer.nsecsElapsed() / 1e6;
    if (QDir(folder + "/pages").entryList(QDir::Files).size() != kArticles) {
        std::fprintf(stderr, "collect: curl wrote too few pages\n");
        std::exit(1);
    }
    return ms;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    SitesServer server;
    if (server.Start() < 0) {
        return 1;
    }
    OutsideHosts::SetRoute(QString::fromStdString(server.HostPort()));
    QTemporaryDir dir;
    AppFolder::Set(dir.path() + "/data");
    TStore store;

    const double ideal = static_cast<double>(kArticles) / kWorkers * kDelayMs;
    double delayed = 1e18;
    double fast = 1e18;
    double peer = 1e18;
    double curl = 1e18;
    for (int r = 0; r < kRepeats; ++r) {
        delayed = std::min(delayed, RunContents(store, kDelayMs));
        fast = std::min(fast, RunContents(store, 0));
        peer = std::min(peer, RunScrapy(server, dir.path() + QString("/scrapy%1").arg(r)));
        curl = std::min(curl, RunCurl(server, dir.path() + QString("/curl%1").arg(r)));
    }
    std::printf(
        "collect (a) %d articles of %d KB, %d workers, %d ms delay: %.0f ms, ideal %.0f ms\n",
        kArticles, kPageBytes / 1024, kWorkers, kDelayMs, delayed, ideal);
    std::printf("collect (b) no delay: %.0f ms, scrapy %.0f ms, curl --parallel %.0f ms\n", fast,
                peer, curl);
    std::printf("collect: wall/ideal=%.2f wall/scrapy=%.2f wall/curl=%.2f\n", delayed / ideal,
                fast / peer, fast / curl);
    // Worker threads end before the libraries' exit handlers run.
    TThreadTask::ShutdownWorkers();
    return 0;
}
