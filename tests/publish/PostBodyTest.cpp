/*
 * Checks PostBody's text work and its two store reads. Build fills a rule's product slots from
 * drawn products and its first article slot with the article after it is rewritten through a link
 * library and a word library, calling a report callback once for each switch that is on. A table
 * of cases runs through one loop, each row with a fresh TRewriting and report list. ReplaceEvery
 * and Trimmed are tested on their edge cases, and DrawProducts and ArticleText against a temporary
 * data folder filled through Products and TextFile.
 */
#include <gtest/gtest.h>

#include <QDir>

#include "publish/PostBody.h"
#include "store/Products.h"
#include "store/Store.h"
#include "store/StoreError.h"
#include "store/TextFile.h"
#include "tests/support/TestSupport.h"

namespace {

using PostBody::TDrawnProduct;
using PostBody::TRewriting;

// Builds count drawn products numbered from 1, so an expected body can be read off the number:
// product i gets title Pi, a link ending in e=i, price i.00 and detail Di. Zero gives an empty
// list.
QList<TDrawnProduct> Products(int count) {
    QList<TDrawnProduct> products;
    for (int i = 1; i <= count; ++i) {
        TDrawnProduct drawn;
        drawn.Product.Title = QString("P%1").arg(i);
        drawn.Product.TaokeLink = QString("http://s.click.taobao.com/t?e=%1").arg(i);
        drawn.Product.Price = QString("%1.00").arg(i);
        drawn.Detail = QString("D%1").arg(i);
        products << drawn;
    }
    return products;
}

// The anchor Build writes for a text link, with the address left unquoted; Link("S", "shoe") gives
// <a href=S target=_blank>shoe</a>.
QString Link(const QString& address, const QString& word) {
    return "<a href=" + address + " target=_blank>" + word + "</a>";
}

// The anchor with a quoted fixed address that Build puts around words for blog type 1; the row for
// type 0 shows the same article left plain.
QString HomeLink(const QString& word) {
    return "<a href=\"http://veltro.example.com/\" target=_blank>" + word + "</a>";
}

// One row of the Build table: the rule, how many products to draw, the article, the blog type, the
// two switches, both libraries as lines of the form word|*|replacement, and the expected body and
// reported words in their order.
struct BuildCase {
    const char* name;
    QString rule;
    int products;
    QString article;
    int blogType;
    bool wzl;
    bool xjc;
    QStringList links;
    QStringList words;
    QString body;
    QStringList reports;
};

TEST(PostBodyTest, BuildsTheBodyAndRewritesTheArticleInItsOrder) {
    // Link lines apply one after another over the whole text, earlier anchors included. The first
    // line wraps each 鞋 in an anchor whose address contains shoe, and the second line then
    // replaces that shoe inside the address with its own anchor, which gives this nested form.
    const QString shoeLink = Link("http://" + Link("S", "shoe") + "/", "鞋");
    // Read together, the rows fix the order. Product slots are filled first, each title or price
    // slot taking the next product: with two products the three titles give P1, P2 and an unfilled
    // slot, and the two prices give 1.00 and 2.00. Then the first article slot is filled. Built-in
    // and text links come before similar words, and wzl is reported before xjc whenever its switch
    // is on, even with an empty library or no match.
    const BuildCase cases[] = {
        {"a third title slot stays with two products; the first fills every first slot",
         "|ATitle|,|ATitle|,|ATitle| |APrice1| |APrice1|",
         2,
         "",
         0,
         false,
         false,
         {},
         {},
         "P1,P2,|ATitle| 1.00 2.00",
         {}},
        {"a rule without the article slot carries no article",
         "<div>|ATitle|</div>",
         1,
         "正文",
         0,
         true,
         true,
         {},
         {},
         "<div>P1</div>",
         {"wzl", "xjc"}},
        {"similar words replace every occurrence",
         "[|AticleContent|]",
         0,
         "看电影，好电影。",
         0,
         false,
         true,
         {},
         {"电影|*|影视"},
         "[看影视，好影视。]",
         {"xjc"}},
        {"three links, then a later word inside their addresses",
         "|AticleContent|",
         0,
         "鞋a鞋b鞋",
         0,
         true,
         false,
         {"鞋|*|http://shoe/", "shoe|*|S"},
         {},
         shoeLink + "a" + shoeLink + "b" + shoeLink,
         {"wzl"}},
        {"Sina gets the built-in links, side by side",
         "|AticleContent|",
         0,
         "博客营销",
         1,
         false,
         false,
         {},
         {},
         HomeLink("博客") + HomeLink("营销"),
         {}},
        {"NetEase gets no built-in links",
         "|AticleContent|",
         0,
         "博客营销专家软件",
         0,
         false,
         false,
         {},
         {},
         "博客营销专家软件",
         {}},
        {"a line with two separators is skipped, an empty address is usable",
         "|AticleContent|",
         0,
         "a词",
         0,
         true,
         false,
         {"a|*|b|*|c", "词|*|"},
         {},
         "a" + Link("", "词"),
         {"wzl"}},
        {"letter case is ignored and the library's spelling shows",
         "|AticleContent|",
         0,
         "BLOG and blog",
         0,
         true,
         false,
         {"Blog|*|http://b/"},
         {},
         Link("http://b/", "Blog") + " and " + Link("http://b/", "Blog"),
         {"wzl"}},
        {"similar words rewrite inside links too",
         "|aticlecontent|",
         0,
         "电影",
         0,
         true,
         true,
         {"电影|*|http://m/"},
         {"电影|*|影视"},
         Link("http://m/", "影视"),
         {"wzl", "xjc"}},
        {"empty libraries change nothing but still report",
         "|AticleContent|",
         0,
         "文",
         0,
         true,
         true,
         {},
         {""},
         "文",
         {"wzl", "xjc"}},
        {"switches off leave the libraries unused",
         "|AticleContent|",
         0,
         "电影",
         0,
         false,
         false,
         {"电影|*|x"},
         {"电影|*|y"},
         "电影",
         {}},
        {"an empty word and a line without separator change nothing",
         "|AticleContent|",
         0,
         "a|b",
         0,
         true,
         true,
         {"|*|x", "a"},
         {"|*|y", "b"},
         "a|b",
         {"wzl", "xjc"}},
        {"only the first article slot is filled",
         "|AticleContent||AticleContent|",
         0,
         "x",
         0,
         false,
         false,
         {},
         {},
         "x|AticleContent|",
         {}},
        {"Sina links, then text links on their addresses",
         "|AticleContent|",
         0,
         "软件",
         1,
         true,
         false,
         {"veltro|*|V"},
         {},
         "<a href=\"http://" + Link("V", "veltro") + ".example.com/\" target=_blank>软件</a>",
         {"wzl"}},
    };
    // A fresh TRewriting and report list for each row keep one row's switches and reports from
    // reaching the next; the callback appends each reported word in call order.
    for (const BuildCase& c : cases) {
        TRewriting rewriting;
        rewriting.BlogType = c.blogType;
        rewriting.IsWzl = c.wzl;
        rewriting.IsXjc = c.xjc;
        rewriting.LinkLibrary = c.links;
        rewriting.WordLibrary = c.words;
        QStringList reports;
        const PostBody::TPost post =
            PostBody::Build(c.rule, Products(c.products), "标题", c.article, rewriting,
                            [&reports](const QString& word) { reports << word; });
        // The title passes through Build unchanged.
        EXPECT_EQ(post.Title, "标题") << c.name;
        EXPECT_EQ(post.Body, c.body) << c.name;
        EXPECT_EQ(reports, c.reports) << c.name;
    }
}

// ReplaceEvery resumes after each inserted replacement, so "aAa" with a→aa becomes six a's instead
// of growing without end. It also ignores case beyond ASCII (ä finds Ä), and an empty word or
// empty text leaves the text as it is.
TEST(PostBodyTest, ReplaceEveryNeverLooksInsideWhatItPutIn) {
    EXPECT_EQ(PostBody::ReplaceEvery("aAa", "a", "aa"), "aaaaaa");
    EXPECT_EQ(PostBody::ReplaceEvery("abc", "", "x"), "abc");
    EXPECT_EQ(PostBody::ReplaceEvery("", "a", "x"), "");
    EXPECT_EQ(PostBody::ReplaceEvery("ÄBÄ", "ä", "e"), "eBe");
}

// Ignoring case finds exactly what it found before, whether or not the word has letters with a
// case: Chinese and digits only as written, letters and letter-like symbols in either case.
TEST(PostBodyTest, ReplaceEveryIgnoresCaseExactlyAsBefore) {
    struct Case {
        const char* text;
        const char* word;
        const char* expected;
    } cases[] = {
        {"看电影，电影院", "电影", "看X，X院"},
        {"2026年12月", "12", "2026年X月"},
        {"ẞ and ß", "ß", "X and X"},  // the capital sharp s folds to the small one
        {"Ⓐ ⓐ", "ⓐ", "X X"},          // circled letters have a case too
        {"ΣΑΣ σας", "σ", "XΑX XαX"},  // the final sigma folds to σ too
        {"𐐀𐐨", "𐐨", "XX"},            // a letter with a case outside the first plane
        {"K k", "k", "X X"},          // the Kelvin sign folds to k
        {"电影Movie电影", "电影movie", "X电影"},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        const QString word = QString::fromUtf8(c.word);
        // What the case-folding search alone finds, as the reference.
        QString reference;
        // The reference is Qt's own case-insensitive search, taking matches left to right without
        // overlap, so ReplaceEvery is held to exactly what that search finds.
        qsizetype from = 0;
        // Advancing by word.size() assumes a match is as long as the word in UTF-16 units. That
        // holds for each row: ẞ and ß are one unit each, and the two letters outside the first
        // plane are two units each.
        for (qsizetype at; (at = text.indexOf(word, from, Qt::CaseInsensitive)) >= 0;
             from = at + word.size()) {
            reference += text.mid(from, at - from) + "X";
        }
        reference += text.mid(from);
        EXPECT_EQ(PostBody::ReplaceEvery(text, word, "X"), reference) << c.text;
        // Pinning the reference to the written result makes a change in Qt's folding fail here
        // rather than pass unnoticed.
        EXPECT_EQ(reference, QString::fromUtf8(c.expected)) << c.text;
    }
}

// Trimmed strips line breaks, tabs, blanks and control characters such as \x01 from both ends, but
// keeps the line break inside and U+3000, which counts as text. All-blank input gives an empty
// string.
TEST(PostBodyTest, TrimmedDropsControlCharactersAndBlanksAtBothEnds) {
    EXPECT_EQ(PostBody::Trimmed(QString("\r\n\t a\r\nb \x01\r\n")), "a\r\nb");
    EXPECT_EQ(PostBody::Trimmed(" \r\n"), "");
    EXPECT_EQ(PostBody::Trimmed(QString::fromUtf8("\u3000x")), QString::fromUtf8("\u3000x"))
        << "an ideographic blank is text";
}

// Products come from every group, only those whose code was fetched, with their descriptions
// trimmed; the article text is its file's, trimmed, or empty without a file.
TEST(PostBodyTest, DrawsFetchedProductsOfEveryGroupAndReadsTheSideFiles) {
    TempDataFolder folder;
    TStore store;
    struct Product {
        qint64 group;
        const char* title;
        int fetched;  // 1 success, 0 failed, -1 not yet
    };
    QList<qint64> ids;
    // Four products over two groups: fetched, fetched, failed and never fetched. The seven-field
    // list puts the title in every field except the fifth, which is 1. FetchSucceeded stores the
    // link and HTML that DrawProducts later returns.
    for (const Product& p : {Product{1, "good1", 1}, Product{2, "good2", 1},
                             Product{1, "failed", 0}, Product{2, "unfetched", -1}}) {
        const QString text = p.title;
        const qint64 id =
            Products::Add(store, p.group, false, {text, text, text, text, "1", text, text});
        ids << id;
        if (p.fetched == 1) {
            Products::FetchSucceeded(store, id, QString("link-") + p.title,
                                     QString("html-") + p.title);
        } else if (p.fetched == 0) {
            Products::FetchFailed(store, id);
        }
    }
    // Only good1 gets a description file, wrapped in blank lines, so trimming can be seen to keep
    // its inner CRLF; good2 has no file and gets an empty detail.
    TextFile::Write(TextFile::DetailPath(ids[0]), "  \r\n第一行\r\n第二行\r\n\r\n");
    // Asking for eight yields only the two fetched products, one from each group. Their order is
    // not fixed, so they are sorted by title before checking.
    QList<TDrawnProduct> drawn = PostBody::DrawProducts(store, 8);
    ASSERT_EQ(drawn.size(), 2);
    std::sort(drawn.begin(), drawn.end(),
              [](const auto& a, const auto& b) { return a.Product.Title < b.Product.Title; });
    EXPECT_EQ(drawn[0].Product.Title, "good1");
    EXPECT_EQ(drawn[0].Product.TaokeLink, "link-good1");
    EXPECT_EQ(drawn[0].Product.HtmlContent, "html-good1");
    EXPECT_EQ(drawn[0].Detail, "第一行\r\n第二行");
    EXPECT_EQ(drawn[1].Detail, "") << "no description file";
    // A limit of one caps the draw at one.
    EXPECT_EQ(PostBody::DrawProducts(store, 1).size(), 1);

    // ArticleText reads and trims the file of the given article id; id 8 has no file, and the call
    // throws StoreError.
    TextFile::Write(TextFile::ArticlePath(7), "\r\n 正文 \r\n");
    EXPECT_EQ(PostBody::ArticleText(store, 7), "正文");
    EXPECT_THROW(PostBody::ArticleText(store, 8), StoreError) << "no post without its text";
}

}  // namespace
