// The affiliate platform as the embedded browser and the code fetch see it.
//
// List pages (UTF-8, logged-in only; without a session they send the browser to the log-in):
// "/spreader/search_auction.htm" lists 500 products, 20 a page, and
// "/spreader/search_sh_catalog.htm" 12 shops, 6 a page. Their markup is written the way the pages
// were first read (upper-case tags, simple attribute values unquoted); the browser serializes it
// its own way. The page's script offers _jsc.state.chgPage(n), which fetches page n and puts it in
// place "alimama.pagems" (default 400) ms after the answer, as the real page does some time after
// the call.
//
// Code pages (GBK): "/spreader/gen_single_code.htm?pid=" answers "var urlcode = '...';" and
// "/spreader/gen_shop_code.htm?pid=" a textarea "txt_urlcode", each only to a live session;
// without one (or with "alimama.expired" set) the page says so and names no link. Knobs:
// "alimama.codeempty" (or "alimama.codeempty.PID") answers nothing at all, "alimama.nolink.PID"
// a page without the link, "alimama.redirect" sends every code page elsewhere, "alimama.codems"
// makes every code page answer that much later.
//
// Item pages on item.taobao.com (GBK): "/item.htm?id=" carries "apiItemDesc" naming
// "/desc.htm?id=", which answers var desc='...'; "taobao.nodesc.ID" leaves "apiItemDesc" out.
// Images on img.alimama.cn are small SVG pictures.
#include <httplib.h>

#include <QByteArray>
#include <QString>
#include <QStringEncoder>
#include <cstdio>

#include "sites/SitesServer.h"

