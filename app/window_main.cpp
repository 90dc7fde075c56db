// veltro: the window program. Options: --data-dir DIR, --sites HOST:PORT, --demo (serves the
// stand-in sites in-process and routes every outside host to them), --quit-when-loaded (ends
// the program once the window is shown and its browser has loaded the start page: status 0, or
// 1 when no page has loaded within a minute), --version.
#include <unistd.h>
#include <QApplication>
#include <QTimer>
#include <QWebEngineView>

#include <cstdio>
#include <memory>

#include "app/DemoData.h"
#include "app/ProgramOptions.h"
#include "engine/OutsideHosts.h"
#include "engine/ThreadTask.h"
#include "sites/SitesServer.h"
#include "store/Store.h"
#include "ui/Browser.h"
#include "ui/MainWindow.h"
#include "ui/Translations.h"

namespace {

constexpr int kLoadBoundMs = 60000;

// Says so once the window is shown and its browser has loaded a page, and ends the program
// through the window's own closing once the rest of the start has run too; the close waits for
// the event loop, since closing releases the browser that is still signalling.
void QuitWhenLoaded(TMainWindow& window) {
    const TBrowser* browser = window.findChild<TBrowser*>("embdwbGo");
    auto said = std::make_shared<bool>(false);
    QObject::connect(
        browser, &QWebEngineView::loadFinished, &window, [&window, browser, said](bool ok) {
            if (!ok) {
                std::fprintf(stderr, "veltro: a page did not load\n");
                return;
            }
            if (!window.isVisible() || *said) {
                return;
            }
            *said = true;
            std::printf("veltro: window shown, page loaded: %s\n",
                        qPrintable(browser->url().toString()));
            std::fflush(stdout);
            const auto close = [&window] { QTimer::singleShot(0, &window, &QWidget::close); };
            if (window.StartupLoaded()) {
                close();
            } else {
                QObject::connect(&window, &TMainWindow::RestLoaded, &window, close);
            }
        });
    QTimer::singleShot(kLoadBoundMs, &window, [] {
        std::fprintf(stderr, "veltro: no page loaded within %d s\n", kLoadBoundMs / 1000);
        QApplication::exit(1);
    });
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication::setApplicationName("Veltro");
    QStringList args;
    for (int i = 1; i < argc; ++i) {
        args << QString::fromLocal8Bit(argv[i]);
    }
    if (ProgramOptions::PrintVersion(args, "veltro")) {
        return 0;
    }
    const bool demo = args.removeAll("--demo") > 0;
    const bool quitWhenLoaded = args.removeAll("--quit-when-loaded") > 0;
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
    flags += " --disable-background-networking --disable-component-update --no-first-run ";
    flags += Translations::kBrowserLanguageFlag;
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);

    QApplication app(argc, argv);
    Translations::Install();
    QApplication::setApplicationDisplayName("Veltro");
    QApplication::setApplicationVersion(ProgramOptions::Version());
    // Desktop shells find the menu entry, and with it the icon, by this name.
    QGuiApplication::setDesktopFileName("veltro");
    auto window = std::make_unique<TMainWindow>();
    if (demo) {
        window->BeforeLists = [](TStore& store) {
            try {
                DemoData::SeedIfEmpty(store);
            } catch (...) {
                // The demo simply starts without sample products.
            }
        };
    }
    if (quitWhenLoaded) {
        QuitWhenLoaded(*window);
    }
    window->Startup(TMainWindow::TStartOrder::PageFirst);
    window->ShowAtStart();
    // A window closed while busy hides first and closes once its runs have settled.
    QObject::connect(window.get(), &TMainWindow::Closed, &app, &QCoreApplication::quit);
    const int status = QApplication::exec();
    // Workers still ending go before the window, the statics and the application they use.
    TThreadTask::ShutdownWorkers();
    // The window's store goes before the idle connections are closed, however the program
    // ended, so that none is left open for the system to drop.
    window.reset();
    TStore::CloseIdle();
    return status;
}
