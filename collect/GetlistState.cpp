/*
 * Parses search result pages into article entries and runs the list phase's single worker.
 * PrepareWorker copies the pool's handler and timeout and the record's addresses and patterns onto
 * the worker. Process fetches the pages in order, and ParsePage cuts out the result block and
 * pairs links with titles. Each page yields one status report, plus one result report when it had
 * a block.
 */
#include "collect/GetlistState.h"

#include <QRegularExpression>

#include "collect/CollectTexts.h"
#include "engine/Pattern.h"
#include "store/TextFunctions.h"

namespace {

constexpr int kBlockOptions = TPattern::CaseInsensitive | TPattern::MultiLine | TPattern::DotAll;
constexpr int kItemOptions = TPattern::CaseInsensitive | TPattern::MultiLine;

}  // namespace

std::optional<QString> TGetlistState::ParsePage(const QString& page) const {
    const QString block = TPattern::Cached(BlockPattern, kBlockOptions).FirstGroup(page);
    if (block.isEmpty()) {
        return std::nullopt;
    }
    static const QRegularExpression urlMark("\\[url\\]", QRegularExpression::CaseInsensitiveOption);
    QStringList links;
    // The item pattern is trimmed before use, so surrounding whitespace in it takes no part in
    // matching.
    for (const QString& path :
         TPattern::Cached(ItemPattern.trimmed(), kItemOptions).AllGroups(block)) {
        links << QString(LinkTemplate).replace(urlMark, path);
    }
    QStringList titles;
    if (TitlesOn) {
        titles = TPattern::Cached(TitlePattern, kItemOptions).AllGroups(block);
    }
    QStringList entries;
    // Titles pair with links by position before any link is dropped, so a foreign link never
    // shifts later titles: links a, b, c with b off the host and titles ta, tb give the entries
    // a|ta and c|c.
    for (qsizetype i = 0; i < links.size(); ++i) {
        // A link without its title stands for its own title.
        const QString title = i < titles.size() ? titles[i] : links[i];
        if (!CollectTexts::IsArticleLink(links[i])) {
            continue;
        }
        entries << links[i] + CollectTexts::kFieldSeparator +
                       CollectTexts::WithoutSeparators(title) + CollectTexts::kFieldSeparator +
                       QString::number(GId);
    }
    return entries.join(CollectTexts::kEntrySeparator);
}

void TGetlistState::Process() {
    for (const QString& url : Urls) {
        if (Terminated()) {
            return;
        }
        Utf8Response = false;
        HttpGet(url);
        if (LastAborted) {
            return;
        }
        if (LastUnreachable) {
            ReportStatus(PageStatus("unreachable", url, {}));
            continue;
        }
        std::optional<QString> report;
        try {
            // A blank page is neither parsed nor reported as a result, yet still gets an ok
            // status.
            if (!Response.trimmed().isEmpty()) {
                report = ParsePage(Response);
            }
        } catch (const TPatternError& e) {
            ReportStatus(PageStatus("error", url, QString::fromUtf8(e.what())));
            continue;
        }
        Response.clear();
        if (report) {
            ReportResult(*report, true);
        }
        ReportStatus(PageStatus("ok", url, {}));
    }
}

TGetlistStatePool::TGetlistStatePool() {
    WorkerClass = [] { return std::make_unique<TGetlistState>(); };
    ThreadCount = 1;
}

void TGetlistStatePool::PrepareWorker(int slot, TTaskRecord& record) {
    THTTPtaskPool::PrepareWorker(slot, record);
    auto* worker = static_cast<TGetlistState*>(WorkerAt(slot));
    const auto* data = static_cast<const TGetlistRecord*>(record.Data.get());
    // The handler and timeout are set even when the record carries no payload.
    worker->OnResult = OnResult;
    worker->ReadTimeout = ReadTimeout;
    if (data == nullptr) {
        return;
    }
    worker->GId = data->GId;
    worker->Urls = data->Urls;
    worker->BlockPattern = data->BlockPattern;
    worker->ItemPattern = data->ItemPattern;
    worker->LinkTemplate = data->LinkTemplate;
    worker->TitlesOn = data->TitlesOn;
    worker->TitlePattern = data->TitlePattern;
    worker->CookieText = data->CookieText;
}