namespace {

// Catalogue sizes. With ceiling division they give 25 product pages (500 / 20) and 2 shop pages
// (12 / 6).
constexpr int kProducts = 500;
constexpr int kProductsPerPage = 20;
constexpr int kShops = 12;
constexpr int kShopsPerPage = 6;

// 32-bit FNV-1a (xor, then multiply) over the bytes. It is deterministic, so session hashes, the
// "mm_" ids, link "e=" values, seller ids and picture colours are the same for the same input on
// every run.
uint32_t Fnv(const std::string& text) {
    uint32_t hash = 2166136261u;
    for (const unsigned char c : text) {
        hash = (hash ^ c) * 16777619u;
    }
    return hash;
}

// Eight lower-case hex digits, zero-padded: 0x1a gives "0000001a".
std::string Hex32(uint32_t value) {
    char text[9];
    std::snprintf(text, sizeof text, "%08x", value);
    return text;
}

// Two lower-case hex digits per byte: "demo" gives "64656d6f". AlimamaSessionUser undoes this with
// QByteArray::fromHex.
std::string HexText(const std::string& text) {
    return QByteArray::fromStdString(text).toHex().toStdString();
}

// Cents as a price with two decimals: 1900 gives "19.00" and 205 gives "2.05". Every caller here
// passes a non-negative amount.
std::string Money(int cents) {
    char text[32];
    std::snprintf(text, sizeof text, "%d.%02d", cents / 100, cents % 100);
    return text;
}

// Turns the UTF-8 text of the code and item pages into GBK bytes, to match their declared charset.
std::string Gbk(const std::string& utf8) {
    QStringEncoder gbk("GBK");
    const QByteArray bytes = gbk.encode(QString::fromStdString(utf8));
    return bytes.toStdString();
}

// Word tables for the generated titles. ProductEntry indexes them with different moduli, so the
// combinations vary from one product to the next.
const char* const kMaterials[] = {"纯棉", "真丝", "加厚", "轻薄", "防水", "透气", "复古", "韩版"};
const char* const kProductsNames[] = {
    "连衣裙", "T恤",    "牛仔裤", "运动鞋", "双肩包", "保温杯", "蓝牙耳机", "机械键盘", "台灯",
    "收纳盒", "护手霜", "毛毯",   "遮阳帽", "围巾",   "手机壳", "茶具套装", "抱枕"};
const char* const kSeasons[] = {"2026新款", "夏季", "冬季", "包邮", "特价", "正品"};
const char* const kShopNames[] = {"小米粒旗舰店", "花间集女装", "阿福数码",   "老街茶铺",
                                  "晴天家居",     "木子手作",   "北极绒专卖", "云上鞋坊",
                                  "甜心美妆",     "书香文具",   "快乐宠物",   "江南丝绸"};

// For n = 1 the id is 36000007919 and the title is kSeasons[1] + " " + kMaterials[7] +
// kProductsNames[1] + " 1001款". Sales are 56, the price is 5600 cents ("56.00") and the commission
// is 5600 * 3 / 100 = 168 ("1.68").
AlimamaEntry ProductEntry(int n) {
    AlimamaEntry e;
    // Uses 64-bit arithmetic because the ids go past the int range. Successive products are 7919
    // apart.
    e.Id = std::to_string(36000000000LL + n * 7919LL);
    e.Title = std::string(kSeasons[n % 6]) + " " + kMaterials[(n * 7) % 8] +
              kProductsNames[n % 17] + " " + std::to_string(1000 + n) + "款";
    e.DetailLink = "http://item.taobao.com/item.htm?id=" + e.Id;
    e.ImageLink = "http://img.alimama.cn/bao/uploaded/" + e.Id + ".svg";
    e.Sales = std::to_string((n * 53) % 2000 + 3);
    // The price stays between 1900 and 49899 cents. The commission is 2% to 10% of it, cut to
    // whole cents by the integer division.
    const int price = 1900 + (n * 3700) % 48000;
    e.Price = Money(price);
    e.Commission = Money(price * (2 + n % 9) / 100);
    return e;
}

// k counts from 1, so k = 1 takes the first shop name. It gives id 57000131, sales 597, the rating
// "好评率 91.1%" (kept in the Price field) and a commission of 345 cents ("3.45").
AlimamaEntry ShopEntry(int k) {
    AlimamaEntry e;
    e.Id = std::to_string(57000000 + k * 131);
    e.Title = kShopNames[(k - 1) % kShops];
    e.DetailLink = "http://item.taobao.com/shop.htm?shop_id=" + e.Id;
    e.ImageLink = "http://img.alimama.cn/shop/logo/" + e.Id + ".svg";
    e.Sales = std::to_string(500 + k * 97);
    e.Price = "好评率 9" + std::to_string(k % 10) + "." + std::to_string(k % 7) + "%";
    e.Commission = Money(300 + k * 45);
    return e;
}

// The seller link and name use the last four digits of the id; every id generated here is longer
// than that. The promote link calls getSingleCode with the entry's id.
std::string Block(const AlimamaEntry& e) {
    return "<DIV class=zck_list1>\n"
           "<DIV class=bbpic><A href=\"" +
           e.DetailLink +
           "\" target=_blank><IMG onerror=\"this.src='http://img.alimama.cn/images/tbk/cps/"
           "noimg.gif'\" src=\"" +
           e.ImageLink +
           "\"></A></DIV>\n"
           "<DIV class=bbinfo><UL>\n"
           "<LI><A class=blue_14 title=\"" +
           e.Title + "\" href=\"" + e.DetailLink + "\" target=_blank>" + e.Title +
           "</A></LI>\n"
           "<LI>掌柜：<A class=grey_12 href=\"http://item.taobao.com/shop.htm?seller=" +
           e.Id + "\" target=_blank>淘宝卖家" + e.Id.substr(e.Id.size() - 4) +
           "</A></LI>\n"
           "</UL></DIV>\n"
           "<DIV class=lscj>" +
           e.Sales +
           "</DIV>\n"
           "<DIV class=price><DIV class=preprice>" +
           e.Price +
           "</DIV></DIV>\n"
           "<DIV class=yj><FONT color=#ff6600>" +
           e.Commission +
           "</FONT> 元</DIV>\n"
           "<DIV class=tuiguang><A onclick=\"getSingleCode(" +
           e.Id +
           ");return false;\" href=\"#\">立即推广</A></DIV>\n"
           "<DIV class=clearing></DIV>\n"
           "</DIV>\n";
}

// The same fragment is the first content of #list and the answer of search_list.htm, so chgPage
// can swap pages in place. A page below 1 or past the last one gets the "nothing found" paragraph
// instead.
std::string ListHtml(bool shops, int page) {
    const std::vector<AlimamaEntry> entries = AlimamaListPage(shops, page);
    if (entries.empty()) {
        return "<P class=empty>没有找到相关的" + std::string(shops ? "店铺" : "宝贝") + "。</P>";
    }
    std::string html;
    for (const AlimamaEntry& e : entries) {
        html += Block(e);
    }
    return html;
}

// chgPage treats anything below 1, or not a number, as page 1; there is no upper clamp, so going
// past the end shows the empty paragraph. A non-200 answer, such as the 403 sent without a
// session, shows the log-in message. The page number and the label only change once the delay has
// run out.
std::string SearchPage(const SitesServer& server, bool shops, int page) {
    const std::string kind = shops ? "shop" : "auction";
    const std::string title = shops ? "淘宝客 店铺推广" : "淘宝客 商品推广";
    const std::string pages = std::to_string(AlimamaPageCount(shops));
    // Going through atoi and back writes a plain integer into the script: an unreadable setting
    // becomes 0, which means no delay.
    const std::string delay =
        std::to_string(std::atoi(server.Setting("alimama.pagems", "400").c_str()));
    return "<!DOCTYPE html><HTML><HEAD><META charset=utf-8><TITLE>" + title +
           R"html(</TITLE>
<STYLE>
body{font-family:sans-serif;margin:0;color:#333} #hd{background:#f40;color:#fff;padding:8px 16px}
#nav a{color:#fff;margin-right:16px} .zck_list1{float:left;width:220px;height:300px;margin:8px;
border:1px solid #eee;padding:6px;font-size:12px} .bbpic img{width:200px;height:150px}
.blue_14{color:#36c;font-size:14px} .preprice{color:#c00;font-weight:bold} .clearing{clear:both}
#pager{clear:both;padding:12px} ul{list-style:none;padding:0;margin:4px 0}
</STYLE>
<SCRIPT>
var _jsc = {state: {page: )html" +
           std::to_string(page) + ", pages: " + pages +
           R"html(, chgPage: function (n) {
  n = parseInt(n, 10);
  if (!(n >= 1)) { n = 1; }
  var xhr = new XMLHttpRequest();
  xhr.open('GET', '/spreader/search_list.htm?type=)html" +
           kind + R"html(&page=' + n);
  xhr.onload = function () {
    setTimeout(function () {
      document.getElementById('list').innerHTML = xhr.status == 200 ? xhr.responseText : '请先登录。';
      _jsc.state.page = n;
      document.getElementById('pageno').textContent = n;
    }, )html" +
           delay +
           R"html();
  };
  xhr.send();
}}};
</SCRIPT></HEAD>
<BODY><DIV id=hd><B>阿里妈妈 淘宝客推广</B> <SPAN id=nav><A href="/spreader/search_auction.htm">推广商品</A><A href="/spreader/search_sh_catalog.htm">推广店铺</A></SPAN></DIV>
<H2>)html" +
           title +
           R"html(</H2>
<DIV id=list>)html" +
           ListHtml(shops, page) +
           R"html(</DIV>
<DIV id=pager>第 <SPAN id=pageno>)html" +
           std::to_string(page) + "</SPAN> 页，共 " + pages +
           R"html( 页 <A href="javascript:_jsc.state.chgPage(_jsc.state.page - 1)">上一页</A> <A href="javascript:_jsc.state.chgPage(_jsc.state.page + 1)">下一页</A></DIV>
