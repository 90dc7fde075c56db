// A team on one shared store: 4 veltro-cli processes, each with a data folder of its own as the
// machines of a team have, publish one group of 30 accounts (15 NetEase, 15 Sina) x 20 articles
// on one PostgreSQL store against the stand-in blogs, every answer 50 ms late. Against it, one
// process doing a quarter of the work (5 articles an account) on a store of its own. Then the
// blogs are read: every pair must have been posted exactly once.
// Last line: team: wall/quarter=R twice=N.
#include <httplib.h>

#include <unistd.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "bench/BenchStore.h"
#include "engine/ThreadTask.h"
#include "sites/SitesServer.h"
#include "store/Accounts.h"
#include "store/Articles.h"
#include "store/Groups.h"
#include "store/Products.h"
#include "store/Rules.h"
#include "store/Store.h"
#include "store/Texts.h"

namespace {

constexpr int kAccounts = 30;
constexpr int kArticles = 20;
constexpr int kMachines = 4;
constexpr int kDelayMs = 50;
constexpr int kRepeats = 3;

struct TTeam {
    StoreConnection::TAddress Store;
    qint64 Group = 0;
    qint64 Rule = 0;
    QStringList Accounts;  // "n" + name for NetEase, "s" + name for Sina
    QStringList Titles;
};

// A new store with its accounts, articles and products; names differ from run to run, since the
// stand-in blogs keep every post they were given.
TTeam Seed(int run) {
    TTeam team;
    team.Store = *NewBenchPostgresStore();
    StoreConnection::Use(team.Store);
    TStore store;
    team.Group = Groups::Add(store, "team").value_or(0);
    team.Rule = Rules::Add(store, "r", "<div>|AticleContent|</div><p>|ATitle|</p>");
    for (int i = 0; i < kAccounts; ++i) {
        const int type = i % 2;
        const QString name = QString("r%1u%2").arg(run).arg(i);
        Accounts::SaveAccount(store, {0, team.Group, type, name, "pw", "", true});
        team.Accounts << (type == 0 ? "n" : "s") + name;
    }
    for (int i = 0; i < kArticles; ++i) {
        const QString title = QString("r%1文章%2").arg(run).arg(i);
        const qint64 article = Articles::Add(store, team.Group, title, "http://blog.soso.com/a");
        Articles::ContentStored(store, article);
        Texts::Save(store, Texts::TKind::Article, article, "正文" + title);
        team.Titles << title;
    }
    for (int i = 0; i < 8; ++i) {
        const QString n = QString::number(i);
        const qint64 product =
            Products::Add(store, team.Group, false, {n, n, "商品" + n, n, n, n, n});
        Products::FetchSucceeded(store, product, "http://s.click.taobao.com/t?e=1", "<b>1</b>");
    }
    return team;
}

// The machine's busy processor time so far, in seconds (every process: the programs, the
// database server and the stand-in sites).
double BusySeconds() {
    QFile stat("/proc/stat");
    if (!stat.open(QIODevice::ReadOnly)) {
        return 0;
    }
    const QList<QByteArray> fields = stat.readLine().simplified().split(' ');
    double busy = 0;
    for (int i = 1; i < fields.size(); ++i) {
        if (i != 4 && i != 5) {  // idle and iowait
            busy += fields[i].toDouble();
        }
    }
    return busy / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The wall time of the processes publishing at once, each article count an account.
double Publish(const SitesServer& sites, const TTeam& team, int processes, int posts) {
    std::vector<std::unique_ptr<QTemporaryDir>> folders;
    std::vector<std::unique_ptr<QProcess>> running;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < processes; ++i) {
        folders.push_back(std::make_unique<QTemporaryDir>());
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("VELTRO_MACHINE", QString("machine%1").arg(i));
        process->setProcessEnvironment(environment);
        process->start(VELTRO_CLI,
                       {"--data-dir", folders.back()->path(), "--sites",
                        QString::fromStdString(sites.HostPort()), "--store", team.Store.Text(),
                        "publish", "--group", QString::number(team.Group), "--rule",
                        QString::number(team.Rule), "--posts", QString::number(posts), "--no-xjc",
                        "--no-wzl", "--sina-wait", "0", "--netease-pause", "0"});
        running.push_back(std::move(process));
    }
    for (auto& process : running) {
        const bool finished = process->waitForFinished(600000);
        // TEAM_BENCH_LOG=1 shows what the processes wrote.
        if (qEnvironmentVariableIsSet("TEAM_BENCH_LOG")) {
            std::fprintf(stderr, "%s", process->readAllStandardOutput().constData());
        }
        if (!finished || process->exitCode() != 0) {
            std::fprintf(stderr, "team: a process failed (%d):\n%s\n", process->exitCode(),
                         process->readAllStandardError().constData());
            std::exit(1);
        }
    }
    return timer.nsecsElapsed() / 1e6;
}

// The posts each pair got, read from the blogs: returns the pairs posted more than once, and
// adds the posts to made.
int Twice(const SitesServer& sites, const TTeam& team, int& made) {
    httplib::Client client("127.0.0.1", sites.Port());
    int twice = 0;
    for (const QString& account : team.Accounts) {
        const std::string name = account.mid(1).toStdString();
        const auto page = account.startsWith('n')
                              ? client.Get("/", {{"Host", name + ".blog.163.com"}})
                              : client.Get("/" + name, {{"Host", "blog.sina.com.cn"}});
        if (!page) {
            std::fprintf(stderr, "team: no blog page for %s\n", name.c_str());
            std::exit(1);
        }
        const QString html = QString::fromStdString(page->body);
        for (const QString& title : team.Titles) {
            const auto count = html.count("<h2 class=\"title\">" + title + "</h2>");
            made += static_cast<int>(count);
            twice += count > 1 ? 1 : 0;
        }
    }
    return twice;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariable("VELTRO_BENCH_POSTGRES").isEmpty()) {
        std::fprintf(stderr, "team: run it through ./bench.sh team, which starts PostgreSQL\n");
        return 2;
    }
    // Four processes of thirty accounts keep a few hundred connections open at once.
    SitesServer sites(1024);
    // Four machines' clients idle on one machine's server here: the server would spend the
    // cores the machines need on looking at their open connections.
    sites.SetKeepAlive(false);
    AddAllServices(sites);
    if (sites.Start() < 0) {
        return 1;
    }
    sites.SetSetting("blog.delayms", std::to_string(kDelayMs));
    double quarter = 1e18;
    double team = 1e18;
    int twice = 0;
    for (int r = 0; r < kRepeats; ++r) {
        const TTeam alone = Seed(2 * r);
        double busy = BusySeconds();
        const double one = Publish(sites, alone, 1, kArticles / kMachines);
        const double oneBusy = BusySeconds() - busy;
        const TTeam shared = Seed(2 * r + 1);
        busy = BusySeconds();
        const double four = Publish(sites, shared, kMachines, kArticles);
        const double fourBusy = BusySeconds() - busy;
        int made = 0;
        twice += Twice(sites, shared, made);
        if (made != kAccounts * kArticles) {
            std::fprintf(stderr, "team: %d of %d posts made\n", made, kAccounts * kArticles);
            return 1;
        }
        // The processor time of the machine shows how much of the wall time its cores bound:
        // the team does four times the quarter's work on the same cores.
        std::printf(
            "team: run %d: %d processes x %d accounts x %d articles %.0f ms (busy %.2f s), one "
            "process x %d articles %.0f ms (busy %.2f s), %d cores\n",
            r + 1, kMachines, kAccounts, kArticles, four, fourBusy, kArticles / kMachines, one,
            oneBusy, QThread::idealThreadCount());
        quarter = std::min(quarter, one);
        team = std::min(team, four);
    }
    std::printf("team: wall/quarter=%.2f twice=%d\n", team / quarter, twice);
    TThreadTask::ShutdownWorkers();
    return 0;
}
