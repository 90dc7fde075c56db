// Pool throughput: 3000 GET tasks on 30 workers against the stand-in sites.
//  (a) with a 50 ms answer delay, wall time against the ideal 3000 / 30 x 50 ms;
//  (b) 2 KB pages without delay, wall time against curl --parallel --parallel-max 30 fetching
//      the same addresses in the same run.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryFile>
#include <algorithm>
#include <atomic>
#include <cstdio>

#include "engine/JobPool.h"
#include "sites/SitesServer.h"

namespace {

constexpr int kTasks = 3000;
constexpr int kWorkers = 30;
constexpr int kDelayMs = 50;
constexpr int kRepeats = 3;

// Fetches its page and hands its size to the window thread, as the real jobs report.
class FetchTask : public TJob<QString, TNoSettings, qint64> {
  protected:
    void Process() override {
        HttpGet(Job);
        HandLast(Response.size());
    }
};

QString Address(const SitesServer& server, int i, int delayMs) {
    return QString("http://%1/_fault/page?size=2048&ms=%2&n=%3")
        .arg(QString::fromStdString(server.HostPort()))
        .arg(delayMs)
        .arg(i);
}

// Wall time in ms of one pool run; fails when any page came back short.
double RunPool(const SitesServer& server, int delayMs) {
    TJobPool<FetchTask> pool;
    pool.ThreadCount = kWorkers;
    QEventLoop loop;
    std::atomic<qint64> bytes{0};
    pool.OnReport = [&bytes](const qint64& size) { bytes += size; };
    pool.OnFinished = [&loop](TThreadPool*) { loop.quit(); };
    for (int i = 0; i < kTasks; ++i) {
        pool.Add(Address(server, i, delayMs));
    }
    QElapsedTimer timer;
    timer.start();
    pool.Start();
    loop.exec();  // the window thread's event loop, as in the program
    const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    if (bytes != qint64{kTasks} * 2048) {
        std::fprintf(stderr, "pool: only %lld bytes arrived\n",
                     static_cast<long long>(bytes.load()));
        std::exit(1);
    }
    return ms;
}

double RunCurl(const SitesServer& server) {
    QTemporaryFile config;
    if (!config.open()) {
        std::exit(1);
    }
    for (int i = 0; i < kTasks; ++i) {
        config.write(
            QString("url = \"%1\"\noutput = \"/dev/null\"\n").arg(Address(server, i, 0)).toUtf8());
    }
    config.flush();
    QProcess curl;
    QElapsedTimer timer;
    timer.start();
    curl.start("curl", {"--parallel", "--parallel-max", QString::number(kWorkers), "-s", "-K",
                        config.fileName()});
    if (!curl.waitForFinished(120000) || curl.exitCode() != 0) {
        std::fprintf(stderr, "pool: curl failed\n");
        std::exit(1);
    }
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    SitesServer server;
    if (server.Start() < 0) {
        return 1;
    }
    const double ideal = static_cast<double>(kTasks) / kWorkers * kDelayMs;
    double delayed = 1e18;
    double fast = 1e18;
    double peer = 1e18;
    for (int r = 0; r < kRepeats; ++r) {
        delayed = std::min(delayed, RunPool(server, kDelayMs));
        fast = std::min(fast, RunPool(server, 0));
        peer = std::min(peer, RunCurl(server));
    }
    std::printf("pool (a) %d GETs, %d workers, %d ms delay: %.0f ms, ideal %.0f ms\n", kTasks,
                kWorkers, kDelayMs, delayed, ideal);
    std::printf("pool (b) %d GETs of 2 KB, no delay: %.0f ms, curl --parallel %.0f ms\n", kTasks,
                fast, peer);
    std::printf("pool: wall/ideal=%.2f wall/curl=%.2f\n", delayed / ideal, fast / peer);
    // Worker threads end before the libraries' exit handlers run.
    TThreadTask::ShutdownWorkers();
    return 0;
}
