#pragma once

#include <QByteArray>
#include <QStringList>

// The three ways a POST body is built from its lines, and the query-value encoder.
namespace FormBody {

// Query values: letters, digits and ! $ ' ( ) * - . @ _ are kept, a blank becomes "+", every
// other byte "%XX"; stops at the first zero byte.
QByteArray UrlEncodePlus(const QByteArray& bytes);

// Each body below is read by a standard form decoder ("&" between fields, the name up to the
// first "=", "+" as a blank, "%XX" as a byte) as exactly the lines it was given. An empty line
// stays an empty field ("a&&b"), as the blogs expect.

// GBK form: each line's value (after its first "=") in GBK, a character GBK lacks as an HTML
// character reference, then bytes below 0x21, from 0x80 and # % & * + < > [ ] as "%XX"; the
// lines joined by "&".
QByteArray GbkBody(const QStringList& fields);

// Raw form: each line as UTF-8 with "%", "&" and "+" as "%25", "%26" and "%2B", joined by "&";
// an empty first line is left out.
QByteArray RawBody(const QStringList& fields);

// Default form: each line's value (after its first "=") as UTF-8, with bytes below 0x21, from
// 0x7F and # % & * + < = > [ ] as "%XX" (a line without "=" as a whole), joined by "&".
QByteArray DefaultBody(const QStringList& fields);

}  // namespace FormBody
