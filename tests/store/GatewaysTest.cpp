// The table gateways on a real store file: what each reads and writes, in which order, with
// every value bound.
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <atomic>
#include <functional>
#include <thread>

#include <unistd.h>

#include "store/Accounts.h"
#include "store/AppFolder.h"
#include "store/Articles.h"
#include "store/Codes.h"
#include "store/Connection.h"
#include "store/PostingMarks.h"
#include "store/Rules.h"
#include "store/Schema.h"
#include "store/Settings.h"
#include "store/Sql.h"
#include "store/Statement.h"
#include "store/StoreError.h"
#include "store/Texts.h"
#include "tests/store/StoreFixture.h"

namespace {

// Each TEST_P runs once for each engine that VELTRO_ON_EVERY_ENGINE instantiates, and Postgres()
// picks the engine-specific expectations.
class GatewaysTest : public EngineStoreFixture {
  protected:
    qint64 AddArticle(qint64 group, const QString& title, const QString& link) {
        return Articles::Add(*store, group, title, link);
    }
    qint64 AddAccount(qint64 group, const QString& name, bool active = true, int type = 0) {
        // Every account added here gets the password "pw" and the title "title of" followed by its
        // name.
        return Accounts::SaveAccount(*store,
                                     {0, group, type, name, "pw", "title of " + name, active});
    }
    QStringList AccountNames(qint64 group, const QString& name) {
        // A group of 0 and an empty name mean no filter, as AccountListFilters shows.
        return Column(&Accounts::List, "BlogUserName", group, name);
    }
    QList<qint64> Ids(const std::vector<Products::TProductRow>& rows) {
        QList<qint64> ids;
        for (const Products::TProductRow& row : rows) {
            ids << row.AId;
        }
        return ids;
    }
    QList<qint64> ArticleIds(qint64 group) {
        QList<qint64> ids;
        // The list gives AId as text, and it is turned back into keys in the list's order.
        for (const QString& id : Column(&Articles::List, "AId", group)) {
            ids << id.toLongLong();
        }
        return ids;
    }
};

TEST_P(GatewaysTest, EmptyFolderGetsTablesSettingsRowsAndSideFolders) {
    // The expected tables of a fresh store, in name order. The Postgres-only table sorts last, so
    // appending it keeps that order.
    QStringList tables({"Q_AUMapping", "Q_Aticles", "Q_BlogUsers", "Q_PostClaims", "Q_PostHistory",
                        "Q_QAticles", "Q_Rules", "Q_SysParams", "Q_TaokeCode", "Q_TaokeGroup"});
    if (Postgres()) {
        tables << "Q_Texts";  // a shared store keeps the texts itself
    }
    EXPECT_EQ(Schema::Tables(*store), tables);
    // A fresh store has these two settings rows with empty values and no row for any other key.
    for (const char* key : {"XJCK", "WZLK"}) {
        EXPECT_EQ(Settings::Find(*store, key), std::optional<QString>(""));
    }
    EXPECT_FALSE(Settings::Find(*store, "OTHER").has_value());
    // Side folders and the database file belong to the file store only, so the check ends here on
    // Postgres.
    if (Postgres()) {
        return;
    }
    EXPECT_TRUE(QFileInfo(AppFolder::File("TBDetails")).isDir());
    EXPECT_TRUE(QFileInfo(AppFolder::File("Aticles")).isDir());
    EXPECT_TRUE(QFileInfo::exists(AppFolder::File("db/QTaokeDB.sqlite")));
}

TEST_P(GatewaysTest, ReopeningAStoreKeepsItsRows) {
    AddGroup("kept");
    store.reset();
    // Resetting the pointer closes the store and a new TStore opens it again. The group and the
    // setting row must still be there.
    store = std::make_unique<TStore>();
    ASSERT_EQ(Groups::All(*store).size(), 1);
    EXPECT_EQ(Groups::All(*store)[0].GName, "kept");
    EXPECT_TRUE(Settings::Find(*store, "XJCK").has_value());
}

TEST_P(GatewaysTest, ValueConventions) {
    const qint64 g1 = AddGroup("one");
    const qint64 g2 = AddGroup("two");
    EXPECT_GT(g1, 0);
    EXPECT_GT(g2, g1);

    // AddDate is stored to whole seconds as "yyyy-MM-dd HH:mm:ss", so two seconds of slack on each
    // side absorb the rounding.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-2);
    const qint64 product = AddProduct(g1, "c1", /*shop=*/true);
    const QString added = Products::Find(*store, product)->AddDate;
    const QDateTime addDate = QDateTime::fromString(added, "yyyy-MM-dd HH:mm:ss");
    ASSERT_TRUE(addDate.isValid()) << added.toStdString();
    EXPECT_GE(addDate, before);
    EXPECT_LE(addDate, QDateTime::currentDateTime().addSecs(2));
    // Yes/No columns hold -1 and 0 in the file.
    EXPECT_EQ(Column(&Products::List, "IsShop", g1), QStringList({"-1"}));
    EXPECT_EQ(Column(&Products::List, "IsChuli", g1), QStringList({"0"}));
    EXPECT_EQ(Column(&Products::List, "IsSuccess", g1), QStringList({"0"}));

    const qint64 article = AddArticle(g1, "a", "http://a");
    // Processed is false while succeeded and posted are true, so the list must show -1, 0 and -1
    // respectively.
    ASSERT_TRUE(Articles::Save(*store, article, "a", /*processed=*/false, /*succeeded=*/true,
                               /*posted=*/true));
    EXPECT_EQ(Column(&Articles::List, "IsPost", g1), QStringList({"-1"}));
    EXPECT_EQ(Column(&Articles::List, "IsChuli", g1), QStringList({"0"}));
    EXPECT_EQ(Column(&Articles::List, "IsSuccess", g1), QStringList({"-1"}));

    // Keys are never reused, even after the newest row was deleted.
    Groups::Delete(*store, g2);
    // The new key must exceed g2 even though g2, the newest row, was just deleted.
    EXPECT_GT(AddGroup("three"), g2);
}

TEST_P(GatewaysTest, HarvestInsertsThenRefreshesByGroupAndCode) {
    const qint64 group = AddGroup("g");
    const qint64 other = AddGroup("other");
    // Exists looks a code up within one group. Adding the same code to another group must not make
    // it a duplicate.
    EXPECT_FALSE(Products::Exists(*store, group, "c1"));
    AddProduct(group, "c1");
    AddProduct(other, "c1");
    EXPECT_TRUE(Products::Exists(*store, group, "c1"));
    EXPECT_TRUE(Products::Exists(*store, group, "C1")) << "codes compare without regard to case";

    // The fourth field is the code that picks the row. The third becomes ATitle and the fifth
    // ATuiCount. The same code in the other group keeps its title "t".
    Products::Refresh(*store, group, {"d", "i", "new title", "c1", "3", "1", "2"});
    EXPECT_EQ(Column(&Products::List, "ATitle", group), QStringList({"new title"}));
    EXPECT_EQ(Column(&Products::List, "ATuiCount", group), QStringList({"3"}));
    EXPECT_EQ(Column(&Products::List, "ATitle", other), QStringList({"t"}));
}

// Two machines harvesting one group at once (two connections here) add each product once and
// count it once as added; a failure stored after a success never undoes it.
TEST_P(GatewaysTest, TwoWritersHarvestingOneGroupStoreEachProductOnce) {
    const qint64 group = AddGroup("g");
    // Each thread opens its own TStore, so two connections race over the same 60 codes.
    // AddOrRefresh is true only for the call that inserted, so the total across both threads must
    // be exactly 60.
    constexpr int kProducts = 60;
    std::atomic<int> added{0};
    auto harvest = [&] {
        TStore own;
        for (int i = 0; i < kProducts; ++i) {
            const QString code = QString("c%1").arg(i);
            if (Products::AddOrRefresh(own, group, false, {"d", "i", "t", code, "1", "2", "3"})) {
                ++added;
            }
        }
    };
    std::thread first(harvest);
    std::thread second(harvest);
    first.join();
    second.join();
    EXPECT_EQ(added, kProducts);
    EXPECT_EQ(Products::Count(*store), kProducts);

    // A failure stored after a success leaves IsSuccess true.
    const qint64 product = Products::ToFetch(*store, group).front().AId;
    Products::FetchSucceeded(*store, product, "http://s.click/1", "<b>");
    Products::FetchFailed(*store, product);
    EXPECT_TRUE(Products::Find(*store, product)->IsSuccess);
}

TEST_P(GatewaysTest, QuotedValuesAreBoundAndCannotAlterAStatement) {
    const qint64 group = AddGroup("g");
    // Pasted into a statement, this code would match every row. Exists is false before the insert,
    // which shows it is bound as a value.
    const QString code = "x' OR '1'='1";
    AddProduct(group, "plain");
    EXPECT_FALSE(Products::Exists(*store, group, code));
    AddProduct(group, code);
    EXPECT_TRUE(Products::Exists(*store, group, code));
    // Refresh changes only the row with the quoted code, and "plain" keeps its title "t".
    Products::Refresh(*store, group, {"", "", "changed", code, "", "", ""});
    EXPECT_EQ(Column(&Products::List, "ATitle", group), QStringList({"t", "changed"}));

    // The settings key and the account-name filter.
    EXPECT_FALSE(Settings::Find(*store, "XJCK' OR '1'='1").has_value());
    // A save under an injected key matches no row, so both real keys still read empty.
    Settings::Save(*store, "WZLK' OR '1'='1", "it's");
    EXPECT_EQ(Settings::Read(*store, "WZLK"), "");
    EXPECT_EQ(Settings::Read(*store, "XJCK"), "");
    AddAccount(group, "o'brien");
    AddAccount(group, "smith");
    EXPECT_EQ(AccountNames(0, "o'b"), QStringList({"o'brien"}));
    EXPECT_EQ(AccountNames(0, "x' OR '1'='1"), QStringList());
    // The injected filter matches no account name, so both accounts survive the delete.
    Accounts::DeleteListed(*store, 0, "' OR '1'='1");
    EXPECT_EQ(Accounts::Count(*store), 2);
}

TEST_P(GatewaysTest, CodeFetchFeedAndReports) {
    const qint64 group = AddGroup("g");
    const qint64 p1 = AddProduct(group, "c1");
    const qint64 p2 = AddProduct(group, "c2");
    const qint64 p3 = AddProduct(group, "c3");
    AddProduct(AddGroup("other"), "c4");
    // ToFetch returns the group's unprocessed products, newest key first, and leaves out the other
    // group's product.
    EXPECT_EQ(Ids(Products::ToFetch(*store, group)), QList<qint64>({p3, p2, p1}));

    Products::FetchSucceeded(*store, p1, "http://s.click/1", "<b>");
    Products::FetchFailed(*store, p2);
    // Success and failure both mark a product processed, which takes it off the fetch list.
    EXPECT_EQ(Ids(Products::ToFetch(*store, group)), QList<qint64>({p3}));
    const auto fetched = Products::Find(*store, p1);
    EXPECT_EQ(fetched->ATaokeLink, "http://s.click/1");
    EXPECT_EQ(fetched->AHtmlContent, "<b>");
    EXPECT_TRUE(fetched->IsChuli && fetched->IsSuccess);
    const auto failed = Products::Find(*store, p2);
    EXPECT_TRUE(failed->IsChuli);
    EXPECT_FALSE(failed->IsSuccess);
}

TEST_P(GatewaysTest, CollectionTitleTestIgnoresCaseInEveryScript) {
    const qint64 group = AddGroup("g");
    // Titles must match regardless of case in German, Greek and full-width Latin. No partial match
    // counts, and "ß" is not taken as "ss".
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
        // The group is emptied before each case, so only one title is ever stored.
        Articles::Delete(*store, ArticleIds(group));
        AddArticle(group, QString::fromUtf8(c.stored), "http://x");
        EXPECT_EQ(Articles::TitleInGroup(*store, group, QString::fromUtf8(c.looked_up)), c.found)
            << c.stored << " / " << c.looked_up;
        // The same title is not found under another group key.
        EXPECT_FALSE(Articles::TitleInGroup(*store, group + 1, QString::fromUtf8(c.stored)));
    }
}

