/*
 * Tests EditorRecords, through which the editors save and read records made of a store row and,
 * for products and articles, a text file under AppFolder's layout. Each save returns a
 * TSaveResult. RecordMissing means the key has no row, and BodyNotWritten means the row was stored
 * but its file was not. NoRuleName and NoRuleCode refuse a rule before it reaches the store.
 * Reading a product joins its row with its description file and takes its title from the caller.
 * SetUp builds the folder layout and the one group that the products, articles and codes here are
 * added to.
 */
#include "store/EditorRecords.h"

#include <QDir>
#include <QFileInfo>
#include <functional>

#include "store/AppFolder.h"
#include "store/Articles.h"
#include "store/Codes.h"
#include "store/Rules.h"
#include "store/TextFile.h"
#include "tests/store/StoreFixture.h"

namespace {

using EditorRecords::TSaveResult;

class EditorRecordsTest : public StoreFixture {
  protected:
    void SetUp() override {
        StoreFixture::SetUp();
        // Text files are written under the folders EnsureLayout makes, so a failure here stops the
        // test before any save.
        ASSERT_TRUE(AppFolder::EnsureLayout());
        group = AddGroup("g");
    }

    qint64 AddProduct(const QString& title) {
        // The fixture adds the row, and Products::Save then fills the HTML block, image and link
        // with fixed values that the read cases compare against.
        const qint64 product = StoreFixture::AddProduct(group, "c", false, title);
        Products::Save(*store, product, title, "<b>block</b>", "img", "link");
        return product;
    }
    qint64 AddArticle(const QString& title) { return Articles::Add(*store, group, title, "l"); }
    QStringList RuleColumn(const QString& column) { return Column(&Rules::List, column); }

