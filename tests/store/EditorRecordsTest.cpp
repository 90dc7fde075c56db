#include "store/EditorRecords.h"

#include <QDir>
#include <QFileInfo>
#include <functional>

#include "store/AppFolder.h"
#include "store/TextFile.h"
#include "tests/store/StoreFixture.h"

namespace {

using EditorRecords::TSaveResult;

class EditorRecordsTest : public StoreFixture {
  protected:
    void SetUp() override {
        StoreFixture::SetUp();
        ASSERT_TRUE(AppFolder::EnsureLayout());
        group = AddGroup("g");
    }

    qint64 AddProduct(const QString& title) {
        Exec(
            "INSERT INTO Q_Aticles(GId,ATitle,ATaokeCode,ATaokeLink,AImageLink,AHtmlContent) "
            "VALUES(:g,:t,'c','link','img','<b>block</b>')",
            {{"g", group}, {"t", title}});
        return dm->qry1.LastInsertId();
    }
    qint64 AddArticle(const QString& title) {
        Exec(
            "INSERT INTO Q_QAticles(GId,ATitle,ALink,IsChuli,IsSuccess,IsPost) "
            "VALUES(:g,:t,'l',0,0,0)",
            {{"g", group}, {"t", title}});
        return dm->qry1.LastInsertId();
    }
    QVariant Value(const QString& sql) { return Column(sql, "").value(0); }

    qint64 group = 0;
};

// The two records with a text file, each saved in the three situations a save can meet.
TEST_F(EditorRecordsTest, ARecordWithATextFileStoresItsRowFirstAndSaysWhatWasKept) {
    struct TKind {
        const char* Name;
        std::function<qint64()> Add;
        std::function<QString(qint64)> Path;
        std::function<TSaveResult(qint64, const QString& title, const QString& body)> Save;
        const char* StoredTitle;  // a statement reading the row's title, key appended
    };
    const TKind kinds[] = {
        {"product", [this] { return AddProduct("old"); }, TextFile::DetailPath,
         [this](qint64 key, const QString& title, const QString& body) {
             return EditorRecords::SaveProduct(*dm, key, {title, "l2", "i2", "<i>h2</i>", body});
         },
         "SELECT ATitle FROM Q_Aticles WHERE AId = "},
        {"article", [this] { return AddArticle("old"); }, TextFile::ArticlePath,
         [this](qint64 key, const QString& title, const QString& body) {
             return EditorRecords::SaveArticle(*dm, key, {title, true, false, true, body});
         },
         "SELECT ATitle FROM Q_QAticles WHERE AId = "},
    };
    struct TCase {
        const char* Name;
        bool RowExists;
        bool FileBlocked;
        TSaveResult Expected;
        bool RowStored;
        bool FileWritten;
    };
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
            EXPECT_EQ(kind.Save(key, "new  title ", "<p>正文</p>\n<p>2</p>"), c.Expected);
            EXPECT_EQ(Value(kind.StoredTitle + QString::number(key)).toString(),
                      c.RowStored ? "new  title " : (c.RowExists ? "old" : ""));
            if (c.FileWritten) {
                EXPECT_EQ(TextFile::Read(path), "<p>正文</p>\r\n<p>2</p>\r\n");
            } else {
                EXPECT_FALSE(QFileInfo(path).isFile()) << "no file under the key";
            }
        }
    }
}