TEST_P(GatewaysTest, CollectionRefreshesByLinkInTheGroup) {
    const qint64 group = AddGroup("g");
    const qint64 other = AddGroup("h");
    AddArticle(group, "old", "http://a");
    AddArticle(other, "old", "http://a");
    // Refresh picks the row by group and link, so the same link in the other group keeps "old".
    Articles::Refresh(*store, group, "new", "http://a");
    EXPECT_EQ(Column(&Articles::List, "ATitle", group), QStringList({"new"}));
    EXPECT_EQ(Column(&Articles::List, "ATitle", other), QStringList({"old"}));
}

TEST_P(GatewaysTest, ContentFeedAndReports) {
    const qint64 group = AddGroup("g");
    const qint64 a1 = AddArticle(group, "one", "http://1");
    const qint64 a2 = AddArticle(group, "two", "http://2");
    const qint64 a3 = AddArticle(group, "three", "http://3");
    QStringList links;
    // Unlike products, articles to fetch come in ascending key order.
    for (const Articles::TToFetch& article : Articles::ToFetch(*store, group)) {
        links << article.ALink;
    }
    EXPECT_EQ(links, QStringList({"http://1", "http://2", "http://3"}));
    Articles::ContentStored(*store, a1);
    Articles::ContentStored(*store, a2);
    // ContentStored sets processed, posted and success. ContentFailed sets processed only, and
    // either one takes the article off the fetch list.
    Articles::ContentFailed(*store, a3);
    EXPECT_TRUE(Articles::ToFetch(*store, group).empty());
    for (const qint64 stored : {a1, a2}) {
        const auto row = Articles::Find(*store, stored);
        EXPECT_TRUE(row->IsChuli && row->IsPost && row->IsSuccess);
    }
    const auto failed = Articles::Find(*store, a3);
    EXPECT_TRUE(failed->IsChuli);
    EXPECT_FALSE(failed->IsPost || failed->IsSuccess);
}

