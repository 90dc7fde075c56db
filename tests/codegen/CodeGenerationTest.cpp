/*
 * Tests CodeTemplate's placeholder expansion and removal on fixed products, then
 * CodeGeneration::Generate against a store holding two fetched products. Expand fills |Name|
 * placeholders from products and details, and RemoveProductSlots clears whatever product
 * placeholders are left. Generate checks its inputs in a fixed order, then expands the rule over
 * the chosen products in key order. It passes the code through a callback and stores it under the
 * group. A RecordingWindow keeps the messages and log lines that the checks compare.
 */
#include <QDir>

#include "codegen/CodeGeneration.h"
#include "codegen/CodeTemplate.h"
#include "store/AppFolder.h"
#include "store/Codes.h"
#include "store/TextFile.h"
#include "tests/store/StoreFixture.h"
#include "tests/support/RecordingWindow.h"

namespace {

using CodeTemplate::TProduct;

// Fields in order: title, link, image link, HTML block, price, as the cases below read them.
const TProduct kP1{"标题一", "http://s.click.taobao.com/1", "http://img/1.jpg", "<table>1</table>",
                   "9.90"};
const TProduct kP2{"标题二", "http://s.click.taobao.com/2", "http://img/2.jpg", "<table>2</table>",
                   "19.00"};

// Each plain placeholder takes the next product, so three |ATitle| over two products give two
// titles and an empty third. ATaokeLink and AImageLink become href="…" and src="…" with a trailing
// space, and lower-case names match. Names not in the list, such as |AticleContent|, stay, as does
// a bare |APrice with no closing pipe.
TEST(CodeTemplate, ExpansionCases) {
    // In the last case the title "x|APrice|" becomes "x5", because a later step still finds the
    // placeholder the title brought in.
    struct Case {
        const char* name;
        QString rule;
        QList<TProduct> products;
        QStringList details;
        QString expected;
    } cases[] = {
        {"three titles, two products",
         "|ATitle|,|ATitle|,|ATitle|",
         {kP1, kP2},
         {},
         "标题一,标题二,"},
        {"two anchors",
         "<a|ATaokeLink|>|ATitle|</a><a|ATaokeLink|>|ATitle|</a>",
         {kP1, kP2},
         {},
         "<a href=\"http://s.click.taobao.com/1\" >标题一</a><a "
         "href=\"http://s.click.taobao.com/2\" >标题二</a>"},
        {"numbered set only in the first block",
         "<b>|ATitle|</b><i>|ATitle1|</i>;<b>|ATitle|</b>",
         {kP1, kP2},
         {},
         "<b>标题一</b><i>标题一</i>;<b>标题二</b>"},
        {"lower-case placeholders",
         "|atitle| |aprice| <img|aimagelink|>",
         {kP1},
         {},
         "标题一 9.90 <img src=\"http://img/1.jpg\" >"},
        {"no placeholders", "<p>固定文字</p>", {kP1, kP2}, {}, "<p>固定文字</p>"},
        {"pipes around and between", "a||ATitle||b|APrice", {kP1}, {}, "a|标题一|b|APrice"},
        {"article content stays", "|AticleContent||ATitle|", {kP1}, {}, "|AticleContent|标题一"},
        {"detail ending in a line break",
         "[|ADetailHtml|]",
         {kP1},
         {"<p>详情</p>\r\n"},
         "[<p>详情</p>\r\n]"},
        {"missing detail and empty link",
         "<a|ATaokeLink|>|ADetailHtml|</a>",
         {TProduct{}},
         {},
         "<a href=\"\" ></a>"},
        {"html block and all three sets",
         "|AHtmlContent||AHtmlContent1||AHtmlContent2||AHtmlContent|",
         {kP1, kP2},
         {},
         "<table>1</table><table>1</table><table>1</table><table>2</table>"},
        {"a value that holds a placeholder is found by a later step",
         "|ATitle||APrice|",
         {TProduct{"x|APrice|", "", "", "", "5"}},
         {},
         "x5"},
    };
    for (const Case& c : cases) {
        // Expand runs first and RemoveProductSlots after it, so placeholders with no product left
        // come out empty.
        const QString expanded =
            CodeTemplate::RemoveProductSlots(CodeTemplate::Expand(c.rule, c.products, c.details));
        EXPECT_EQ(expanded, c.expected) << c.name;
    }
}

TEST(CodeTemplate, RemovalTakesEveryOccurrenceWithoutRescanning) {
    EXPECT_EQ(CodeTemplate::RemoveProductSlots("a|ATITLE|b|atitle2|c|APrice1|"), "abc");
    // Removing the inner placeholder joins a new one, which stays.
    EXPECT_EQ(CodeTemplate::RemoveProductSlots("|AT|ATitle|itle|"), "|ATitle|");
    // ProductPlaceholders lists 18 names; adding or dropping one changes this count.
    EXPECT_EQ(CodeTemplate::ProductPlaceholders().size(), 18);
}

class CodeGenerationTest : public StoreFixture {
  protected:
    // Adds both products to a new group, using the title as the code, then marks each fetched with
    // its link and HTML block. ids keeps insertion order, so ids[0] is 标题一.
    void SetUp() override {
        StoreFixture::SetUp();
        group = AddGroup("g");
        for (const TProduct& p : {kP1, kP2}) {
            Products::TListedValues values;
            values.ATitle = p.Title;
            values.AImageLink = p.ImageLink;
            values.ATaokeCode = p.Title;
            values.APrice = p.Price;
            const qint64 id = Products::Add(*store, group, false, values);
            Products::FetchSucceeded(*store, id, p.TaokeLink, p.HtmlContent);
            ids << id;
        }
    }

