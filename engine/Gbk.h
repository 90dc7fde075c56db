#pragma once

#include <QByteArray>
#include <QString>

// Code page 936 (GBK), the narrow code page of the outside sites: form bodies, search keys and
// pages that are not UTF-8. Characters outside it are encoded as "?".
namespace Gbk {

QByteArray Encode(const QString& text);
// The same, with each character outside the code page written as an HTML character reference
// ("&#128512;"), as a browser fills in a form of a GBK page: the page shows the character.
QByteArray EncodeWithReferences(const QString& text);
QString Decode(const QByteArray& bytes);

}  // namespace Gbk