TEST_P(GatewaysTest, CodeGenerationReadsTheTickedProductsInKeyOrderAndStoresTheCode) {
    const qint64 group = AddGroup("g");
    const qint64 p1 = AddProduct(group, "c1");
    AddProduct(group, "c2");
    const qint64 p3 = AddProduct(group, "c3");
    // Some returns each found key once, in ascending order, whatever order or repeats it was
    // given. Missing reports each absent key once.
    EXPECT_EQ(Ids(Products::Some(*store, {p3, p1, p3})), QList<qint64>({p1, p3}));
    EXPECT_EQ(Products::Missing(*store, {p3, 999, p1, 999}), QList<qint64>({999}));
    const qint64 code = Codes::Add(*store, group, "code", "<table></table>");
    EXPECT_EQ(Column(&Codes::List, "TCode", group), QStringList({"<table></table>"}));
    // A new code starts with IsUsed 0.
    EXPECT_EQ(Column(&Codes::List, "IsUsed", group), QStringList({"0"}));
    EXPECT_EQ(Codes::Find(*store, code)->Gid, group);
}

TEST_P(GatewaysTest, PublishingChoosesUnpostedArticlesAndRandomProducts) {
    const qint64 group = AddGroup("g");
    const qint64 alice = AddAccount(group, "alice");
    const qint64 bob = AddAccount(group, "bob");
    AddAccount(group, "idle", /*active=*/false);
    AddAccount(AddGroup("other"), "carol");
    QStringList active;
    // Only active accounts of the group are listed, in key order.
    for (const Accounts::TActiveAccount& account : Accounts::Active(*store, group)) {
        active << account.UserName;
    }
    EXPECT_EQ(active, QStringList({"alice", "bob"}));

    QList<qint64> publishable;
    for (int i = 0; i < 40; ++i) {
        const qint64 id = AddArticle(group, QString("a%1").arg(i), "http://x");
        // Articles with i equal to 3, 7, 11 and so on stay unprocessed, so 30 of 40 are
        // publishable. The check with a count of 1000 shows unprocessed articles are never
        // offered: it gets 30 - 2 = 28.
        if (i % 4 != 3) {
            Articles::ContentStored(*store, id);
            publishable << id;
        }
    }
    auto unposted = [&](qint64 account, int count, bool random) {
        QList<qint64> ids;
        for (const Articles::TUnposted& article :
             Articles::Unposted(*store, account, count, random)) {
            ids << article.AId;
        }
        return ids;
    };
    EXPECT_EQ(unposted(alice, 5, false), publishable.mid(0, 5));
    // Marks belong to an account: alice's two marks shift her list by two, while bob still starts
    // from the first article.
    PostingMarks::Mark(*store, publishable[0], alice);
    PostingMarks::Mark(*store, publishable[1], alice);
    EXPECT_EQ(PostingMarks::Of(*store, alice), publishable.mid(0, 2));
    EXPECT_EQ(unposted(alice, 3, false), publishable.mid(2, 3));
    EXPECT_EQ(unposted(bob, 3, false), publishable.mid(0, 3));
    EXPECT_EQ(unposted(alice, 1000, false).size(), publishable.size() - 2);

    // A pair is taken while it is claimed and once it is posted; a released claim frees it.
    const QList<qint64> firstFour = publishable.mid(0, 4);
    const auto taken = [&](qint64 account) {
        return PostingMarks::TakenAmong(*store, firstFour, account);
    };
    // TakenAmong returns those of the given keys that the account has marked or claimed.
    EXPECT_EQ(taken(alice), QSet<qint64>({publishable[0], publishable[1]}));
    // A claim takes the pair even before it is posted. Releasing it with a reason frees it again.
    const auto claim = PostingMarks::Claim(*store, publishable[2], alice, 0, "a2");
    ASSERT_TRUE(claim);
    EXPECT_EQ(taken(alice), QSet<qint64>({publishable[0], publishable[1], publishable[2]}));
    EXPECT_EQ(taken(bob), QSet<qint64>()) << "another account's pairs";
    EXPECT_EQ(PostingMarks::TakenAmong(*store, {publishable[2]}, alice),
              QSet<qint64>({publishable[2]}));
    EXPECT_EQ(PostingMarks::TakenAmong(*store, {}, alice), QSet<qint64>());
    PostingMarks::Release(*store, *claim, "refused");
    EXPECT_EQ(taken(alice), QSet<qint64>({publishable[0], publishable[1]}));

    // The random order differs from one execution to the next and still honours the count.
    QSet<QString> orders;
    // Ten random draws of 10 out of 30 articles must produce at least two different orders, and
    // every key drawn must be publishable.
    for (int i = 0; i < 10; ++i) {
        const QList<qint64> ids = unposted(bob, 10, true);
        EXPECT_EQ(ids.size(), 10);
        QStringList text;
        for (qint64 id : ids) {
            EXPECT_TRUE(publishable.contains(id));
            text << QString::number(id);
        }
        orders.insert(text.join(','));
    }
    EXPECT_GT(orders.size(), 1);

    // Only processed, successful products are drawn.
    const qint64 good1 = AddProduct(group, "g1");
    const qint64 good2 = AddProduct(group, "g2");
    const qint64 failed = AddProduct(group, "f");
    AddProduct(group, "new");
    Products::FetchSucceeded(*store, good1, "l", "h");
    Products::FetchSucceeded(*store, good2, "l", "h");
    Products::FetchFailed(*store, failed);
    QSet<qint64> drawn;
    // The failed and the never-fetched products are never drawn. Asking for 10 when 2 qualify
    // returns just those 2.
    for (const qint64 id : Ids(Products::Random(*store, 10))) {
        drawn.insert(id);
    }
    EXPECT_EQ(drawn, QSet<qint64>({good1, good2}));
    // The count limits the draw: asking for 1 of 2 gives exactly one.
    EXPECT_EQ(Products::Random(*store, 1).size(), 1u);
}

