/*
 * Checks that EncodeCodePage and DecodeCodePage turn fixed text into fixed bytes and back for GBK
 * and GB18030, what GBK does with a character it lacks, and that high bytes are decoded through
 * the code page and not read as Latin-1.
 */
#include <gtest/gtest.h>

#include "base/CodePage.h"

namespace {

struct Case {
    const char* codePage;
    QString text;
    QByteArray bytes;
};

TEST(CodePage, EncodesAndDecodesBothWays) {
    const Case cases[] = {
        {"GBK", "", ""},
        {"GBK", "plain ascii ~\t\n", "plain ascii ~\t\n"},
        {"GBK", "中文", "\xd6\xd0\xce\xc4"},
        {"GBK", "a中b",
         "a\xd6\xd0"
         "b"},
        {"GB18030", "中文", "\xd6\xd0\xce\xc4"},
        {"GB18030", "€", "\xa2\xe3"},
    };
    // Each case must hold in both directions; the first one requires empty text and empty bytes to
    // map to each other.
    for (const Case& c : cases) {
        EXPECT_EQ(EncodeCodePage(c.codePage, c.text), c.bytes) << c.text.toStdString();
        EXPECT_EQ(DecodeCodePage(c.codePage, c.bytes), c.text) << c.text.toStdString();
    }
}

TEST(CodePage, WhatGbkLacksBecomesAQuestionMarkAndGb18030KeepsIt) {
    // A character outside the Basic Multilingual Plane, held as a surrogate pair in QString.
    const QString rare = QString::fromUtf8("x𠀀");
    EXPECT_EQ(EncodeCodePage("GBK", rare), QByteArray("x?"));
    EXPECT_EQ(DecodeCodePage("GB18030", EncodeCodePage("GB18030", rare)), rare);
}

TEST(CodePage, BytesOutsideAsciiAreDecodedNotTakenAsLatin1) {
    EXPECT_EQ(DecodeCodePage("GBK", QByteArray("\xcc\xd4\xb1\xa6")), QString("淘宝"));
    // A single high byte must not decode to the Latin-1 character of the same value.
    EXPECT_NE(DecodeCodePage("GBK", QByteArray("\xe9")), QString::fromLatin1("\xe9"));
}

}  // namespace
