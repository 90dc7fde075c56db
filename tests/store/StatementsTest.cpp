/*
 * Exercises the SQL text built by Sql against a real SQLite store opened through the TDM1 data
 * module, checking what each statement reads, writes or deletes. StoreFixture provides dm and the
 * Exec, Column, Count and AddGroup helpers; the helpers in StatementsTest add products, articles
 * and accounts by binding named parameters and return the new key taken from dm->qry1. Most tests
 * seed rows, run one or two statements, then read back a column or a row count to check grouping,
 * ordering, the -1/0 boolean convention and parameter binding. The two StoreFile tests build their
 * own TempDataFolder and TDM1 to show that a corrupt file or a blocked folder makes Open throw
 * StoreError. The last test reads the store with the external sqlite3 tool.
 */
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>

#include "store/AppFolder.h"
#include "store/Connection.h"
#include "store/StoreError.h"
#include "tests/store/StoreFixture.h"

namespace {

// Fixture helpers that insert rows through the generated statements so each test needs only a
// group key and a distinguishing text.
class StatementsTest : public StoreFixture {
  protected:
    qint64 AddProduct(qint64 group, const QString& code, bool shop = false,
                      const QString& title = "t") {
        Exec(Sql::AddProduct(group, shop), {{"ATitle", title},
                                            {"ADetailLink", "http://item/" + code},
                                            {"AImageLink", "http://img/" + code},
                                            {"ATaokeCode", code},
                                            {"APrice", "9.90"},
                                            {"AYongjin", "1.00"},
                                            {"ATuiCount", "12"}});
        return dm->qry1.LastInsertId();
    }
    qint64 AddArticle(qint64 group, const QString& title, const QString& link) {
        // Only the title and link are bound; the processing flags keep whatever values the
        // statement's defaults give them.
        Exec(Sql::AddArticle(group), {{"ATitle", title}, {"ALink", link}});
        return dm->qry1.LastInsertId();
    }
    // The type argument selects the Sql::AddAccount variant and Active is bound as a bool, which
    // the store keeps as its Yes/No integer.
    qint64 AddAccount(qint64 group, const QString& name, bool active = true, int type = 0) {
        Exec(Sql::AddAccount(group, type), {{"BlogUserName", name},
                                            {"BlogPassWord", "00AB"},
                                            {"BlogTitle", "title of " + name},
                                            {"Active", active}});
        return dm->qry1.LastInsertId();
    }
    // An empty name uses the unfiltered list; any other name is wrapped by LikeContains and bound
    // to BlogUserNamePart. The AccountListFilters cases show that group 0 lists the accounts of
    // every group.
    QVariantList AccountNames(qint64 group, const QString& name) {
        if (name.isEmpty()) {
            return Column(Sql::AccountList(group, false), "BlogUserName");
        }
        return Column(Sql::AccountList(group, true), "BlogUserName",
                      {{"BlogUserNamePart", Sql::LikeContains(name)}});
    }
};

// A fresh folder must end up with the eight Q_ tables, the two settings rows with empty values,
// the store file and the two side folders.
TEST_F(StatementsTest, EmptyFolderGetsTablesSettingsRowsAndSideFolders) {
    // The ESCAPE clause makes the underscore literal, so only names starting with "Q_" match
    // rather than any name starting with Q and one more character.
    const QVariantList tables = Column(
        "SELECT name FROM sqlite_master WHERE type = 'table' AND name LIKE 'Q\\_%' "
        "ESCAPE '\\' ORDER BY name",
        "name");
    EXPECT_EQ(tables, QVariantList({"Q_AUMapping", "Q_Aticles", "Q_BlogUsers", "Q_QAticles",
                                    "Q_Rules", "Q_SysParams", "Q_TaokeCode", "Q_TaokeGroup"}));
    EXPECT_EQ(
        Column("SELECT ParamName, ParamValue FROM Q_SysParams ORDER BY ParamName", "ParamName"),
        QVariantList({"WZLK", "XJCK"}));
    // Each setting key reads back exactly one row holding an empty string, not a missing row.
    for (const char* key : {"XJCK", "WZLK"}) {
        EXPECT_EQ(Column(Sql::ReadSetting(), "ParamValue", {{"ParamName", key}}),
                  QVariantList({""}));
    }
    EXPECT_TRUE(QFileInfo(AppFolder::File("TBDetails")).isDir());
    EXPECT_TRUE(QFileInfo(AppFolder::File("Aticles")).isDir());
    EXPECT_TRUE(QFileInfo::exists(AppFolder::File("db/QTaokeDB.sqlite")));
}

TEST_F(StatementsTest, ReopeningAStoreKeepsItsRows) {
    AddGroup("kept");
    // The first data module is destroyed before the second opens the same file, so the check reads
    // what was written to disk.
    dm.reset();
    dm = std::make_unique<TDM1>();
    EXPECT_EQ(Column(Sql::GroupTree(), "GName"), QVariantList({"kept"}));
    // Still two settings rows after reopening, so opening an existing store does not seed them
    // again.
    EXPECT_EQ(Count("Q_SysParams"), 2);
}

TEST_F(StatementsTest, ValueConventions) {
    const qint64 g1 = AddGroup("one");
    const qint64 g2 = AddGroup("two");
    EXPECT_GT(g1, 0);
    EXPECT_GT(g2, g1);

    // Two seconds of slack on each side allow for the second-resolution "yyyy-MM-dd HH:mm:ss" text
    // and for the clock moving during the insert.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-2);
    const qint64 product = AddProduct(g1, "c1", /*shop=*/true);
    const QString added = Column(Sql::OpenProduct(product), "AddDate").value(0).toString();
    const QDateTime addDate = QDateTime::fromString(added, "yyyy-MM-dd HH:mm:ss");
    ASSERT_TRUE(addDate.isValid()) << added.toStdString();
    EXPECT_GE(addDate, before);
    EXPECT_LE(addDate, QDateTime::currentDateTime().addSecs(2));
    // shop=true is stored as -1, and a new product starts with IsChuli and IsSuccess at 0.
    EXPECT_EQ(Column(Sql::OpenProduct(product), "IsShop"), QVariantList({-1}));
    EXPECT_EQ(Column(Sql::OpenProduct(product), "IsChuli"), QVariantList({0}));
    EXPECT_EQ(Column(Sql::OpenProduct(product), "IsSuccess"), QVariantList({0}));

    // Boolean parameters are stored as the Yes/No integers.
    const qint64 article = AddArticle(g1, "a", "http://a");
    Exec(Sql::SaveArticle(article),
         {{"ATitle", "a"}, {"IsPost", true}, {"IsChuli", false}, {"IsSuccess", true}});
    EXPECT_EQ(Count("Q_QAticles", "IsPost = -1 AND IsChuli = 0 AND IsSuccess = -1"), 1);

    // Keys are never reused, even after the newest row was deleted.
    Exec(Sql::DeleteGroup(g2));
    // g2 was the newest key when deleted, yet the next group still gets a larger key.
    EXPECT_GT(AddGroup("three"), g2);
}

TEST_F(StatementsTest, HarvestInsertsThenRefreshesByGroupAndCode) {
    const qint64 group = AddGroup("g");
    const qint64 other = AddGroup("other");
    // Reads the first value of the existence check as an integer; an empty result gives an invalid
    // QVariant and therefore 0.
    auto exists = [&](qint64 g, const QString& code) {
        return Column(Sql::ProductExists(g), "", {{"ATaokeCode", code}}).value(0).toInt();
    };
    EXPECT_EQ(exists(group, "c1"), 0);
    AddProduct(group, "c1");
    // The same code in another group must not affect this group's existence check or refresh.
    AddProduct(other, "c1");
    EXPECT_EQ(exists(group, "c1"), 1);
    EXPECT_EQ(exists(group, "C1"), 1) << "codes compare without regard to case";

    // The refresh is keyed on code within the group: only the row of group changes and the copy in
    // other keeps its title "t".
    Exec(Sql::RefreshProduct(group), {{"ATitle", "new title"},
                                      {"ADetailLink", "d"},
                                      {"AImageLink", "i"},
                                      {"APrice", "1"},
                                      {"AYongjin", "2"},
                                      {"ATuiCount", "3"},
                                      {"ATaokeCode", "c1"}});
    EXPECT_EQ(Column(Sql::ProductList(group), "ATitle"), QVariantList({"new title"}));
    EXPECT_EQ(Column(Sql::ProductList(other), "ATitle"), QVariantList({"t"}));
}

// The code text contains quotes that would widen a WHERE clause if spliced into the SQL; every
// check expects it to behave as an ordinary value.
TEST_F(StatementsTest, QuotedValuesAreBoundAndCannotAlterAStatement) {
    const qint64 group = AddGroup("g");
    const QString code = "x' OR '1'='1";
    AddProduct(group, "plain");
    // Before the quoted code is inserted it matches nothing, even though a "plain" row exists.
    EXPECT_EQ(Column(Sql::ProductExists(group), "", {{"ATaokeCode", code}}), QVariantList({0}));
    AddProduct(group, code);
    EXPECT_EQ(Column(Sql::ProductExists(group), "", {{"ATaokeCode", code}}), QVariantList({1}));
    Exec(Sql::RefreshProduct(group), {{"ATitle", "changed"},
                                      {"ADetailLink", ""},
                                      {"AImageLink", ""},
                                      {"APrice", ""},
                                      {"AYongjin", ""},
                                      {"ATuiCount", ""},
                                      {"ATaokeCode", code}});
    // Exactly one row changed, so the quoted code in the WHERE clause did not match every product.
    EXPECT_EQ(Count("Q_Aticles", "ATitle = 'changed'"), 1);

    // The settings key and the account-name filter.
    EXPECT_EQ(Column(Sql::ReadSetting(), "ParamValue", {{"ParamName", "XJCK' OR '1'='1"}}),
              QVariantList());
    // The quoted key names no existing row, so the save changes nothing and both settings stay
    // empty.
    Exec(Sql::SaveSetting(), {{"Content", "it's"}, {"ParamName", "WZLK' OR '1'='1"}});
    EXPECT_EQ(Count("Q_SysParams", "ParamValue <> ''"), 0);
    AddAccount(group, "o'brien");
    AddAccount(group, "smith");
    // An apostrophe inside the filter still finds the matching name.
    EXPECT_EQ(AccountNames(0, "o'b"), QVariantList({"o'brien"}));
    EXPECT_EQ(AccountNames(0, "x' OR '1'='1"), QVariantList());
    // The pattern matches no name, so the delete removes nothing and both accounts remain.
    Exec(Sql::DeleteListedAccounts(0, true),
         {{"BlogUserNamePart", Sql::LikeContains("' OR '1'='1")}});
    EXPECT_EQ(Count("Q_BlogUsers"), 2);
}

TEST_F(StatementsTest, CodeFetchFeedAndReports) {
    const qint64 group = AddGroup("g");
    const qint64 p1 = AddProduct(group, "c1");
    const qint64 p2 = AddProduct(group, "c2");
    const qint64 p3 = AddProduct(group, "c3");
    AddProduct(AddGroup("other"), "c4");
    // Unprocessed products come newest first, for example p3, p2, p1, and only from the requested
    // group.
    EXPECT_EQ(Column(Sql::ProductsToFetch(group), "AId"), QVariantList({p3, p2, p1}));

    Exec(Sql::FetchSucceeded(p1), {{"ATaokeLink", "http://s.click/1"}, {"AHtmlContent", "<b>"}});
    // A failed fetch also counts as processed, so only p3 is left to fetch.
    Exec(Sql::FetchFailed(p2));
    EXPECT_EQ(Column(Sql::ProductsToFetch(group), "AId"), QVariantList({p3}));
    EXPECT_EQ(Column(Sql::OpenProduct(p1), "ATaokeLink"), QVariantList({"http://s.click/1"}));
    // One row is processed and successful (p1) and one is processed and failed (p2).
    EXPECT_EQ(Count("Q_Aticles", "IsChuli = -1 AND IsSuccess = -1"), 1);
    EXPECT_EQ(Count("Q_Aticles", "IsChuli = -1 AND IsSuccess = 0"), 1);
}

// The title lookup must ignore case for Latin, accented, Greek and full-width letters, match whole
// titles only, and not expand ß into "ss".
TEST_F(StatementsTest, CollectionTitleTestIgnoresCaseInEveryScript) {
    const qint64 group = AddGroup("g");
    struct Case {
        const char* stored;
        const char* looked_up;
        bool found;
    } cases[] = {
        {"Hello World", "hello world", true},
        {"ÄRGER über", "ärger ÜBER", true},
        {"ΣΟΦΊΑ", "σοφία", true},
        {"ＡＢＣ全角", "ａｂｃ全角", true},
        {"中文标题", "中文标题", true},
        {"中文标题", "中文标", false},
        {"Straße", "strasse", false},
    };
    for (const Case& c : cases) {
        // Each case starts from an empty article table so the count reflects only its own row.
        Exec("DELETE FROM Q_QAticles");
        AddArticle(group, QString::fromUtf8(c.stored), "http://x");
        const QVariantList ids = Column(Sql::ArticleTitleInGroup(group), "AId",
                                        {{"kqtitle", QString::fromUtf8(c.looked_up)}});
        EXPECT_EQ(ids.size(), c.found ? 1 : 0) << c.stored << " / " << c.looked_up;
        // The same title looked up under group + 1 finds nothing, so the match is scoped by group.
        EXPECT_TRUE(Column(Sql::ArticleTitleInGroup(group + 1), "AId",
                           {{"kqtitle", QString::fromUtf8(c.stored)}})
                        .isEmpty());
    }
}

TEST_F(StatementsTest, CollectionRefreshesByLinkInTheGroup) {
    const qint64 group = AddGroup("g");
    const qint64 other = AddGroup("h");
    AddArticle(group, "old", "http://a");
    AddArticle(other, "old", "http://a");
    // The new link and the lookup link are separate parameters, here both the same link.
    Exec(Sql::RefreshArticle(group),
         {{"ATitle", "new"}, {"ALink", "http://a"}, {"kqlink", "http://a"}});
    // Only the article in group is retitled; the one with the same link in other keeps "old".
    EXPECT_EQ(Column(Sql::ArticleList(group), "ATitle"), QVariantList({"new"}));
    EXPECT_EQ(Column(Sql::ArticleList(other), "ATitle"), QVariantList({"old"}));
}

TEST_F(StatementsTest, ContentFeedAndReports) {
    const qint64 group = AddGroup("g");
    const qint64 a1 = AddArticle(group, "one", "http://1");
    const qint64 a2 = AddArticle(group, "two", "http://2");
    const qint64 a3 = AddArticle(group, "three", "http://3");
    // Articles to fetch come in ascending key order, unlike the newest-first product feed.
    EXPECT_EQ(Column(Sql::ArticlesToFetch(group), "ALink"),
              QVariantList({"http://1", "http://2", "http://3"}));
    // A stored article becomes processed, posted and successful, with or without a new title; a
    // failed one is processed only.
    Exec(Sql::ContentStored(a1));
    Exec(Sql::ContentStoredWithTitle(a2), {{"ATitle", "retitled"}});
    Exec(Sql::ContentFailed(a3));
    EXPECT_TRUE(Column(Sql::ArticlesToFetch(group), "AId").isEmpty());
    EXPECT_EQ(Count("Q_QAticles", "IsChuli = -1 AND IsPost = -1 AND IsSuccess = -1"), 2);
    EXPECT_EQ(Count("Q_QAticles", "ATitle = 'retitled'"), 1);
    EXPECT_EQ(Count("Q_QAticles", "IsChuli = -1 AND IsPost = 0 AND IsSuccess = 0"), 1);
}

TEST_F(StatementsTest, CodeGenerationReadsTheTickedProductsInKeyOrderAndStoresTheCode) {
    const qint64 group = AddGroup("g");
    const qint64 p1 = AddProduct(group, "c1");
    AddProduct(group, "c2");
    const qint64 p3 = AddProduct(group, "c3");
    // Ticked keys are returned in key order whatever order they were passed in, and the unticked
    // c2 is left out.
    EXPECT_EQ(Column(Sql::TickedProducts({p3, p1}), "AId"), QVariantList({p1, p3}));
    Exec(Sql::StoreCode(group), {{"TTitle", "code"}, {"TCode", "<table></table>"}});
    EXPECT_EQ(Column(Sql::CodeList(group), "TCode"), QVariantList({"<table></table>"}));
    // A stored code starts unused, with IsUsed at 0.
    EXPECT_EQ(Column(Sql::CodeList(group), "IsUsed"), QVariantList({0}));
}

TEST_F(StatementsTest, PublishingChoosesUnpostedArticlesAndRandomProducts) {
    const qint64 group = AddGroup("g");
    const qint64 alice = AddAccount(group, "alice");
    const qint64 bob = AddAccount(group, "bob");
    AddAccount(group, "idle", /*active=*/false);
    AddAccount(AddGroup("other"), "carol");
    // The inactive account and the account of another group are left out.
    EXPECT_EQ(Column(Sql::ActiveAccounts(group), "BlogUserName"), QVariantList({"alice", "bob"}));

    QVariantList publishable;
    // Every article with i % 4 == 3 is left unprocessed, so 30 of the 40 are publishable, for
    // example i = 0, 1, 2, 4, and ten are not.
    for (int i = 0; i < 40; ++i) {
        const qint64 id = AddArticle(group, QString("a%1").arg(i), "http://x");
        if (i % 4 != 3) {
            Exec(Sql::ContentStored(id));
            publishable << id;
        }
    }
    EXPECT_EQ(Column(Sql::UnpostedArticles(5, alice, false), "AId"), publishable.mid(0, 5));
    // Posting marks are per account: alice skips the first two, while bob still gets them first.
    Exec(Sql::MarkPosted(publishable[0].toLongLong(), alice));
    Exec(Sql::MarkPosted(publishable[1].toLongLong(), alice));
    EXPECT_EQ(Column(Sql::UnpostedArticles(3, alice, false), "AId"), publishable.mid(2, 3));
    EXPECT_EQ(Column(Sql::UnpostedArticles(3, bob, false), "AId"), publishable.mid(0, 3));
    // A limit beyond the row count returns all 28 that alice has not posted.
    EXPECT_EQ(Column(Sql::UnpostedArticles(1000, alice, false), "AId").size(),
              publishable.size() - 2);

    // The random order differs from one execution to the next and still honours TOP.
    QSet<QString> orders;
    // Ten random draws of ten from 30 articles; all ten orders being equal would mean the order is
    // not random.
    for (int i = 0; i < 10; ++i) {
        const QVariantList ids = Column(Sql::UnpostedArticles(10, bob, true), "AId");
        EXPECT_EQ(ids.size(), 10);
        QStringList text;
        for (const QVariant& id : ids) {
            EXPECT_TRUE(publishable.contains(id));
            text << id.toString();
        }
        orders.insert(text.join(','));
    }
    EXPECT_GT(orders.size(), 1);

    // Only processed, successful products are drawn.
    const qint64 good1 = AddProduct(group, "g1");
    const qint64 good2 = AddProduct(group, "g2");
    const qint64 failed = AddProduct(group, "f");
    AddProduct(group, "new");
    Exec(Sql::FetchSucceeded(good1), {{"ATaokeLink", "l"}, {"AHtmlContent", "h"}});
    Exec(Sql::FetchSucceeded(good2), {{"ATaokeLink", "l"}, {"AHtmlContent", "h"}});
    Exec(Sql::FetchFailed(failed));
    QSet<qint64> drawn;
    for (const QVariant& id : Column(Sql::RandomProducts(10), "AId")) {
        drawn.insert(id.toLongLong());
    }
    EXPECT_EQ(drawn, QSet<qint64>({good1, good2}));
    // The limit applies to the random draw as well.
    EXPECT_EQ(Column(Sql::RandomProducts(1), "AId").size(), 1);
}

// Selector statements put the name in field 1 and, for rules, the rule code in field 2.
TEST_F(StatementsTest, SelectorsNameTheirColumnsInOrder) {
    AddGroup("g");
    Exec(Sql::AddRule(), {{"Rname", "rule"}, {"RCode", "|ATitle|"}});
    TQuery& q = dm->qry1;
    q.Clear();
    // The query is cleared before each statement so the text is not appended to the previous one.
    q.Add(Sql::RuleSelector());
    q.Open();
    ASSERT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(q.Field(1).toString(), "rule");
    EXPECT_EQ(q.Field(2).toString(), "|ATitle|");
    q.Clear();
    q.Add(Sql::GroupSelector());
    q.Open();
    ASSERT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(q.Field(1).toString(), "g");
}

TEST_F(StatementsTest, GroupTreeCommands) {
    const qint64 g1 = AddGroup("first");
    // Adds the group through the bound gname parameter so NewestGroup has to find its key.
    Exec(Sql::AddGroup(), {{"gname", "second"}});
    TQuery& q = dm->qry1;
    q.Clear();
    q.Add(Sql::NewestGroup());
    q.Open();
    ASSERT_EQ(q.RecordCount(), 1);
    // Field 0 holds the key and field 1 the name of the newest group.
    const qint64 g2 = q.Field(0).toLongLong();
    EXPECT_GT(g2, g1);
    EXPECT_EQ(q.Field(1).toString(), "second");

    Exec(Sql::RenameGroup(g2), {{"gname", "renamed"}});
    EXPECT_EQ(Column(Sql::GroupTree(), "GName"), QVariantList({"first", "renamed"}));

    // Deleting a group takes its products only; articles, codes, accounts and marks stay.
    AddProduct(g2, "p");
    AddProduct(g1, "q");
    const qint64 article = AddArticle(g2, "a", "http://a");
    Exec(Sql::StoreCode(g2), {{"TTitle", "t"}, {"TCode", "c"}});
    const qint64 account = AddAccount(g2, "u");
    Exec(Sql::MarkPosted(article, account));
    // Products are deleted first through their own statement; DeleteGroup alone is not relied on
    // to remove them.
    Exec(Sql::DeleteGroupProducts(g2));
    Exec(Sql::DeleteGroup(g2));
    EXPECT_EQ(Column(Sql::GroupTree(), "GId"), QVariantList({g1}));
    // The one product left is "q" of g1.
    EXPECT_EQ(Count("Q_Aticles"), 1);
    EXPECT_EQ(Column(Sql::ArticleList(g2), "AId"), QVariantList({article}));
    EXPECT_EQ(Column(Sql::CodeList(g2), "TTitle"), QVariantList({"t"}));
    EXPECT_EQ(AccountNames(0, ""), QVariantList({"u"}));

    Exec(Sql::DeleteArticles({article}));
    Exec(Sql::DeleteAccount(account));
    // Deleting the article and the account leaves their posting mark in Q_AUMapping.
    EXPECT_EQ(Count("Q_AUMapping"), 1) << "posting marks outlive their article and account";
}

TEST_F(StatementsTest, ProductAndArticleDeletions) {
    const qint64 group = AddGroup("g");
    const qint64 other = AddGroup("h");
    const qint64 ok = AddProduct(group, "ok");
    AddProduct(group, "bad");
    AddProduct(other, "bad elsewhere");
    Exec(Sql::FetchSucceeded(ok), {{"ATaokeLink", "l"}, {"AHtmlContent", "h"}});
    // "bad" was never fetched, yet it is removed, so unprocessed products count as failed here;
    // the succeeded "ok" stays.
    Exec(Sql::DeleteFailedProducts(group));
    EXPECT_EQ(Column(Sql::ProductList(group), "AId"), QVariantList({ok}));
    Exec(Sql::DeleteAllProducts(group));
    EXPECT_TRUE(Column(Sql::ProductList(group), "AId").isEmpty());
    // Deleting all products of group leaves the product of other untouched.
    EXPECT_EQ(Column(Sql::ProductList(other), "AId").size(), 1);

    QList<qint64> articles;
    for (int i = 0; i < 5; ++i) {
        articles << AddArticle(group, QString("a%1").arg(i), "http://a");
    }
    // Only the listed keys go; the others keep their ascending order.
    Exec(Sql::DeleteArticles({articles[1], articles[3]}));
    EXPECT_EQ(Column(Sql::ArticleList(group), "AId"),
              QVariantList({articles[0], articles[2], articles[4]}));

    Exec(Sql::StoreCode(group), {{"TTitle", "t"}, {"TCode", "c"}});
    // The code key comes from the insert just run, so it must be read before any other statement.
    const qint64 code = dm->qry1.LastInsertId();
    Exec(Sql::DeleteCode(code));
    EXPECT_EQ(Count("Q_TaokeCode"), 0);
    Exec(Sql::AddRule(), {{"Rname", "r"}, {"RCode", "c"}});
    Exec(Sql::DeleteRule(dm->qry1.LastInsertId()));
    EXPECT_EQ(Count("Q_Rules"), 0);
}

TEST_F(StatementsTest, EditorSaves) {
    const qint64 group = AddGroup("g");
    const qint64 product = AddProduct(group, "c");
    Exec(Sql::SaveProduct(product), {{"ATitle", "t2"},
                                     {"AHtmlContent", "<div>h</div>"},
                                     {"AImageLink", "i2"},
                                     {"ATaokeLink", "l2"}});
    EXPECT_EQ(Column(Sql::OpenProduct(product), "AHtmlContent"), QVariantList({"<div>h</div>"}));

    // ":Rname" binds whatever the case of the name it is set by.
    Exec(Sql::AddRule(), {{"RNAME", "rule"}, {"rcode", "x"}});
    const qint64 rule = dm->qry1.LastInsertId();
    // The save replaces both name and code of that rule, so the list shows only "rule 2".
    Exec(Sql::SaveRule(rule), {{"RName", "rule 2"}, {"RCode", "y"}});
    EXPECT_EQ(Column(Sql::RuleList(), "RName"), QVariantList({"rule 2"}));

    Exec(Sql::StoreCode(group), {{"TTitle", "t"}, {"TCode", "c"}});
    const qint64 code = dm->qry1.LastInsertId();
    Exec(Sql::SaveCode(code), {{"TTitle", "t2"}, {"TCode", "c2"}});
    EXPECT_EQ(Column(Sql::CodeList(group), "TCode"), QVariantList({"c2"}));
}

TEST_F(StatementsTest, AccountListFilters) {
    const qint64 g1 = AddGroup("g1");
    const qint64 g2 = AddGroup("g2");
    AddAccount(g1, "Alice");
    AddAccount(g1, "bob");
    AddAccount(g2, "ALICIA");
    AddAccount(g2, "Ärzte");
    AddAccount(g2, "100%real");
    // Each case pairs a group, where 0 means every group, and a name part with the names expected
    // in insertion order.
    struct Case {
        qint64 group;
        const char* name;
        QVariantList expected;
    } cases[] = {
        {0, "", {"Alice", "bob", "ALICIA", "Ärzte", "100%real"}},
        {g1, "", {"Alice", "bob"}},
        {0, "ali", {"Alice", "ALICIA"}},
        {g2, "ali", {"ALICIA"}},
        {0, "ärz", {"Ärzte"}},
        {0, "%", {"100%real"}},
        {0, "_", {}},
        {g1, "nobody", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AccountNames(c.group, QString::fromUtf8(c.name)), c.expected)
            << c.group << " " << c.name;
    }

    // The filtered delete is limited to g2, so "ALICIA" goes while "Alice" in g1 stays.
    Exec(Sql::DeleteListedAccounts(g2, true), {{"BlogUserNamePart", Sql::LikeContains("ALI")}});
    EXPECT_EQ(AccountNames(0, ""), QVariantList({"Alice", "bob", "Ärzte", "100%real"}));
    // Passing false deletes without a filter, removing every account of g1.
    Exec(Sql::DeleteListedAccounts(g1, false));
    EXPECT_EQ(AccountNames(0, ""), QVariantList({"Ärzte", "100%real"}));

    // Picks the first remaining account key, or 0 if none remain.
    const qint64 account = AccountNames(0, "").isEmpty()
                               ? 0
                               : Column("SELECT UId FROM Q_BlogUsers", "UId").value(0).toLongLong();
    // The save moves the account to g1, sets type 1 and stores Active false as 0.
    Exec(Sql::SaveAccount(account, g1, 1), {{"BlogUserName", "renamed"},
                                            {"BlogPassWord", "FF"},
                                            {"BlogTitle", "t"},
                                            {"Active", false}});
    EXPECT_EQ(Count("Q_BlogUsers", "BlogType = 1 AND Active = 0 AND BlogUserName = 'renamed'"), 1);
}

TEST_F(StatementsTest, SettingsReadAndSave) {
    // Multi-line content with separators and CRLF line breaks must round-trip unchanged.
    const QString library = "好|*|很好\r\n快|*|迅速";
    Exec(Sql::SaveSetting(), {{"Content", library}, {"ParamName", "XJCK"}});
    EXPECT_EQ(Column(Sql::ReadSetting(), "ParamValue", {{"ParamName", "XJCK"}}),
              QVariantList({library}));
    // Setting keys compare without regard to case, so "wzlk" finds WZLK.
    EXPECT_EQ(Column(Sql::ReadSetting(), "ParamValue", {{"ParamName", "wzlk"}}),
              QVariantList({""}));
    // A missing row reads as nothing and saving it changes nothing.
    Exec(Sql::SaveSetting(), {{"Content", "x"}, {"ParamName", "NOPE"}});
    // A save to a missing key inserts no row, so the count stays at two.
    EXPECT_EQ(Count("Q_SysParams"), 2);
}

TEST_F(StatementsTest, FailuresRaiseStoreError) {
    EXPECT_THROW(Exec("SELECT * FROM Q_Missing"), StoreError);
    // Sql::AddGroup needs gname, and leaving it unbound must raise rather than insert a null name.
    EXPECT_THROW(Exec(Sql::AddGroup()), StoreError) << "an unbound parameter";
    AddGroup("g");
    // Asking Column for a column the result lacks also raises StoreError.
    EXPECT_THROW(Column(Sql::GroupTree(), "NoSuchColumn"), StoreError);
}

// Eight kilobytes of 'x' cannot be read as a SQLite database, so opening any statement must fail.
TEST(StoreFile, AnUnreadableDatabaseFailsEveryStatement) {
    TempDataFolder folder;
    QDir().mkpath(AppFolder::File("db"));
    QFile file(StoreConnection::DatabasePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(8192, 'x'));
    file.close();
    // The data module is built after the corrupt file exists so it tries to open that file.
    TDM1 dm;
    // Two rounds show the failure repeats on the next statement instead of being raised only once.
    for (int i = 0; i < 2; ++i) {
        dm.qry1.Clear();
        dm.qry1.Add(Sql::GroupTree());
        EXPECT_THROW(dm.qry1.Open(), StoreError);
    }
}

TEST(StoreFile, AnImpossibleDataFolderFailsEveryStatement) {
    TempDataFolder folder;
    // "db" is a plain file, so the store cannot be created under it.
    QFile blocker(AppFolder::File("db"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    TDM1 dm;
    // Uses query1 rather than qry1, so the failure reaches that query member too.
    dm.query1.Clear();
    dm.query1.Add(Sql::RuleList());
    EXPECT_THROW(dm.query1.Open(), StoreError);
}

}  // namespace

namespace {

// The file stays an ordinary SQLite database that other tools read.
TEST_F(StatementsTest, TheSqliteToolReadsTheStore) {
    // Needs sqlite3 on the PATH; it runs the two queries against the store file and has 20 seconds
    // to finish.
    const qint64 group = AddGroup("g");
    AddArticle(group, "Title", "http://a");
    AddProduct(group, "c1");
    QProcess sqlite;
    sqlite.start(
        "sqlite3",
        {StoreConnection::DatabasePath(),
         "SELECT COUNT(*) FROM Q_Aticles; SELECT AId FROM Q_QAticles WHERE ATitle = 'TITLE';"});
    ASSERT_TRUE(sqlite.waitForFinished(20000));
    EXPECT_EQ(sqlite.exitCode(), 0) << sqlite.readAllStandardError().toStdString();
    // Expected output is the single product count and the key of the only article, both 1.
    EXPECT_EQ(QString::fromUtf8(sqlite.readAllStandardOutput()), "1\n1\n");
}

}  // namespace
