/*
 * Parses search result pages into link and title entries and reports each page as one
 * TResultPageReport through Hand. Process walks the job's addresses low to high. ParsePage reads
 * the patterns from the shared settings, pairs links with titles by position and only then drops
 * links that fail IsArticleLink.
 */
#include "collect/ResultPageTask.h"

#include <QRegularExpression>

#include "collect/CollectTexts.h"
#include "engine/Pattern.h"

namespace {

constexpr int kBlockOptions = TPattern::CaseInsensitive | TPattern::MultiLine | TPattern::DotAll;
constexpr int kItemOptions = TPattern::CaseInsensitive | TPattern::MultiLine;

}  // namespace

std::optional<std::vector<TListEntry>> TResultPageTask::ParsePage(const QString& page) const {
    // One budget is passed to all three pattern runs, so it covers the whole page rather than each
    // pattern separately.
    const TMatchBudget budget;
    const QString block =
        TPattern::Cached(Shared.BlockPattern, kBlockOptions).FirstGroup(page, &budget);
    if (block.isEmpty()) {
        return std::nullopt;
    }
    static const QRegularExpression urlMark("\\[url\\]", QRegularExpression::CaseInsensitiveOption);
    QStringList links;
    for (const QString& path :
         TPattern::Cached(Shared.ItemPattern.trimmed(), kItemOptions).AllGroups(block, &budget)) {
        links << QString(Shared.LinkTemplate).replace(urlMark, path);
    }
    QStringList titles;
    if (Shared.TitlesOn) {
        titles = TPattern::Cached(Shared.TitlePattern, kItemOptions).AllGroups(block, &budget);
    }
    std::vector<TListEntry> entries;
    for (qsizetype i = 0; i < links.size(); ++i) {
        // A link without its title stands for its own title.
        const QString title = i < titles.size() ? titles[i] : links[i];
        if (!CollectTexts::IsArticleLink(links[i])) {
            continue;
        }
        entries.push_back({links[i], CollectTexts::WithoutSeparators(title)});
    }
    return entries;
}

void TResultPageTask::Process() {
    using TStatus = TResultPageReport::TStatus;
    for (const QString& url : Job) {
        if (Terminated()) {
            return;
        }
        Utf8Response = false;
        HttpGet(url);
        if (LastAborted) {
            return;
        }
        // A fresh report starts as Ok with no entries, which is also how a blank page or one
        // without a result block is reported.
        TResultPageReport report;
        report.Url = url;
        if (LastUnreachable) {
            report.Status = TStatus::Unreachable;
            Hand(report);
            continue;
        }
        try {
            if (!Response.trimmed().isEmpty()) {
                if (auto entries = ParsePage(Response)) {
                    report.Entries = std::move(*entries);
                }
            }
        } catch (const TPatternError& e) {
            // Entries stay empty here, since they are only moved in after ParsePage returns.
            report.Status = TStatus::Error;
            report.Reason = QString::fromUtf8(e.what());
        }
        Response.clear();
        Hand(report);
    }
}