    qint64 group = 0;
};

// The two records with a text file, each saved in the three situations a save can meet.
TEST_F(EditorRecordsTest, ARecordWithATextFileStoresItsRowFirstAndSaysWhatWasKept) {
    // The same three cases run against both record kinds. Each kind says how to add a row, where
    // its file lives, how to save, and how to read the stored title back.
    struct TKind {
        const char* Name;
        std::function<qint64()> Add;
        std::function<QString(qint64)> Path;
        std::function<TSaveResult(qint64, const QString& title, const QString& body)> Save;
        std::function<QString(qint64)> StoredTitle;  // empty without a row
    };
    const TKind kinds[] = {
        {"product", [this] { return AddProduct("old"); }, TextFile::DetailPath,
         [this](qint64 key, const QString& title, const QString& body) {
             return EditorRecords::SaveProduct(*store, key, {title, "l2", "i2", "<i>h2</i>", body});
         },
         [this](qint64 key) {
             const auto row = Products::Find(*store, key);
             return row ? row->ATitle : QString();
         }},
        {"article", [this] { return AddArticle("old"); }, TextFile::ArticlePath,
         [this](qint64 key, const QString& title, const QString& body) {
             return EditorRecords::SaveArticle(*store, key, {title, true, false, true, body});
         },
         [this](qint64 key) {
             const auto row = Articles::Find(*store, key);
             return row ? row->ATitle : QString();
         }},
    };
    struct TCase {
        const char* Name;
        bool RowExists;
        bool FileBlocked;
        TSaveResult Expected;
        bool RowStored;
        bool FileWritten;
    };
    // A missing row is made by adding 1000 to a fresh key. A blocked file is a folder created at
    // the file's own path, so the write fails.
    const TCase cases[] = {
        {"whole save", true, false, TSaveResult::Saved, true, true},
        {"row deleted meanwhile", false, false, TSaveResult::RecordMissing, false, false},
        {"file cannot be written", true, true, TSaveResult::BodyNotWritten, true, false},
    };
    for (const TKind& kind : kinds) {
        for (const TCase& c : cases) {
            SCOPED_TRACE(std::string(kind.Name) + ": " + c.Name);
            qint64 key = kind.Add();
            if (!c.RowExists) {
                key += 1000;
            }
            const QString path = kind.Path(key);
            if (c.FileBlocked) {
                ASSERT_TRUE(QDir().mkpath(path)) << "a folder where the file belongs";
            }
            // The title's inner double space and trailing space must survive. The body's "\n" line
            // ends become CR LF in the file, and a final CR LF is added: "<p>2</p>" reads back as
            // "<p>2</p>\r\n".
            EXPECT_EQ(kind.Save(key, "new  title ", "<p>正文</p>\n<p>2</p>"), c.Expected);
            // With the file blocked the new title is already stored, which shows the row is
            // written before the file. With no row the read gives an empty string.
            EXPECT_EQ(kind.StoredTitle(key),
                      c.RowStored ? "new  title " : (c.RowExists ? "old" : ""));
            if (c.FileWritten) {
                EXPECT_EQ(TextFile::Read(path), "<p>正文</p>\r\n<p>2</p>\r\n");
            } else {
                // isFile is false for both a missing path and the blocking folder, so this one
                // check covers both failing cases.
                EXPECT_FALSE(QFileInfo(path).isFile()) << "no file under the key";
            }
        }
    }
}

TEST_F(EditorRecordsTest, ProductFieldsAndArticleFlagsAreStoredAsGiven) {
    const qint64 product = AddProduct("p");
    // A link with spaces and an image link with CR LF are stored byte for byte, and an empty
    // description reads back empty.
    ASSERT_EQ(EditorRecords::SaveProduct(*store, product, {"t", " link ", "img\r\n2", "", ""}),
              TSaveResult::Saved);
    const auto stored = Products::Find(*store, product);
    EXPECT_EQ(stored->ATaokeLink, " link ");
    EXPECT_EQ(stored->AImageLink, "img\r\n2");
    EXPECT_EQ(stored->AHtmlContent, "");
    EXPECT_EQ(TextFile::Read(TextFile::DetailPath(product)), "") << "an empty description";

    const qint64 article = AddArticle("a");
    struct TFlags {
        bool Processed, Succeeded, Posted;
    };
    for (const TFlags& f : {TFlags{true, false, true}, TFlags{false, true, false}}) {
        ASSERT_EQ(EditorRecords::SaveArticle(*store, article,
                                             {"a", f.Processed, f.Succeeded, f.Posted, "x"}),
                  TSaveResult::Saved);
        // Flags are stored as -1 for true and 0 for false. The second pass flips all three, which
        // shows each save overwrites them.
        const QString yes = "-1", no = "0";
        EXPECT_EQ(Column(&Articles::List, "IsChuli", group), QStringList({f.Processed ? yes : no}));
        EXPECT_EQ(Column(&Articles::List, "IsSuccess", group),
                  QStringList({f.Succeeded ? yes : no}));
        EXPECT_EQ(Column(&Articles::List, "IsPost", group), QStringList({f.Posted ? yes : no}));
    }
}

TEST_F(EditorRecordsTest, ReadingAProductTakesTheStoreAndItsDescription) {
    const qint64 withFile = AddProduct("a");
    const qint64 withoutFile = AddProduct("b");
    // The file is written without a line end and read back with a trailing CR LF, as the first
    // case expects.
    TextFile::Write(TextFile::DetailPath(withFile), "<p>详情</p>");
    // A file left by a deleted product is not shown for a key without a row.
    TextFile::Write(TextFile::DetailPath(999), "orphan");
    struct TCase {
        qint64 Key;
        EditorRecords::TProduct Expected;
    };
    const TCase cases[] = {
        {withFile, {"list title", "link", "img", "<b>block</b>", "<p>详情</p>\r\n"}},
        {withoutFile, {"list title", "link", "img", "<b>block</b>", ""}},
        {999, {"list title", "", "", "", ""}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Key);
        // The title is always the one passed in, "list title", even for rows whose stored ATitle
        // is "a" or "b".
        const EditorRecords::TProduct read =
            EditorRecords::ReadProduct(*store, c.Key, "list title");
        EXPECT_EQ(read.Title, c.Expected.Title);
        EXPECT_EQ(read.TaokeLink, c.Expected.TaokeLink);
        EXPECT_EQ(read.ImageLink, c.Expected.ImageLink);
        EXPECT_EQ(read.HtmlContent, c.Expected.HtmlContent);
        EXPECT_EQ(read.Description, c.Expected.Description);
    }
    // A fresh article with no body file reads as an empty string.
    EXPECT_EQ(EditorRecords::ReadArticleBody(*store, AddArticle("a")), "");
}

TEST_F(EditorRecordsTest, RulesAreRefusedWithoutNameOrTemplateThenAddedOrUpdated) {
    const qint64 existing = Rules::Add(*store, "r", "<b>|ATitle|</b>");
    struct TCase {
        qint64 Key;
        const char* Name;
        const char* Code;
        TSaveResult Expected;
        QStringList NamesAfter;
    };
    // The cases run in order on one store. The name is checked before the code, so an empty name
    // with an empty code gives NoRuleName. A name of two spaces counts as a name and is stored
    // untrimmed. Updating the existing rule renames it in place, so "r2" stays first. A missing
    // key inserts nothing.
    const TCase cases[] = {
        {0, "", "<b>x</b>", TSaveResult::NoRuleName, {"r"}},
        {0, "", "", TSaveResult::NoRuleName, {"r"}},
        {0, "n", "", TSaveResult::NoRuleCode, {"r"}},
        {existing, "", "c", TSaveResult::NoRuleName, {"r"}},
        {0, "  ", "<a|ATaokeLink|>|ATitle|</a>", TSaveResult::Saved, {"r", "  "}},
        {existing, "r2", "<i>|APrice|</i>", TSaveResult::Saved, {"r2", "  "}},
        {existing + 100, "gone", "c", TSaveResult::RecordMissing, {"r2", "  "}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Name) + " / " + c.Code);
        EXPECT_EQ(EditorRecords::SaveRule(*store, c.Key, {c.Name, c.Code}), c.Expected);
        EXPECT_EQ(RuleColumn("RName"), c.NamesAfter);
    }
    // Codes come in key order: the existing rule first with its updated code, then the one added.
    EXPECT_EQ(RuleColumn("RCode"), QStringList({"<i>|APrice|</i>", "<a|ATaokeLink|>|ATitle|</a>"}));
}

TEST_F(EditorRecordsTest, CodesStoreTitleAndHtmlAsTyped) {
    const qint64 code = Codes::Add(*store, group, "t", "<p>c</p>");
    struct TCase {
        qint64 Key;
        const char* Title;
        const char* Html;
        TSaveResult Expected;
        const char* TitleAfter;
    };
    // An empty title is accepted and surrounding spaces are kept. The save with a missing key
    // leaves the previous title as it was.
    const TCase cases[] = {
        {code, "", "<p>new</p>", TSaveResult::Saved, ""},
        {code, " 代码 ", "<p>new</p>", TSaveResult::Saved, " 代码 "},
        {code + 1, "x", "y", TSaveResult::RecordMissing, " 代码 "},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Title);
        EXPECT_EQ(EditorRecords::SaveCode(*store, c.Key, {c.Title, c.Html}), c.Expected);
        EXPECT_EQ(Codes::Find(*store, code)->TTitle, c.TitleAfter);
    }
    // SaveCode never inserts, so the count stays 1. The save with a missing key did not overwrite
    // the stored code either.
    EXPECT_EQ(Codes::Count(*store), 1);
    EXPECT_EQ(Codes::Find(*store, code)->TCode, "<p>new</p>");
}

}  // namespace
