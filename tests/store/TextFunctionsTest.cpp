/*
 * Tests the text helpers the store uses. Scramble turns bytes into text of upper-case hex digits:
 * two digits of a varying seed, then two per byte, cut to 255 characters. Unscramble reverses it
 * with the same key and throws ConversionError on text it cannot read. SplitText and StripTags are
 * checked on tables of cases, and ToNarrow and FromNarrow on one round trip.
 */
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>

#include "store/TextFunctions.h"

namespace {

// Upper-case pairs with at most one lone digit after them, since an output cut to 255 characters
// has an odd length.
const QRegularExpression kHexPairs("^([0-9A-F]{2})*[0-9A-F]?$");

// The seed changes from call to call, so twenty rounds check the length and the round trip over
// many seeds. Two seed digits plus two per byte make 2 + 3 × 2 = 8.
TEST(Scramble, ThreeBytesGiveEightCharactersAndComeBack) {
    for (int i = 0; i < 20; ++i) {
        const QString scrambled = Scramble("abc", kCredentialKey);
        EXPECT_EQ(scrambled.size(), 8);
        // The pattern admits only upper-case digits, so Scramble never writes lower case.
        EXPECT_TRUE(kHexPairs.match(scrambled).hasMatch()) << scrambled.toStdString();
        EXPECT_EQ(Unscramble(scrambled, kCredentialKey), QByteArray("abc"));
    }
}

// The first two characters are the seed. Fifty calls that always gave one seed would leave a
// single entry in the set.
TEST(Scramble, TheSeedVariesFromCallToCall) {
    QSet<QString> seeds;
    for (int i = 0; i < 50; ++i) {
        seeds.insert(Scramble("x", kBlogPasswordKey).left(2));
    }
    EXPECT_GT(seeds.size(), 1);
}

TEST(Scramble, KnownValues) {
    // Seed 0, byte 'a' (0x61), first key letter 'p' (0x70): (0 + 0x61) mod 255 xor 0x70 = 0x11.
    EXPECT_EQ(Unscramble("0011", kCredentialKey), QByteArray("a"));
    // Seed 0xFF: (0xFF + 0x61) mod 255 = 0x61; xor 'f' (0x66) = 0x07.
    EXPECT_EQ(Unscramble("FF07", kBlogPasswordKey), QByteArray("a"));
    // Lower-case digits are read as well, although Scramble never writes them.
    EXPECT_EQ(Unscramble("ff07", kBlogPasswordKey), QByteArray("a")) << "lower-case digits read";
}

TEST(Scramble, RoundTripsWithBothKeys) {
    // 126 bytes is the longest text that stays whole: 2 + 126 × 2 = 254 characters. The last text
    // is longer than either key, so the key letters wrap around.
    const QByteArray texts[] = {
        "a",
        "user=secret",
        QByteArray("\xd6\xd0\xce\xc4", 4),  // 中文 in the narrow code page
        QByteArray(126, 'z'),
        "the key repeats after nine or fourteen letters: 0123456789",
    };
    for (const char* key : {kCredentialKey, kBlogPasswordKey}) {
        for (const QByteArray& text : texts) {
            EXPECT_EQ(Unscramble(Scramble(text, key), key), text) << key << " " << text.constData();
        }
    }
}

// 200 bytes would take 2 + 400 = 402 characters. The cut leaves 255, so 253 digits follow the
// seed. That is 126 full pairs and a lone digit, which is dropped, so 126 bytes come back.
TEST(Scramble, LongTextsAreCutTo255Characters) {
    QByteArray text;
    for (int i = 0; i < 200; ++i) {
        text += static_cast<char>('a' + i % 26);
    }
    const QString scrambled = Scramble(text, kCredentialKey);
    EXPECT_EQ(scrambled.size(), 255);
    EXPECT_EQ(Unscramble(scrambled, kCredentialKey), text.left(126));
    // 127 bytes would take 256 characters and are cut to 255. 126 bytes take 254 and are not cut.
    EXPECT_EQ(Scramble(QByteArray(127, 'q'), kBlogPasswordKey).size(), 255);
    EXPECT_EQ(Scramble(QByteArray(126, 'q'), kBlogPasswordKey).size(), 254);
}

// An empty text scrambles to its seed alone, and Unscramble refuses a seed alone, so the round
// trip of an empty text throws. The bad inputs are: nothing, one digit, a seed with no byte, a
// seed that is not hex, a byte that is not hex, and a bad pair after a good one.
TEST(Unscramble, MalformedTextsRaise) {
    EXPECT_EQ(Scramble("", kCredentialKey).size(), 2);
    for (const char* bad : {"", "7", "A5", "ZZ00", "00G1", "0011x1"}) {
        EXPECT_THROW(Unscramble(bad, kCredentialKey), ConversionError) << bad;
    }
    EXPECT_THROW(Unscramble(Scramble("", kCredentialKey), kCredentialKey), ConversionError);
}

TEST(Unscramble, AnOddLengthIgnoresItsLastDigit) {
    // 8 characters plus "F" make 9; the trailing digit after three full pairs adds no byte.
    const QString scrambled = Scramble("abc", kCredentialKey);
    EXPECT_EQ(Unscramble(scrambled + "F", kCredentialKey), QByteArray("abc"));
    // Three characters: the lone digit is read as a value of its own.
    EXPECT_EQ(Unscramble("001", kCredentialKey).size(), 1);
}

// Empty pieces at either end are kept, every occurrence splits, and the delimiter must match whole
// and with its case. So "|*|" inside the text is not a "|**|" split, and "|X|" is not a "|x|"
// split.
TEST(SplitText, KeepsEveryPiece) {
    struct Case {
        QString text;
        QString delimiter;
        QStringList pieces;
    } cases[] = {
        {"a|$|b|$|", "|$|", {"a", "b", ""}},
        {"", "|$|", {""}},
        {"no delimiter", "|**|", {"no delimiter"}},
        {"|*|x", "|*|", {"", "x"}},
        {"a|**|b|*|c", "|**|", {"a", "b|*|c"}},
        {"a|*|b", "|**|", {"a|*|b"}},
        {"user=pa=ss", "=", {"user", "pa", "ss"}},
        {"l1\r\nl2\r\n", "\r\n", {"l1", "l2", ""}},
        {"A|X|a", "|x|", {"A|X|a"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SplitText(c.text, c.delimiter), c.pieces) << c.text.toStdString();
    }
}

// Everything from a '<' through the next '>' goes, and so does a lone '>'. An unclosed '<' drops
// the rest of the text, as "1<2" gives "1". Entities such as &amp; are kept as they are.
TEST(StripTags, DropsTagsAndAngleBrackets) {
    struct Case {
        QString text;
        QString stripped;
    } cases[] = {
        {"<b>淘宝</b>好文", "淘宝好文"},
        {"a > b", "a  b"},
        {"1<2", "1"},
        {"<a href=\"x\">link</a> &amp; text", "link &amp; text"},
        {"plain", "plain"},
        {"", ""},
        {"<<b>>x", "x"},
        {"<em class=\"kw\">keyword</em> title", "keyword title"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StripTags(c.text), c.stripped) << c.text.toStdString();
    }
}

// Common Chinese gets the GBK bytes, while characters GBK lacks, such as the four-byte one and the
// euro sign, still come back unchanged.
TEST(NarrowCodePage, EqualsGbkAndHoldsEverything) {
    EXPECT_EQ(ToNarrow("中文"), QByteArray("\xd6\xd0\xce\xc4"));
    const QString rare = QString::fromUtf8("𠀀 and € and 中");
    EXPECT_EQ(FromNarrow(ToNarrow(rare)), rare);
}

}  // namespace
