// The Taobao member log-in page of the affiliate platform and the two affiliate search pages it
// leads to. Any user name with the password "demo" (or any password not "wrong") logs in: the
// answer sets a session cookie and sends the browser to the product search page.
#include <httplib.h>

#include "sites/SitesServer.h"

namespace {

constexpr char kLoginPage[] = R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>淘宝网 - 淘宝客登录</title>
<style>
body{font-family:sans-serif;background:#f5f5f5;margin:0}
.box{width:360px;margin:60px auto;background:#fff;border:1px solid #ddd;padding:24px}
h1{color:#f40;font-size:20px} label{display:block;margin:12px 0 4px}
input{width:100%;padding:6px;box-sizing:border-box}
button{margin-top:16px;width:100%;padding:8px;background:#f40;color:#fff;border:0}
.note{color:#888;font-size:12px;margin-top:12px}
</style></head>
<body><div class="box">
<h1>淘宝客 会员登录</h1>
<form id="loginForm" method="post" action="/member/taobaoke/login.htm">
<label for="TPL_username">账户名：</label><input id="TPL_username" name="TPL_username" type="text">
<label for="TPL_password">密码：</label><input id="TPL_password" name="TPL_password" type="password">
<button id="dologin" type="submit">登 录</button>
</form>
<p class="note">演示站点：任意用户名，密码 demo。</p>
</div></body></html>)";

std::string SearchPage(const char* title) {
    return std::string(R"(<!DOCTYPE html><html><head><meta charset="utf-8"><title>)") + title +
           R"(</title></head><body><h1>)" + title +
           R"(</h1><p>阿里妈妈 淘宝客推广</p></body></html>)";
}

}  // namespace

void AddTaobaoLoginPages(SitesServer& server) {
    server.Handle("member1.taobao.com", "/member/taobaoke/login.htm",
                  [](const httplib::Request& q, httplib::Response& r) {
                      if (q.method == "POST") {
                          const std::string user = q.get_param_value("TPL_username");
                          const std::string password = q.get_param_value("TPL_password");
                          if (!user.empty() && !password.empty() && password != "wrong") {
                              r.set_header("Set-Cookie", "cookie2=stand-in-session; Path=/");
                              r.set_redirect("http://www.alimama.com/spreader/search_auction.htm");
                              return;
                          }
                      }
                      r.set_content(kLoginPage, "text/html; charset=utf-8");
                  });
    server.Handle("www.alimama.com", "/spreader/search_auction.htm",
                  [](const httplib::Request&, httplib::Response& r) {
                      r.set_content(SearchPage("淘宝客 商品推广"), "text/html; charset=utf-8");
                  });
    server.Handle("www.alimama.com", "/spreader/search_sh_catalog.htm",
                  [](const httplib::Request&, httplib::Response& r) {
                      r.set_content(SearchPage("淘宝客 店铺推广"), "text/html; charset=utf-8");
                  });
}
