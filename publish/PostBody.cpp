/*
 * Builds one post's title and body: products drawn from the store fill the run's rule, and the
 * article's text passes through up to three rewriting steps before it takes the rule's article
 * slot. Every step rests on ReplaceEvery, which first finds all places of a word and then
 * assembles the result once. The library steps read "word|*|value" lines through Entry and skip
 * any other line. DrawProducts and ArticleText read the store and trim what they read.
 */
#include "publish/PostBody.h"

#include <QThread>
#include <QVarLengthArray>

#include "publish/PublishTexts.h"
#include "store/Products.h"
#include "store/TextFunctions.h"
#include "store/Texts.h"

namespace PostBody {

namespace {

// Whether no character but the word's own matches it when case is ignored: no letter with a
// case (nor one that other characters fold to), no character with another case form, no
// surrogate. Such a word (Chinese, digits, punctuation) is found by the plain search, which is
// several times faster than the case-folding one.
bool Caseless(const QString& word) {
    // Any character with a case mapping or a cased category sends the word to the case-folding
    // search: "价格9" stays on the plain search, "价格A" does not.
    for (const QChar c : word) {
        const QChar::Category category = c.category();
        if (c.isSurrogate() || category == QChar::Letter_Uppercase ||
            category == QChar::Letter_Lowercase || category == QChar::Letter_Titlecase ||
            c.toLower() != c || c.toUpper() != c || c.toCaseFolded() != c) {
            return false;
        }
    }
    return true;
}

}  // namespace

QString ReplaceEvery(const QString& text, const QString& word, const QString& replacement) {
    if (word.isEmpty()) {
        return text;
    }
    const Qt::CaseSensitivity sensitivity =
        Caseless(word) ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // The places first, so that the text is built once at its final size.
    QVarLengthArray<qsizetype, 64> places;
    // The next search starts just past the match, so matches never overlap: "aaa" with the word
    // "aa" gives the single place 0, and the last "a" stays.
    for (qsizetype at = text.indexOf(word, 0, sensitivity); at >= 0;
         at = text.indexOf(word, at + word.size(), sensitivity)) {
        places.append(at);
    }
    if (places.isEmpty()) {
        return text;
    }
    QString out;
    // With text "aXa", word "a" and replacement "bb", places 0 and 2 give 3 + 2 × (2 − 1) = 5, the
    // size of "bbXbb".
    out.reserve(text.size() + places.size() * (replacement.size() - word.size()));
    qsizetype from = 0;
    for (const qsizetype at : places) {
        out.append(QStringView(text).mid(from, at - from)).append(replacement);
        from = at + word.size();
    }
    out.append(QStringView(text).mid(from));
    return out;
}

QString Trimmed(const QString& text) {
    qsizetype start = 0;
    qsizetype end = text.size();
    // Only code units up to the space (controls, blanks) are cut; a full-width space U+3000 or a
    // non-breaking space stays. "\t abc\r\n" gives "abc", and text of blanks only gives an empty
    // string.
    while (start < end && text[start].unicode() <= ' ') {
        ++start;
    }
    while (end > start && text[end - 1].unicode() <= ' ') {
        --end;
    }
    return text.mid(start, end - start);
}

std::optional<std::pair<QString, QString>> Entry(const QString& line) {
    const QStringList pieces = SplitText(line, PublishTexts::kLibrarySeparator);
    if (pieces.size() != 2) {
        return std::nullopt;
    }
    return std::make_pair(pieces[0], pieces[1]);
}

QString WithBuiltInLinks(const QString& text) {
    QString out = text;
    for (const QString& word : PublishTexts::BuiltInLinkWords()) {
        out = ReplaceEvery(
            out, word,
            "<a href=\"" + PublishTexts::HomePage() + "\" target=_blank>" + word + "</a>");
    }
    return out;
}

QString WithTextLinks(QString text, const QStringList& library) {
    for (const QString& line : library) {
        if (const auto entry = Entry(line)) {
            // The library's own spelling shows, whatever the case found in the text.
            text = ReplaceEvery(
                text, entry->first,
                "<a href=" + entry->second + " target=_blank>" + entry->first + "</a>");
        }
        // Gives up the processor after each library line, matched or not, so that a long library
        // leaves room for other threads.
        QThread::yieldCurrentThread();
    }
    return text;
}

QString WithSimilarWords(QString text, const QStringList& library) {
    for (const QString& line : library) {
        if (const auto entry = Entry(line)) {
            // The replacement is not searched again within this line's pass, but every later
            // line's pass searches it.
            text = ReplaceEvery(text, entry->first, entry->second);
        }
        QThread::yieldCurrentThread();
    }
    return text;
}

TPost Build(const QString& rule, const QList<TDrawnProduct>& products, const QString& title,
            const QString& articleText, const TRewriting& rewriting, const TReport& report) {
    QString body = rule;
    for (const TDrawnProduct& drawn : products) {
        // Products go in in the order DrawProducts returned them, the first into the first free
        // slots.
        body = CodeTemplate::FillProductSlots(body, drawn.Product, drawn.Detail);
        QThread::yieldCurrentThread();
    }
    QString text = articleText;
    if (rewriting.BlogType == PublishTexts::kSina) {
        text = WithBuiltInLinks(text);
    }
    if (rewriting.IsWzl) {
        if (report) {
            report(PublishTexts::kTextLinks);
        }
        text = WithTextLinks(std::move(text), rewriting.LinkLibrary);
    }
    if (rewriting.IsXjc) {
        if (report) {
            report(PublishTexts::kSimilarWords);
        }
        text = WithSimilarWords(std::move(text), rewriting.WordLibrary);
    }
    // The article goes in last, so product slot marks inside its text are never filled; the slot
    // is looked for without regard to case, and any later one stays as written.
    const QString slot = CodeTemplate::kArticleContent;
    if (const qsizetype at = body.indexOf(slot, 0, Qt::CaseInsensitive); at >= 0) {
        body.replace(at, slot.size(), text);
    }
    return {title, body};
}

QList<TDrawnProduct> DrawProducts(TStore& store, int count, qint64 group) {
    const std::vector<Products::TProductRow> rows = Products::Random(store, count, group);
    QList<qint64> ids;
    for (const Products::TProductRow& row : rows) {
        ids << row.AId;
    }
    // One lookup serves all drawn ids; a product with no description row gets an empty Detail,
    // since value() gives an empty string for a missing key.
    const QHash<qint64, QString> details = Texts::FindAll(store, Texts::TKind::Detail, ids);
    QList<TDrawnProduct> products;
    for (const Products::TProductRow& row : rows) {
        TDrawnProduct drawn;
        drawn.Product.Title = row.ATitle;
        drawn.Product.TaokeLink = row.ATaokeLink;
        drawn.Product.ImageLink = row.AImageLink;
        drawn.Product.HtmlContent = row.AHtmlContent;
        drawn.Product.Price = row.APrice;
        drawn.Detail = Trimmed(details.value(row.AId));
        products << drawn;
    }
    return products;
}

QString ArticleText(TStore& store, qint64 article) {
    return Trimmed(Texts::Read(store, Texts::TKind::Article, article));
}

}  // namespace PostBody
