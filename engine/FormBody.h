#pragma once

#include <QByteArray>
#include <QStringList>

// The three ways a POST body is built from its lines, and the two percent-encoders.
namespace FormBody {

// Query values: letters, digits and ! $ ' ( ) * - . @ _ are kept, a blank becomes "+", every
// other byte "%XX"; stops at the first zero byte.
QByteArray UrlEncodePlus(const QByteArray& bytes);

// The GBK form mode's encoder: a trailing "&" is left out; bytes below 0x21, bytes from 0x80 and
// # % * < > [ ] become "%XX"; everything else passes, "&", "=", "+" and "/" included.
QByteArray UrlEncodeBytes(const QByteArray& bytes);

// GBK form: the first line encoded on its own with its "&" as "%26", then "&" + each further
// line (its "&" as "%26"), the whole tail encoded at once.
QByteArray GbkBody(const QStringList& fields);

// Raw form: each line with "%" as "%25" and "&" as "%26", joined by "&", as UTF-8.
QByteArray RawBody(const QStringList& fields);

// Default form: the lines get "%" as "%25" and "&" as "%26" (written back into fields), then
// each value after the first "=" is percent-encoded ("*#%<> []" and non-ASCII as UTF-8 "%XX"),
// the lines joined by "&" and trimmed.
QByteArray DefaultBody(QStringList& fields);

}  // namespace FormBody
