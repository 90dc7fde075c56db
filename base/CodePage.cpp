#include "base/CodePage.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <algorithm>

namespace {

// Whole blocks of characters are or-ed together without a branch each, which the compiler turns
// into vector instructions; a text with Chinese in it is still told after its first block or so.
bool IsAscii(QStringView text) {
    constexpr qsizetype kBlock = 256;
    const char16_t* p = text.utf16();
    const char16_t* const end = p + text.size();
    for (; end - p >= kBlock; p += kBlock) {
        char16_t bits = 0;
        for (qsizetype i = 0; i < kBlock; ++i) {
            bits |= p[i];
        }
        if (bits >= 0x80) {
            return false;
        }
    }
    return std::all_of(p, end, [](char16_t c) { return c < 0x80; });
}

}  // namespace

QByteArray EncodeCodePage(const char* codePage, const QString& text) {
    if (IsAscii(text)) {
        return text.toLatin1();
    }
    QStringEncoder encoder(codePage);
    if (!text.isEmpty() && text.back().isHighSurrogate()) {
        // The encoder holds a last high surrogate back for a pair that never comes: a line feed
        // after it has it written as the code page's substitute, as anywhere else in a text.
        QByteArray bytes = encoder.encode(text + QChar('\n'));
        bytes.chop(1);
        return bytes;
    }
    return encoder.encode(text);
}

QString DecodeCodePage(const char* codePage, const QByteArray& bytes) {
    const bool ascii = std::all_of(bytes.begin(), bytes.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii) {
        return QString::fromLatin1(bytes);
    }
    QStringDecoder decoder(codePage);
    return decoder.decode(bytes);
}
