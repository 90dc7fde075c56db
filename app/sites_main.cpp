// veltro-sites: the stand-in outside services, served standalone on loopback.
#include <QCoreApplication>
#include <QStringList>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>

#include "sites/SitesServer.h"

namespace {

// Set only by the signal handler and polled by the main loop; volatile sig_atomic_t is the type a
// handler may write to.
volatile std::sig_atomic_t gStop = 0;

void OnSignal(int) {
    gStop = 1;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    // These are the defaults when the options are absent; a repeated option keeps its last value.
    int port = 8080;
    QString address = "127.0.0.1";
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == "--port" && i + 1 < args.size()) {
            bool ok = false;
            port = args[++i].toInt(&ok);
            // Port 0 passes this check; the port actually bound comes back from Start, and that is
            // the one printed.
            if (!ok || port < 0 || port > 65535) {
                std::fprintf(stderr, "veltro-sites：--port 要写 0 到 65535 的端口号\n");
                return 2;
            }
        } else if (args[i] == "--address" && i + 1 < args.size()) {
            address = args[++i];
        } else {
            // Anything else, including --port or --address with no value after it, prints the
            // usage; only the help words print it to standard output and exit 0.
            const bool help = args[i] == "--help" || args[i] == "-h" || args[i] == "help";
            std::fprintf(help ? stdout : stderr,
                         "用法：veltro-sites [--port 端口] [--address 地址]\n"
                         "    提供外部网站的替身（默认 127.0.0.1:8080）；其他程序加上 --sites "
                         "地址:端口 就会访问这里。\n");
            return help ? 0 : 2;
        }
    }
    SitesServer server;
    AddAllServices(server);
    // A negative result means the server could not listen; otherwise it is the port bound.
    const int bound = server.Start(address.toStdString(), port);
    if (bound < 0) {
        std::fprintf(stderr, "veltro-sites：无法在 %s:%d 上监听\n", qPrintable(address), port);
        return 1;
    }
    std::printf("veltro-sites：外部网站的替身在 %s:%d 上运行（其他程序请加 --sites %s:%d）\n",
                qPrintable(address), bound, qPrintable(address), bound);
    // Flushed so that a program reading through a pipe gets this line at once, since the loop
    // below writes nothing more.
    std::fflush(stdout);
    // Handlers are set only once the server is up; the loop then wakes every 100 ms to check the
    // flag, so Stop runs about a tenth of a second after Ctrl-C or SIGTERM.
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    while (!gStop) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    server.Stop();
    return 0;
}