// A claim opens its attempt's history entry; each of its ends writes the entry's outcome, and
// the confirmation the posting mark. An attempt whose claim the user decided meanwhile ends
// nothing: its end raises and the user's decision stands.
TEST_P(GatewaysTest, AClaimsEndsWriteTheHistoryAndTheMark) {
    const qint64 group = AddGroup("g");
    const qint64 account = AddAccount(group, "alice", true, 1);
    enum class TEnd { Confirm, Release, LeaveUnknown, ConfirmAfterUsersRelease };
    const struct {
        TEnd end;
        const char* outcome;  // the history's, once the attempt ended
        const char* reason;
        bool marked;
        bool openClaim;
        bool raises;
    } cases[] = {
        {TEnd::Confirm, "posted", "", true, false, false},
        {TEnd::Release, "failed", "refused", false, false, false},
        {TEnd::LeaveUnknown, "unknown", "cut", false, true, false},
        {TEnd::ConfirmAfterUsersRelease, "unknown", "用户决定重新发布", false, false, true},
    };
    // Each claim's HId must exceed the one before it, so no attempt reuses an entry.
    qint64 lastHId = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.end));
        const qint64 article = AddArticle(group, "t", "http://t");
        const std::optional<PostingMarks::TAttempt> attempt =
            PostingMarks::Claim(*store, article, account, 1, "标题");
        ASSERT_TRUE(attempt);
        EXPECT_EQ(attempt->Article, article);
        EXPECT_EQ(attempt->Account, account);
        EXPECT_GT(attempt->HId, lastHId) << "every attempt has an entry of its own";
        lastHId = attempt->HId;
        EXPECT_FALSE(PostingMarks::Claim(*store, article, account, 1, "标题")) << "claimed once";
        // Finds this attempt's row in the account's history. If it is absent, the test is failed
        // and an empty row is returned so the checks can continue.
        auto entry = [&] {
            for (const PostingMarks::THistoryRow& row : PostingMarks::History(*store, account)) {
                if (row.HId == attempt->HId) {
                    return row;
                }
            }
            ADD_FAILURE() << "no history entry " << attempt->HId;
            return PostingMarks::THistoryRow{};
        };
        // A fresh entry records the article, blog type, title and this machine. Its outcome is
        // "unknown", with a start time and no end time.
        const PostingMarks::THistoryRow started = entry();
        EXPECT_EQ(started.QAId, article);
        EXPECT_EQ(started.BlogType, 1);
        EXPECT_EQ(started.Title, "标题");
        EXPECT_EQ(started.Machine, PostingMarks::MachineName());
        EXPECT_EQ(started.Outcome, "unknown");
        EXPECT_FALSE(started.Started.isEmpty());
        EXPECT_TRUE(started.Ended.isEmpty());

        bool raised = false;
        try {
            switch (c.end) {
                case TEnd::Confirm:
                    PostingMarks::Confirm(*store, *attempt);
                    break;
                case TEnd::Release:
                    PostingMarks::Release(*store, *attempt, c.reason);
                    break;
                case TEnd::LeaveUnknown:
                    PostingMarks::LeaveUnknown(*store, *attempt, c.reason);
                    break;
                case TEnd::ConfirmAfterUsersRelease:
                    // Left unknown by a run the user thought ended, released by the user, and
                    // then confirmed by the attempt after all.
                    PostingMarks::LeaveUnknown(*store, *attempt, "");
                    // After LeaveUnknown the claim is the last in Unknown's list. ReleaseUnknown
                    // on its CId is the user's decision, and the later Confirm must then raise.
                    ASSERT_TRUE(PostingMarks::ReleaseUnknown(
                        *store, PostingMarks::Unknown(*store).back().CId));
                    PostingMarks::Confirm(*store, *attempt);
                    break;
            }
        } catch (const StoreError&) {
            raised = true;
        }
        EXPECT_EQ(raised, c.raises);
        const PostingMarks::THistoryRow ended = entry();
        // In the last case the outcome stays "unknown" and the reason is the one ReleaseUnknown
        // wrote, not one the attempt gave.
        EXPECT_EQ(ended.Outcome, c.outcome);
        EXPECT_EQ(ended.Reason, c.reason);
        EXPECT_FALSE(ended.Ended.isEmpty());
        // Only Confirm sets the mark. LeaveUnknown keeps the claim open, so the pair stays taken,
        // while Release frees it.
        EXPECT_EQ(PostingMarks::Of(*store, account).contains(article), c.marked);
        EXPECT_EQ(PostingMarks::TakenAmong(*store, {article}, account).contains(article),
                  c.marked || c.openClaim);
        bool open = false;
        // The list Unknown gives with true holds this pair only in the LeaveUnknown case.
        for (const PostingMarks::TOpenClaim& claim : PostingMarks::Unknown(*store, true)) {
            open = open || (claim.QAId == article && claim.UId == account);
        }
        EXPECT_EQ(open, c.openClaim);
    }
}