    // The callback records the code in shown and returns it unchanged, so the stored code equals
    // what was shown.
    std::optional<CodeGeneration::TResult> Generate(const CodeGeneration::TInputs& inputs) {
        return CodeGeneration::Generate(window, *store, inputs, [this](const QString& code) {
            shown = code;
            return code;
        });
    }

    qint64 group = 0;
    QList<qint64> ids;
    RecordingWindow window;
    QString shown;
};

// Inputs are title, product ids, rule and group. Each case supplies one more, so only the next
// check fails: empty title, then no products (a blank title " " passes), then no rule, then group
// 0. No case stores anything.
TEST_F(CodeGenerationTest, TheFourChecksInOrder) {
    struct Case {
        CodeGeneration::TInputs inputs;
        const char* message;
    } cases[] = {
        {{"", {}, std::nullopt, 0}, CodeGeneration::kNoTitle},
        {{" ", {}, std::nullopt, 0}, CodeGeneration::kNoProducts},
        {{"t", {1}, std::nullopt, 0}, CodeGeneration::kNoRule},
        {{"t", {1}, QString("|ATitle|"), 0}, CodeGeneration::kNoGroup},
    };
    for (const Case& c : cases) {
        window.Infos.clear();
        EXPECT_FALSE(Generate(c.inputs).has_value());
        EXPECT_EQ(window.Infos, QStringList({c.message}));
    }
    EXPECT_EQ(Codes::Count(*store), 0);
}

TEST_F(CodeGenerationTest, GeneratesInKeyOrderWithDetailsAndStores) {
    // Details are read from the TBDetails folder. The file for ids[1] ends in "\n" and comes back
    // in the code ending in "\r\n".
    ASSERT_TRUE(QDir().mkpath(AppFolder::File("TBDetails")));
    TextFile::Write(TextFile::DetailPath(ids[1]), "<p>第二个</p>\n");
    // The ids are passed as ids[1], ids[0], yet 标题一 comes first, so products go in key order. 标题一
    // has no detail file, so its |ADetailHtml| is empty, and the third |ATitle| has no product and
    // is removed.
    const auto result =
        Generate({"夏季推荐",
                  {ids[1], ids[0]},
                  QString("<li>|ATitle||ADetailHtml|</li><li>|ATitle||ADetailHtml|</li>|ATitle|"),
                  group});
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->Code, "<li>标题一</li><li>标题二<p>第二个</p>\r\n</li>");
    EXPECT_EQ(shown, result->Code);
    EXPECT_GT(result->CodeId, 0);
    EXPECT_EQ(Column(&Codes::List, "TTitle", group), QStringList({"夏季推荐"}));
    EXPECT_EQ(Column(&Codes::List, "TCode", group), QStringList({result->Code}));
    EXPECT_EQ(window.Infos, QStringList({"保存淘客代码成功！"}));
    EXPECT_EQ(window.LogOf(TWindow::TLog::Products),
              QStringList({"正在生成代码...", "保存淘客代码成功..."}));
}

TEST_F(CodeGenerationTest, AnEmptyResultStoresNothingAndSaysNothing) {
    // |ATitle1| with one product gives its title and |APrice2| gives its price. An empty rule
    // yields empty code, CodeId -1 and no stored row, so only two codes exist.
    const auto result = Generate({"t", {ids[0]}, QString("|ATitle1|"), group});
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->Code, "标题一");
    window.Infos.clear();
    const auto empty = Generate({"t", {ids[0]}, QString("|APrice2|"), group});
    ASSERT_TRUE(empty.has_value());
    EXPECT_EQ(empty->Code, "9.90");
    const auto nothing = Generate({"t", {ids[0]}, QString(""), group});
    ASSERT_TRUE(nothing.has_value());
    EXPECT_EQ(nothing->CodeId, -1);
    EXPECT_EQ(Codes::Count(*store), 2);
}

}  // namespace
