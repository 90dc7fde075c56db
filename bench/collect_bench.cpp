// Article collection, content phase: 3,000 unprocessed articles of about 30 KB fetched on 30
// workers through the report handler, the store and the article files.
//  (a) with a 50 ms answer delay, wall time against the ideal 3000 / 30 x 50 ms;
//  (b) without delay, wall time against Scrapy (CONCURRENT_REQUESTS=30, no per-domain limit, no
//      delay) fetching the same 3,000 pages and writing each to a file, in the same run.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

#include "collect/CollectRun.h"
#include "engine/OutsideHosts.h"
#include "engine/ThreadTask.h"
#include "engine/Window.h"
#include "sites/SitesServer.h"
#include "store/AppFolder.h"
#include "store/Connection.h"
#include "store/RecordCommands.h"
#include "store/dm.h"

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
    void SetHarvestRunning(bool) override {}
    void SetCollectRunning(bool running) override {
        if (!running) {
            loop.quit();
        }
    }
    void SetPostRunning(bool) override {}
    void ProcessEvents() override { QCoreApplication::processEvents(); }

    QEventLoop loop;
    int stored = 0;
    int errors = 0;
};

QString PagePath(int delayMs, int i) {
    return QString("/_fault/page?size=%1&ms=%2&n=%3").arg(kPageBytes).arg(delayMs).arg(i);
}

void Queue(TDM1& dm, qint64 group, int delayMs) {
    QSqlDatabase db = StoreConnection::Open(dm.ConnectionName());
    QSqlQuery q(db);
    q.exec("DELETE FROM Q_QAticles");
    q.exec("BEGIN");
    q.prepare("INSERT INTO Q_QAticles(GId,ATitle,ALink) VALUES(?,?,?)");
    for (int i = 0; i < kArticles; ++i) {
        q.addBindValue(group);
        q.addBindValue(QString("文章%1").arg(i));
        q.addBindValue("http://blog.soso.com" + PagePath(delayMs, i));
        q.exec();
    }
    q.exec("COMMIT");
}

double RunContents(TDM1& dm, qint64 group, int delayMs) {
    Queue(dm, group, delayMs);
    BenchWindow window;
    TCollectRun run(window, dm);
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
    TDM1 dm;
    const qint64 group = RecordCommands::AddGroup(dm, "bench").value_or(0);

    const double ideal = static_cast<double>(kArticles) / kWorkers * kDelayMs;
    double delayed = 1e18;
    double fast = 1e18;
    double peer = 1e18;
    for (int r = 0; r < kRepeats; ++r) {
        delayed = std::min(delayed, RunContents(dm, group, kDelayMs));
        fast = std::min(fast, RunContents(dm, group, 0));
        peer = std::min(peer, RunScrapy(server, dir.path() + QString("/scrapy%1").arg(r)));
    }
    std::printf(
        "collect (a) %d articles of %d KB, %d workers, %d ms delay: %.0f ms, ideal %.0f ms\n",
        kArticles, kPageBytes / 1024, kWorkers, kDelayMs, delayed, ideal);
    std::printf("collect (b) no delay: %.0f ms, scrapy %.0f ms\n", fast, peer);
    std::printf("collect: wall/ideal=%.2f wall/scrapy=%.2f\n", delayed / ideal, fast / peer);
    // Worker threads end before the libraries' exit handlers run.
    TThreadTask::ShutdownWorkers();
    return 0;
}