// The descriptions of the products a post draws come in one read, each by its key.
TEST_P(GatewaysTest, TextsOfSeveralRecordsAtOnce) {
    // The file store keeps texts in side folders, so the layout must exist before saving.
    AppFolder::CreateLayout();
    Texts::Save(*store, Texts::TKind::Detail, 1, "第一");
    Texts::Save(*store, Texts::TKind::Detail, 3, "第三");
    Texts::Save(*store, Texts::TKind::Article, 2, "文章");
    // FindAll returns one entry for each requested key. Key 2 has only an article text, so it
    // reads as an empty description.
    const QHash<qint64, QString> texts = Texts::FindAll(*store, Texts::TKind::Detail, {1, 2, 3});
    EXPECT_EQ(texts.size(), 3);
    // Kept as a side file keeps them, lines ending in CR LF.
    EXPECT_EQ(texts.value(1).trimmed(), "第一");
    EXPECT_EQ(texts.value(2), "") << "an article's text is not a description";
    EXPECT_EQ(texts.value(3).trimmed(), "第三");
    // An empty key list gives an empty hash.
    EXPECT_TRUE(Texts::FindAll(*store, Texts::TKind::Detail, {}).isEmpty());
}

TEST_P(GatewaysTest, SelectorsListInKeyOrder) {
    const qint64 group = AddGroup("g");
    const qint64 rule = Rules::Add(*store, "rule", "|ATitle|");
    ASSERT_EQ(Rules::All(*store).size(), 1);
    EXPECT_EQ(Rules::All(*store)[0].RName, "rule");
    EXPECT_EQ(Rules::All(*store)[0].RCode, "|ATitle|");
    EXPECT_EQ(Rules::Find(*store, rule)->RName, "rule");
    // Find gives an empty optional for a key with no row, for rules and groups alike.
    EXPECT_FALSE(Rules::Find(*store, rule + 1).has_value());
    EXPECT_EQ(Groups::Find(*store, group)->GName, "g");
    EXPECT_FALSE(Groups::Find(*store, group + 1).has_value());
}

TEST_P(GatewaysTest, GroupTreeCommands) {
    const qint64 g1 = AddGroup("first");
    const qint64 g2 = AddGroup("  second ");
    EXPECT_GT(g2, g1);
    // Names are trimmed when added. NewGroupName(2) must give the name ending in #3.
    EXPECT_EQ(Groups::Find(*store, g2)->GName, "second") << "names are trimmed";
    EXPECT_EQ(Groups::NewGroupName(2), "新建分组#3");

    Groups::Rename(*store, g2, "renamed");
    QStringList names;
    for (const Groups::TGroupRow& row : Groups::All(*store)) {
        names << row.GName;
    }
    EXPECT_EQ(names, QStringList({"first", "renamed"}));

    // Deleting a group takes its products only; articles, codes, accounts and marks stay.
    AddProduct(g2, "p");
    AddProduct(g1, "q");
    const qint64 article = AddArticle(g2, "a", "http://a");
    Codes::Add(*store, g2, "t", "c");
    const qint64 account = AddAccount(g2, "u");
    PostingMarks::Mark(*store, article, account);
    // Deleting a group takes its products only, so g1's product remains. The article, code and
    // account stay under the deleted group's key.
    Groups::Delete(*store, g2);
    EXPECT_EQ(Groups::Count(*store), 1);
    EXPECT_EQ(Products::Count(*store), 1);
    EXPECT_EQ(ArticleIds(g2), QList<qint64>({article}));
    EXPECT_EQ(Column(&Codes::List, "TTitle", g2), QStringList({"t"}));
    EXPECT_EQ(AccountNames(0, ""), QStringList({"u"}));

    Articles::Delete(*store, {article});
    Accounts::DeleteAccount(*store, account);
    // Deleting the article and the account still leaves their posting mark.
    EXPECT_EQ(PostingMarks::Count(*store), 1) << "posting marks outlive their article and account";
}

