#include "store/Accounts.h"
#include "store/TextFunctions.h"
#include "tests/store/StoreFixture.h"

namespace {

using AccountsTest = StoreFixture;

TEST_F(AccountsTest, LibrariesSaveAsTypedAndReadBack) {
    for (const QString& text : {QString("电影|*|影视\r\n\r\n无分隔\r\n电影|*|影视"), QString()}) {
        Accounts::SaveSetting(*dm, Accounts::kSimilarWords, text);
        Accounts::SaveSetting(*dm, Accounts::kTextLinks, text);
        EXPECT_EQ(Accounts::ReadSetting(*dm, Accounts::kSimilarWords), text);
        EXPECT_EQ(Accounts::ReadSetting(*dm, Accounts::kTextLinks), text);
    }
    EXPECT_EQ(Accounts::ReadSetting(*dm, "MISSING"), "");
}

TEST_F(AccountsTest, AccountsAreStoredWithScrambledPasswords) {
    const qint64 group = AddGroup("g");
    Accounts::TAccount account{0, group, 1, "user'one", "密码 pw", "标题", true};
    const qint64 uid = Accounts::SaveAccount(*dm, account);
    EXPECT_GT(uid, 0);
    const QString stored = Column(Sql::AccountList(0, false), "BlogPassWord").value(0).toString();
    EXPECT_NE(stored, "密码 pw");
    EXPECT_EQ(FromNarrow(Unscramble(stored, kBlogPasswordKey)), "密码 pw");
    EXPECT_EQ(Column(Sql::AccountList(0, false), "BlogType"), QVariantList({1}));

    account.UId = uid;
    account.Active = false;
    account.BlogType = 0;
    EXPECT_EQ(Accounts::SaveAccount(*dm, account), uid);
    EXPECT_EQ(Count("Q_BlogUsers"), 1);
    EXPECT_EQ(Count("Q_BlogUsers", "Active = 0 AND BlogType = 0"), 1);
    EXPECT_EQ(Accounts::BlogTypeName(0), "网易博客");
    EXPECT_EQ(Accounts::BlogTypeName(7), "新浪博客");
}

TEST_F(AccountsTest, DeletingTheListedAccountsFollowsTheFilterOnly) {
    const qint64 g1 = AddGroup("g1");
    const qint64 g2 = AddGroup("g2");
    for (const auto& [group, name] : {std::pair{g1, "abc1"}, std::pair{g1, "xabcx"},
                                      std::pair{g1, "zzz"}, std::pair{g2, "abc2"}}) {
        Accounts::SaveAccount(*dm, {0, group, 0, name, "p", "", true});
    }
    EXPECT_EQ(Accounts::CountListed(*dm, g1, "abc"), 2);
    EXPECT_EQ(Accounts::CountListed(*dm, 0, "x' OR '1'='1"), 0);
    Accounts::DeleteListed(*dm, 0, "x' OR '1'='1");
    EXPECT_EQ(Count("Q_BlogUsers"), 4) << "a quote never widens a deletion";
    Accounts::DeleteListed(*dm, g1, "ABC");
    EXPECT_EQ(Column(Sql::AccountList(0, false), "BlogUserName"), QVariantList({"zzz", "abc2"}));
    EXPECT_EQ(Accounts::CountListed(*dm, 0, ""), 2);
    Accounts::DeleteListed(*dm, 0, "");
    EXPECT_EQ(Count("Q_BlogUsers"), 0);
}

}  // namespace
