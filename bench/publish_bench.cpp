// Publishing: 30 accounts (15 NetEase, 15 Sina) posting 2 articles each against the stand-in
// blogs, every answer 50 ms late, the pauses at 0. All 30 accounts run at once, so the run can
// take no less than the stand-in's own answer time summed over the requests of one account:
// the Sina account's log-in, token page and two posts. The same on a PostgreSQL store when
// bench.sh names one: its line also gives its time against the SQLite store's.
// Lines: publish: wall/ideal=R, then publish postgresql: wall/ideal=R postgresql/sqlite=P.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMap>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

#include "bench/BenchStore.h"
#include "engine/OutsideHosts.h"
#include "engine/ThreadTask.h"
#include "engine/Window.h"
#include "publish/PublishRun.h"
#include "sites/SitesServer.h"
#include "store/Accounts.h"
#include "store/AppFolder.h"
#include "store/Articles.h"
#include "store/Groups.h"
#include "store/PostingMarks.h"
#include "store/Products.h"
#include "store/Settings.h"
#include "store/Store.h"
#include "store/Texts.h"

namespace {

constexpr int kAccounts = 30;
constexpr int kPosts = 2;
constexpr int kDelayMs = 50;
constexpr int kSinaRequests = 2 + kPosts;  // log-in, token page, one request per post
constexpr int kRepeats = 5;
SitesServer* gServer = nullptr;
QElapsedTimer gClock;

// The run's window: counts the posts made and ends the event loop when the run is idle.
class BenchWindow : public TWindow {
  public:
    void Log(TLog, const QString& message) override {
        // PUBLISH_BENCH_LOG=1 shows each line with its time from the start.
        if (qEnvironmentVariableIsSet("PUBLISH_BENCH_LOG")) {
            std::fprintf(stderr, "%lld %s\n", gClock.elapsed(), qPrintable(message));
        }
        posted += message.contains("成功发布文章") ? 1 : 0;
        failed += message.contains("发布文章失败") || message.contains("登录失败") ? 1 : 0;
    }
    void ShowInfo(const QString&) override {}
    bool AskYesNo(const QString&) override { return true; }
    void ShowSystemError() override { ++errors; }
    void ProcessEvents() override { QCoreApplication::processEvents(); }

    QEventLoop loop;
    int posted = 0;
    int failed = 0;
    int errors = 0;
};

void Seed(TStore& store, qint64 group) {
    for (int i = 0; i < kAccounts; ++i) {
        Accounts::TAccount account;
        account.Group = group;
        account.BlogType = i % 2;
        account.UserName = QString("bench%1").arg(i);
        account.Password = "bench-pw";
        Accounts::SaveAccount(store, account);
    }
    for (int i = 0; i < kPosts; ++i) {
        const qint64 article =
            Articles::Add(store, group, QString("文章%1").arg(i), "http://blog.soso.com/a");
        Articles::ContentStored(store, article);
        Texts::Save(store, Texts::TKind::Article, article,
                    QString("做博客营销，看电影，听音乐。").repeated(200));
    }
    for (int i = 0; i < 8; ++i) {
        const QString n = QString::number(i);
        const qint64 product =
            Products::Add(store, group, false, {n, n, QString("商品%1").arg(i), n, n, n, n});
        Products::FetchSucceeded(store, product, "http://s.click.taobao.com/t?e=1", "<b>1</b>");
    }
    Settings::Save(store, "XJCK", "电影|*|影视\r\n音乐|*|歌曲");
    Settings::Save(store, "WZLK", "营销|*|http://veltro.example.com/");
}

// Every account may post every article again.
void Unmark(TStore& store, qint64 group) {
    for (const Accounts::TActiveAccount& account : Accounts::Active(store, group)) {
        for (const qint64 article : PostingMarks::Of(store, account.UId)) {
            PostingMarks::Unmark(store, article, account.UId);
        }
    }
}

double RunOnce(TStore& store, qint64 group) {
    Unmark(store, group);
    BenchWindow window;
    TPublishRun run(window, store);
    ShowRunIn(run, window);
    QObject::connect(&run, &TRun::RunningChanged, &window.loop, [&window](bool running) {
        if (!running) {
            window.loop.quit();
        }
    });
    TPublishRun::TInputs inputs;
    inputs.Group = group;
    inputs.Rule = QString("|AticleContent|<p><a|ATaokeLink|>|ATitle|</a></p>");
    inputs.PostNum = kPosts;
    inputs.SinaWaitMs = 0;
    inputs.NetEasePauseMs = 0;
    QElapsedTimer timer;
    timer.start();
    gClock.start();
    run.Start(inputs);
    window.loop.exec();
    const double ms = timer.nsecsElapsed() / 1e6;
    if (window.posted != kAccounts * kPosts || window.failed != 0 || window.errors != 0) {
        std::fprintf(stderr, "publish: %d of %d posts made, %d failed\n", window.posted,
                     kAccounts * kPosts, window.failed);
        if (qEnvironmentVariableIsSet("PUBLISH_BENCH_LOG")) {
            for (const auto& r : gServer->Requests()) {
                std::fprintf(stderr, "%s %s%s (%zu bytes)\n", r.Method.c_str(), r.Host.c_str(),
                             r.Path.c_str(), r.Body.size());
            }
        }
        std::exit(1);
    }
    return ms;
}

// The best of the runs on the store in use, each line prefixed.
double Measure(const char* prefix, double ideal) {
    TStore store;
    const qint64 group = Groups::Add(store, "bench").value_or(0);
    Seed(store, group);
    double best = 1e18;
    for (int i = 0; i < kRepeats; ++i) {
        const double ms = RunOnce(store, group);
        std::printf("%s: run %d: %d accounts x %d posts in %.1f ms\n", prefix, i + 1, kAccounts,
                    kPosts, ms);
        best = std::min(best, ms);
    }
    std::printf("%s: best %.1f ms, ideal %.1f ms (%d requests x %d ms)\n", prefix, best, ideal,
                kSinaRequests, kDelayMs);
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    SitesServer server;
    gServer = &server;
    AddAllServices(server);
    if (server.Start() < 0) {
        return 1;
    }
    server.SetSetting("blog.delayms", std::to_string(kDelayMs));
    OutsideHosts::SetRoute(QString::fromStdString(server.HostPort()));
    QTemporaryDir dir;
    AppFolder::Set(dir.path() + "/data");
    AppFolder::EnsureLayout();
    const double ideal = static_cast<double>(kSinaRequests) * kDelayMs;
    const double sqlite = Measure("publish", ideal);
    std::printf("publish: wall/ideal=%.2f\n", sqlite / ideal);
    if (const std::optional<StoreConnection::TAddress> postgres = NewBenchPostgresStore()) {
        StoreConnection::Use(*postgres);
        const double shared = Measure("publish postgresql", ideal);
        std::printf("publish postgresql: wall/ideal=%.2f postgresql/sqlite=%.2f\n", shared / ideal,
                    shared / sqlite);
    }
    // Worker threads end before the libraries' exit handlers run.
    TThreadTask::ShutdownWorkers();
    return 0;
}