</BODY></HTML>)html";
}

// A missing, zero, negative or non-numeric page parameter all give page 1.
int PageParam(const httplib::Request& q) {
    const int page = std::atoi(q.get_param_value("page").c_str());
    return page >= 1 ? page : 1;
}

// Each colour channel is 120 + (one byte of the seed mod 120), so between 120 and 239, which keeps
// the white label readable.
std::string Svg(const std::string& label, uint32_t seed) {
    char color[8];
    std::snprintf(color, sizeof color, "#%02x%02x%02x", 120 + seed % 120, 120 + (seed >> 8) % 120,
                  120 + (seed >> 16) % 120);
    return std::string("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200\" height=\"150\">") +
           "<rect width=\"200\" height=\"150\" fill=\"" + color + "\"/>" +
           "<text x=\"100\" y=\"80\" font-size=\"16\" text-anchor=\"middle\" fill=\"#fff\">" +
           label + "</text></svg>";
}

// The checks run in a fixed order: delay, then redirect, then the empty answer, then the session.
// A redirect or an empty answer is therefore sent even to a request with no valid session.
void CodePage(SitesServer& server, const httplib::Request& q, httplib::Response& r, bool shop) {
    const std::string pid = q.get_param_value("pid");
    // atoi turns a missing or non-numeric setting into 0, and only a positive value waits.
    if (const int delay = std::atoi(server.Setting("alimama.codems", "0").c_str()); delay > 0) {
        server.WaitWhileRunning(delay);
    }
    if (const std::string target = server.Setting("alimama.redirect"); !target.empty()) {
        r.set_redirect(target);
        return;
    }
    // Either the global switch or the one for this pid gives a wholly empty body. That body is not
    // sent through Gbk.
    if (server.Setting("alimama.codeempty") == "1" ||
        server.Setting("alimama.codeempty." + pid) == "1") {
        r.set_content("", "text/html; charset=gbk");
        return;
    }
    // The session is checked only after the knobs, from the request's Cookie header.
    const std::string user = AlimamaSessionUser(server, q.get_header_value("Cookie"));
    std::string html =
        "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gbk\">"
        "<title>获取推广代码</title></head><body>\n";
    // An expired or missing session still gets status 200: the page just carries the warning and
    // no link.
    if (user.empty()) {
        html += "<p class=\"warn\">您的登录已经失效，请重新登录淘宝客后再获取代码。</p>\n";
    } else if (server.Setting("alimama.nolink." + pid) == "1") {
        html +=
            "<p class=\"warn\">该" + std::string(shop ? "店铺" : "商品") + "暂时不能推广。</p>\n";
    } else if (shop) {
        html +=
            "<h3>店铺推广代码</h3>\n<textarea class=\"code\" id=\"txt_urlcode\" rows=\"3\" "
            "cols=\"60\">" +
            AlimamaLink(user, pid, true) +
            "</textarea><br/>\n<input type=\"button\" value=\"复制代码\">\n";
    } else {
        // The "mm_" id in the pid variable is the same hash of the user as the p= part of
        // AlimamaLink, so the two values on the page always agree.
        html += "<h3>单品推广代码</h3>\n<script type=\"text/javascript\">\nvar urlcode = '" +
                AlimamaLink(user, pid, false) + "';\nvar pid = 'mm_" + Hex32(Fnv(user)) +
                "';\n</script>\n<textarea id=\"txt_code\" rows=\"3\" cols=\"60\"></textarea>\n";
    }
    html += "</body></html>";
    r.set_content(Gbk(html), "text/html; charset=gbk");
}

}  // namespace

