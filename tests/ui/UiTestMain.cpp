#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>

#include "engine/HTTPtask.h"
#include "engine/OutsideHosts.h"
#include "engine/ThreadTask.h"
#include "tests/ui/UiSupport.h"

namespace {

SitesServer* gSites = nullptr;

}  // namespace

SitesServer& UiSites() {
    return *gSites;
}

// The window tests run on a QApplication with the stand-in sites started first, since the
// embedded browser takes its route when the application starts.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // The data folders the tests make are private, as the programs make theirs.
    ::umask(077);
    // Retries wait a millisecond, here and in the programs the tests start.
    qputenv("VELTRO_RETRY_BASE_MS", "1");
    THTTPtask::SetRetryBaseMs(1);
    SitesServer sites;
    AddAllServices(sites);
    if (sites.Start() < 0) {
        return 1;
    }
    gSites = &sites;
    OutsideHosts::SetRoute(QString::fromStdString(sites.HostPort()));
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS",
            "--host-resolver-rules=\"" + OutsideHosts::BrowserResolverRules().toUtf8() +
                "\" --disable-gpu --disable-background-networking --no-first-run");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName("veltro-ui-tests");
    const int result = RUN_ALL_TESTS();
    TThreadTask::ShutdownWorkers();
    gSites = nullptr;
    return result;
}
