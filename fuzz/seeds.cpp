// Writes the starting corpus of each harness into FOLDER/NAME: the pages and answers the
// stand-in sites serve, and the rules and texts of the demo, so that fuzzing begins from what
// the parsers really read. Usage: fuzz_seeds FOLDER
#include <httplib.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <cstdio>
#include <string>

#include "engine/FormBody.h"
#include "publish/NetEaseClient.h"
#include "publish/SinaClient.h"
#include "sites/BlogPages.h"
#include "sites/SitesServer.h"

namespace {

// Writes each seed as its own file under FOLDER/harness and remembers, without stopping, whether
// any write failed.
class TSeeds {
  public:
    explicit TSeeds(const QString& folder) : m_folder(folder) {}

    void Add(const QString& harness, const QByteArray& bytes) {
        QDir().mkpath(m_folder + "/" + harness);
        // The counter is shared by all harnesses, so seed-N counts every seed written so far and
        // each number is used once across all folders.
        QFile file(m_folder + "/" + harness + "/seed-" + QString::number(++m_count));
        // A short write counts as failure; an empty seed, as a request that got no answer gives,
        // is still written as an empty file.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
            std::fprintf(stderr, "fuzz_seeds: cannot write %s\n", qPrintable(file.fileName()));
            m_failed = true;
        }
    }
    bool Failed() const { return m_failed; }

  private:
    QString m_folder;
    int m_count = 0;
    bool m_failed = false;
};

