// The Taobao member log-in page of the affiliate platform. The form posts TPL_username and
// TPL_password; a known account (the demo account "demo" / "demo" shown on the page, or any
// account given by the knob "taobao.account.USER" = password) gets a page that moves on to the
// affiliate host after "taobao.loginms" (default 1500 ms). There the session cookies are set:
// cookie2 (HttpOnly, the one the affiliate pages check) and _tb_token_, and the browser lands on
// the affiliate home page. A wrong password or an unknown account stays on the log-in page with
// a message.
#include <httplib.h>

#include "sites/SitesServer.h"

namespace {

constexpr char kPageHead[] = R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>淘宝网 - 淘宝客登录</title>
<style>
body{font-family:sans-serif;background:#f5f5f5;margin:0}
.box{width:360px;margin:60px auto;background:#fff;border:1px solid #ddd;padding:24px}
h1{color:#f40;font-size:20px} label{display:block;margin:12px 0 4px}
input{width:100%;padding:6px;box-sizing:border-box}
button{margin-top:16px;width:100%;padding:8px;background:#f40;color:#fff;border:0}
.note{color:#888;font-size:12px;margin-top:12px}
.error{color:#c00;background:#fff2f2;border:1px solid #f99;padding:6px;margin-top:8px}
</style></head>
<body><div class="box">
<h1>淘宝客 会员登录</h1>
)";

constexpr char kPageForm[] =
    R"(<form id="loginForm" method="post" action="/member/taobaoke/login.htm">
<label for="TPL_username">账户名：</label><input id="TPL_username" name="TPL_username" type="text">
<label for="TPL_password">密码：</label><input id="TPL_password" name="TPL_password" type="password">
<button id="dologin" type="submit">登 录</button>
</form>
<p class="note">演示账号：demo　密码：demo</p>
</div></body></html>)";

std::string LoginPage(const std::string& error) {
    std::string page = kPageHead;
    if (!error.empty()) {
        page += "<div class=\"error\" id=\"error\">" + error + "</div>\n";
    }
    return page + kPageForm;
}

bool KnownAccount(const SitesServer& server, const std::string& user, const std::string& password) {
    if (user.empty() || password.empty()) {
        return false;
    }
    const std::string expected =
        user == "demo" ? "demo" : server.Setting("taobao.account." + user, "");
    return !expected.empty() && password == expected;
}

std::string Hex(const std::string& text) {
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (const unsigned char c : text) {
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return hex;
}

std::string Unhex(const std::string& hex) {
    std::string text;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        text += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    }
    return text;
}

std::string Value(const std::string& cookie) {
    return cookie.substr(cookie.find('=') + 1);
}

}  // namespace

void AddTaobaoLoginPages(SitesServer& server) {
    server.Handle(
        "member1.taobao.com", "/member/taobaoke/login.htm",
        [&server](const httplib::Request& q, httplib::Response& r) {
            if (q.method != "POST") {
                // "taobao.loginpagems" = N: the page comes N ms late.
                server.WaitWhileRunning(std::stoi(server.Setting("taobao.loginpagems", "0")));
                r.set_content(LoginPage(""), "text/html; charset=utf-8");
                return;
            }
            // Blanks around the name do not count, as on the real page.
            std::string user = q.get_param_value("TPL_username");
            user.erase(0, user.find_first_not_of(' '));
            user.erase(user.find_last_not_of(' ') + 1);
            if (!KnownAccount(server, user, q.get_param_value("TPL_password"))) {
                r.set_content(LoginPage("您输入的密码和账户名不匹配，请重新输入。"),
                              "text/html; charset=utf-8");
                return;
            }
            const std::string next = "http://www.alimama.com/member/login_back.htm?u=" + Hex(user) +
                                     "&s=" + Value(AlimamaSessionCookie(user));
            const std::string delay = server.Setting("taobao.loginms", "1500");
            r.set_content(
                "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>登录成功</title></head>"
                "<body><p>登录成功，正在转到淘宝客推广...</p><script>setTimeout(function(){"
                "location.href='" +
                    next + "';}," + std::to_string(std::atoi(delay.c_str())) +
                    ");</script></body></html>",
                "text/html; charset=utf-8");
        });
    // The affiliate host takes the log-in over: its session cookies, then its home page.
    server.Handle("www.alimama.com", "/member/login_back.htm",
                  [](const httplib::Request& q, httplib::Response& r) {
                      std::string user;
                      try {
                          user = Unhex(q.get_param_value("u"));
                      } catch (...) {
                          user.clear();
                      }
                      const std::string session = Value(AlimamaSessionCookie(user));
                      if (user.empty() || q.get_param_value("s") != session) {
                          r.set_redirect("http://member1.taobao.com/member/taobaoke/login.htm");
                          return;
                      }
                      r.set_header("Set-Cookie", "cookie2=" + session + "; Path=/; HttpOnly");
                      r.set_header("Set-Cookie",
                                   "_tb_token_=" + Hex(user.substr(0, 4)) + "e3a1; Path=/");
                      r.set_redirect("http://www.alimama.com/");
                  });
}
