/*
 * Checks that a login saved by RememberLogin comes back from RestoreLogin with its password whole,
 * equals signs included, and that a stored text without an equals sign restores nothing. SetUp
 * lays out the temporary data folder before each test.
 */
#include "store/RememberLogin.h"

#include "store/AppFolder.h"
#include "store/TextFile.h"
#include "store/TextFunctions.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

class RememberLoginTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(AppFolder::EnsureLayout()); }
    TempDataFolder folder;
};

TEST_F(RememberLoginTest, APasswordWithEqualsSignsComesBackWhole) {
    struct TCase {
        const char* User;
        const char* Password;
        const char* RestoredUser;
        const char* RestoredPassword;
    };
    // Each case restores what it stored, except the fourth, whose spaces around the password are
    // trimmed: " 密=码 " comes back as "密=码".
    const TCase cases[] = {
        {"user", "pa=ss", "user", "pa=ss"}, {"user", "=a=b=", "user", "=a=b="},
        {"user", "==", "user", "=="},       {"小王", " 密=码 ", "小王", "密=码"},
        {"user", "", "user", ""},           {"", "p=", "", "p="},
    };
    for (const TCase& c : cases) {
        // Names the failing case, since all cases run in one loop.
        SCOPED_TRACE(std::string(c.User) + " / " + c.Password);
        RememberLogin(QString::fromUtf8(c.User), QString::fromUtf8(c.Password), true);
        const auto login = RestoreLogin();
        ASSERT_TRUE(login.has_value());
        EXPECT_EQ(login->first, QString::fromUtf8(c.RestoredUser));
        EXPECT_EQ(login->second, QString::fromUtf8(c.RestoredPassword));
    }
}

TEST_F(RememberLoginTest, ATextWithoutEqualsSignRestoresNothing) {
    // Scrambles with the same key RememberLogin uses, but the text has no equals sign.
    TextFile::Write(TextFile::LoginPath(), Scramble(ToNarrow("user"), kCredentialKey));
    EXPECT_FALSE(RestoreLogin().has_value());
}

}  // namespace
