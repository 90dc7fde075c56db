// The collection's readers of remote text: a result page's block, links and titles, and an
// article page's classification.
#include "collect/ArticlePageTask.h"
#include "collect/CollectTexts.h"
#include "collect/ResultPageTask.h"
#include "engine/Gbk.h"
#include "engine/Pattern.h"
#include "fuzz/Input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString page = Gbk::Decode(FuzzInput::Whole(data, size));
    TResultPageTask task;
    task.Shared = {CollectTexts::BlockPattern(), CollectTexts::ItemPattern(),
                   CollectTexts::LinkTemplate(), true, CollectTexts::TitlePattern()};
    try {
        if (const auto entries = task.ParsePage(page)) {
            for (const TListEntry& entry : *entries) {
                // What the store keeps: never a separator, never a link off the search host.
                if (entry.Title.contains(CollectTexts::kEntrySeparator) ||
                    entry.Title.contains(CollectTexts::kFieldSeparator) ||
                    !CollectTexts::IsArticleLink(entry.Link)) {
                    __builtin_trap();
                }
            }
        }
    } catch (const TPatternError&) {
    }
    // The article page as it came, whatever its bytes, and as a GBK page reaches the reader.
    for (const QByteArray& bytes : {FuzzInput::Whole(data, size), page.toUtf8()}) {
        try {
            QString content;
            const auto result =
                TArticlePageTask::Read(bytes, CollectTexts::ContentPattern(), content);
            // A kept text never carries another's affiliate links.
            for (const QString& signature : CollectTexts::AffiliateSignatures()) {
                if (result == TArticlePageReport::TResult::Stored && content.contains(signature)) {
                    __builtin_trap();
                }
            }
        } catch (const TPatternError&) {
        }
    }
    return 0;
}
