#include "codegen/CodeTemplate.h"

namespace CodeTemplate {

namespace {

// The value a placeholder of the given field (0 title ... 5 price) takes.
QString Value(int field, const TProduct& product, const QString& detail) {
    switch (field) {
        case 0:
            return product.Title;
        case 1:
            // Written inside a tag: "<a|ATaokeLink|>" becomes a whole href attribute.
            return " href=\"" + product.TaokeLink + "\" ";
        case 2:
            return " src=\"" + product.ImageLink + "\" ";
        case 3:
            return product.HtmlContent;
        case 4:
            return detail;
        default:
            return product.Price;
    }
}

// The first place of the placeholder, its case ignored: every placeholder begins with '|', so
// only the places of that character are compared (a search ignoring case costs more to set up
// than a body of a few hundred characters takes to scan).
qsizetype FindPlaceholder(const QString& text, const QString& placeholder) {
    if (!placeholder.startsWith(u'|')) {
        return text.indexOf(placeholder, 0, Qt::CaseInsensitive);
    }
    const QStringView view(text);
    for (qsizetype at = view.indexOf(u'|'); at >= 0; at = view.indexOf(u'|', at + 1)) {
        if (view.mid(at).startsWith(placeholder, Qt::CaseInsensitive)) {
            return at;
        }
    }
    return -1;
}

}  // namespace

const QStringList& ProductPlaceholders() {
    static const QStringList placeholders = [] {
        const QStringList fields = {"ATitle",       "ATaokeLink",  "AImageLink",
                                    "AHtmlContent", "ADetailHtml", "APrice"};
        QStringList all;
        for (const QString suffix : {"", "1", "2"}) {
            for (const QString& field : fields) {
                all << "|" + field + suffix + "|";
            }
        }
        return all;
    }();
    return placeholders;
}

QString FillProductSlots(const QString& text, const TProduct& product, const QString& detail) {
    QString result = text;
    const QStringList& placeholders = ProductPlaceholders();
    for (int i = 0; i < placeholders.size(); ++i) {
        const qsizetype at = FindPlaceholder(result, placeholders[i]);
        if (at >= 0) {
            result.replace(at, placeholders[i].size(), Value(i % 6, product, detail));
        }
    }
    return result;
}

QString RemoveProductSlots(const QString& text) {
    QString result = text;
    for (const QString& placeholder : ProductPlaceholders()) {
        result.remove(placeholder, Qt::CaseInsensitive);
    }
    return result;
}

QString Expand(const QString& text, const QList<TProduct>& products, const QStringList& details) {
    QString result = text;
    for (qsizetype i = 0; i < products.size(); ++i) {
        result = FillProductSlots(result, products[i], details.value(i));
    }
    return result;
}

}  // namespace CodeTemplate
