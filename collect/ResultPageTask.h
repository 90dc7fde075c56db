#pragma once

#include <QStringList>
#include <optional>
#include <vector>

#include "engine/JobPool.h"

// The list phase's patterns, the same for every page.
struct TResultPageSettings {
    QString BlockPattern;
    QString ItemPattern;
    QString LinkTemplate;
    bool TitlesOn = true;
    QString TitlePattern;
};

// One article a result page names.
struct TListEntry {
    QString Link;
    QString Title;  // as HTML
};

// What one result page gave: its status, and the articles of its result block.
struct TResultPageReport {
    enum class TStatus {
        Ok,           // read; Entries holds its articles (none when it had no result block)
        Unreachable,  // the search site could not be reached
        Error,        // a pattern gave up on the page; Reason says why
    };
    TStatus Status = TStatus::Ok;
    QString Url;
    QString Reason;
    std::vector<TListEntry> Entries;
};

// Fetches the result pages (its record: their addresses, low to high) one after another and
// reports each. A stop request ends the task before the next page; a page cut by it is not
// reported.
class TResultPageTask : public TJob<QStringList, TResultPageSettings, TResultPageReport> {
  public:
    // One page's articles from its HTML: nothing when the page holds no result block. Page text
    // never forges an entry: links that leave the search host or carry a separator are dropped,
    // separators are taken out of titles. Raises TPatternError when a pattern gave up.
    std::optional<std::vector<TListEntry>> ParsePage(const QString& page) const;

  protected:
    void Process() override;
};
