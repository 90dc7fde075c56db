#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <utility>

#include "codegen/CodeTemplate.h"

class TStore;

// The title and body of one post: the run's rule with products drawn at random in its slots
// and the article's text, rewritten, at "|AticleContent|". The rewriting runs in a fixed order,
// each step on the result of the one before: the built-in links of Sina posts, then the text
// links, then the similar words, so a later step also finds its words inside links an earlier
// one put in. Plain functions; the store and file readers run on the calling task's thread.
namespace PostBody {

// What the rewriting of one account's posts takes.
struct TRewriting {
    int BlogType = 0;
    bool IsWzl = true;
    bool IsXjc = true;
    QStringList LinkLibrary;  // "word|*|address" lines
    QStringList WordLibrary;  // "word|*|replacement" lines
};

struct TDrawnProduct {
    CodeTemplate::TProduct Product;
    QString Detail;  // the product's description, trimmed
};

struct TPost {
    QString Title;
    QString Body;
};

// Called with "wzl" or "xjc" as the text links or the similar words are about to be applied.
using TReport = std::function<void(const QString& word)>;

// Every occurrence of word (letter case ignored) replaced, left to right; the text put in is
// not searched again. An empty word changes nothing.
QString ReplaceEvery(const QString& text, const QString& word, const QString& replacement);
// The text without control characters and blanks at either end.
QString Trimmed(const QString& text);
// A library line that splits at "|*|" into exactly two pieces; nothing for any other line.
std::optional<std::pair<QString, QString>> Entry(const QString& line);

QString WithBuiltInLinks(const QString& text);
QString WithTextLinks(QString text, const QStringList& library);
QString WithSimilarWords(QString text, const QStringList& library);

// The rule with the products in its first free slots (slots no product reached stay) and the
// rewritten article at its first "|AticleContent|".
TPost Build(const QString& rule, const QList<TDrawnProduct>& products, const QString& title,
            const QString& articleText, const TRewriting& rewriting, const TReport& report);

// Up to count products whose code was fetched, drawn afresh at random from every group, with
// their descriptions. Raises StoreError.
QList<TDrawnProduct> DrawProducts(TStore& store, int count, qint64 group = 0);
// The article's text, trimmed. Raises StoreError when it is missing or unreadable.
QString ArticleText(TStore& store, qint64 article);

}  // namespace PostBody
