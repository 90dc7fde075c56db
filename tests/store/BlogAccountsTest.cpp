#include <QList>

#include "store/Accounts.h"
#include "store/TextFunctions.h"
#include "tests/store/StoreFixture.h"

namespace {

class BlogAccountsTest : public StoreFixture {
  protected:
    qint64 Add(qint64 group, const QString& name, const QString& password = "p") {
        return Accounts::SaveAccount(*dm, {0, group, 0, name, password, "", true});
    }
    QVariantList Names() { return Column(Sql::AccountList(0, false), "BlogUserName"); }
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
        QVariantList Names;
    };
    const TCase cases[] = {
        {0, "", {"abc", "zzz", "xabc"}}, {g1, "", {"abc", "zzz"}}, {0, "ABC", {"abc", "xabc"}},
        {g2, "abc", {"xabc"}},           {0, "it's", {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Search);
        const QString search = c.Search;
        const QString sql = Accounts::ListStatement(c.Group, !search.isEmpty());
        Params params = {{"BlogUserNamePart", Sql::LikeContains(search)}};
        EXPECT_EQ(Column(sql, "BlogUserName", search.isEmpty() ? Params{} : params), c.Names);
        for (const QVariant& password :
             Column(sql, "BlogPassWord", search.isEmpty() ? Params{} : params)) {
            EXPECT_EQ(password.toString(), Accounts::kMaskedPassword);
        }
    }
}

TEST_F(BlogAccountsTest, AnAccountIsReadAsStoredWithItsPasswordInTheClear) {
    const qint64 g = AddGroup("g");
    const Accounts::TAccount saved{0, g, 1, "user", "密 码=1", "标题", false};
    const qint64 uid = Accounts::SaveAccount(*dm, saved);
    const auto read = Accounts::ReadAccount(*dm, uid);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->UId, uid);
    EXPECT_EQ(read->Group, g);
    EXPECT_EQ(read->BlogType, 1);
    EXPECT_EQ(read->UserName, "user");
    EXPECT_EQ(read->Password, "密 码=1");
    EXPECT_EQ(read->Title, "标题");
    EXPECT_FALSE(read->Active);
    EXPECT_FALSE(Accounts::ReadAccount(*dm, uid + 1).has_value());

    Exec("UPDATE Q_BlogUsers SET BlogPassWord = 'not hex'");
    EXPECT_THROW(Accounts::ReadAccount(*dm, uid), ConversionError);
}

TEST_F(BlogAccountsTest, SavingAnAccountDeletedMeanwhileStoresNothing) {
    const qint64 g = AddGroup("g");
    Accounts::TAccount account{0, g, 0, "u", "p", "", true};
    account.UId = Accounts::SaveAccount(*dm, account);
    Accounts::DeleteAccount(*dm, account.UId);
    account.Title = "changed";
    EXPECT_EQ(Accounts::SaveAccount(*dm, account), 0);
    EXPECT_EQ(Count("Q_BlogUsers"), 0);
    account.UId = 0;
    EXPECT_GT(Accounts::SaveAccount(*dm, account), 0) << "added anew";
    EXPECT_EQ(Count("Q_BlogUsers", "BlogTitle = 'changed'"), 1);
}

TEST_F(BlogAccountsTest, DeletingAccountsByKeyTakesExactlyThose) {
    const qint64 g = AddGroup("g");
    const qint64 a = Add(g, "a");
    const qint64 b = Add(g, "b");
    Add(g, "c");
    struct TCase {
        QList<qint64> Keys;
        QVariantList Left;
    };
    const TCase cases[] = {
        {{}, {"a", "b", "c"}},
        {{b, b + 100}, {"a", "c"}},
        {{a}, {"c"}},
    };
    for (const TCase& c : cases) {
        Accounts::DeleteAccounts(*dm, c.Keys);
        EXPECT_EQ(Names(), c.Left);
    }
}

}  // namespace
