#include "collect/GetContentState.h"

#include "collect/CollectTexts.h"
#include "engine/Pattern.h"
#include "store/TextFile.h"

namespace {

constexpr int kContentOptions = TPattern::CaseInsensitive | TPattern::MultiLine | TPattern::DotAll;

}  // namespace

QString TGetContentState::Classify(const QString& page) const {
    if (page.trimmed().isEmpty()) {
        return "error";
    }
    const QString content = TPattern::Cached(ContentPattern, kContentOptions).FirstGroup(page);
    if (content.isEmpty()) {
        return "error";
    }
    for (const QString& signature : CollectTexts::AffiliateSignatures()) {
        if (content.contains(signature, Qt::CaseSensitive)) {
            return "taoke";
        }
    }
    // A missing folder raises here: the task ends without a report and the article waits for
    // the next run.
    TextFile::Write(TextFile::ArticlePath(AId), content.trimmed());
    return "";
}

void TGetContentState::Process() {
    Utf8Response = Utf8;
    HttpGet(Link);
    const QString result = Classify(Response);
    ReportStatus(QString::number(AId) + CollectTexts::kFieldSeparator + result +
                 CollectTexts::kFieldSeparator);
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
