// Affiliate code fetch: 1,500 unprocessed products fetched on 30 workers through the report
// handler, the store and the detail files, against the stand-in affiliate platform answering
// each of the three requests of a product (item page, description, code page) after 50 ms.
// Wall time against the ideal 1500 / 30 x 3 x 50 ms.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

#include "affiliate/CodeFetchRun.h"
#include "engine/OutsideHosts.h"
#include "engine/ThreadTask.h"
#include "engine/Window.h"
#include "sites/SitesServer.h"
#include "store/AppFolder.h"
#include "store/Connection.h"
#include "store/RecordCommands.h"
#include "store/dm.h"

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
    void SetHarvestRunning(bool running) override {
        if (!running) {
            loop.quit();
        }
    }
    void SetCollectRunning(bool) override {}
    void SetPostRunning(bool) override {}
    void ProcessEvents() override { QCoreApplication::processEvents(); }

    QEventLoop loop;
    int stored = 0;
    int errors = 0;
};

void Queue(TDM1& dm, qint64 group) {
    QSqlDatabase db = StoreConnection::Open(dm.ConnectionName());
    QSqlQuery q(db);
    q.exec("DELETE FROM Q_Aticles");
    q.exec("BEGIN");
    q.prepare(
        "INSERT INTO Q_Aticles(GId,ATitle,ADetailLink,AImageLink,ATaokeCode,APrice,AYongjin,"
        "ATuiCount,IsShop) VALUES(?,?,?,?,?,?,?,?,0)");
    for (int i = 0; i < kProducts; ++i) {
        const QString id = QString::number(36000000000LL + i);
        q.addBindValue(group);
        q.addBindValue(QString("商品%1").arg(i));
        q.addBindValue("http://item.taobao.com/item.htm?id=" + id);
        q.addBindValue("http://img.alimama.cn/bao/uploaded/" + id + ".svg");
        q.addBindValue(id);
        q.addBindValue("19.90");
        q.addBindValue("1.20");
        q.addBindValue("5");
        q.exec();
    }
    q.exec("COMMIT");
}

double RunCodes(TDM1& dm, qint64 group) {
    Queue(dm, group);
    BenchWindow window;
    TCodeFetchRun run(window, dm);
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
    TDM1 dm;
    const qint64 group = RecordCommands::AddGroup(dm, "bench").value_or(0);

    const double ideal = static_cast<double>(kProducts) / kWorkers * kRequests * kDelayMs;
    double wall = 1e18;
    for (int r = 0; r < kRepeats; ++r) {
        wall = std::min(wall, RunCodes(dm, group));
    }
    std::printf(
        "codes %d products, %d workers, %d requests of %d ms each: %.0f ms, ideal %.0f ms\n",
        kProducts, kWorkers, kRequests, kDelayMs, wall, ideal);
    std::printf("codes: wall/ideal=%.2f\n", wall / ideal);
    // Worker threads end before the libraries' exit handlers run.
    TThreadTask::ShutdownWorkers();
    return 0;
}
