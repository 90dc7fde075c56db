// Text conversions and form bodies: GBK and GB18030 both ways, the three form modes (which a
// standard decoder must read back as given), and the text functions of the store.
#include <QByteArray>

#include "base/CodePage.h"
#include "engine/FormBody.h"
#include "engine/Gbk.h"
#include "fuzz/Input.h"
#include "sites/BlogPages.h"
#include "store/TextFunctions.h"

namespace {

// A form body as a web server reads it: the value of its second field.
QString SecondValue(const QByteArray& body) {
    const auto fields = BlogPages::FormFields(body.toStdString());
    return fields.size() < 2 ? QString("<missing>")
                             : QString::fromUtf8(QByteArray::fromStdString(fields[1].second));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes = FuzzInput::Whole(data, size);
    const QString gbk = Gbk::Decode(bytes);
    Gbk::Encode(gbk);
    Gbk::EncodeWithReferences(gbk);
    DecodeCodePage("GB18030", bytes);
    const QString text = QString::fromUtf8(bytes);
    EncodeCodePage("GB18030", text);

    for (QByteArray (*body)(const QStringList&) : {&FormBody::DefaultBody, &FormBody::RawBody}) {
        if (SecondValue(body({"a=1", "v=" + text, "z=2"})) != text) {
            __builtin_trap();
        }
    }
    FormBody::GbkBody({"a=" + text, "", "v=" + gbk});
    FormBody::UrlEncodePlus(bytes);

    SplitText(text, text.left(static_cast<qsizetype>(size % 4)));
    StripTags(text);
    // A stored text that cannot be read is told by the exception, never by a crash.
    try {
        Unscramble(text, kBlogPasswordKey);
    } catch (const ConversionError&) {
    }
    try {
        FromNarrow(bytes);
        ToNarrow(text);
    } catch (const ConversionError&) {
    }
    return 0;
}