// For "demo" this is "cookie2=S64656d6f-" followed by the eight-hex-digit hash of
// "veltro-session/demo". AlimamaSessionUser rebuilds it the same way to check a cookie.
std::string AlimamaSessionCookie(const std::string& user) {
    return "cookie2=S" + HexText(user) + "-" + Hex32(Fnv("veltro-session/" + user));
}

// The first cookie pair that passes wins. Its hex text between index 9 and the last dash is
// decoded into the user, who must be "demo" or have a "taobao.account." setting. The pair must
// also match the rebuilt cookie exactly. "alimama.expired" set to 1 rejects every cookie.
std::string AlimamaSessionUser(const SitesServer& server, const std::string& cookieHeader) {
    if (server.Setting("alimama.expired") == "1") {
        return "";
    }
    size_t at = 0;
    while (at < cookieHeader.size()) {
        size_t end = cookieHeader.find(';', at);
        if (end == std::string::npos) {
            end = cookieHeader.size();
        }
        std::string pair = cookieHeader.substr(at, end - at);
        pair.erase(0, pair.find_first_not_of(' '));
        // end + 1 steps over the ';'. After the last pair end equals the size, so the loop stops.
        at = end + 1;
        if (pair.rfind("cookie2=S", 0) != 0) {
            continue;
        }
        // Hex digits never contain a dash, so the last dash splits the name from the hash. An
        // index below 9 would fall inside the "cookie2=S" prefix, and such pairs are skipped.
        const size_t dash = pair.rfind('-');
        if (dash == std::string::npos || dash < 9) {
            continue;
        }
        const std::string user =
            QByteArray::fromHex(QByteArray::fromStdString(pair.substr(9, dash - 9))).toStdString();
        const bool known = user == "demo" || !server.Setting("taobao.account." + user).empty();
        // substr(8) keeps the "S..." part, and the rebuilt cookie is compared with it exactly: a
        // wrong hash, or anything after it such as a trailing blank, fails.
        if (known && "cookie2=" + pair.substr(8) == AlimamaSessionCookie(user)) {
            return user;
        }
    }
    return "";
}

