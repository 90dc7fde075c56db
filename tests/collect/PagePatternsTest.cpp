// The page patterns of the collection and the affiliate runs read what the plain patterns they
// replaced read, on the pages the stand-in sites serve; and each finishes on the page crafted
// against it, which made the plain pattern backtrack for minutes. Only finishing is checked:
// the time is a benchmark's business.
#include <gtest/gtest.h>
#include <httplib.h>

#include <QStringDecoder>
#include <functional>
#include <string>
#include <vector>

#include "affiliate/AffiliateTexts.h"
#include "collect/CollectTexts.h"
#include "collect/ResultPageTask.h"
#include "engine/Pattern.h"
#include "sites/SitesServer.h"

namespace {

// Both option sets are case-insensitive and multi-line; kAcrossLines also lets '.' match line
// breaks, for patterns whose value may span lines.
constexpr int kLines = TPattern::CaseInsensitive | TPattern::MultiLine;
constexpr int kAcrossLines = kLines | TPattern::DotAll;

// A pattern as it is used, and the plain form it replaced.
struct TPatternPair {
    const char* Name;
    QString Used;
    QString Plain;
    int Options;
};

std::vector<TPatternPair> Pairs() {
    using namespace AffiliateTexts;
    // Seven pairs: three for the search result page and four for the affiliate pages.
    // ExpectSameGroups compares each pair group by group.
    std::vector<TPatternPair> pairs = {
        {"result block", CollectTexts::BlockPattern(),
         "<h2 class=\"hold\">以下为本次搜索结果</h2>(.*?)<div id=\"page\"><div class=\"pg\">",
         kAcrossLines},
        {"article link", CollectTexts::ItemPattern(),
         "onmouseover=\"DelaypreView\\(event,'view.*','view_content.*','(.*?)',.*\\);\"><img",
         kLines},
        {"article title", CollectTexts::TitlePattern(),
         "<h4><b><a href=\"http://user.qzone.qq.com/.*\" target=\"_blank\">(.*?)</a></b><span><a",
         kLines},
        {"single link", SingleLinkPattern(), "var urlcode = '(.*?)';", kAcrossLines},
        {"shop link", ShopLinkPattern(),
         R"re(<textarea .*id="txt_urlcode".*>(.*?)</textarea><br/>)re", kAcrossLines},
        {"description address", DescAddressPattern(), R"re("apiItemDesc":"(.*?)",)re",
         kAcrossLines},
        {"description", DescPattern(), "var desc='(.*?)';", kAcrossLines},
    };
    return pairs;
}

// The list page's patterns, used on what the browser serializes (the window tests read the
// stand-in's page through the browser; this is the same markup written out).
std::vector<TPatternPair> ListPairs() {
    using namespace AffiliateTexts;
    // plain[i] belongs to ValuePatterns()[i]. The loop below indexes this array, so it needs at
    // least as many entries as ValuePatterns has.
    const char* plain[] = {
        R"re(<div class="bbpic"><a href="(.*?)" target="_blank">)re",
        R"re(<div class="bbpic">.*<img onerror="this.src='.*'" src="(.*?)"></a></div>)re",
        R"re(<li><a class="blue_14" .*href=".*".*>(.*?)</a>.*<a class="grey_12")re",
        R"re(<a onclick="getSingleCode\((.*?)\);return false;")re",
        R"re(<div class="lscj">(.*?)</div>)re",
        R"re(<div class="preprice">(.*?)</div></div>)re",
        R"re(<div class="yj"><font color=".*">(.*?)</font> 元</div>)re",
    };
    // The block pair comes first and the value pairs follow in ValuePatterns order, so
    // ListPairs()[3] pairs with plain[2].
    std::vector<TPatternPair> pairs = {
        {"list block", BlockPattern(),
         R"re(<div class="zck_list1">(.*?)<div class="clearing"></div>)re", kAcrossLines}};
    for (size_t i = 0; i < ValuePatterns().size(); ++i) {
        pairs.push_back(
            {ValuePatterns()[i].Column, ValuePatterns()[i].Pattern, plain[i], kAcrossLines});
    }
    return pairs;
}

// One list block carrying every value the affiliate patterns read. For k = 7 the id is 5007, the
// count 507 and the amount "1.7". The title holds escaped angle brackets and the block ends at the
// clearing div.
QString SerializedListBlock(int k) {
    const QString id = QString::number(5000 + k);
    return "<div class=\"zck_list1\">\n<div class=\"bbpic\"><a href=\"http://item.taobao.com/"
           "item.htm?id=" +
           id +
           "\" target=\"_blank\"><img onerror=\"this.src='http://img.alimama.cn/images/tbk/cps/"
           "noimg.gif'\" src=\"http://img.alimama.cn/" +
           id +
           ".svg\"></a></div>\n<div class=\"bbinfo\"><ul>\n<li><a class=\"blue_14\" title=\"宝贝 " +
           id + " &lt;新&gt;\" href=\"http://item.taobao.com/item.htm?id=" + id +
           "\" target=\"_blank\">宝贝 " + id +
           " &lt;新&gt;</a></li>\n<li>掌柜：<a class=\"grey_12\" href=\"http://item.taobao.com/"
           "shop.htm?seller=" +
           id + "\" target=\"_blank\">淘宝卖家</a></li>\n</ul></div>\n<div class=\"lscj\">" +
           QString::number(500 + k) +
           "</div>\n<div class=\"price\"><div class=\"preprice\">好评率 98.5%</div></div>\n"
           "<div class=\"yj\"><font color=\"#ff6600\">1." +
           QString::number(k) +
           "</font> 元</div>\n<div class=\"tuiguang\"><a onclick=\"getSingleCode(" + id +
           ");return false;\" href=\"#\">立即推广</a></div>\n<div class=\"clearing\"></div>\n"
           "</div>\n";
}

class PagePatterns : public ::testing::Test {
  protected:
    void SetUp() override {
        AddAllServices(sites);
        ASSERT_GT(sites.Start(), 0);
    }

