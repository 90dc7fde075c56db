#include <gtest/gtest.h>

#include "engine/FormBody.h"
#include "engine/Gbk.h"
#include "sites/BlogPages.h"

#include <utility>
#include <vector>

namespace {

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

// A form as a web server reads it (the stand-in blogs' decoder), the values then read in the
// form's code page.
std::vector<std::pair<QString, QString>> Decoded(const QByteArray& body, bool gbk) {
    std::vector<std::pair<QString, QString>> fields;
    for (const auto& [name, value] : BlogPages::FormFields(body.toStdString())) {
        const QByteArray bytes = QByteArray::fromStdString(value);
        fields.emplace_back(QString::fromStdString(name),
                            gbk ? Gbk::Decode(bytes) : QString::fromUtf8(bytes));
    }
    return fields;
}

// What the user typed is what a standard decoder reads, in each of the three modes.
TEST(PostBody, AStandardDecoderReadsWhatWasTyped) {
    const QString typed[] = {
        "a%b",           "a%25b",    "a&b",      "a&amp;b", "a+b", "a=b", "a\r\nb\n",
        "  blank ends ", "#*<>[]/?", "中文标题", "a%2Bb",   "&&&", "",    "~!$'()@_-.",
    };
    using Body = QByteArray (*)(const QStringList&);
    const struct {
        const char* Name;
        Body Make;
        bool Gbk;
    } modes[] = {{"default", &FormBody::DefaultBody, false},
                 {"raw", &FormBody::RawBody, false},
                 {"gbk", &FormBody::GbkBody, true}};
    for (const auto& mode : modes) {
        for (const QString& value : typed) {
            const QByteArray body = mode.Make({"first=1", "v=" + value, "last=" + value});
            const auto fields = Decoded(body, mode.Gbk);
            ASSERT_EQ(fields.size(), 3u) << mode.Name << ": " << body.constData();
            EXPECT_EQ(fields[1].first, "v") << mode.Name;
            EXPECT_EQ(fields[1].second, value) << mode.Name << ": " << body.constData();
            EXPECT_EQ(fields[2].second, value) << mode.Name << ": " << body.constData();
        }
    }
    // A character GBK lacks reaches a GBK form as the reference a browser sends for it.
    const auto fields = Decoded(FormBody::GbkBody({"t=笑😀"}), true);
    EXPECT_EQ(fields[0].second, "笑&#128512;");
    EXPECT_EQ(Decoded(FormBody::DefaultBody({"t=笑😀"}), false)[0].second, "笑😀");
    EXPECT_EQ(Decoded(FormBody::RawBody({"t=笑😀"}), false)[0].second, "笑😀");
}

// The bytes of plain values stay as the blogs have always received them: field order, an
// empty field as "&&", GBK where the form is GBK.
TEST(PostBody, PlainValuesKeepTheirLayout) {
    EXPECT_EQ(FormBody::RawBody({"a=1", "b=x y"}), "a=1&b=x y");
    EXPECT_EQ(FormBody::RawBody({"", "b=2"}), "b=2");
    EXPECT_EQ(FormBody::RawBody({"t=中"}), "t=中");
    EXPECT_EQ(FormBody::GbkBody({"HEContent=<p>x</p>", "", "title=中 文", "cls=1"}),
              "HEContent=%3Cp%3Ex%3C/p%3E&&title=%D6%D0%20%CE%C4&cls=1");
    EXPECT_EQ(FormBody::GbkBody({}), "");
    EXPECT_EQ(FormBody::DefaultBody({"callCount=1", "page=/", "c0-param0=string:demo163"}),
              "callCount=1&page=/&c0-param0=string:demo163");
    EXPECT_EQ(FormBody::DefaultBody({"a=x y", "b=中", "flag"}), "a=x%20y&b=%E4%B8%AD&flag");
}

}  // namespace