// The "/shop" or "/item" suffix gives the same pid different e= values for a shop and an item. p=
// depends only on the user.
std::string AlimamaLink(const std::string& user, const std::string& pid, bool shop) {
    return std::string("http://s.click.taobao.com/") + (shop ? "t_js" : "t_8") +
           "?e=" + Hex32(Fnv(pid + (shop ? "/shop" : "/item"))) + "&p=mm_" + Hex32(Fnv(user));
}

// Ceiling division: (500 + 19) / 20 = 25 and (12 + 5) / 6 = 2.
int AlimamaPageCount(bool shops) {
    return shops ? (kShops + kShopsPerPage - 1) / kShopsPerPage
                 : (kProducts + kProductsPerPage - 1) / kProductsPerPage;
}

// Page p covers entries (p - 1) * per + 1 to p * per, capped at the total. Shop page 2 gives
// entries 7 to 12, and product page 26 gives none.
std::vector<AlimamaEntry> AlimamaListPage(bool shops, int page) {
    std::vector<AlimamaEntry> entries;
    const int per = shops ? kShopsPerPage : kProductsPerPage;
    const int total = shops ? kShops : kProducts;
    // page >= 1 in the loop condition makes page 0 or below return an empty list.
    for (int n = (page - 1) * per + 1; page >= 1 && n <= page * per && n <= total; ++n) {
        entries.push_back(shops ? ShopEntry(n) : ProductEntry(n));
    }
    return entries;
}