    // A page of the stand-ins as the runs decode it.
    QString Page(const std::string& host, const std::string& target,
                 const std::string& cookie = "") {
        httplib::Client client("127.0.0.1", sites.Port());
        httplib::Headers headers = {{"Host", host}};
        if (!cookie.empty()) {
            headers.emplace("Cookie", cookie);
        }
        const auto answer = client.Get(target, headers);
        EXPECT_TRUE(answer && answer->status == 200) << host << target;
        if (!answer) {
            return {};
        }
        QStringDecoder gbk("GBK");
        return gbk.decode(QByteArray::fromStdString(answer->body));
    }

    SitesServer sites;
};

void ExpectSameGroups(const TPatternPair& pair, const QString& page, const std::string& where) {
    // Used goes through the pattern cache as the runs use it; the plain form is built fresh each
    // call.
    const TPattern& used = TPattern::Cached(pair.Used, pair.Options);
    ASSERT_TRUE(used.IsValid()) << pair.Name;
    const TPattern plain(pair.Plain, pair.Options);
    // Both must give the same groups, including none on a page that holds no match.
    EXPECT_EQ(used.AllGroups(page), plain.AllGroups(page)) << pair.Name << " on " << where;
}

TEST_F(PagePatterns, ReadWhatThePlainPatternsReadOnTheStandInPages) {
    // The two code pages get a session cookie; the expired code page is fetched without one.
    const std::string cookie = AlimamaSessionCookie("demo");
    const std::vector<std::pair<std::string, QString>> pages = {
        {"result page", Page("blog.soso.com", "/qz.q?w=%C3%AB%D2%C2&pg=2")},
        {"single code page",
         Page("www.alimama.com", "/spreader/gen_single_code.htm?pid=4242", cookie)},
        {"shop code page", Page("www.alimama.com", "/spreader/gen_shop_code.htm?pid=5353", cookie)},
        {"expired code page", Page("www.alimama.com", "/spreader/gen_single_code.htm?pid=1")},
        {"item page", Page("item.taobao.com", "/item.htm?id=4242")},
        {"description", Page("item.taobao.com", "/desc.htm?id=4242")},
    };
    int matched = 0;
    // Every pattern runs on every page, so each pattern is also checked on the pages it should not
    // match.
    for (const auto& [where, page] : pages) {
        ASSERT_FALSE(page.isEmpty()) << where;
        for (const TPatternPair& pair : Pairs()) {
            ExpectSameGroups(pair, page, where);
            matched += TPattern::Cached(pair.Used, pair.Options).AllGroups(page).size();
        }
    }
    // At least 24 groups in all across the six pages.
    EXPECT_GE(matched, 10 + 10 + 1 + 1 + 1 + 1) << "every page has its values";

    QString list;
    // Twenty blocks in a row. The block pattern runs on all of them, and the value patterns on the
    // first, a middle and the last block.
    for (int k = 0; k < 20; ++k) {
        list += SerializedListBlock(k);
    }
    // The block pattern reads the page, the value patterns each block.
    const std::vector<TPatternPair> listPairs = ListPairs();
    ExpectSameGroups(listPairs[0], list, "list page");
    for (int k : {0, 7, 19}) {
        for (size_t i = 1; i < listPairs.size(); ++i) {
            ExpectSameGroups(listPairs[i], SerializedListBlock(k), "block " + std::to_string(k));
        }
    }
}

// What the browser writes out that the stand-ins do not send: a raw ">" in an attribute value,
// a title with tags, quotes in a later argument of the preview call. The values are those the
// plain patterns read.
TEST_F(PagePatterns, ReadTheBrowsersMarkupAsThePlainPatternsDid) {
    // The title attribute holds a raw '>', which the served pages never carry.
    const QString block =
        "<li><a class=\"blue_14\" title=\"买一送一>包邮\" href=\"http://item.taobao.com/"
        "item.htm?id=1\" target=\"_blank\">买一送一&gt;包邮</a></li>\n<li>掌柜：<a "
        "class=\"grey_12\" href=\"#\">卖家</a></li>";
    QString tagged = block;
    // The anchor text is replaced by a tagged span plus text; both forms then read only the text
    // after the span.
    tagged.replace(">买一送一&gt;包邮</a>", "><span class=\"h\">买一</span>送一</a>");
    // The preview call's last argument holds quotes and brackets; the link is still the fourth
    // argument.
    const QString link =
        "<div onmouseover=\"DelaypreView(event,'view1','view_content1','/qz/a.htm','x(1)');\">"
        "<img src=\"i.gif\"></div>";
    const struct {
        QString Pattern;
        QString Plain;
        int Options;
        QString Page;
        QString Value;
    } cases[] = {
        {ListPairs()[3].Used, ListPairs()[3].Plain, kAcrossLines, block, "买一送一&gt;包邮"},
        {ListPairs()[3].Used, ListPairs()[3].Plain, kAcrossLines, tagged, "送一"},
        {CollectTexts::ItemPattern(), Pairs()[1].Plain, kLines, link, "/qz/a.htm"},
    };
    for (const auto& c : cases) {
        // Each case checks the plain form too, so the expected value is what the plain pattern
        // gave.
        EXPECT_EQ(TPattern(c.Plain, c.Options).FirstGroup(c.Page), c.Value) << c.Page.toStdString();
        EXPECT_EQ(TPattern::Cached(c.Pattern, c.Options).FirstGroup(c.Page), c.Value)
            << c.Page.toStdString();
    }
}

// Each pattern on the page crafted against it: its opening repeated without the rest, or the
// rest repeated without the end, over a megabyte.
TEST_F(PagePatterns, EachFinishesOnThePageCraftedAgainstIt) {
    // Builds a page from count copies of piece, reserving the space first.
    const auto times = [](const QString& piece, int count) {
        QString out;
        out.reserve(piece.size() * count);
        for (int i = 0; i < count; ++i) {
            out += piece;
        }
        return out;
    };
    const QString start = "<h2 class=\"hold\">以下为本次搜索结果</h2>";
    const QString link = "onmouseover=\"DelaypreView(event,'view1','view_content1','/p',";
    const QString title = "<h4><b><a href=\"http://user.qzone.qq.com/1\" target=\"_blank\">t";
    const struct {
        QString Pattern;
        int Options;
        QString Page;
    } cases[] = {
        {CollectTexts::BlockPattern(), kAcrossLines, times(start + "x<div id=\"page\">", 40000)},
        {CollectTexts::ItemPattern(), kLines, times(link + "1);\"><im", 20000)},
        {CollectTexts::ItemPattern(), kLines,
         "x" + times("','view_content','/p',1);\"><img ", 30000)},
        {CollectTexts::TitlePattern(), kLines, times(title + "</a></b><span>", 20000)},
        {AffiliateTexts::BlockPattern(), kAcrossLines,
         times("<div class=\"zck_list1\"><div ", 50000)},
        {AffiliateTexts::ShopLinkPattern(), kAcrossLines,
         times("<textarea id=\"txt_urlcode\" <textarea ", 40000)},
        {AffiliateTexts::SingleLinkPattern(), kAcrossLines, times("var urlcode = '';'", 60000)},
        {AffiliateTexts::DescAddressPattern(), kAcrossLines, times("\"apiItemDesc\":\"\"", 60000)},
        {AffiliateTexts::DescPattern(), kAcrossLines, times("var desc=''", 60000)},
        {CollectTexts::ContentPattern(), kAcrossLines, times("正文\n", 500000)},
    };
    for (const auto& c : cases) {
        // Finishing without an error is all that is checked here.
        EXPECT_NO_THROW(TPattern::Cached(c.Pattern, c.Options).AllGroups(c.Page))
            << c.Pattern.toStdString();
    }
    for (const AffiliateTexts::TValuePattern& value : AffiliateTexts::ValuePatterns()) {
        // The value's opening, cut where its plain pattern's first ".*" or group began.
        QString opening = QString::fromUtf8(value.Pattern).section("(*COMMIT)", 0, 0);
        opening.remove('\\');
        const QString page =
            times(opening + "<img onerror=\"this.src='x'\" src=\"<a class=\"grey_12", 30000);
        EXPECT_NO_THROW(TPattern::Cached(value.Pattern, kAcrossLines).AllGroups(page))
            << value.Column;
    }
}

// A page past its budget is an error for that page, told as such.
TEST_F(PagePatterns, APagePastItsBudgetIsAnError) {
    // Page 1 of a two-character keyword, which yields 10 entries under the normal limit.
    const QString page = Page("blog.soso.com", "/qz.q?w=%C3%AB%D2%C2&pg=1");
    TResultPageTask task;
    task.Shared = {CollectTexts::BlockPattern(), CollectTexts::ItemPattern(),
                   CollectTexts::LinkTemplate(), true, CollectTexts::TitlePattern()};
    ASSERT_EQ(task.ParsePage(page)->size(), 10u);
    // With a limit of 0 ms the same page must fail with TPatternError.
    TMatchBudget::SetPageLimitMs(0);
    EXPECT_THROW(task.ParsePage(page), TPatternError);
    // Sets a 3000 ms limit again for the tests that follow.
    TMatchBudget::SetPageLimitMs(3000);
}

}  // namespace
