// A file in the engine's position that uses only the engine and the base below it: it builds.
#include "base/CodePage.h"
#include "engine/Gbk.h"

QByteArray ProbeEncode(const QString& text) {
    return Gbk::Encode(text);
}