TEST_P(GatewaysTest, ProductAndArticleDeletions) {
    const qint64 group = AddGroup("g");
    const qint64 other = AddGroup("h");
    const qint64 ok = AddProduct(group, "ok");
    AddProduct(group, "bad");
    AddProduct(other, "bad elsewhere");
    Products::FetchSucceeded(*store, ok, "l", "h");
    // DeleteFailed removes every product of the group that has not succeeded, the never-fetched
    // "bad" included. The other group's product is checked after DeleteAll.
    Products::DeleteFailed(*store, group);
    EXPECT_EQ(Column(&Products::List, "AId", group), QStringList({QString::number(ok)}));
    Products::DeleteAll(*store, group);
    EXPECT_TRUE(Column(&Products::List, "AId", group).isEmpty());
    EXPECT_EQ(Column(&Products::List, "AId", other).size(), 1);

    QList<qint64> articles;
    for (int i = 0; i < 5; ++i) {
        articles << AddArticle(group, QString("a%1").arg(i), "http://a");
    }
    Articles::Delete(*store, {articles[1], articles[3]});
    EXPECT_EQ(ArticleIds(group), QList<qint64>({articles[0], articles[2], articles[4]}));
    // An empty key list deletes nothing.
    Articles::Delete(*store, {});
    EXPECT_EQ(Articles::Count(*store), 3);

    Codes::Delete(*store, Codes::Add(*store, group, "t", "c"));
    EXPECT_EQ(Codes::Count(*store), 0);
    Rules::Delete(*store, Rules::Add(*store, "r", "c"));
    EXPECT_TRUE(Rules::All(*store).isEmpty());
}

TEST_P(GatewaysTest, EditorSaves) {
    const qint64 group = AddGroup("g");
    const qint64 product = AddProduct(group, "c");
    EXPECT_TRUE(Products::Save(*store, product, "t2", "<div>h</div>", "i2", "l2"));
    EXPECT_EQ(Products::Find(*store, product)->AHtmlContent, "<div>h</div>");
    // Save reports false for a key with no row and changes nothing.
    EXPECT_FALSE(Products::Save(*store, product + 1, "t", "h", "i", "l"));

    const qint64 rule = Rules::Add(*store, "rule", "x");
    EXPECT_TRUE(Rules::Save(*store, rule, "rule 2", "y"));
    EXPECT_EQ(Column(&Rules::List, "RName"), QStringList({"rule 2"}));
    EXPECT_FALSE(Rules::Save(*store, rule + 1, "r", "c"));

    const qint64 code = Codes::Add(*store, group, "t", "c");
    EXPECT_TRUE(Codes::Save(*store, code, "t2", "c2"));
    EXPECT_EQ(Column(&Codes::List, "TCode", group), QStringList({"c2"}));
}

TEST_P(GatewaysTest, AccountListFilters) {
    const qint64 g1 = AddGroup("g1");
    const qint64 g2 = AddGroup("g2");
    AddAccount(g1, "Alice");
    AddAccount(g1, "bob");
    AddAccount(g2, "ALICIA");
    AddAccount(g2, "Ärzte");
    AddAccount(g2, "100%real");
    // The name filter ignores case, also for "Ä", and matches anywhere in the name. "%" and "_"
    // are taken literally, so "_" finds nobody. CountListed must agree with the list for every
    // case.
    struct Case {
        qint64 group;
        const char* name;
        QStringList expected;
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
        EXPECT_EQ(Accounts::CountListed(*store, c.group, QString::fromUtf8(c.name)),
                  c.expected.size());
    }

    // DeleteListed uses the same filter: "ALI" in g2 removes only ALICIA, and Alice in g1 stays.
    // An empty name in g1 then removes all of g1's accounts.
    Accounts::DeleteListed(*store, g2, "ALI");
    EXPECT_EQ(AccountNames(0, ""), QStringList({"Alice", "bob", "Ärzte", "100%real"}));
    Accounts::DeleteListed(*store, g1, "");
    EXPECT_EQ(AccountNames(0, ""), QStringList({"Ärzte", "100%real"}));
}

TEST_P(GatewaysTest, SettingsReadAndSave) {
    const QString library = "好|*|很好\r\n快|*|迅速";
    Settings::Save(*store, "XJCK", library);
    EXPECT_EQ(Settings::Read(*store, "XJCK"), library);
    EXPECT_EQ(Settings::Read(*store, "wzlk"), "") << "keys compare without regard to case";
    // A missing row reads as nothing and saving it changes nothing.
    Settings::Save(*store, "NOPE", "x");
    EXPECT_FALSE(Settings::Find(*store, "NOPE").has_value());
}

TEST_P(GatewaysTest, StatementFailuresRaiseStoreError) {
    // Running kAddGroup with its parameter unbound raises StoreError.
    EXPECT_THROW(TStatement(*store, Sql::kAddGroup).Exec(), StoreError) << "an unbound parameter";
    AddGroup("g");
    TStatement groups(*store, Sql::kGroups);
    groups.Open();
    // An unknown column name raises, both on a statement and through the Column helper.
    EXPECT_THROW(groups.FieldByName("NoSuchColumn"), StoreError);
    EXPECT_THROW(Column(&Products::List, "NoSuchColumn", qint64(1)), StoreError);
}

