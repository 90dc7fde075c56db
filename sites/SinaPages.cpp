// The Sina blog: the log-in on login.sina.com.cn, the add-article page with its posting token
// and the post endpoint on control.blog.sina.com.cn, and each account's page on
// blog.sina.com.cn/USER listing what was posted to it. The log-in sets its cookies in the
// attribute forms the client strips, and one "cREMloginname" cookie it must not send back; the
// control host knows a session only by those cookies and a post only with the session's token.
// The demo account logs in with the demo password only; any other user with any password but
// the wrong one, or only with P when "sina.password.USER" = P. Settings: "sina.loginfail" = "1"
// refuses every log-in, "sina.postfail" = "1"
// refuses every post, "sina.failattempts" = N refuses the first N post attempts of the server's
// life, "blog.delayms" delays every answer, "sina.cutafterpost" = "1" takes the post and then
// breaks its answer off after the saved mark.
#include <httplib.h>

#include <atomic>
#include <memory>

#include "engine/OutsideHosts.h"
#include "sites/BlogPages.h"
#include "sites/SitesServer.h"

namespace {

using BlogPages::Field;

constexpr char kSessionCookie[] = "SUE";
constexpr char kSaved[] = "B06001";

// The posting token of a session: mixed case, as the service writes it.
std::string TokenOf(const std::string& session) {
    const std::string hex = BlogPages::Md5Hex("vtoken/" + session);
    std::string token = "Vt";
    for (size_t i = 0; i < 24; ++i) {
        token += i % 3 == 0 ? static_cast<char>(std::toupper(static_cast<unsigned char>(hex[i])))
                            : hex[i];
    }
    return token;
}

std::string Json(const std::string& code, const std::string& message) {
    return "{\"code\":\"" + code + "\",\"data\":\"" + message + "\"}";
}

}  // namespace

void AddSinaPages(SitesServer& server) {
    auto store = std::make_shared<BlogPages::TBlogStore>();
    auto refused = std::make_shared<std::atomic<int>>(0);
    const std::string domain = OutsideHosts::kSinaDomain;

    server.Handle(
        OutsideHosts::kSinaLogin, "/",
        [&server, store, domain](const httplib::Request& q, httplib::Response& r) {
            BlogPages::Delay(server);
            if (q.method != "POST") {
                r.set_content(
                    "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>新浪通行证</title>"
                    "</head><body><form method=\"post\" action=\"/\">"
                    "<input name=\"loginname\"><input name=\"passcode\" type=\"password\">"
                    "<input type=\"hidden\" name=\"act\" value=\"1\"><button>登录</button>"
                    "</form></body></html>",
                    "text/html; charset=utf-8");
                return;
            }
            const auto fields = BlogPages::FormFields(q.body);
            const std::string user = Field(fields, "loginname");
            const std::string password = Field(fields, "passcode");
            const bool demo = user == BlogPages::kSinaDemoUser;
            const std::string own = server.Setting("sina.password." + user);
            const bool accepted =
                server.Setting("sina.loginfail") != "1" && Field(fields, "act") == "1" &&
                !user.empty() &&
                (demo           ? password == BlogPages::kDemoPassword
                 : !own.empty() ? password == own
                                : !password.empty() && password != BlogPages::kWrongPassword);
            if (!accepted) {
                r.set_content(
                    "<html><script>alert(\"登录名或密码错误\");"
                    "location.replace(\"http://login.sina.com.cn/?retcode=101\");</script></html>",
                    "text/html; charset=gbk");
                return;
            }
            const std::string session = store->NewSession(user, "sue");
            // Every attribute form the client strips, and the name cookie it leaves out.
            r.set_header("Set-Cookie", std::string(kSessionCookie) + "=" + session +
                                           "; path=/; domain=." + domain);
            r.set_header("Set-Cookie", "SUP=uid." + BlogPages::Md5Hex(user).substr(0, 10) +
                                           "; path=/;domain=." + domain + ";Httponly");
            r.set_header("Set-Cookie", "ALF=1262304000;domain=" + domain + ";path=/;");
            r.set_header("Set-Cookie", "SSOLoginState=1262304000; path=/;domain=." + domain);
            r.set_header("Set-Cookie", "cREMloginname=" + user + "; path=/; domain=." + domain +
                                           "; expires=Fri, 01-Jan-2038 00:00:00 GMT");
            r.set_content("<html><script>location.replace(\"/\");</script></html>",
                          "text/html; charset=gbk");
        });

    server.Handle(OutsideHosts::kSinaBlogControl, "/admin/article/article_add.php",
                  [&server, store](const httplib::Request& q, httplib::Response& r) {
                      BlogPages::Delay(server);
                      const std::string session = BlogPages::CookieValue(q, kSessionCookie);
                      if (store->UserOf(session).empty()) {
                          r.set_content("<html><body>请先登录</body></html>",
                                        "text/html; charset=utf-8");
                          return;
                      }
                      r.set_content(
                          "<html><body><form id=\"editorForm\" method=\"post\" "
                          "action=\"article_post.php\"><INPUT TYPE=\"hidden\" NAME=\"vtoken\" "
                          "VALUE=\"" +
                              TokenOf(session) +
                              "\"/><input name=\"blog_title\"><textarea name=\"blog_body\">"
                              "</textarea></form></body></html>",
                          "text/html; charset=utf-8");
                  });

    server.Handle(
        OutsideHosts::kSinaBlogControl, "/admin/article/article_post.php",
        [&server, store, refused](const httplib::Request& q, httplib::Response& r) {
            BlogPages::Delay(server);
            const std::string session = BlogPages::CookieValue(q, kSessionCookie);
            const std::string user = store->UserOf(session);
            const auto fields = BlogPages::FormFields(q.body);
            if (q.method != "POST" || user.empty()) {
                r.set_content(Json("A00004", "请先登录"), "text/html; charset=utf-8");
                return;
            }
            if (Field(fields, "vtoken") != TokenOf(session)) {
                r.set_content(Json("A00005", "vtoken error"), "text/html; charset=utf-8");
                return;
            }
            if (server.Setting("sina.postfail") == "1" ||
                refused->fetch_add(1) < BlogPages::IntSetting(server, "sina.failattempts", 0)) {
                r.set_content(Json("A00006", "system busy"), "text/html; charset=utf-8");
                return;
            }
            store->AddPost(user, {Field(fields, "blog_title"), Field(fields, "blog_body")});
            if (server.Setting("sina.cutafterpost") == "1") {
                const std::string begun = Json(kSaved, "ok").substr(0, 20);
                r.set_content_provider(100000, "text/html; charset=utf-8",
                                       [begun](size_t offset, size_t, httplib::DataSink& sink) {
                                           if (offset == 0) {
                                               sink.write(begun.data(), begun.size());
                                               return true;
                                           }
                                           return false;  // the connection breaks off
                                       });
                return;
            }
            r.set_content(Json(kSaved, "ok"), "text/html; charset=utf-8");
        });

    server.Handle(OutsideHosts::kSinaBlog, "*",
                  [&server, store](const httplib::Request& q, httplib::Response& r) {
                      BlogPages::Delay(server);
                      const std::string user = q.path.size() > 1 ? q.path.substr(1) : "";
                      r.set_header("Content-Security-Policy", BlogPages::kNoScripts);
                      r.set_content(BlogPages::AccountPage("新浪博客", user, store->Posts(user)),
                                    "text/html; charset=utf-8");
                  });
}
