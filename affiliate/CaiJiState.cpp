/*
 * Fetches one product's affiliate code on a worker thread and reports it as one string of fields,
 * each followed by the separator. Process first fetches the item page and its description without
 * the log-in cookie. It then sets the cookie, reads the code page and builds the HTML block. It
 * writes the description to the detail file and reports; a request cut short ends the work without
 * a report. Before each product runs, the pool copies its cookie and force-update flag, and the
 * record's product values, into the worker.
 */
#include "affiliate/CaiJiState.h"

#include "affiliate/AffiliateTexts.h"
#include "engine/Pattern.h"
#include "store/TextFile.h"

using namespace AffiliateTexts;

namespace {

// Patterns are compiled once and reused through the cache; one that gives up throws TPatternError,
// which Description catches here and Process catches around LinkOf.
QString FirstGroup(const QString& pattern, const QString& subject) {
    return TPattern::Cached(pattern, kPatternOptions).FirstGroup(subject);
}

}  // namespace

QString TCaiJiState::LinkOf(const QString& page, bool shop) {
    const QString link = FirstGroup(shop ? ShopLinkPattern() : SingleLinkPattern(), page).trimmed();
    // A link that fails IsUsableLink becomes empty, yet Process still reports the product as
    // fetched with that empty link.
    return IsUsableLink(link) ? WithoutSeparator(link) : QString();
}

QString TCaiJiState::Fetched(qint64 id, const QString& title, const QString& link,
                             const QString& block) {
    // For example, id 7, title Bag, link L and block B give "7|$|" + kOutcomeGet +
    // "|$|Bag|$|L|$|B|$|".
    return QString::number(id) + kSeparator + kOutcomeGet + kSeparator + title + kSeparator + link +
           kSeparator + block + kSeparator;
}

QString TCaiJiState::Failed(qint64 id, const QString& title) {
    // Keeps the same five fields as Fetched, with link and block left empty.
    return QString::number(id) + kSeparator + kOutcomeError + kSeparator + title + kSeparator +
           kSeparator + kSeparator;
}

QString TCaiJiState::Description() {
    // The item's pages never see the log-in cookie: this client has not been given it yet.
    if (!AffiliateTexts::IsTaobaoAddress(ADetailLink)) {
        return {};
    }
    HttpGet(ADetailLink);
    QString address;
    try {
        address = FirstGroup(DescAddressPattern(), Response);
    } catch (const TPatternError&) {
        address.clear();
    }
    Response.clear();
    // An address off Taobao's hosts is never requested, and an aborted first request stops the
    // second.
    if (address.isEmpty() || LastAborted || !AffiliateTexts::IsTaobaoAddress(address)) {
        return {};
    }
    HttpGet(address);
    QString description;
    try {
        description = FirstGroup(DescPattern(), Response);
    } catch (const TPatternError&) {
        description.clear();
    }
    Response.clear();
    return description;
}

void TCaiJiState::Process() {
    // An already processed product is skipped without any report unless the pool forces updates.
    if (!ForceUpdate && IsChuli) {
        return;
    }
    const QString title = WithoutSeparator(ATitle);
    QString description;
    if (!IsShop) {
        description = Description();
        if (LastAborted) {
            return;
        }
    }
    if (Terminated()) {
        return;
    }
    // Set only after the description requests, so those went out without the cookie.
    CookieText = Cookie;
    HttpGet(CodePageAddress(IsShop, ATaokeCode));
    if (LastAborted) {
        return;
    }
    // A blank code page is reported as a failure.
    if (Response.trimmed().isEmpty()) {
        Report(Failed(AId, title));
        return;
    }
    QString link;
    try {
        link = LinkOf(Response, IsShop);
    } catch (const TPatternError&) {
        // A page the pattern gives up on was not read: the product waits for the next run.
        Report(Failed(AId, title));
        return;
    }
    Response.clear();
    const QString image = WithoutSeparator(AImageLink);
    const QString block = IsShop ? ShopBlock(link, image, title)
                                 : SingleBlock(link, image, title, WithoutSeparator(APrice));
    if (!IsShop) {
        try {
            TextFile::Write(TextFile::DetailPath(AId), std::move(description));
        } catch (const std::exception& e) {
            // The error text is stripped of the separator so the report keeps its five fields.
            Report(QString::number(AId) + kSeparator + kOutcomeUnstored + kSeparator + title +
                   kSeparator + WithoutSeparator(QString::fromUtf8(e.what())) + kSeparator);
            return;
        }
    }
    Report(Fetched(AId, title, link, block));
}

TCaiJiStatePool::TCaiJiStatePool() {
    WorkerClass = [] { return std::make_unique<TCaiJiState>(); };
    ThreadCount = 30;
}

void TCaiJiStatePool::PrepareWorker(int slot, TTaskRecord& record) {
    THTTPtaskPool::PrepareWorker(slot, record);
    // The cast holds because the WorkerClass set in the constructor creates TCaiJiState workers.
    auto* worker = static_cast<TCaiJiState*>(WorkerAt(slot));
    worker->OnResult = OnResult;
    worker->Cookie = Cookie;
    worker->ForceUpdate = ForceUpdate;
    const auto* data = static_cast<const TCaiJiRecord*>(record.Data.get());
    // A record without payload gets none of the product fields copied below.
    if (data == nullptr) {
        return;
    }
    worker->AId = data->AId;
    worker->ATitle = data->ATitle;
    worker->ADetailLink = data->ADetailLink;
    worker->AImageLink = data->AImageLink;
    worker->IsChuli = data->IsChuli;
    worker->IsShop = data->IsShop;
    worker->ATaokeCode = data->ATaokeCode;
    worker->APrice = data->APrice;
}
