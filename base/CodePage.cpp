#include "base/CodePage.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <algorithm>

QByteArray EncodeCodePage(const char* codePage, const QString& text) {
    const bool ascii =
        std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
    if (ascii) {
        return text.toLatin1();
    }
    QStringEncoder encoder(codePage);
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
