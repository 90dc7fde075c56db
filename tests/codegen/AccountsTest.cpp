/*
 * Tests the settings store, the accounts store with its password scrambling, and filtered
 * deletion, each against a fresh store from StoreFixture. Library texts must read back exactly as
 * saved. Passwords must be stored scrambled and unscramble with kBlogPasswordKey to what was
 * typed. Deleting by filter must treat the filter as plain text.
 */
#include "store/Accounts.h"
#include "store/Settings.h"
#include "store/TextFunctions.h"
#include "tests/store/StoreFixture.h"

namespace {

using AccountsTest = StoreFixture;

TEST_F(AccountsTest, LibrariesSaveAsTypedAndReadBack) {
    // Text with CRLF, an empty line, a line without the separator and a repeated line, then an
    // empty QString; both keys must return each unchanged.
    for (const QString& text : {QString("电影|*|影视\r\n\r\n无分隔\r\n电影|*|影视"), QString()}) {
        Settings::Save(*store, Settings::kSimilarWords, text);
        Settings::Save(*store, Settings::kTextLinks, text);
        EXPECT_EQ(Settings::Read(*store, Settings::kSimilarWords), text);
        EXPECT_EQ(Settings::Read(*store, Settings::kTextLinks), text);
    }
    // A key never saved reads as an empty string.
    EXPECT_EQ(Settings::Read(*store, "MISSING"), "");
}

TEST_F(AccountsTest, AccountsAreStoredWithScrambledPasswords) {
    const qint64 group = AddGroup("g");
    // UId 0 adds a new account; the quote in the name and the non-ASCII password must survive
    // storage.
    Accounts::TAccount account{0, group, 1, "user'one", "密码 pw", "标题", true};
    const qint64 uid = Accounts::SaveAccount(*store, account);
    EXPECT_GT(uid, 0);
    const QString stored = Accounts::StoredPasswords(*store).value(0);
    EXPECT_NE(stored, "密码 pw");
    EXPECT_EQ(FromNarrow(Unscramble(stored, kBlogPasswordKey)), "密码 pw");
    EXPECT_EQ(Accounts::ReadAccount(*store, uid)->BlogType, 1);

    account.UId = uid;
    account.Active = false;
    account.BlogType = 0;
    // Saving again with the returned UId updates that row: the same id comes back and the count
    // stays 1.
    EXPECT_EQ(Accounts::SaveAccount(*store, account), uid);
    EXPECT_EQ(Accounts::Count(*store), 1);
    const auto saved = Accounts::ReadAccount(*store, uid);
    EXPECT_FALSE(saved->Active);
    EXPECT_EQ(saved->BlogType, 0);
    EXPECT_EQ(Accounts::BlogTypeName(0), "网易博客");
    EXPECT_EQ(Accounts::BlogTypeName(7), "新浪博客");
}

TEST_F(AccountsTest, DeletingTheListedAccountsFollowsTheFilterOnly) {
    const qint64 g1 = AddGroup("g1");
    const qint64 g2 = AddGroup("g2");
    for (const auto& [group, name] : {std::pair{g1, "abc1"}, std::pair{g1, "xabcx"},
                                      std::pair{g1, "zzz"}, std::pair{g2, "abc2"}}) {
        Accounts::SaveAccount(*store, {0, group, 0, name, "p", "", true});
    }
    // Group g1 with "abc" matches abc1 and xabcx but not zzz, nor abc2 in g2: a substring match
    // within the group.
    EXPECT_EQ(Accounts::CountListed(*store, g1, "abc"), 2);
    // Group 0 spans all groups, and a filter holding quotes is matched as plain text, so it finds
    // and deletes nothing.
    EXPECT_EQ(Accounts::CountListed(*store, 0, "x' OR '1'='1"), 0);
    Accounts::DeleteListed(*store, 0, "x' OR '1'='1");
    EXPECT_EQ(Accounts::Count(*store), 4) << "a quote never widens a deletion";
    // "ABC" removes abc1 and xabcx, so matching ignores case, leaving zzz and abc2.
    Accounts::DeleteListed(*store, g1, "ABC");
    EXPECT_EQ(Column(&Accounts::List, "BlogUserName", qint64(0), QString()),
              QStringList({"zzz", "abc2"}));
    EXPECT_EQ(Accounts::CountListed(*store, 0, ""), 2);
    // An empty filter with group 0 matches and deletes every account.
    Accounts::DeleteListed(*store, 0, "");
    EXPECT_EQ(Accounts::Count(*store), 0);
}

}  // namespace
