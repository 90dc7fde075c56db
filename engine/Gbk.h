#pragma once

#include <QByteArray>
#include <QString>

// Code page 936 (GBK), the narrow code page of the outside sites: form bodies, search keys and
// pages that are not UTF-8. Characters outside it are encoded as "?".
namespace Gbk {

QByteArray Encode(const QString& text);
QString Decode(const QByteArray& bytes);

}  // namespace Gbk