// Every handler that captures server does so by reference, so those handlers rely on that object
// outliving them.
void AddAlimamaPages(SitesServer& server) {
    const std::pair<const char*, bool> lists[] = {{"/spreader/search_auction.htm", false},
                                                  {"/spreader/search_sh_catalog.htm", true}};
    for (const auto& [path, shops] : lists) {
        server.Handle("www.alimama.com", path,
                      [&server, shops = shops](const httplib::Request& q, httplib::Response& r) {
                          // Without a session the full list page redirects to the log-in page,
                          // while the search_list.htm fragment below answers 403 instead.
                          if (AlimamaSessionUser(server, q.get_header_value("Cookie")).empty()) {
                              r.set_redirect("http://member1.taobao.com/member/taobaoke/login.htm");
                              return;
                          }
                          r.set_content(SearchPage(server, shops, PageParam(q)),
                                        "text/html; charset=utf-8");
                      });
    }
    server.Handle("www.alimama.com", "/spreader/search_list.htm",
                  [&server](const httplib::Request& q, httplib::Response& r) {
                      if (AlimamaSessionUser(server, q.get_header_value("Cookie")).empty()) {
                          r.status = 403;
                          return;
                      }
                      // Any type other than "shop", including none, lists products.
                      r.set_content(ListHtml(q.get_param_value("type") == "shop", PageParam(q)),
                                    "text/html; charset=utf-8");
                  });
    // The start page needs no session; it only links to the two list pages.
    server.Handle("www.alimama.com", "/", [](const httplib::Request&, httplib::Response& r) {
        r.set_content(
            "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>阿里妈妈 - "
            "淘宝客推广</title>"
            "</head><body><h1>阿里妈妈 淘宝客推广</h1><p><a "
            "href=\"/spreader/search_auction.htm\">推广商品</a> <a "
            "href=\"/spreader/search_sh_catalog.htm\">推广店铺</a></p></body></html>",
            "text/html; charset=utf-8");
    });
    server.Handle("www.alimama.com", "/spreader/gen_single_code.htm",
                  [&server](const httplib::Request& q, httplib::Response& r) {
                      CodePage(server, q, r, false);
                  });
    server.Handle("www.alimama.com", "/spreader/gen_shop_code.htm",
                  [&server](const httplib::Request& q, httplib::Response& r) {
                      CodePage(server, q, r, true);
                  });

    // The item page carries g_config. apiItemDesc names the description page unless
    // "taobao.nodesc.ID" is 1. sellerId is the hash of the id mod 100000000, so it has at most
    // eight digits.
    server.Handle(
        "item.taobao.com", "/item.htm", [&server](const httplib::Request& q, httplib::Response& r) {
            const std::string id = q.get_param_value("id");
            std::string config = "{\"itemId\":\"" + id + "\",";
            if (server.Setting("taobao.nodesc." + id) != "1") {
                config += "\"apiItemDesc\":\"http://item.taobao.com/desc.htm?id=" + id + "\",";
            }
            config += "\"sellerId\":\"" + std::to_string(Fnv(id) % 100000000) + "\"}";
            r.set_content(Gbk("<html><head><meta http-equiv=\"Content-Type\" "
                              "content=\"text/html; charset=gbk\"><title>淘宝网 - 宝贝" +
                              id + "</title><script>var g_config = " + config +
                              ";</script></head><body><h1>宝贝 " + id + "</h1></body></html>"),
                          "text/html; charset=gbk");
        });
    // The description's picture uses the same path as the product images, so the img.alimama.cn
    // handler answers it too.
    server.Handle(
        "item.taobao.com", "/desc.htm", [](const httplib::Request& q, httplib::Response& r) {
            const std::string id = q.get_param_value("id");
            r.set_content(Gbk("var desc='<p>宝贝 " + id +
                              " 的详细描述：做工精细，品质保证，七天无理由退换。</p><p><img "
                              "src=\"http://img.alimama.cn/bao/uploaded/" +
                              id + ".svg\"></p>';"),
                          "text/html; charset=gbk");
        });
    // A shop page with only a heading, so detail links into shops lead somewhere.
    server.Handle(
        "item.taobao.com", "/shop.htm", [](const httplib::Request&, httplib::Response& r) {
            r.set_content(
                "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>淘宝店铺</title>"
                "</head><body><h1>淘宝店铺</h1></body></html>",
                "text/html; charset=utf-8");
        });
    // Any path on this host gets a picture. Paths containing "fgetccode_btn" get the fixed button,
    // and all others a box coloured by the hash of the path, so the same path always gets the same
    // colour.
    server.Handle("img.alimama.cn", "*", [](const httplib::Request& q, httplib::Response& r) {
        const bool button = q.path.find("fgetccode_btn") != std::string::npos;
        const std::string svg =
            button ? "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"72\" height=\"24\"><rect "
                     "width=\"72\" height=\"24\" rx=\"4\" fill=\"#f40\"/><text x=\"36\" y=\"17\" "
                     "font-size=\"13\" text-anchor=\"middle\" fill=\"#fff\">去购买</text></svg>"
                   : Svg("淘宝客", Fnv(q.path));
        r.set_content(svg, "image/svg+xml");
    });
}
