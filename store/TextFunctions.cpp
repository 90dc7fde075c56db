/*
 * Turns bytes into uppercase hexadecimal pairs chained through a repeating key and back again, and
 * gives plain helpers to split text, drop tags and convert to and from GB18030. Scramble and
 * Unscramble must be given the same key; Unscramble reads the text in the pair layout Scramble
 * writes.
 */
#include "store/TextFunctions.h"

#include <QRandomGenerator>

namespace {

constexpr int kMaxScrambledLength = 255;

// Reads any number of hexadecimal digits of either case; an empty piece means the scrambled text
// ran out, so it raises the too-short error.
int HexValue(const QString& digits) {
    if (digits.isEmpty()) {
        throw ConversionError("scrambled text too short");
    }
    int value = 0;
    for (const QChar c : digits) {
        const int d = (c >= '0' && c <= '9')   ? c.unicode() - '0'
                      : (c >= 'A' && c <= 'F') ? c.unicode() - 'A' + 10
                      : (c >= 'a' && c <= 'f') ? c.unicode() - 'a' + 10
                                               : -1;
        if (d < 0) {
            throw ConversionError("not a hexadecimal digit in a scrambled text");
        }
        value = value * 16 + d;
    }
    return value;
}

}  // namespace

QString Scramble(const QByteArray& bytes, const QByteArray& key) {
    if (key.isEmpty()) {
        throw ConversionError("empty scramble key");
    }
    // The seed is both the first pair and the start of the chain, so the same bytes scramble
    // differently on each call.
    int a = static_cast<int>(QRandomGenerator::global()->bounded(256));
    QString out = QString("%1").arg(a, 2, 16, QChar('0')).toUpper();
    int i = 0;
    for (const char byte : bytes) {
        if (out.size() >= kMaxScrambledLength) {
            break;
        }
        // i walks 1, 2, ... key.size() and then back to 1, so the key repeats over long input.
        i = i < key.size() ? i + 1 : 1;
        // Each pair depends on the one before: with seed 0x10, byte 'A' (65) and a key byte 3, (16
        // + 65) % 255 = 81 and 81 ^ 3 = 82, so the text starts "1052".
        a = ((a + static_cast<unsigned char>(byte)) % 255) ^ static_cast<unsigned char>(key[i - 1]);
        out += QString("%1").arg(a, 2, 16, QChar('0')).toUpper();
        out.truncate(kMaxScrambledLength);
    }
    return out;
}

QByteArray Unscramble(const QString& scrambled, const QByteArray& key) {
    if (key.isEmpty()) {
        throw ConversionError("empty scramble key");
    }
    // A text holding only the seed raises ConversionError, because the loop's first pair is then
    // empty.
    int a = HexValue(scrambled.left(2));
    // Positions count from 1, as the scrambled form is described.
    qsizetype pos = 3;
    int i = 0;
    QByteArray result;
    do {
        // Undoes one step against the previous pair: for "1052" and key byte 3, c = 3 ^ 82 = 81
        // and v = 81 - 16 = 65; when a is not below c, 255 is added back for the modulo.
        const int b = HexValue(scrambled.mid(pos - 1, 2));
        i = i < key.size() ? i + 1 : 1;
        const int c = static_cast<unsigned char>(key[i - 1]) ^ b;
        const int v = a < c ? c - a : c - a + 255;
        result.append(static_cast<char>(v));
        a = b;
        pos += 2;
    } while (pos < scrambled.size());
    return result;
}

QStringList SplitText(const QString& text, const QString& delimiter) {
    QStringList items;
    // With no delimiter the whole text is one item; otherwise "a||b" split at "|" gives "a", ""
    // and "b".
    if (delimiter.isEmpty()) {
        items << text;
        return items;
    }
    qsizetype start = 0;
    for (;;) {
        const qsizetype at = text.indexOf(delimiter, start, Qt::CaseSensitive);
        if (at < 0) {
            break;
        }
        items << text.mid(start, at - start);
        start = at + delimiter.size();
    }
    items << text.mid(start);
    return items;
}

QString StripTags(const QString& text) {
    QString out;
    out.reserve(text.size());
    bool inside = false;
    for (const QChar c : text) {
        // A stray ">" is dropped as well, and text after a "<" that never closes is dropped to its
        // end.
        if (c == '<') {
            inside = true;
        } else if (c == '>') {
            inside = false;
        } else if (!inside) {
            out += c;
        }
    }
    return out;
}

QByteArray ToNarrow(const QString& text) {
    return EncodeCodePage("GB18030", text);
}

QString FromNarrow(const QByteArray& bytes) {
    return DecodeCodePage("GB18030", bytes);
}
