/*
 * Checks the helpers of the NetEase and Sina blog clients against fixed inputs and exact expected
 * outputs. These cover password digests, session ids, login and post answers, post timestamps,
 * form fields, cookie gathering and token extraction.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>

#include "publish/NetEaseClient.h"
#include "publish/SinaClient.h"
#include "tests/support/TestSupport.h"

namespace {

TEST(NetEaseClientTest, PasswordDigestIsLowerCaseMd5OfAsciiBytes) {
    const struct {
        QString password;
        const char* digest;
    } cases[] = {
        {"secret", "5eb65d433a752f20d1da4eb86c784c8a"},
        {"ABC", "902fbdd2b1df0c4f70b4a5d23525e932"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {QString::fromUtf8("密码a"), "a8b0ff58e4abcf31bf11f3a40b8e5fd0"},  // "??a"
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NetEaseClient::PasswordDigest(c.password), c.digest) << c.password.toStdString();
        // The same password must give the same digest on a second call.
        EXPECT_EQ(NetEaseClient::PasswordDigest(c.password),
                  NetEaseClient::PasswordDigest(c.password));
    }
    EXPECT_EQ(NetEaseClient::PasswordDigest(QString::fromUtf8("\U00020000a")),
              NetEaseClient::PasswordDigest("?a"))
        << "a character beyond 16 bits is one character";
}

TEST(NetEaseClientTest, ScriptSessionIdIsThePrefixAndThreeDigitsFrom100To899) {
    for (int i = 0; i < 200; ++i) {
        const QString id = NetEaseClient::ScriptSessionId();
        // The 32-character prefix plus three digits makes 35 characters; the 200 draws test the
        // range repeatedly rather than once.
        ASSERT_EQ(id.size(), 35);
        EXPECT_TRUE(id.startsWith("9A1E07C3B5D2F4860E7A3C91D4B2F605"));
        const int number = id.right(3).toInt();
        EXPECT_GE(number, 100);
        EXPECT_LE(number, 899);
    }
}

TEST(NetEaseClientTest, LoginSucceedsOnlyWithMoreThan80CharactersOfCallbackArguments) {
    const QString marker = "dwr.engine._remoteHandleCallback(";
    const struct {
        const char* name;
        QString response;
        bool ok;
    } cases[] = {
        {"80 characters", "x\n" + marker + QString(80, 'a') + ");\n", false},
        {"81 characters", "x\n" + marker + QString(81, 'a') + ");\n", true},
        {"the first \");\" ends them", marker + QString(40, 'a') + ");" + QString(60, 'b') + ");",
         false},
        {"no closing", marker + QString(200, 'a'), false},
        {"no marker", QString(200, 'a') + ");", false},
        {"empty", "", false},
    };
    // The arguments run from the marker up to the first ");", so 80 letters fail and 81 pass.
    // Forty letters followed by ");" fail even though 60 more letters and a second ");" come after
    // them.
    for (const auto& c : cases) {
        EXPECT_EQ(NetEaseClient::LoginSucceeded(c.response), c.ok) << c.name;
    }
}

// The publish time is milliseconds counted from 1970-01-01 08:00 local time, so that moment gives
// 0, and a time 5 ms later than the 2010 case adds exactly 5.
TEST(NetEaseClientTest, PublishTimeCountsFromLocal1970At8) {
    EXPECT_EQ(NetEaseClient::PublishTime(QDateTime(QDate(2010, 1, 1), QTime(8, 0))),
              1262304000000LL);
    EXPECT_EQ(NetEaseClient::PublishTime(QDateTime(QDate(1970, 1, 1), QTime(8, 0))), 0);
    EXPECT_EQ(NetEaseClient::PublishTime(QDateTime(QDate(2010, 1, 1), QTime(8, 0, 0, 5))),
              1262304000005LL);
}

TEST(NetEaseClientTest, PostFormKeepsTheTitleWholeAfterAnEmptyField) {
    // The '&' in the title and content stays as it is, and 42 becomes publishTime=42. The empty
    // second entry must not swallow or split the title that follows it.
    const QStringList form = NetEaseClient::PostForm("a&b", "<p>x&y</p>", 42);
    const QStringList expected = {
        "HEContent=<p>x&y</p>",
        "",
        "title=a&b",
        "cls=zby_232163355411176161416802456311323539220892700641325",
        "allowview=-100",
        "tag=",
        "trackbackurl=",
        "abstract=",
        "openMore=0",
        "bid=",
        "oldtitle=",
        "refurl=",
        "origPublishState=1",
        "origValidState=0",
        "origAccess=-100",
        "origTags=",
        "origClassId=-1",
        "clsName=",
        "absGen=",
        "absSysGen=1",
        "processedTag=",
        "permalink=",
        "circleIds=",
        "commentCount=0",
        "publishTime=42",
        "embedPhotoIds=",
    };
    EXPECT_EQ(form, expected);
}

TEST(NetEaseClientTest, OnlyABlankAnswerToAWholeRequestIsAPost) {
    // A post counts only when the request completed and its answer is empty or whitespace; any
    // content, or a failed request even with an empty answer, is not a post.
    EXPECT_TRUE(NetEaseClient::PostSucceeded(true, ""));
    EXPECT_TRUE(NetEaseClient::PostSucceeded(true, " \r\n\t"));
    EXPECT_FALSE(NetEaseClient::PostSucceeded(true, "<script>alert('x')</script>"));
    EXPECT_FALSE(NetEaseClient::PostSucceeded(false, "")) << "a request that failed";
}

TEST(SinaClientTest, FormsLeaveOutEmptyValuesAndKeepTheirOrder) {
    // A field with an empty value is left out, not sent as "name=": an empty password drops
    // passcode, and an empty title and body drop blog_title and blog_body. The time has two digits
    // per part, so 9:05:07 gives 09:05:07.
    EXPECT_EQ(SinaClient::LoginForm("alice", "pw"),
              QStringList({"loginname=alice", "passcode=pw", "act=1"}));
    EXPECT_EQ(SinaClient::LoginForm("alice", ""), QStringList({"loginname=alice", "act=1"}));
    const QTime time(9, 5, 7);
    EXPECT_EQ(SinaClient::PostForm("Tok", "T", "B", time),
              QStringList({"is_album=0", "vtoken=Tok", "is_media=0", "blog_title=T",
                           "time=09:05:07", "blog_body=B", "blog_class=0", "x_cms_flag=1",
                           "sina_sort_id=117", "is2bbs=1", "join_circle=1"}));
    const QStringList untitled = SinaClient::PostForm("Tok", "", "", QTime(23, 59, 59));
    EXPECT_FALSE(untitled.join('&').contains("blog_title"));
    EXPECT_FALSE(untitled.join('&').contains("blog_body"));
    EXPECT_TRUE(untitled.contains("time=23:59:59"));
}

TEST(SinaClientTest, LoginSucceedsOnTheRedirectToTheRoot) {
    // Only the exact double-quoted redirect to "/" counts; another path or single quotes do not.
    EXPECT_TRUE(SinaClient::LoginSucceeded("<script>location.replace(\"/\");</script>"));
    EXPECT_FALSE(SinaClient::LoginSucceeded("<script>location.replace(\"/x\");</script>"));
    EXPECT_FALSE(SinaClient::LoginSucceeded("location.replace('/')"));
    EXPECT_FALSE(SinaClient::LoginSucceeded(""));
}

TEST(SinaClientTest, CookiesLoseTheirAttributesAndTheRememberedName) {
    const struct {
        const char* name;
        QStringList lines;
        QString cookies;
    } cases[] = {
        {"each attribute form",
         {"Set-Cookie: A=1; path=/; domain=.sina.com.cn",
          "Set-Cookie: B=2; path=/;domain=.sina.com.cn;Httponly",
          "Set-Cookie: C=3;domain=sina.com.cn;path=/;",
          "Set-Cookie: D=4; path=/;domain=.sina.com.cn"},
         " A=1;  B=2;  C=3; D=4; "},
        {"letter case of the attributes is ignored",
         {"Set-Cookie: E=5; PATH=/; DOMAIN=.SINA.COM.CN"},
         " E=5; "},
        {"the remembered name goes, with whatever else its line carries",
         {"Set-Cookie: cREMloginname=alice; F=6; path=/; domain=.sina.com.cn",
          "Set-Cookie: G=7; path=/; domain=.sina.com.cn"},
         " G=7; "},
        {"a line counts by the exact name, wherever it stands",
         {"Content-Type: text/html", "set-cookie: H=8", "X-Note: Set-Cookie: I=9"},
         "X-Note:  I=9"},
        {"no cookie at all", {"Server: x"}, ""},
    };
    // Only lines with "Set-Cookie:" in that exact case count, wherever it stands, so a leading
    // "X-Note:" is kept. The path, domain and Httponly attributes go in any letter case, and a
    // line with cREMloginname is dropped whole. The spacing of the joined result is compared
    // exactly.
    for (const auto& c : cases) {
        EXPECT_EQ(SinaClient::GatherCookies(c.lines), c.cookies) << c.name;
    }
}

TEST(SinaClientTest, TheTokenKeepsItsOwnCase) {
    const struct {
        const char* name;
        QString page;
        QString token;
    } cases[] = {
        {"mixed case", "<input type=\"hidden\" name=\"vtoken\" value=\"AbC12xY\"/>", "AbC12xY"},
        {"mark in capitals", "<INPUT NAME=\"VTOKEN\" VALUE=\"Zz9\"/>", "Zz9"},
        {"no \"/> after it", "<input name=\"vtoken\" value=\"AbC\" />", ""},
        {"empty", "<input name=\"vtoken\" value=\"\"/>", ""},
        {"absent", "<input name=\"token\" value=\"AbC\"/>", ""},
    };
    // The token lies between the vtoken marker, found in any case, and a directly following "/>",
    // and its letters keep their case. A space before "/>", an empty value or a missing marker
    // give an empty token.
    for (const auto& c : cases) {
        EXPECT_EQ(SinaClient::TokenIn(c.page), c.token) << c.name;
    }
}

}  // namespace
