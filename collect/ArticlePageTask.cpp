#include "collect/ArticlePageTask.h"

#include <algorithm>

#include "collect/CollectTexts.h"
#include "engine/Pattern.h"
#include "store/TextFile.h"
#include "store/Texts.h"

namespace {

constexpr int kContentOptions = TPattern::CaseInsensitive | TPattern::MultiLine | TPattern::DotAll;

}  // namespace

TArticlePageReport::TResult TArticlePageTask::Read(QString page, const QString& contentPattern,
                                                   QString& content) {
    using TResult = TArticlePageReport::TResult;
    // The page is handed on rather than copied: at most two copies of it live at once.
    const bool blank = std::all_of(page.cbegin(), page.cend(), [](QChar c) { return c.isSpace(); });
    if (blank) {
        return TResult::Missing;
    }
    QByteArray utf8 = page.toUtf8();
    page = QString();
    content = TPattern::Cached(contentPattern, kContentOptions).FirstGroupUtf8(utf8);
    utf8 = QByteArray();
    if (content.isEmpty()) {
        return TResult::Missing;
    }
    for (const QString& signature : CollectTexts::AffiliateSignatures()) {
        if (content.contains(signature, Qt::CaseSensitive)) {
            content.clear();
            return TResult::Affiliate;
        }
    }
    return TResult::Stored;
}

TArticlePageReport::TResult TArticlePageTask::Classify(QString page, QString& text) const {
    QString content;
    const TArticlePageReport::TResult result =
        Read(std::move(page), Shared.ContentPattern, content);
    if (result == TArticlePageReport::TResult::Stored) {
        if (Texts::InStore()) {
            text = std::move(content).trimmed();
        } else {
            // The run marks the article once its sync has put the file on disk.
            TextFile::WriteUnsynced(TextFile::ArticlePath(Job.AId), std::move(content).trimmed());
        }
    }
    return result;
}

void TArticlePageTask::Process() {
    Utf8Response = Shared.Utf8;
    HttpGet(Job.Link);
    if (LastAborted) {
        return;
    }
    TArticlePageReport report;
    report.AId = Job.AId;
    if (LastUnreachable) {
        report.Result = TArticlePageReport::TResult::Unreachable;
    } else {
        try {
            report.Result = Classify(std::move(Response), report.Text);
        } catch (const std::exception& e) {
            // A file that cannot be written or a page the pattern gives up on: the article is
            // not marked, so the next run takes it again.
            report.Result = TArticlePageReport::TResult::Unstored;
            report.Reason = QString::fromUtf8(e.what());
        }
    }
    Response.clear();
    HandLast(std::move(report));
}
