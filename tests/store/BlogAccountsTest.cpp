/*
 * Tests the blog-account gateway in Accounts against the fixture's store. Accounts are added
 * through SaveAccount with a zero key, then listed, read back, saved again and deleted. The list
 * statement is filtered by a group, where zero takes every group, and by a name search. Its
 * password column holds kMaskedPassword on every row. ReadAccount is the path that returns the
 * password as stored, and it raises ConversionError when the stored column is not in the scrambled
 * form it expects.
 */
#include <QList>

#include "store/Accounts.h"
#include "store/TextFunctions.h"
#include "tests/store/StoreFixture.h"

namespace {

class BlogAccountsTest : public StoreFixture {
  protected:
    // A zero key makes SaveAccount insert, and the new key is returned. The account has blog type
    // 0, an empty title and is active.
    qint64 Add(qint64 group, const QString& name, const QString& password = "p") {
        return Accounts::SaveAccount(*store, {0, group, 0, name, password, "", true});
    }
    // A group of 0 and an empty search put no filter on the list, so this gives every account's
    // name in the order the list returns them.
    QStringList Names() { return Column(&Accounts::List, "BlogUserName", qint64(0), QString()); }
};

TEST_F(BlogAccountsTest, TheListStatementMasksEveryPassword) {
    const qint64 g1 = AddGroup("g1");
    const qint64 g2 = AddGroup("g2");
    Add(g1, "abc", "secret");
    Add(g1, "zzz", "");
    Add(g2, "xabc", "密码");
    struct TCase {
        qint64 Group;
        const char* Search;
        QStringList Names;
    };
    // The search ignores case and matches anywhere in the name, so "ABC" finds both "abc" and
    // "xabc". A quote in the search finds nothing and does not break the statement.
    const TCase cases[] = {
        {0, "", {"abc", "zzz", "xabc"}}, {g1, "", {"abc", "zzz"}}, {0, "ABC", {"abc", "xabc"}},
        {g2, "abc", {"xabc"}},           {0, "it's", {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Search);
        const QString search = c.Search;
        EXPECT_EQ(Column(&Accounts::List, "BlogUserName", c.Group, search), c.Names);
        // The masked column is checked for the same filters: an empty password and a non-Latin one
        // mask alike, so the counts must match the names.
        const QStringList passwords = Column(&Accounts::List, "BlogPassWord", c.Group, search);
        EXPECT_EQ(passwords.size(), c.Names.size());
        for (const QString& password : passwords) {
            EXPECT_EQ(password, Accounts::kMaskedPassword);
        }
    }
}

TEST_F(BlogAccountsTest, AnAccountIsReadAsStoredWithItsPasswordInTheClear) {
    const qint64 g = AddGroup("g");
    const Accounts::TAccount saved{0, g, 1, "user", "密 码=1", "标题", false};
    const qint64 uid = Accounts::SaveAccount(*store, saved);
    const auto read = Accounts::ReadAccount(*store, uid);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->UId, uid);
    EXPECT_EQ(read->Group, g);
    EXPECT_EQ(read->BlogType, 1);
    EXPECT_EQ(read->UserName, "user");
    EXPECT_EQ(read->Password, "密 码=1");
    EXPECT_EQ(read->Title, "标题");
    EXPECT_FALSE(read->Active);
    // A key with no row gives an empty optional rather than raising.
    EXPECT_FALSE(Accounts::ReadAccount(*store, uid + 1).has_value());

    // Another program wrote something that is not a scrambled password.
    SqliteTool("UPDATE Q_BlogUsers SET BlogPassWord = 'not hex'");
    // Only a stored password that cannot be unscrambled raises; a missing row does not.
    EXPECT_THROW(Accounts::ReadAccount(*store, uid), ConversionError);
}

TEST_F(BlogAccountsTest, SavingAnAccountDeletedMeanwhileStoresNothing) {
    const qint64 g = AddGroup("g");
    Accounts::TAccount account{0, g, 0, "u", "p", "", true};
    account.UId = Accounts::SaveAccount(*store, account);
    Accounts::DeleteAccount(*store, account.UId);
    account.Title = "changed";
    // A nonzero key whose row is gone makes SaveAccount return 0 and insert nothing, so the count
    // stays 0.
    EXPECT_EQ(Accounts::SaveAccount(*store, account), 0);
    EXPECT_EQ(Accounts::Count(*store), 0);
    // Setting the key back to 0 turns the same data into an insert.
    account.UId = 0;
    EXPECT_GT(Accounts::SaveAccount(*store, account), 0) << "added anew";
    ASSERT_EQ(Accounts::Count(*store), 1);
    EXPECT_EQ(Column(&Accounts::List, "BlogTitle", qint64(0), QString()), QStringList({"changed"}));
}

TEST_F(BlogAccountsTest, DeletingAccountsByKeyTakesExactlyThose) {
    const qint64 g = AddGroup("g");
    const qint64 a = Add(g, "a");
    const qint64 b = Add(g, "b");
    Add(g, "c");
    struct TCase {
        QList<qint64> Keys;
        QStringList Left;
    };
    // The cases run in order on one store. An empty list deletes nothing, an unknown key beside a
    // known one is ignored, and each step leaves what earlier steps left.
    const TCase cases[] = {
        {{}, {"a", "b", "c"}},
        {{b, b + 100}, {"a", "c"}},
        {{a}, {"c"}},
    };
    for (const TCase& c : cases) {
        Accounts::DeleteAccounts(*store, c.Keys);
        EXPECT_EQ(Names(), c.Left);
    }
}

}  // namespace
