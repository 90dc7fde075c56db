// The blog search and its articles. A result page (GBK) for any keyword and page number lists
// "soso.results" articles (default 10) in the block the list phase cuts out: links in the
// DelaypreView form, titles on the QQ Zone user host with the keyword in highlight tags. Each
// article page (UTF-8) is of a kind fixed by keyword, page and number: most are plain diaries
// with lone line feeds, some carry one of the three affiliate signatures, some are blank, some
// missing, some slow ("soso.slowms", default 1500 ms), and some name the click host in capitals.
// "soso.listms" delays every result page.
#include <httplib.h>

#include <QByteArray>
#include <QString>
#include <QStringDecoder>
#include <QStringEncoder>

#include "sites/SitesServer.h"

namespace {

uint32_t Fnv(const std::string& text) {
    uint32_t hash = 2166136261u;
    for (const unsigned char c : text) {
        hash = (hash ^ c) * 16777619u;
    }
    return hash;
}

int IntParam(const httplib::Request& q, const char* name, int fallback) {
    try {
        return q.has_param(name) ? std::stoi(q.get_param_value(name)) : fallback;
    } catch (...) {
        return fallback;
    }
}

}  // namespace

// The kind of an article: 0 click link, 1 ad code, 2 shopping channel, 3 blank, 4 missing,
// 5 slow, 6 click host in capitals, anything else plain.
int SosoArticleKind(const std::string& keywordHex, int page, int index) {
    return static_cast<int>(
        Fnv(keywordHex + "/" + std::to_string(page) + "/" + std::to_string(index)) % 16);
}

void AddSosoSearchPages(SitesServer& server) {
    server.Handle(
        "blog.soso.com", "/qz.q", [&server](const httplib::Request& q, httplib::Response& r) {
            QStringDecoder gbk("GBK");
            const std::string raw = q.get_param_value("w");
            const QString keyword = gbk.decode(QByteArray::fromStdString(raw));
            const int page = IntParam(q, "pg", 1);
            const int results = std::stoi(server.Setting("soso.results", "10"));
            if (const int delay = std::stoi(server.Setting("soso.listms", "0")); delay > 0) {
                server.WaitWhileRunning(delay);
            }
            const std::string hex =
                QByteArray::fromStdString(keyword.toStdString()).toHex().toStdString();
            QString html =
                "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gbk\">"
                "<title>搜搜博客搜索 - " +
                keyword.toHtmlEscaped() +
                "</title></head><body>\n"
                "<div id=\"result\"><h2 class=\"hold\">以下为本次搜索结果</h2>\n";
            for (int i = 1; i <= results; ++i) {
                const QString path = QString("/qz/article.htm?k=%1&p=%2&i=%3")
                                         .arg(QString::fromStdString(hex))
                                         .arg(page)
                                         .arg(i);
                html += QString(
                            "<div class=\"item\"><h4><b><a "
                            "href=\"http://user.qzone.qq.com/%1/blog/%2\" "
                            "target=\"_blank\">关于<em>%3</em>的日志：第%4页第%5篇</a></b><span><a "
                            "href=\"http://user.qzone.qq.com/%1\">QQ空间</a></span></h4>\n")
                            .arg(10000 + page)
                            .arg(i)
                            .arg(keyword.toHtmlEscaped())
                            .arg(page)
                            .arg(i);
                html +=
                    QString(
                        "<div class=\"pre\" "
                        "onmouseover=\"DelaypreView(event,'view%1','view_content%1','%2',%1);\">"
                        "<img src=\"http://blog.soso.com/img/pre.gif\"></div></div>\n")
                        .arg(i)
                        .arg(path);
            }
            html +=
                "</div><div id=\"page\"><div class=\"pg\"><a "
                "href=\"#\">下一页</a></div></div></body></html>";
            QStringEncoder encoder("GBK");
            const QByteArray bytes = encoder.encode(html);
            r.set_content(bytes.constData(), static_cast<size_t>(bytes.size()),
                          "text/html; charset=gbk");
        });

    server.Handle(
        "blog.soso.com", "/qz/article.htm",
        [&server](const httplib::Request& q, httplib::Response& r) {
            const std::string hex = q.get_param_value("k");
            const int page = IntParam(q, "p", 1);
            const int index = IntParam(q, "i", 1);
            const QString keyword =
                QString::fromUtf8(QByteArray::fromHex(QByteArray::fromStdString(hex)));
            const int kind = SosoArticleKind(hex, page, index);
            if (kind == 4) {
                r.status = 404;
                r.set_content("<html><body>404</body></html>", "text/html");
                return;
            }
            if (kind == 5) {
                server.WaitWhileRunning(std::stoi(server.Setting("soso.slowms", "1500")));
            }
            if (kind == 3) {
                r.set_content("  \n\n   \n", "text/html; charset=utf-8");
                return;
            }
            QString body =
                QString(
                    "<html><head><meta charset=\"utf-8\"><title>%1的日志</title></head>\n<body>\n"
                    "<div class=\"blog_details\">\n<p>今天说说%1：第%2页第%3篇。</p>\n"
                    "<p>这是一篇关于%1的日志，写于周末。</p>\n")
                    .arg(keyword.toHtmlEscaped())
                    .arg(page)
                    .arg(index);
            switch (kind) {
                case 0:
                    body +=
                        "<p><a "
                        "href=\"http://s.click.taobao.com/t?e=zGU34CA7K%2BPkqB07\">特价推荐</a></"
                        "p>\n";
                    break;
                case 1:
                    body +=
                        "<script src=\"http://a.alimama.cn/cpscode.php?pid=mm_1_2_3\"></script>\n";
                    break;
                case 2:
                    body +=
                        "<iframe "
                        "src=\"http://shop.alimama.com/channel/channelCode.htm?pid=mm_1\"></"
                        "iframe>\n";
                    break;
                case 6:
                    body += "<p>网友提到 S.CLICK.TAOBAO.COM 这个地址，但这里没有链接。</p>\n";
                    break;
                default:
                    break;
            }
            body += "</div>\n</body></html>\n";
            r.set_content(body.toStdString(), "text/html; charset=utf-8");
        });
}
