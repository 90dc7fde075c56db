// The peer of the start benchmark: the least a QtWebEngine program does to show the stand-in
// log-in page that veltro --demo opens. It serves the stand-in sites in-process, routes the
// outside hosts to them with the same browser flags, shows one maximised browser and ends once
// the page has loaded (status 0; 1 when it did not load within a minute).
#include <unistd.h>
#include <QApplication>
#include <QTimer>
#include <QUrl>
#include <QWebEngineView>
#include <cstdio>

#include "engine/OutsideHosts.h"
#include "sites/SitesServer.h"

int main(int argc, char** argv) {
    SitesServer sites;
    AddAllServices(sites);
    if (sites.Start() < 0) {
        std::fprintf(stderr, "start_minimal: cannot start the stand-in sites\n");
        return 1;
    }
    OutsideHosts::SetRoute(QString::fromStdString(sites.HostPort()));
    if (::geteuid() == 0) {
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    }
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    flags += " --host-resolver-rules=\"" + OutsideHosts::BrowserResolverRules().toUtf8() + "\"";
    flags += " --disable-background-networking --disable-component-update --no-first-run";
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);

    QApplication app(argc, argv);
    QWebEngineView view;
    QObject::connect(&view, &QWebEngineView::loadFinished, &view, [&view](bool ok) {
        if (ok && view.isVisible()) {
            std::printf("start_minimal: window shown, page loaded: %s\n",
                        qPrintable(view.url().toString()));
            std::fflush(stdout);
            QTimer::singleShot(0, &view, &QWidget::close);
        }
    });
    QTimer::singleShot(60000, &app, [] { QApplication::exit(1); });
    view.load(
        QUrl(QString("http://") + OutsideHosts::kTaobaoMember + "/member/taobaoke/login.htm"));
    view.showMaximized();
    return QApplication::exec();
}
