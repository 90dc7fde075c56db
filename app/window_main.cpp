// veltro: the window program. Options: --data-dir DIR, --sites HOST:PORT, --demo (serves the
// stand-in sites in-process and routes every outside host to them).
#include <unistd.h>
#include <QApplication>
#include <QMessageBox>
#include <QStandardPaths>

#include <cstdio>
#include <memory>

#include "app/DemoData.h"
#include "app/ProgramOptions.h"
#include "engine/OutsideHosts.h"
#include "sites/SitesServer.h"
#include "ui/frmMain.h"

int main(int argc, char** argv) {
    QCoreApplication::setApplicationName("Veltro");
    QStringList args;
    for (int i = 1; i < argc; ++i) {
        args << QString::fromLocal8Bit(argv[i]);
    }
    const bool demo = args.removeAll("--demo") > 0;
    QString error;
    if (!ProgramOptions::Apply(args, error)) {
        std::fprintf(stderr, "veltro: %s\n", qPrintable(error));
        return 2;
    }

    std::unique_ptr<SitesServer> sites;
    if (demo) {
        sites = std::make_unique<SitesServer>();
        AddAllServices(*sites);
        if (sites->Start() < 0) {
            std::fprintf(stderr, "veltro: cannot start the demo sites\n");
            return 1;
        }
        OutsideHosts::SetRoute(QString::fromStdString(sites->HostPort()));
        std::printf("veltro: demo sites on %s\n", sites->HostPort().c_str());
    }

    // Chromium refuses to run as root inside its sandbox: as root the browser runs without it.
    if (::geteuid() == 0) {
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    }
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    const QString rules = OutsideHosts::BrowserResolverRules();
    if (!rules.isEmpty()) {
        flags += " --host-resolver-rules=\"" + rules.toUtf8() + "\"";
    }
    flags += " --disable-background-networking --disable-component-update --no-first-run";
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);

    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName("Veltro");
    TForm1 window;
    if (demo) {
        try {
            DemoData::SeedIfEmpty(*window.Store());
        } catch (...) {
            // The demo simply starts without sample products.
        }
    }
    window.Startup();
    window.showMaximized();
    return QApplication::exec();
}
