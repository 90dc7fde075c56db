#pragma once

#include "engine/JobPool.h"

// One article of the content phase. The link travels whole, however long.
struct TArticlePage {
    qint64 AId = 0;
    QString Link;
};

// The content phase's pattern and the page's encoding, the same for every article.
struct TArticlePageSettings {
    QString ContentPattern;
    bool Utf8 = true;  // the page is read as UTF-8
};

// What became of one article.
struct TArticlePageReport {
    enum class TResult {
        Stored,       // the text is in the article's file (on disk after the run's next sync)
        Missing,      // the page was blank or held no text
        Affiliate,    // the page carries affiliate links of others
        Unreachable,  // the site could not be reached: the article waits for the next run
        Unstored,     // the text could not be stored: the article waits; Reason says why
    };
    qint64 AId = 0;
    TResult Result = TResult::Stored;
    QString Reason;
    // Stored on a store whose texts live in it: the text, for the run to store with the mark.
    QString Text;
};

// Fetches one article page, rejects it when it carries affiliate links of others, otherwise
// writes its text to the article's file, and reports what became of it. A request cut by Stop
// is not reported, so its article stays for the next run.
class TArticlePageTask : public TJob<TArticlePage, TArticlePageSettings, TArticlePageReport> {
  public:
    // The result for a fetched page; when Stored, writes the text to the article's file, or
    // hands it over in text when the texts live in the store. Raises StoreError when the file
    // cannot be written, TPatternError when the pattern gave up.
    TArticlePageReport::TResult Classify(QByteArray page, QString& text) const;
    // What a fetched page (its bytes in UTF-8, a leading byte-order mark not part of its text;
    // what is not UTF-8 reads as U+FFFD) holds, without
    // writing anything: Missing, Affiliate, or Stored with the text to keep in content. Raises
    // TPatternError when the pattern gave up.
    static TArticlePageReport::TResult Read(QByteArray page, const QString& contentPattern,
                                            QString& content);

  protected:
    void Process() override;
};
