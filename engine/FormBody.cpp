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

QString EscapeSeparators(QString line) {
    return line.replace('%', "%25").replace('&', "%26");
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

QByteArray UrlEncodeBytes(const QByteArray& bytes) {
    static const QByteArray kEscaped = "#%*<>[]";
    QByteArray input = bytes;
    if (input.endsWith('&')) {
        input.chop(1);
    }
    QByteArray out;
    out.reserve(input.size() * 3);
    for (const char ch : input) {
        const auto byte = static_cast<unsigned char>(ch);
        if (byte < 0x21 || byte >= 0x80 || kEscaped.contains(ch)) {
            AppendEscaped(out, byte);
        } else {
            out += ch;
        }
    }
    return out;
}

QByteArray GbkBody(const QStringList& fields) {
    if (fields.isEmpty()) {
        return {};
    }
    QByteArray head = UrlEncodeBytes(Gbk::Encode(fields.first()));
    head.replace("&", "%26");
    QString tail;
    for (qsizetype i = 1; i < fields.size(); ++i) {
        QString line = fields[i];
        tail += "&" + line.replace('&', "%26");
    }
    return head + UrlEncodeBytes(Gbk::Encode(tail));
}

QByteArray RawBody(const QStringList& fields) {
    QString text;
    for (const QString& field : fields) {
        const QString line = EscapeSeparators(field);
        if (!text.isEmpty()) {
            text += '&';
        }
        text += line;
    }
    return text.toUtf8();
}

QByteArray DefaultBody(QStringList& fields) {
    static const QByteArray kEscaped = "*#%<> []";
    QList<QByteArray> lines;
    for (QString& field : fields) {
        field = EscapeSeparators(field);
        const qsizetype eq = field.indexOf('=');
        if (eq < 0) {
            lines << field.toLatin1();
            continue;
        }
        QByteArray line = field.left(eq + 1).toLatin1();
        for (const char ch : field.mid(eq + 1).toUtf8()) {
            const auto byte = static_cast<unsigned char>(ch);
            if (byte >= 0x80 || kEscaped.contains(ch)) {
                AppendEscaped(line, byte);
            } else {
                line += ch;
            }
        }
        lines << line;
    }
    return lines.join('&').trimmed();
}

}  // namespace FormBody
