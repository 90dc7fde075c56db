#pragma once

#include <QString>

class TStore;

// What the four editor dialogs read and store: a product with its description file, a code
// format rule, a generated code, and an article with its text file. The dialogs only show these
// values and hand back what the user typed. Statements go through the table gateways and raise
// StoreError when they fail. Window thread only.
//
// A record with a text file stores its row first, then the file: a row deleted meanwhile leaves
// no file behind under its key, and a file that cannot be written is reported with the row kept,
// so no save is reported done that was not.
namespace EditorRecords {

enum class TSaveResult {
    Saved,           // the row and, where the record has one, its text file
    NoRuleName,      // refused, nothing stored: a rule needs a name
    NoRuleCode,      // refused, nothing stored: a rule needs a template
    RecordMissing,   // the row no longer exists: nothing stored
    BodyNotWritten,  // the row is stored; its text file could not be written
};

// A product as the product editor shows it: the title comes from the list row, the rest from
// the store and the product's description file.
struct TProduct {
    QString Title;
    QString TaokeLink;
    QString ImageLink;
    QString HtmlContent;
    QString Description;
};

// The product's link, image address, HTML block and description as stored now, with the title
// as given; all four empty when no row has the key.
TProduct ReadProduct(TStore& store, qint64 product, const QString& title);
// Stores the fields and writes the description to the product's file.
TSaveResult SaveProduct(TStore& store, qint64 product, const TProduct& values);

struct TRule {
    QString Name;
    QString Code;
};
// Adds the rule when the key is 0 or less, otherwise updates it. An empty name or template is
// refused; a name of blanks is a name.
TSaveResult SaveRule(TStore& store, qint64 rule, const TRule& values);

struct TCode {
    QString Title;
    QString Html;
};
TSaveResult SaveCode(TStore& store, qint64 code, const TCode& values);

struct TArticle {
    QString Title;
    bool Processed = false;
    bool Succeeded = false;
    bool Posted = false;
    QString Body;
};
// The article's text, empty when there is none.
QString ReadArticleBody(TStore& store, qint64 article);
// Stores the title and the three flags and the body as the article's text.
TSaveResult SaveArticle(TStore& store, qint64 article, const TArticle& values);

}  // namespace EditorRecords
