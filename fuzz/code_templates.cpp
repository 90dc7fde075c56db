// Code format rules filled with product values: the template is the user's, the values come
// from pages. Parts (between zero bytes): the template, then a product's title, link, image,
// HTML block, price and description.
#include "codegen/CodeTemplate.h"
#include "fuzz/Input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QList<QByteArray> parts = FuzzInput::Parts(data, size, 7);
    auto part = [&](int i) { return QString::fromUtf8(parts[i]); };
    const CodeTemplate::TProduct product{part(1), part(2), part(3), part(4), part(5)};
    CodeTemplate::Expand(part(0), {product, product, product}, {part(6), part(6)});
    CodeTemplate::FillProductSlots(part(0), product, part(6));
    CodeTemplate::RemoveProductSlots(part(0));
    return 0;
}
