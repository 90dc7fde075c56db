#include <gtest/gtest.h>

#include "engine/FormBody.h"
#include "engine/Gbk.h"

namespace {

TEST(UrlEncode, Bytes) {
    struct Case {
        QByteArray in;
        QByteArray out;
    } cases[] = {
        {"a b&", "a%20b"},
        {"[x]", "%5Bx%5D"},
        {Gbk::Encode("中"), "%D6%D0"},
        {"", ""},
        {"&", ""},
        {"a=1&b=+/~", "a=1&b=+/~"},
        {"#%*<>", "%23%25%2A%3C%3E"},
        {"\t\x7f", "%09\x7f"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormBody::UrlEncodeBytes(c.in), c.out) << c.in.constData();
    }
}

TEST(UrlEncode, Plus) {
    struct Case {
        QByteArray in;
        QByteArray out;
    } cases[] = {
        {"a b+c", "a+b%2Bc"},
        {"!$'()*-.@_", "!$'()*-.@_"},
        {Gbk::Encode("淘宝"), "%CC%D4%B1%A6"},
        {QByteArray("ab\0cd", 5), "ab"},
        {"a&b=c/", "a%26b%3Dc%2F"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormBody::UrlEncodePlus(c.in), c.out) << c.in.constData();
    }
}

TEST(PostBody, ThreeModes) {
    EXPECT_EQ(FormBody::RawBody({"a=1%", "b=x&y"}), "a=1%25&b=x%26y");
    EXPECT_EQ(FormBody::RawBody({"", "b=2"}), "b=2");
    EXPECT_EQ(FormBody::RawBody({"t=中"}), "t=中");
    EXPECT_EQ(FormBody::GbkBody({"c=a&b", "t=x&y"}), "c=a%26b&t=x%2526y");
    EXPECT_EQ(FormBody::GbkBody({"title=中 文", "body=<p>"}), "title=%D6%D0%20%CE%C4&body=%3Cp%3E");
    EXPECT_EQ(FormBody::GbkBody({}), "");

    QStringList fields = {"v=50%"};
    EXPECT_EQ(FormBody::DefaultBody(fields), "v=50%2525");
    EXPECT_EQ(fields, QStringList({"v=50%25"}));

    fields = {"a=x y", "b=中", "c=p&q", "flag", "d=#1=2"};
    EXPECT_EQ(FormBody::DefaultBody(fields), "a=x%20y&b=%E4%B8%AD&c=p%2526q&flag&d=%231=2");
    EXPECT_EQ(fields[2], "c=p%26q");

    fields = {" a=1 "};
    EXPECT_EQ(FormBody::DefaultBody(fields), "a=1%20") << "only the ends of the whole are trimmed";
}

}  // namespace
