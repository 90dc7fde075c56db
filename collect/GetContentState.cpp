/*
 * Turns one fetched article page into a stored text file or a rejection, and prepares the content
 * phase's workers. PrepareWorker copies each record's payload onto a worker. Its Process fetches
 * the link, and Classify decides the outcome and writes the file. Process then reports id, result
 * and reason joined by field separators, or nothing when the fetch was aborted.
 */
#include "collect/GetContentState.h"

#include <algorithm>

#include "collect/CollectTexts.h"
#include "engine/Pattern.h"
#include "store/TextFile.h"

namespace {

constexpr int kContentOptions = TPattern::CaseInsensitive | TPattern::MultiLine | TPattern::DotAll;

}  // namespace

QString TGetContentState::Classify(QString page) const {
    // The page is handed on rather than copied: at most two copies of it live at once.
    const bool blank = std::all_of(page.cbegin(), page.cend(), [](QChar c) { return c.isSpace(); });
    // An empty page or one of only whitespace counts as an error before any pattern runs.
    if (blank) {
        return CollectTexts::kResultError;
    }
    QByteArray utf8 = page.toUtf8();
    page = QString();
    QString content = TPattern::Cached(ContentPattern, kContentOptions).FirstGroupUtf8(utf8);
    utf8 = QByteArray();
    if (content.isEmpty()) {
        return CollectTexts::kResultError;
    }
    // Signatures are looked for case-sensitively in the matched content only, and the first hit
    // rejects the article before any file is written.
    for (const QString& signature : CollectTexts::AffiliateSignatures()) {
        if (content.contains(signature, Qt::CaseSensitive)) {
            return CollectTexts::kResultAffiliate;
        }
    }
    TextFile::Write(TextFile::ArticlePath(AId), std::move(content).trimmed());
    return "";
}

void TGetContentState::Process() {
    Utf8Response = Utf8;
    HttpGet(Link);
    if (LastAborted) {
        return;
    }
    QString result;
    QString reason;
    if (LastUnreachable) {
        result = CollectTexts::kResultUnreachable;
    } else {
        try {
            result = Classify(std::move(Response));
        } catch (const std::exception& e) {
            // A file that cannot be written or a page the pattern gives up on: the article is
            // not marked, so the next run takes it again.
            result = CollectTexts::kResultUnstored;
            reason = QString::fromUtf8(e.what());
        }
    }
    // Unreachable and unstored articles are reported too; the reason has separators stripped so
    // the report keeps exactly three fields.
    Response.clear();
    ReportStatus(QString::number(AId) + CollectTexts::kFieldSeparator + result +
                 CollectTexts::kFieldSeparator + CollectTexts::WithoutSeparators(reason));
}

TGetContentPool::TGetContentPool() {
    WorkerClass = [] { return std::make_unique<TGetContentState>(); };
    ThreadCount = 30;
}

void TGetContentPool::PrepareWorker(int slot, TTaskRecord& record) {
    THTTPtaskPool::PrepareWorker(slot, record);
    auto* worker = static_cast<TGetContentState*>(WorkerAt(slot));
    worker->FilterAffiliate = FilterAffiliate;
    const auto* data = static_cast<const TGetContentRecord*>(record.Data.get());
    // A record without payload leaves the worker's article fields as the previous record set them.
    if (data == nullptr) {
        return;
    }
    worker->AId = data->AId;
    worker->Utf8 = data->Utf8 == 1;
    worker->Link = data->Link;
    worker->TitlePattern = data->TitlePattern;
    worker->ContentPattern = data->ContentPattern;
    worker->CookieText = data->CookieText;
}
