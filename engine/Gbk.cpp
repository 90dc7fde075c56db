#include "engine/Gbk.h"

#include "base/CodePage.h"

namespace Gbk {

QByteArray Encode(const QString& text) {
    return EncodeCodePage("GBK", text);
}

QString Decode(const QByteArray& bytes) {
    return DecodeCodePage("GBK", bytes);
}

}  // namespace Gbk
