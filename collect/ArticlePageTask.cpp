#include "collect/ArticlePageTask.h"

#include <QStringDecoder>
#include <algorithm>
#include <cstring>

#include "collect/CollectTexts.h"
#include "engine/Gbk.h"
#include "engine/Pattern.h"
#include "store/TextFile.h"
#include "store/Texts.h"

namespace {

constexpr int kContentOptions = TPattern::CaseInsensitive | TPattern::MultiLine | TPattern::DotAll;

// Whether the page holds nothing but white space. Its first byte that is not ASCII white space
// usually tells; from a character beyond ASCII on, the characters decide.
bool IsBlank(const QByteArray& utf8) {
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c >= 0x80) {
            // A byte-order mark here is a character like any other, not white space: it is
            // decoded, not dropped as at the start of a page.
            QStringDecoder decoder(QStringConverter::Utf8,
                                   QStringConverter::Flag::ConvertInitialBom);
            const QString rest = decoder.decode(QByteArrayView(utf8).sliced(i));
            return std::all_of(rest.cbegin(), rest.cend(), [](QChar ch) { return ch.isSpace(); });
        }
        if (!QChar::isSpace(c)) {
            return false;
        }
    }
    return true;
}

// Whether the text carries one of the signatures of others' affiliate links. UTF-8 never holds
// one character's bytes inside another's, so a text is found in the bytes exactly where it is in
// the characters.
bool CarriesSignature(QByteArrayView utf8) {
    static const QList<QByteArray> signatures = [] {
        QList<QByteArray> bytes;
        for (const QString& signature : CollectTexts::AffiliateSignatures()) {
            bytes << signature.toUtf8();
        }
        return bytes;
    }();
    return std::any_of(signatures.cbegin(), signatures.cend(), [utf8](const QByteArray& signature) {
#ifdef __GLIBC__
        // Several times faster than a generic search on a page of 30 KB.
        return ::memmem(utf8.data(), static_cast<size_t>(utf8.size()), signature.constData(),
                        static_cast<size_t>(signature.size())) != nullptr;
#else
        return utf8.contains(signature);
#endif
    });
}

}  // namespace

TArticlePageReport::TResult TArticlePageTask::Read(QByteArray page, const QString& contentPattern,
                                                   QString& content) {
    using TResult = TArticlePageReport::TResult;
    // The page stays in the bytes it came in: decoded, searched and encoded again, a page of
    // 30 KB cost more than fetching it. What is not UTF-8 reads as the decoder reads it.
    if (!page.isValidUtf8()) {
        page = QString::fromUtf8(page).toUtf8();
    } else if (page.startsWith("\xEF\xBB\xBF")) {
        // As decoding the page would: its byte-order mark is not part of its text.
        page.remove(0, 3);
    }
    if (IsBlank(page)) {
        return TResult::Missing;
    }
    QByteArray text = TPattern::Cached(contentPattern, kContentOptions).FirstGroupBytes(page);
    page = QByteArray();
    if (text.isEmpty()) {
        return TResult::Missing;
    }
    if (CarriesSignature(text)) {
        return TResult::Affiliate;
    }
    content = QString::fromUtf8(text);
    return TResult::Stored;
}

TArticlePageReport::TResult TArticlePageTask::Classify(QByteArray page, QString& text) const {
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
    QByteArray page = HttpGetBytes(Job.Link);
    if (LastAborted) {
        return;
    }
    TArticlePageReport report;
    report.AId = Job.AId;
    if (LastUnreachable) {
        report.Result = TArticlePageReport::TResult::Unreachable;
    } else {
        try {
            if (!Shared.Utf8) {
                page = Gbk::Decode(page).toUtf8();
            }
            report.Result = Classify(std::move(page), report.Text);
        } catch (const std::exception& e) {
            // A file that cannot be written or a page the pattern gives up on: the article is
            // not marked, so the next run takes it again.
            report.Result = TArticlePageReport::TResult::Unstored;
            report.Reason = QString::fromUtf8(e.what());
        }
    }
    page = QByteArray();
    HandLast(std::move(report));
}
