#include "engine/FormBody.h"

#include <array>
#include <string_view>

#include "engine/Gbk.h"

namespace FormBody {

namespace {

constexpr char kHex[] = "0123456789ABCDEF";

// What a byte becomes in an encoded value.
enum TWrite : unsigned char { Kept, Escaped, Plus, End };
using TByteTable = std::array<TWrite, 256>;

// A value's bytes with those a form decoder would read otherwise as "%XX" escaped: bytes below
// 0x21, from the given one, and the listed ones.
TByteTable EscapingTable(const char* listed, unsigned from) {
    TByteTable table{};
    for (unsigned byte = 0; byte < 256; ++byte) {
        table[byte] = byte < 0x21 || byte >= from ? Escaped : Kept;
    }
    for (const char* c = listed; *c != 0; ++c) {
        table[static_cast<unsigned char>(*c)] = Escaped;
    }
    return table;
}

// Bodies are long (a post's text): each byte is written through a table into a buffer of the
// longest size, which is then cut to what was written.
QByteArray Written(const QByteArray& bytes, const TByteTable& table) {
    QByteArray out(bytes.size() * 3, Qt::Uninitialized);
    char* to = out.data();
    for (const char ch : bytes) {
        const auto byte = static_cast<unsigned char>(ch);
        const TWrite write = table[byte];
        if (write == Kept) {
            *to++ = ch;
        } else if (write == Escaped) {
            *to++ = '%';
            *to++ = kHex[byte >> 4];
            *to++ = kHex[byte & 0x0F];
        } else if (write == Plus) {
            *to++ = '+';
        } else {
            break;
        }
    }
    out.truncate(to - out.constData());
    return out;
}

}  // namespace

QByteArray UrlEncodePlus(const QByteArray& bytes) {
    static const TByteTable kTable = [] {
        TByteTable table{};
        table.fill(Escaped);
        for (unsigned byte = 0; byte < 256; ++byte) {
            if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                (byte >= '0' && byte <= '9')) {
                table[byte] = Kept;
            }
        }
        for (const char c : std::string_view("!$'()*-.@_")) {
            table[static_cast<unsigned char>(c)] = Kept;
        }
        table[' '] = Plus;
        table[0] = End;
        return table;
    }();
    return Written(bytes, kTable);
}

QByteArray GbkBody(const QStringList& fields) {
    static const TByteTable kTable = EscapingTable("#%&*+<>[]", 0x80);
    QList<QByteArray> lines;
    for (const QString& field : fields) {
        const qsizetype eq = field.indexOf('=');
        lines << Gbk::Encode(field.left(eq + 1)) +
                     Written(Gbk::EncodeWithReferences(field.mid(eq + 1)), kTable);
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
    static const TByteTable kTable = EscapingTable("#%&*+<=>[]", 0x7F);
    QList<QByteArray> lines;
    for (const QString& field : fields) {
        const qsizetype eq = field.indexOf('=');
        lines << field.left(eq + 1).toUtf8() + Written(field.mid(eq + 1).toUtf8(), kTable);
    }
    return lines.join('&');
}

}  // namespace FormBody
