/*
 * Exercises TBrowser against pages that UiSites serves under a routed host name, each test on a
 * fresh 800 by 600 browser that is shown. SetUpTestSuite registers three pages once for the whole
 * suite: a form whose input listener sets the title and whose button echoes the field, a page that
 * sets one cookie by header and one by script, and a page whose handler holds its reply for up to
 * 3000 ms. Each test navigates with a wait limit, then reads the ready state, address, DOM, values
 * or cookies back through the browser.
 */
#include <httplib.h>

#include <QElapsedTimer>
#include <QTemporaryDir>

#include "tests/ui/UiSupport.h"
#include "ui/Browser.h"

namespace {

// The browser operations against pages of the stand-in sites, on a browser of its own.
class BrowserTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        UiSites().Handle("www.alimama.com", "/t/form.htm", [](const auto&, auto& r) {
            r.set_content(
                "<html><head><meta charset=\"utf-8\"></head><body>"
                "<input id=\"name\" value=\"start\"><span id=\"echo\"></span>"
                "<button id=\"go\" onclick=\"document.getElementById('echo').textContent="
                "'clicked:'+document.getElementById('name').value\">go</button>"
                "<script>document.getElementById('name').addEventListener('input',"
                "function(){document.title='typed'});</script></body></html>",
                "text/html; charset=utf-8");
        });
        UiSites().Handle("www.alimama.com", "/t/cookie.htm", [](const auto&, auto& r) {
            r.set_header("Set-Cookie", "fromServer=1; Path=/");
            r.set_content(
                "<html><body><script>document.cookie='fromScript=2; path=/';</script>"
                "</body></html>",
                "text/html");
        });
        UiSites().Handle("www.alimama.com", "/t/slow.htm", [](const auto&, auto& r) {
            // The reply is held for up to 3000 ms, ten times the 300 ms limit used on this page
            // below, so only the navigation's own limit can end that wait early.
            UiSites().WaitWhileRunning(3000);
            r.set_content("<html><body>slow</body></html>", "text/html");
        });
    }

    void SetUp() override {
        browser = std::make_unique<TBrowser>();
        browser->resize(800, 600);
        browser->show();
    }

    std::unique_ptr<TBrowser> browser;
};

TEST_F(BrowserTest, NavigateAndWaitEndsWithACompleteDocumentOfTheRoutedHost) {
    browser->NavigateAndWait("http://www.alimama.com/t/form.htm", 20000);
    // 4 is the complete ready state that NavigateAndWait is expected to reach within its 20000 ms
    // limit.
    EXPECT_EQ(browser->ReadyState(), 4);
    EXPECT_EQ(browser->CurrentAddress(), "http://www.alimama.com/t/form.htm");
    EXPECT_TRUE(browser->HasElement("name"));
    EXPECT_FALSE(browser->HasElement("missing"));
    const auto requests = UiSites().Requests();
    bool seen = false;
    for (const auto& request : requests) {
        // A request counts only when both path and Host match, so the request reached this server
        // still carrying the host of the typed address.
        seen = seen || (request.Path == "/t/form.htm" && request.Host == "www.alimama.com");
    }
    EXPECT_TRUE(seen) << "the stand-in saw the real host name";
}

TEST_F(BrowserTest, DocumentHtmlShowsWhatScriptsChanged) {
    browser->NavigateAndWait("http://www.alimama.com/t/form.htm", 20000);
    browser->RunScript(
        "var d=document.createElement('div');d.className='zck_list1';"
        "d.textContent='added';document.body.appendChild(d);");
    // The appended div is polled for, because DocumentHtml need not show a script's change on the
    // first call.
    ASSERT_TRUE(PumpUntil([&] { return browser->DocumentHtml().contains("added"); }));
    const QString html = browser->DocumentHtml();
    EXPECT_TRUE(html.contains("<div class=\"zck_list1\">added</div>")) << html.toStdString();
    // DocumentHtml gives the root element's inner HTML, so it begins with the head and not with an
    // html tag.
    EXPECT_FALSE(html.startsWith("<html")) << "the root element's inner HTML";
}

TEST_F(BrowserTest, ElementValuesAndClicks) {
    browser->NavigateAndWait("http://www.alimama.com/t/form.htm", 20000);
    EXPECT_EQ(browser->ElementValue("name"), "start");
    browser->SetElementValue("name", "淘宝客");
    EXPECT_EQ(browser->ElementValue("name"), "淘宝客");
    // Only the page's input listener sets the title to typed, so this shows SetElementValue raised
    // the input event.
    EXPECT_EQ(browser->Evaluate("document.title").toString(), "typed")
        << "the page heard the input";
    browser->Click("go");
    EXPECT_EQ(browser->Evaluate("document.getElementById('echo').textContent").toString(),
              "clicked:淘宝客");
}

TEST_F(BrowserTest, CookieStringHoldsWhatThePageSees) {
    browser->NavigateAndWait("http://www.alimama.com/t/cookie.htm", 20000);
    const QString cookies = browser->CookieString();
    EXPECT_TRUE(cookies.contains("fromServer=1")) << cookies.toStdString();
    EXPECT_TRUE(cookies.contains("fromScript=2")) << cookies.toStdString();
}

TEST_F(BrowserTest, FoldersBlankAddressesAndTheLimit) {
    QTemporaryDir dir;
    browser->NavigateAndWait(dir.path(), 20000);
    EXPECT_TRUE(browser->CurrentAddress().startsWith("file:///"))
        << browser->CurrentAddress().toStdString();

    const QString before = browser->CurrentAddress();
    // An address of only spaces must leave the current page in place.
    browser->NavigateAndWait("   ", 20000);
    EXPECT_EQ(browser->CurrentAddress(), before);

    QElapsedTimer timer;
    timer.start();
    browser->NavigateAndWait("http://www.alimama.com/t/slow.htm", 300);
    // 2500 ms sits under the page's 3000 ms hold, so passing shows the 300 ms limit ended the
    // wait.
    EXPECT_LT(timer.elapsed(), 2500) << "the wait ends at its limit";
}

TEST_F(BrowserTest, LoadHtmlAndTheDownloadNotice) {
    int notices = 0;
    QObject::connect(browser.get(), &TBrowser::DownloadComplete, [&notices] { ++notices; });
    browser->LoadHtml("<p id=\"x\">预览</p>");
    EXPECT_EQ(browser->Evaluate("document.getElementById('x').textContent").toString(), "预览");
    // LoadHtml must emit DownloadComplete at least once; more than one is allowed.
    EXPECT_GE(notices, 1);
}

}  // namespace
