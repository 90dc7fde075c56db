#include "engine/Gbk.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace {

bool IsAscii(QByteArrayView bytes) {
    for (const char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            return false;
        }
    }
    return true;
}

}  // namespace

namespace Gbk {

// Opening a converter costs more than converting a page, so each thread keeps its own; ASCII,
// the same in GBK, skips the converter altogether.
QByteArray Encode(const QString& text) {
    bool ascii = true;
    for (const QChar c : text) {
        if (c.unicode() >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii) {
        return text.toLatin1();
    }
    thread_local QStringEncoder encoder("GBK");
    encoder.resetState();
    return encoder.encode(text);
}

QString Decode(const QByteArray& bytes) {
    if (IsAscii(bytes)) {
        return QString::fromLatin1(bytes);
    }
    thread_local QStringDecoder decoder("GBK");
    decoder.resetState();
    return decoder.decode(bytes);
}

}  // namespace Gbk
