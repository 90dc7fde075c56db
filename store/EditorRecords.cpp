/*
 * Backs the editors: each save writes the record's row first and then, for products and articles,
 * its text through Texts, so the result tells a missing row apart from a text that could not be
 * written. The reads gather a product's row fields and detail text, or an article's text. A rule
 * is added rather than saved when no key is given.
 */
#include "store/EditorRecords.h"

#include "store/Articles.h"
#include "store/Codes.h"
#include "store/Products.h"
#include "store/Rules.h"
#include "store/StoreError.h"
#include "store/Texts.h"

namespace EditorRecords {

namespace {

// The row is stored; the text completes the record.
TSaveResult WriteBody(TStore& store, Texts::TKind kind, qint64 id, const QString& body) {
    // A StoreError from the text write becomes BodyNotWritten, and the row written before it is
    // not undone.
    try {
        Texts::Save(store, kind, id, body);
    } catch (const StoreError&) {
        return TSaveResult::BodyNotWritten;
    }
    return TSaveResult::Saved;
}

}  // namespace

TProduct ReadProduct(TStore& store, qint64 product, const QString& title) {
    // An unknown key yields the given title with every other field empty.
    TProduct values{title, {}, {}, {}, {}};
    if (const std::optional<Products::TProductRow> row = Products::Find(store, product)) {
        values.TaokeLink = row->ATaokeLink;
        values.ImageLink = row->AImageLink;
        values.HtmlContent = row->AHtmlContent;
        values.Description = Texts::Find(store, Texts::TKind::Detail, product);
    }
    return values;
}

TSaveResult SaveProduct(TStore& store, qint64 product, const TProduct& values) {
    // A missing row returns before the text is written, so no text is stored for a key that has no
    // row.
    if (!Products::Save(store, product, values.Title, values.HtmlContent, values.ImageLink,
                        values.TaokeLink)) {
        return TSaveResult::RecordMissing;
    }
    return WriteBody(store, Texts::TKind::Detail, product, values.Description);
}

TSaveResult SaveRule(TStore& store, qint64 rule, const TRule& values) {
    if (values.Name.isEmpty()) {
        return TSaveResult::NoRuleName;
    }
    if (values.Code.isEmpty()) {
        return TSaveResult::NoRuleCode;
    }
    // A key of zero or below means a new rule; the key that Add returns is not passed back.
    if (rule <= 0) {
        Rules::Add(store, values.Name, values.Code);
        return TSaveResult::Saved;
    }
    return Rules::Save(store, rule, values.Name, values.Code) ? TSaveResult::Saved
                                                              : TSaveResult::RecordMissing;
}

TSaveResult SaveCode(TStore& store, qint64 code, const TCode& values) {
    return Codes::Save(store, code, values.Title, values.Html) ? TSaveResult::Saved
                                                               : TSaveResult::RecordMissing;
}

QString ReadArticleBody(TStore& store, qint64 article) {
    return Texts::Find(store, Texts::TKind::Article, article);
}

TSaveResult SaveArticle(TStore& store, qint64 article, const TArticle& values) {
    if (!Articles::Save(store, article, values.Title, values.Processed, values.Succeeded,
                        values.Posted)) {
        return TSaveResult::RecordMissing;
    }
    return WriteBody(store, Texts::TKind::Article, article, values.Body);
}

}  // namespace EditorRecords