TEST_F(EditorRecordsTest, ProductFieldsAndArticleFlagsAreStoredAsGiven) {
    const qint64 product = AddProduct("p");
    ASSERT_EQ(EditorRecords::SaveProduct(*dm, product, {"t", " link ", "img\r\n2", "", ""}),
              TSaveResult::Saved);
    EXPECT_EQ(Column("SELECT ATaokeLink,AImageLink,AHtmlContent FROM Q_Aticles", "ATaokeLink"),
              QVariantList({" link "}));
    EXPECT_EQ(Value("SELECT AImageLink FROM Q_Aticles").toString(), "img\r\n2");
    EXPECT_EQ(Value("SELECT AHtmlContent FROM Q_Aticles").toString(), "");
    EXPECT_EQ(TextFile::Read(TextFile::DetailPath(product)), "") << "an empty description";

    const qint64 article = AddArticle("a");
    struct TFlags {
        bool Processed, Succeeded, Posted;
    };
    for (const TFlags& f : {TFlags{true, false, true}, TFlags{false, true, false}}) {
        ASSERT_EQ(EditorRecords::SaveArticle(*dm, article,
                                             {"a", f.Processed, f.Succeeded, f.Posted, "x"}),
                  TSaveResult::Saved);
        EXPECT_EQ(Column("SELECT IsChuli,IsSuccess,IsPost FROM Q_QAticles", "IsChuli"),
                  QVariantList({f.Processed ? -1 : 0}));
        EXPECT_EQ(Value("SELECT IsSuccess FROM Q_QAticles").toInt(), f.Succeeded ? -1 : 0);
        EXPECT_EQ(Value("SELECT IsPost FROM Q_QAticles").toInt(), f.Posted ? -1 : 0);
    }
}

TEST_F(EditorRecordsTest, ReadingAProductTakesTheStoreAndItsDescription) {
    const qint64 withFile = AddProduct("a");
    const qint64 withoutFile = AddProduct("b");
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
        const EditorRecords::TProduct read = EditorRecords::ReadProduct(*dm, c.Key, "list title");
        EXPECT_EQ(read.Title, c.Expected.Title);
        EXPECT_EQ(read.TaokeLink, c.Expected.TaokeLink);
        EXPECT_EQ(read.ImageLink, c.Expected.ImageLink);
        EXPECT_EQ(read.HtmlContent, c.Expected.HtmlContent);
        EXPECT_EQ(read.Description, c.Expected.Description);
    }
    EXPECT_EQ(EditorRecords::ReadArticleBody(AddArticle("a")), "");
}

TEST_F(EditorRecordsTest, RulesAreRefusedWithoutNameOrTemplateThenAddedOrUpdated) {
    Exec("INSERT INTO Q_Rules(RName,RCode) VALUES('r','<b>|ATitle|</b>')");
    const qint64 existing = dm->qry1.LastInsertId();
    struct TCase {
        qint64 Key;
        const char* Name;
        const char* Code;
        TSaveResult Expected;
        QVariantList NamesAfter;
    };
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
        EXPECT_EQ(EditorRecords::SaveRule(*dm, c.Key, {c.Name, c.Code}), c.Expected);
        EXPECT_EQ(Column("SELECT RName FROM Q_Rules ORDER BY RId", "RName"), c.NamesAfter);
    }
    EXPECT_EQ(Column("SELECT RCode FROM Q_Rules ORDER BY RId", "RCode"),
              QVariantList({"<i>|APrice|</i>", "<a|ATaokeLink|>|ATitle|</a>"}));
}

TEST_F(EditorRecordsTest, CodesStoreTitleAndHtmlAsTyped) {
    Exec("INSERT INTO Q_TaokeCode(TTitle,TCode,Gid) VALUES('t','<p>c</p>',:g)", {{"g", group}});
    const qint64 code = dm->qry1.LastInsertId();
    struct TCase {
        qint64 Key;
        const char* Title;
        const char* Html;
        TSaveResult Expected;
        const char* TitleAfter;
    };
    const TCase cases[] = {
        {code, "", "<p>new</p>", TSaveResult::Saved, ""},
        {code, " 代码 ", "<p>new</p>", TSaveResult::Saved, " 代码 "},
        {code + 1, "x", "y", TSaveResult::RecordMissing, " 代码 "},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Title);
        EXPECT_EQ(EditorRecords::SaveCode(*dm, c.Key, {c.Title, c.Html}), c.Expected);
        EXPECT_EQ(Value("SELECT TTitle FROM Q_TaokeCode").toString(), c.TitleAfter);
    }
    EXPECT_EQ(Count("Q_TaokeCode"), 1);
    EXPECT_EQ(Value("SELECT TCode FROM Q_TaokeCode").toString(), "<p>new</p>");
}

}  // namespace
