// Affiliate code fetch: 1,500 unprocessed products fetched on 30 workers through the report
// handler, the store and the detail files, against the stand-in affiliate platform answering
// each of the three requests of a product (item page, description, code page) after 50 ms.
// Wall time against the ideal 1500 / 30 x 3 x 50 ms; the same on a PostgreSQL store when
// bench.sh names one (the descriptions then go into the store), against the SQLite store's.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

#include "affiliate/CodeFetchRun.h"
#include "bench/BenchStore.h"
#include "engine/OutsideHosts.h"
#include "engine/ThreadTask.h"
#include "engine/Window.h"
#include "sites/SitesServer.h"
#include "store/AppFolder.h"
#include "store/Connection.h"
#include "store/Groups.h"
#include "store/Products.h"
#include "store/Statement.h"
#include "store/Store.h"

namespace {

constexpr int kProducts = 1500;
constexpr int kWorkers = 30;
constexpr int kRequests = 3;
constexpr int kDelayMs = 50;
constexpr int kRepeats = 2;

// The run's window: counts the stored products and ends the event loop when the run is idle.
class BenchWindow : public TWindow {
  public:
    void Log(TLog, const QString& message) override {
        stored += message.startsWith("处理淘客代码成功") ? 1 : 0;
    }
    void ShowInfo(const QString&) override {}
    bool AskYesNo(const QString&) override { return true; }
    void ShowSystemError() override { ++errors; }
    void ProcessEvents() override { QCoreApplication::processEvents(); }

    QEventLoop loop;
    int stored = 0;
    int errors = 0;
};

// A group of its own for each run, its products queued as a harvest stores them.
qint64 Queue(TStore& store) {
    const qint64 group = Groups::Add(store, "bench").value_or(0);
    TTransaction seeding(store);
    for (int i = 0; i < kProducts; ++i) {
        const QString id = QString::number(36000000000LL + i);
        Products::Add(store, group, false,
                      {"http://item.taobao.com/item.htm?id=" + id,
                       "http://img.alimama.cn/bao/uploaded/" + id + ".svg",
                       QString("商品%1").arg(i), id, "5", "19.90", "1.20"});
    }
    seeding.Commit();
    return group;
}

double RunCodes(TStore& store) {
    const qint64 group = Queue(store);
    BenchWindow window;
    TCodeFetchRun run(window, store);
    ShowRunIn(run, window);
    QObject::connect(&run, &TRun::RunningChanged, &window.loop, [&window](bool running) {
        if (!running) {
            window.loop.quit();
        }
    });
    QElapsedTimer timer;
    timer.start();
    run.Start(group, QString::fromStdString(AlimamaSessionCookie("demo")), true);
    window.loop.exec();
    const double ms = timer.nsecsElapsed() / 1e6;
    if (window.stored != kProducts || window.errors != 0) {
        std::fprintf(stderr, "codes: %d of %d products stored\n", window.stored, kProducts);
        std::exit(1);
    }
    return ms;
}

double Measure(const char* prefix, double ideal) {
    TStore store;
    double wall = 1e18;
    for (int r = 0; r < kRepeats; ++r) {
        wall = std::min(wall, RunCodes(store));
    }
    std::printf("%s %d products, %d workers, %d requests of %d ms each: %.0f ms, ideal %.0f ms\n",
                prefix, kProducts, kWorkers, kRequests, kDelayMs, wall, ideal);
    return wall;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    SitesServer server;
    AddAllServices(server);
    if (server.Start() < 0) {
        return 1;
    }
    server.SetDelayMs(kDelayMs);
    OutsideHosts::SetRoute(QString::fromStdString(server.HostPort()));
    QTemporaryDir dir;
    AppFolder::Set(dir.path() + "/data");
    AppFolder::EnsureLayout();
    const double ideal = static_cast<double>(kProducts) / kWorkers * kRequests * kDelayMs;
    const double sqlite = Measure("codes", ideal);
    std::printf("codes: wall/ideal=%.2f\n", sqlite / ideal);
    if (const std::optional<StoreConnection::TAddress> postgres = NewBenchPostgresStore()) {
        StoreConnection::Use(*postgres);
        const double shared = Measure("codes postgresql", ideal);
        std::printf("codes postgresql: wall/ideal=%.2f postgresql/sqlite=%.2f\n", shared / ideal,
                    shared / sqlite);
    }
    // Worker threads end before the libraries' exit handlers run.
    TThreadTask::ShutdownWorkers();
    return 0;
}