// A column is found by its name in any case, on every run of a statement prepared once; of
// two columns whose names differ only in case, the last is found whatever the spelling.
TEST_P(GatewaysTest, ColumnsAreFoundByNameInAnyCaseOnEveryRun) {
    const qint64 first = AddGroup("甲");
    const qint64 second = AddGroup("乙");
    for (const qint64 group : {first, second}) {
        SCOPED_TRACE(group);
        // Six columns come back. gid2 and GID2 differ only in case, so every spelling must find
        // the last one, -GId.
        TStatement q(*store,
                     "SELECT GId,GName,GName AS gname2,GId+1 AS Next,GId AS gid2,-GId AS GID2 "
                     "FROM Q_TaokeGroup WHERE GId = :GId");
        q.Bind("GId", group).Open();
        ASSERT_FALSE(q.Eof());
        for (const char* name : {"GId", "gid", "GID"}) {
            EXPECT_EQ(q.FieldByName(name).toLongLong(), group) << name;
        }
        EXPECT_EQ(q.FieldByName("gname").toString(), group == first ? "甲" : "乙");
        EXPECT_EQ(q.FieldByName("GNAME2").toString(), q.FieldByName("GName").toString());
        EXPECT_EQ(q.FieldByName("next").toLongLong(), group + 1);
        for (const char* name : {"gid2", "GID2", "Gid2"}) {
            EXPECT_EQ(q.FieldByName(name).toLongLong(), -group) << name;
        }
        // A name that only starts like a column is not matched.
        EXPECT_THROW(q.FieldByName("GIdd"), StoreError);
        EXPECT_EQ(q.FieldNames().size(), 6);
    }
}

// The tests on this fixture cover only the SQLite store file, with its schema upgrades, query
// plans and connection reuse.
class SqliteStoreTest : public StoreFixture {
  protected:
    qint64 AddArticle(qint64 group, const QString& title, const QString& link) {
        return Articles::Add(*store, group, title, link);
    }
};