// Joins with zero bytes, the separator FuzzInput::Parts splits on, so each list entry becomes one
// part of the harness's input.
QByteArray Parts(const QList<QByteArray>& parts) {
    return parts.join('\0');
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // A wrong argument count exits with 2, set apart from the 1 of a failed run.
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds FOLDER\n");
        return 2;
    }
    SitesServer sites;
    AddAllServices(sites);
    // A result of zero or less from Start counts as failure; every fetched seed depends on the
    // server's answers.
    if (sites.Start() <= 0) {
        std::fprintf(stderr, "fuzz_seeds: the stand-in sites did not start\n");
        return 1;
    }
    // One local server answers for every site; each request's Host header names the site it asks.
    httplib::Client client("127.0.0.1", sites.Port());
    auto get = [&](const std::string& host, const std::string& target,
                   const std::string& cookie = "") {
        httplib::Headers headers = {{"Host", host}};
        if (!cookie.empty()) {
            headers.emplace("Cookie", cookie);
        }
        const auto answer = client.Get(target, headers);
        // No answer gives an empty body, which still becomes a seed.
        return answer ? QByteArray::fromStdString(answer->body) : QByteArray();
    };
    auto post = [&](const std::string& host, const std::string& target, const QByteArray& body) {
        const auto answer = client.Post(target, {{"Host", host}}, body.toStdString(),
                                        "application/x-www-form-urlencoded");
        // Response headers are kept as "name: value" lines, the shape the Sina cookie reader gets
        // after the blog_answers harness splits its input on newlines.
        QByteArray headers;
        if (answer) {
            for (const auto& [name, value] : answer->headers) {
                headers += QByteArray::fromStdString(name + ": " + value + "\n");
            }
        }
        return std::make_pair(answer ? QByteArray::fromStdString(answer->body) : QByteArray(),
                              headers);
    };
    TSeeds seeds(QString::fromLocal8Bit(argv[1]));

    // Result pages and the articles they name.
    for (const char* page : {"1", "2"}) {
        // The same search, pages 1 and 2; each page is a seed along with the articles it links to.
        const QByteArray result =
            get("blog.soso.com", std::string("/qz.q?w=%C3%AB%D2%C2&pg=") + page);
        seeds.Add("result_pages", result);
        // Matches single-quoted relative article links; Latin-1 maps each byte to one character,
        // so the ASCII links come through whatever the page's encoding.
        const QRegularExpression link("'(/qz/article\\.htm\\?[^']+)'");
        auto links = link.globalMatch(QString::fromLatin1(result));
        // At most six articles per result page, fewer if the page names fewer.
        for (int i = 0; i < 6 && links.hasNext(); ++i) {
            seeds.Add("result_pages", get("blog.soso.com", links.next().captured(1).toStdString()));
        }
    }

    // List pages, as served and as the browser writes them out, code pages, item pages.
    const std::string cookie = AlimamaSessionCookie("demo");
    seeds.Add("affiliate_pages",
              get("www.alimama.com", "/spreader/search_list.htm?page=1", cookie));
    seeds.Add("affiliate_pages",
              get("www.alimama.com", "/spreader/search_list.htm?type=shop&page=1", cookie));
    // A list block given inline, in the form the harness reads as UTF-8.
    seeds.Add("affiliate_pages",
              "<div class=\"zck_list1\">\n<div class=\"bbpic\"><a href=\"http://item.taobao.com/"
              "item.htm?id=5001\" target=\"_blank\"><img onerror=\"this.src='http://"
              "img.alimama.cn/noimg.gif'\" src=\"http://img.alimama.cn/5001.svg\"></a></div>\n"
              "<div class=\"bbinfo\"><ul>\n<li><a class=\"blue_14\" title=\"宝贝\" "
              "href=\"http://item.taobao.com/item.htm?id=5001\" target=\"_blank\">宝贝</a></li>\n"
              "<li>掌柜：<a class=\"grey_12\" href=\"#\" target=\"_blank\">卖家</a></li>\n"
              "</ul></div>\n<div class=\"lscj\">597</div>\n<div class=\"price\"><div "
              "class=\"preprice\">98.5</div></div>\n<div class=\"yj\"><font "
              "color=\"#ff6600\">1.35</font> 元</div>\n<div class=\"tuiguang\"><a "
              "onclick=\"getSingleCode(5001);return false;\" href=\"#\">立即推广</a></div>\n"
              "<div class=\"clearing\"></div>\n</div>\n");
    seeds.Add("affiliate_pages",
              get("www.alimama.com", "/spreader/gen_single_code.htm?pid=4242", cookie));
    seeds.Add("affiliate_pages",
              get("www.alimama.com", "/spreader/gen_shop_code.htm?pid=5353", cookie));
    // The code page asked without the session cookie, for the answer a request without a session
    // gets.
    seeds.Add("affiliate_pages", get("www.alimama.com", "/spreader/gen_single_code.htm?pid=1"));
    seeds.Add("affiliate_pages", get("item.taobao.com", "/item.htm?id=4242"));
    seeds.Add("affiliate_pages", get("item.taobao.com", "/desc.htm?id=4242"));

    // The blogs' answers to a log-in and the publisher's update answer.
    const auto netease = post("blog.163.com", "/dwr/call/plaincall/UserBean.checkPassportVN.dwr",
                              FormBody::DefaultBody(NetEaseClient::LoginForm(
                                  BlogPages::kNetEaseDemoUser, BlogPages::kDemoPassword,
                                  NetEaseClient::ScriptSessionId())));
    seeds.Add("blog_answers", netease.first);
    // A log-in call carrying only callCount=1, with no credentials, for a second kind of answer.
    seeds.Add(
        "blog_answers",
        post("blog.163.com", "/dwr/call/plaincall/UserBean.checkPassportVN.dwr", "callCount=1")
            .first);
    const auto sina = post("login.sina.com.cn", "/",
                           FormBody::DefaultBody(SinaClient::LoginForm(BlogPages::kSinaDemoUser,
                                                                       BlogPages::kDemoPassword)));
    seeds.Add("blog_answers", sina.first);
    seeds.Add("blog_answers", sina.second);
    // A form with a hidden vtoken field, the page TokenIn looks in.
    seeds.Add("blog_answers",
              "<form id=\"editorForm\"><input type=\"hidden\" name=\"vtoken\" "
              "value=\"VtAbCdEfGhIjKlMnOpQrStUvWx\"/></form>");
    // The answer UpdateCheck::Parse reads.
    seeds.Add("blog_answers", get("veltro.example.com", "/update/version.txt"));

    // Rules, articles and products as the user and the pages give them.
    const QByteArray articleRule =
        "<div>|AticleContent|</div>\r\n<p>推荐：<a|ATaokeLink| target=\"_blank\">|ATitle|</a> "
        "只要 |APrice| 元</p>";
    // Besides the slots of the article rule, this one holds slots with a trailing number.
    const QByteArray listRule =
        "<table><tr><td><a|ATaokeLink| target=\"_blank\"><img src=\"|AImageLink|\"></a>"
        "|AHtmlContent||ADetail|</td></tr></table>|ATitle1||ATaokeLink2||APrice3|";
    // Six values: title, link, image, HTML block, price and description, the order both harnesses
    // take them in.
    const QList<QByteArray> product = {"宝贝 5001",
                                       "http://s.click.taobao.com/t?e=5001",
                                       "http://img.alimama.cn/5001.svg",
                                       "<a href=\"http://s.click.taobao.com/t?e=5001\">宝贝</a>",
                                       "98.50",
                                       "<p>宝贝的详细描述</p>"};
    // Rule, title, article text, link library and word library, then the six product values: 11
    // parts, the count post_body splits into. Each library here is one line of the harness's
    // newline-split list.
    seeds.Add("post_body", Parts(QList<QByteArray>{articleRule, "第一篇", "看电影和音乐",
                                                   "音乐|*|http://m/", "电影|*|影视"} +
                                 product));
    // A title with & and %, and an article text with a CR LF line break.
    seeds.Add("post_body",
              Parts(QList<QByteArray>{listRule, "A&B 100%", "博客营销\r\n第二行",
                                      "博客|*|http://veltro.example.com/", "营销|*|推广"} +
                    product));
    // The rule and the six product values: 7 parts, as code_templates reads them.
    seeds.Add("code_templates", Parts(QList<QByteArray>{articleRule} + product));
    seeds.Add("code_templates", Parts(QList<QByteArray>{listRule} + product));

    // Texts in both code pages, and values a form gives a meaning to.
    seeds.Add("text", "a%b&c+d=e \r\n中文 😀");
    seeds.Add("text", QByteArray::fromHex("d6d0cec4b1eacce2"));
    seeds.Add("text", "p|*|q|$|r|**|<b>tag</b>&amp;");
    // Every seed is attempted first; any failed write makes the run exit with 1.
    return seeds.Failed() ? 1 : 0;
}
