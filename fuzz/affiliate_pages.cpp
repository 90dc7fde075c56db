// The affiliate runs' readers of remote text: the list page's blocks and their seven values,
// the code pages' links, the item page's description address and the description.
#include "affiliate/AffiliateTexts.h"
#include "affiliate/CodeFetchTask.h"
#include "affiliate/Harvest.h"
#include "engine/Gbk.h"
#include "engine/Pattern.h"
#include "fuzz/Input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace AffiliateTexts;
    const QByteArray bytes = FuzzInput::Whole(data, size);
    // The list page comes from the browser as UTF-16; the other pages as GBK.
    const QString list = QString::fromUtf8(bytes);
    const QString page = Gbk::Decode(bytes);
    const TMatchBudget budget;
    try {
        for (const QString& block : THarvest::Blocks(list, &budget)) {
            THarvest::Values(block, &budget);
        }
    } catch (const TPatternError&) {
    }
    for (const bool shop : {false, true}) {
        const QString link = TCodeFetchTask::LinkOf(page, shop);
        if (!link.isEmpty() && (!IsUsableLink(link) || link.contains(kSeparator))) {
            __builtin_trap();
        }
    }
    for (const QString& pattern : {DescAddressPattern(), DescPattern()}) {
        try {
            const QString found = TPattern::Cached(pattern, kPatternOptions).FirstGroup(page);
            IsTaobaoAddress(found);
        } catch (const TPatternError&) {
        }
    }
    return 0;
}