TEST(StoreFile, AnUnreadableDatabaseFailsEveryCall) {
    TempDataFolder folder;
    QDir().mkpath(AppFolder::File("db"));
    QFile file(StoreConnection::DatabasePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // 8192 bytes of 'x' stand where the database file belongs. Both calls must raise, so a failed
    // open is not followed by a later success.
    file.write(QByteArray(8192, 'x'));
    file.close();
    TStore store;
    for (int i = 0; i < 2; ++i) {
        EXPECT_THROW(Groups::All(store), StoreError);
    }
}

TEST(StoreFile, AnImpossibleDataFolderFailsEveryCall) {
    TempDataFolder folder;
    // "db" is a plain file, so the store cannot be created under it.
    QFile blocker(AppFolder::File("db"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    TStore store;
    EXPECT_THROW(Rules::All(store), StoreError);
}

// A store made before the claims existed: it gets them on opening, its posting marks merged into
// one a pair, and nothing it held is lost.
TEST_F(SqliteStoreTest, AnEarlierStoreGetsTheClaimsAndItsDoubledMarksMerged) {
    const qint64 group = AddGroup("g");
    const qint64 article = AddArticle(group, "a", "http://a");
    store.reset();
    // An earlier store is made by dropping the claim tables and the unique index on marks. The
    // marks then get (1,7) three times, plus (2,7) and (1,8). On reopening, the duplicates merge
    // into 3 distinct pairs.
    SqliteTool(
        "DROP TABLE Q_PostClaims; DROP TABLE Q_PostHistory; DROP INDEX UX_AUMapping; "
        "INSERT INTO Q_AUMapping(QAId,UId) VALUES(1,7),(1,7),(1,7),(2,7),(1,8);");
    store = std::make_unique<TStore>();
    EXPECT_TRUE(Schema::Tables(*store).contains("Q_PostClaims"));
    EXPECT_EQ(PostingMarks::Count(*store), 3);
    EXPECT_EQ(PostingMarks::Of(*store, 7), QList<qint64>({1, 2}));
    EXPECT_EQ(Articles::Find(*store, article)->ATitle, "a");
    // The marked pair (1,7) cannot be claimed, while the unmarked (1,9) can be claimed once.
    EXPECT_FALSE(PostingMarks::Claim(*store, 1, 7, 0, "a")) << "a marked pair is not claimed";
    EXPECT_TRUE(PostingMarks::Claim(*store, 1, 9, 0, "a"));
    EXPECT_FALSE(PostingMarks::Claim(*store, 1, 9, 0, "a")) << "nor a claimed one";
}

// A group's long lists come in key order from an index, without copying every row into a sorter
// first; a store made before the index gets it on opening.
TEST_F(SqliteStoreTest, AGroupsListsNeedNoSorter) {
    AddGroup("g");
    store.reset();
    // Dropping both group indexes and reopening must bring them back, as the plans below show.
    SqliteTool("DROP INDEX IX_Aticles_GroupKey; DROP INDEX IX_QAticles_GroupKey;");
    store = std::make_unique<TStore>();
    EXPECT_EQ(Groups::All(*store).size(), 1);
    store.reset();
    for (QString sql : {QString(Sql::kProductList), QString(Sql::kArticleList)}) {
        // ":GId" is replaced with the literal 1 so the sqlite tool can plan the statement without
        // bindings. The plan must use an index named GroupKey and no temporary B-tree for
        // ordering.
        const QString plan = SqliteTool("EXPLAIN QUERY PLAN " + sql.replace(":GId", "1") + ";");
        EXPECT_TRUE(plan.contains("GroupKey")) << plan.toStdString();
        EXPECT_FALSE(plan.contains("TEMP B-TREE")) << plan.toStdString();
    }
}

// A store takes up the connection a store of the same file left, with what was prepared on it,
// as long as the file, its schema and the settings are those it was opened with; and it sees
// the file as it is now.
TEST_F(SqliteStoreTest, AStoreTakesUpTheLastOnesConnectionWhileTheFileStaysTheSame) {
    AddGroup("g");
    const QString first = store->ConnectionName();
    store.reset();
    const struct {
        const char* change;
        std::function<void()> make;
        bool takenUp;
        int groups;  // what the next store lists
    } cases[] = {
        {"nothing", [] {}, true, 1},
        {"a row written by another program",
         [] { SqliteTool("INSERT INTO Q_TaokeGroup(GName) VALUES('h');"); }, true, 2},
        {"a side folder removed",
         [] { ASSERT_TRUE(QDir(AppFolder::File("Aticles")).removeRecursively()); }, true, 2},
        {"the schema changed by another program", [] { SqliteTool("CREATE TABLE Other(x);"); },
         false, 2},
        {"the file put in another's place",
         [] {
             // Removing the file together with its WAL and shared-memory files makes the next
             // store start from an empty database.
             for (const char* end : {"", "-wal", "-shm"}) {
                 QFile::remove(StoreConnection::DatabasePath() + end);
             }
         },
         false, 0},
    };
    QString last = first;
    for (const auto& c : cases) {
        c.make();
        store = std::make_unique<TStore>();
        EXPECT_EQ(Groups::All(*store).size(), c.groups) << c.change;
        // A store reuses the last connection exactly when the name is unchanged. Either way, a
        // removed Aticles folder must exist again afterwards.
        EXPECT_EQ(store->ConnectionName() == last, c.takenUp) << c.change;
        EXPECT_TRUE(QDir(AppFolder::File("Aticles")).exists()) << c.change;
        last = store->ConnectionName();
        store.reset();
    }

    // Opened read-only, a store has a connection of its own, and keeps from writing.
    StoreConnection::SetReadOnly(true);
    store = std::make_unique<TStore>();
    EXPECT_EQ(Groups::All(*store).size(), 0);
    // A read-only store gets a fresh connection and refuses to add a group.
    EXPECT_NE(store->ConnectionName(), last);
    EXPECT_THROW(Groups::Add(*store, "x"), StoreError);
    store.reset();
    StoreConnection::SetReadOnly(false);

    // Taken up on another thread; a connection left inside a transaction is closed, not kept.
    std::thread([&last] {
        TStore other;
        EXPECT_TRUE(Groups::Add(other, "k").has_value());
        EXPECT_EQ(other.ConnectionName(), last);
        // The transaction is left open on this connection, so the next store on the main thread
        // must get another one. The group "k" was committed before BEGIN, hence one group.
        TStatement(other, "BEGIN").Exec();
        last = other.ConnectionName();
    }).join();
    store = std::make_unique<TStore>();
    EXPECT_EQ(Groups::All(*store).size(), 1);
    EXPECT_NE(store->ConnectionName(), last);
}

// A connection opened read-only is not taken up by a store that may write, even when the
// setting changed while its store was alive.
TEST_F(SqliteStoreTest, AReadOnlyConnectionIsNotTakenUpForWriting) {
    AddGroup("g");
    store.reset();
    StoreConnection::SetReadOnly(true);
    store = std::make_unique<TStore>();
    EXPECT_EQ(Groups::All(*store).size(), 1);
    // The setting is switched back while the read-only store is still alive, yet the next store
    // must not reuse its connection, so Add succeeds.
    StoreConnection::SetReadOnly(false);
    store.reset();
    store = std::make_unique<TStore>();
    EXPECT_NO_THROW(Groups::Add(*store, "h"));
}

// A connection to a database file that is no longer there is not kept open once no store uses
// it: it holds the removed file (and its space) for nobody.
TEST_F(SqliteStoreTest, NoConnectionHoldsARemovedDatabaseFile) {
    AddGroup("g");
    store.reset();
    for (const char* end : {"", "-wal", "-shm"}) {
        QFile::remove(StoreConnection::DatabasePath() + end);
    }
    store = std::make_unique<TStore>();
    EXPECT_EQ(Groups::All(*store).size(), 0);
    store.reset();
    // Counts this process's file descriptors whose /proc link names the database path and ends in
    // " (deleted)". None may remain after the store is released.
    int held = 0;
    const QDir fds("/proc/self/fd");
    const auto filter = QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot;
    for (const QString& fd : fds.entryList(filter)) {
        char target[4096];
        const ssize_t n = ::readlink(("/proc/self/fd/" + fd).toLocal8Bit().constData(), target,
                                     sizeof target - 1);
        if (n > 0) {
            const QString link = QString::fromLocal8Bit(target, n);
            held += link.startsWith(StoreConnection::DatabasePath()) && link.endsWith(" (deleted)");
        }
    }
    EXPECT_EQ(held, 0);
}

// The file stays an ordinary SQLite database that other tools read.
TEST_F(SqliteStoreTest, TheSqliteToolReadsTheStore) {
    const qint64 group = AddGroup("g");
    AddArticle(group, "Title", "http://a");
    AddProduct(group, "c1");
    // The tool prints one line per result. The second SELECT finds the article with 'TITLE'
    // although it was stored as 'Title'.
    EXPECT_EQ(SqliteTool("SELECT COUNT(*) FROM Q_Aticles; "
                         "SELECT AId FROM Q_QAticles WHERE ATitle = 'TITLE';"),
              "1\n1\n");
}

// Instantiates every GatewaysTest case once for each engine.
VELTRO_ON_EVERY_ENGINE(GatewaysTest);

}  // namespace
