// The NetEase blog: the DWR log-in call on blog.163.com and every user's own blog host
// USER.blog.163.com, which takes posts through its edit form and lists them on its front page.
// The demo account logs in with the demo password only; any other user with any password but
// the wrong one. A session cookie on the blog domain carries the log-in to the user's host.
// Settings: "netease.loginfail" = "1" refuses every log-in, "netease.postfail" = "1" refuses
// every post, "blog.delayms" delays every answer, "netease.postms" = N takes a post and answers
// it N ms later, "netease.cutafterpost" = "1" takes a post and breaks its answer off.
#include <httplib.h>

#include <memory>

#include "engine/OutsideHosts.h"
#include "sites/BlogPages.h"
#include "sites/SitesServer.h"

namespace {

using BlogPages::Field;

constexpr char kSessionCookie[] = "NTES_SESS";
constexpr char kSessionPrefix[] = "9A1E07C3B5D2F4860E7A3C91D4B2F605";

// The user part of "USER.blog.163.com", "" for the blog host itself.
std::string UserOfHost(const std::string& host) {
    const std::string suffix = std::string(".") + OutsideHosts::kNetEaseBlog;
    std::string lower = host;
    if (const size_t colon = lower.rfind(':'); colon != std::string::npos) {
        lower.resize(colon);
    }
    for (char& c : lower) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    if (lower.size() <= suffix.size() ||
        lower.compare(lower.size() - suffix.size(), suffix.size(), suffix) != 0) {
        return {};
    }
    return lower.substr(0, lower.size() - suffix.size());
}

bool IsSessionId(const std::string& id) {
    if (id.size() != 35 || id.compare(0, 32, kSessionPrefix) != 0) {
        return false;
    }
    int number = 0;
    for (size_t i = 32; i < 35; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(id[i]))) {
            return false;
        }
        number = number * 10 + (id[i] - '0');
    }
    return number >= 100 && number <= 899;
}

bool IsDigest(const std::string& text) {
    return text.size() == 32 && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

std::string Reply(const std::string& arguments) {
    return "//#DWR-INSERT\n//#DWR-REPLY\ndwr.engine._remoteHandleCallback(" + arguments + ");\n";
}

}  // namespace

void AddNetEasePages(SitesServer& server) {
    auto store = std::make_shared<BlogPages::TBlogStore>();
    const std::string host = OutsideHosts::kNetEaseBlog;

    server.Handle(
        host, "/dwr/call/plaincall/UserBean.checkPassportVN.dwr",
        [&server, store, host](const httplib::Request& q, httplib::Response& r) {
            BlogPages::Delay(server);
            const auto fields = BlogPages::FormFields(q.body);
            const std::string param0 = Field(fields, "c0-param0");
            const std::string param1 = Field(fields, "c0-param1");
            const std::string user = param0.compare(0, 7, "string:") == 0 ? param0.substr(7) : "";
            const std::string digest = param1.compare(0, 7, "string:") == 0 ? param1.substr(7) : "";
            const bool wellFormed = q.method == "POST" && Field(fields, "callCount") == "1" &&
                                    Field(fields, "c0-scriptName") == "UserBean" &&
                                    Field(fields, "c0-methodName") == "checkPassportVN" &&
                                    Field(fields, "batchId") == "2" &&
                                    IsSessionId(Field(fields, "scriptSessionId")) &&
                                    !user.empty() && IsDigest(digest);
            if (!wellFormed) {
                r.set_content(
                    "//#DWR-REPLY\ndwr.engine._remoteHandleException('2','0',"
                    "{javaClassName:'java.lang.Throwable',message:'bad call'});\n",
                    "text/javascript; charset=gbk");
                return;
            }
            const bool demo = user == BlogPages::kNetEaseDemoUser;
            const bool accepted = server.Setting("netease.loginfail") != "1" &&
                                  (demo ? digest == BlogPages::Md5Hex(BlogPages::kDemoPassword)
                                        : digest != BlogPages::Md5Hex(BlogPages::kWrongPassword));
            if (!accepted) {
                r.set_content(Reply("'2','0',null"), "text/javascript; charset=gbk");
                return;
            }
            r.set_header("Set-Cookie", std::string(kSessionCookie) + "=" +
                                           store->NewSession(user, "ntes") + "; path=/; domain=." +
                                           host);
            r.set_content(
                Reply("'2','0',{blogUrl:\"http://" + user + "." + host + "/\",nickName:\"" + user +
                      "\",sessionValid:true,userId:10000001,userName:\"" + user + "\"}"),
                "text/javascript; charset=gbk");
        });

    server.Handle(host, "/", [](const httplib::Request&, httplib::Response& r) {
        r.set_content(
            "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>网易博客</title></head>"
            "<body><h1>网易博客</h1><p>打开 http://用户名.blog.163.com/ 看该用户的文章。</p>"
            "</body></html>",
            "text/html; charset=utf-8");
    });

    server.Handle(
        "*." + host, "*", [&server, store](const httplib::Request& q, httplib::Response& r) {
            BlogPages::Delay(server);
            const std::string user = UserOfHost(q.get_header_value("Host"));
            if (q.method == "POST" && q.path == "/editBlog.do") {
                const std::string sessionUser =
                    store->UserOf(BlogPages::CookieValue(q, kSessionCookie));
                if (user.empty() || sessionUser != user) {
                    r.set_content("<script>alert('请先登录！');</script>",
                                  "text/html; charset=gbk");
                    return;
                }
                if (server.Setting("netease.postfail") == "1") {
                    r.set_content("<script>alert('发表失败，请稍后再试！');</script>",
                                  "text/html; charset=gbk");
                    return;
                }
                // The form is GBK: every field decoded once and read as GBK, as a server
                // would.
                BlogPages::TPost post;
                for (const auto& [name, value] : BlogPages::FormFields(q.body)) {
                    if (name == "HEContent" && post.Body.empty()) {
                        post.Body = BlogPages::GbkToUtf8(value);
                    } else if (name == "title" && post.Title.empty()) {
                        post.Title = BlogPages::GbkToUtf8(value);
                    }
                }
                store->AddPost(user, std::move(post));
                // The post is in; its answer comes late (a signal may come meanwhile).
                if (const int ms = BlogPages::IntSetting(server, "netease.postms", 0); ms > 0) {
                    server.WaitWhileRunning(ms);
                }
                if (server.Setting("netease.cutafterpost") == "1") {
                    r.set_content_provider(
                        1000, "text/html; charset=gbk",
                        [](size_t, size_t, httplib::DataSink&) { return false; });
                    return;
                }
                // Blanks only: a post that went in.
                r.set_content(" \r\n", "text/html; charset=gbk");
                return;
            }
            r.set_header("Content-Security-Policy", BlogPages::kNoScripts);
            r.set_content(BlogPages::AccountPage("网易博客", user, store->Posts(user)),
                          "text/html; charset=utf-8");
        });
}
