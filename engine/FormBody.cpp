#include "engine/FormBody.h"

#include "engine/Gbk.h"

namespace FormBody {

namespace {

constexpr char kHex[] = "0123456789ABCDEF";

void AppendEscaped(QByteArray& out, unsigned char byte) {
    out += '%';
    out += kHex[byte >> 4];
    out += kHex[byte & 0x0F];
}

// A value's bytes with those a form decoder would read otherwise as "%XX": bytes below 0x21,
// from the given one, and the listed ones.
QByteArray EscapedValue(const QByteArray& bytes, const QByteArray& escaped, unsigned char from) {
    QByteArray out;
    out.reserve(bytes.size() + bytes.size() / 4);
    for (const char ch : bytes) {
        const auto byte = static_cast<unsigned char>(ch);
        if (byte < 0x21 || byte >= from || escaped.contains(ch)) {
            AppendEscaped(out, byte);
        } else {
            out += ch;
        }
    }
    return out;
}

}  // namespace

QByteArray UrlEncodePlus(const QByteArray& bytes) {
    static const QByteArray kKept = "!$'()*-.@_";
    QByteArray out;
    out.reserve(bytes.size() * 3);
    for (const char ch : bytes) {
        const auto byte = static_cast<unsigned char>(ch);
        if (byte == 0) {
            break;
        }
        if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
            (byte >= '0' && byte <= '9') || kKept.contains(ch)) {
            out += ch;
        } else if (byte == ' ') {
            out += '+';
        } else {
            AppendEscaped(out, byte);
        }
    }
    return out;
}

QByteArray GbkBody(const QStringList& fields) {
    static const QByteArray kEscaped = "#%&*+<>[]";
    QList<QByteArray> lines;
    for (const QString& field : fields) {
        const qsizetype eq = field.indexOf('=');
        lines << Gbk::Encode(field.left(eq + 1)) +
                     EscapedValue(Gbk::EncodeWithReferences(field.mid(eq + 1)), kEscaped, 0x80);
    }
    return lines.join('&');
}

QByteArray RawBody(const QStringList& fields) {
    QString text;
    for (const QString& field : fields) {
        QString line = field;
        line.replace('%', "%25").replace('&', "%26").replace('+', "%2B");
        if (!text.isEmpty()) {
            text += '&';
        }
        text += line;
    }
    return text.toUtf8();
}

QByteArray DefaultBody(const QStringList& fields) {
    static const QByteArray kEscaped = "#%&*+<=>[]";
    QList<QByteArray> lines;
    for (const QString& field : fields) {
        const qsizetype eq = field.indexOf('=');
        lines << field.left(eq + 1).toUtf8() +
                     EscapedValue(field.mid(eq + 1).toUtf8(), kEscaped, 0x7F);
    }
    return lines.join('&');
}

}  // namespace FormBody
