/*
 * Turns text into GBK bytes and back through the code-page helpers. EncodeWithReferences encodes
 * the whole text once, and re-encodes character by character only when more "?" appear than the
 * text had.
 */
#include "engine/Gbk.h"

#include <QList>

#include "base/CodePage.h"

namespace Gbk {

QByteArray Encode(const QString& text) {
    return EncodeCodePage("GBK", text);
}

QByteArray EncodeWithReferences(const QString& text) {
    QByteArray whole = Encode(text);
    if (whole.count('?') == text.count('?')) {
        return whole;
    }
    // Something was lost: character by character, each lost one as its reference.
    QByteArray out;
    out.reserve(whole.size() + 16);
    for (const uint c : text.toUcs4()) {
        const char32_t point = c;
        const QString one = QString::fromUcs4(&point, 1);
        const QByteArray bytes = Encode(one);
        // A real "?" also encodes as "?", so only other characters that turn into "?" become
        // "&#N;".
        if (bytes == "?" && point != U'?') {
            out += "&#" + QByteArray::number(static_cast<quint32>(c)) + ';';
        } else {
            out += bytes;
        }
    }
    return out;
}

QString Decode(const QByteArray& bytes) {
    return DecodeCodePage("GBK", bytes);
}

}  // namespace Gbk
