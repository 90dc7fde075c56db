/*
 * Checks that an update answer's download address is kept only when it is an absolute http or
 * https address with a host. It tests this both when the text is parsed directly and when the
 * answer comes from a local SitesServer routed in as the publisher.
 */
#include <gtest/gtest.h>

#include <httplib.h>

#include "engine/OutsideHosts.h"
#include "engine/UpdateCheck.h"
#include "sites/SitesServer.h"
#include "tests/support/RecordingWindow.h"
#include "tests/support/TestSupport.h"

namespace {

TEST(UpdateCheck, OnlyAnHttpOrHttpsDownloadAddressIsTaken) {
    struct Case {
        const char* url;
        QString taken;
    } cases[] = {
        {"http://veltro.example.com/download/veltro-2.0.tar.gz",
         "http://veltro.example.com/download/veltro-2.0.tar.gz"},
        {"https://veltro.example.com/d.tar.gz", "https://veltro.example.com/d.tar.gz"},
        {"HTTP://veltro.example.com/d.tar.gz", "HTTP://veltro.example.com/d.tar.gz"},
        {"file:///etc/passwd", ""},
        {"ftp://veltro.example.com/d.tar.gz", ""},
        {"javascript:alert(1)", ""},
        {"smb://veltro.example.com/share/setup.exe", ""},
        {"/download/veltro-2.0.tar.gz", ""},
        {"//veltro.example.com/d.tar.gz", ""},
        {"http:///no-host", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        const UpdateCheck::TUpdateInfo info =
            UpdateCheck::Parse(QString("version=2.0\r\nurl=") + c.url + "\r\n");
        EXPECT_EQ(info.Version, "2.0") << c.url;
        EXPECT_EQ(info.Url, c.taken) << c.url;
    }
}

TEST(UpdateCheck, TheServiceCannotHandTheProgramALocalFile) {
    SitesServer server;
    ASSERT_GT(server.Start(), 0);
    // Routes the publisher host to the local server; the route is cleared right after Query,
    // before the checks, so it does not outlast this test.
    ASSERT_TRUE(OutsideHosts::SetRoute(QString::fromStdString(server.HostPort())));
    server.Handle(OutsideHosts::kPublisher, "/update/version.txt",
                  [](const httplib::Request&, httplib::Response& r) {
                      r.set_content("version=2.0\r\nurl=file:///etc/passwd\r\n", "text/plain");
                  });
    RecordingWindow window;
    const UpdateCheck::TUpdateInfo info = UpdateCheck::Query(window);
    OutsideHosts::SetRoute("");
    EXPECT_EQ(info.Version, "2.0");
    EXPECT_EQ(info.Url, "");
}

}  // namespace
