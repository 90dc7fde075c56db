// A post's body from a code format rule, an article and drawn products, with text links and
// similar words: every part comes from the user or from pages. Parts (between zero bytes):
// rule, title, article text, link library, word library, then a product's title, link, image,
// HTML block, price and description.
#include "fuzz/Input.h"
#include "publish/PostBody.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QList<QByteArray> parts = FuzzInput::Parts(data, size, 11);
    auto part = [&](int i) { return QString::fromUtf8(parts[i]); };
    PostBody::TRewriting rewriting;
    rewriting.BlogType = size % 2;
    rewriting.LinkLibrary = part(3).split('\n');
    rewriting.WordLibrary = part(4).split('\n');
    PostBody::TDrawnProduct product;
    product.Product = {part(5), part(6), part(7), part(8), part(9)};
    product.Detail = part(10);
    PostBody::Build(part(0), {product, product}, part(1), part(2), rewriting,
                    [](const QString&) {});
    PostBody::Trimmed(part(2));
    PostBody::WithBuiltInLinks(part(2));
    return 0;
}
