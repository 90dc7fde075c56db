/*
 * Fetches one product's affiliate code on a job-pool worker and hands a structured report to the
 * run. Process reads the code page with the log-in cookie first, then drops the cookie and fetches
 * the item's description. It builds the HTML block and either attaches the description to the
 * report or writes it to the detail file. An aborted request ends the job with no report; each
 * other path after the skip check hands exactly one report.
 */
#include "affiliate/CodeFetchTask.h"

#include "affiliate/AffiliateTexts.h"
#include "engine/Pattern.h"
#include "store/TextFile.h"
#include "store/Texts.h"

using namespace AffiliateTexts;

namespace {

QString FirstGroup(const QString& pattern, const QString& subject) {
    return TPattern::Cached(pattern, kPatternOptions).FirstGroup(subject);
}

}  // namespace

QString TCodeFetchTask::LinkOf(const QString& page, bool shop) {
    const QString link = FirstGroup(shop ? ShopLinkPattern() : SingleLinkPattern(), page).trimmed();
    return IsUsableLink(link) ? WithoutSeparator(link) : QString();
}

// Two requests: the item page names the description's address, and that page holds the
// description; any miss or pattern failure yields empty.
QString TCodeFetchTask::Description() {
    if (!AffiliateTexts::IsTaobaoAddress(Job.ADetailLink)) {
        return {};
    }
    HttpGet(Job.ADetailLink);
    QString address;
    try {
        address = FirstGroup(DescAddressPattern(), Response);
    } catch (const TPatternError&) {
        address.clear();
    }
    Response.clear();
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

void TCodeFetchTask::Process() {
    using TOutcome = TCodeFetchReport::TOutcome;
    // Processed products are skipped with no report unless the shared settings force an update.
    if (!Shared.ForceUpdate && Job.IsChuli) {
        return;
    }
    TCodeFetchReport report;
    report.AId = Job.AId;
    report.Title = WithoutSeparator(Job.ATitle);
    // The code page first, with the log-in cookie: an empty one ends the product's work.
    CookieText = Shared.Cookie;
    HttpGet(CodePageAddress(Job.IsShop, Job.ATaokeCode));
    if (LastAborted) {
        return;
    }
    if (Response.trimmed().isEmpty()) {
        // The report keeps its default outcome, Failed, so the run logs an error and stores
        // nothing for the product.
        HandLast(std::move(report));
        return;
    }
    QString link;
    try {
        link = LinkOf(Response, Job.IsShop);
    } catch (const TPatternError&) {
        // A page the pattern gives up on was not read: the product waits for the next run.
        HandLast(std::move(report));
        return;
    }
    Response.clear();
    // The item's pages never see the log-in cookie.
    ForgetCookieText();
    QString description;
    if (!Job.IsShop) {
        description = Description();
        if (LastAborted) {
            return;
        }
    }
    const QString image = WithoutSeparator(Job.AImageLink);
    const QString block =
        Job.IsShop ? ShopBlock(link, image, report.Title)
                   : SingleBlock(link, image, report.Title, WithoutSeparator(Job.APrice));
    // When the store keeps texts itself, the description travels in the report for the run to
    // save. Otherwise it is written to the detail file here, and a write failure reports Unstored
    // with the reason.
    if (!Job.IsShop && Texts::InStore()) {
        report.Description = std::move(description);
    } else if (!Job.IsShop) {
        try {
            TextFile::Write(TextFile::DetailPath(Job.AId), std::move(description));
        } catch (const std::exception& e) {
            report.Outcome = TOutcome::Unstored;
            report.Reason = QString::fromUtf8(e.what());
            HandLast(std::move(report));
            return;
        }
    }
    // Reported as Fetched even when LinkOf gave an empty link; the run then marks the product
    // failed instead of storing link and block.
    report.Outcome = TOutcome::Fetched;
    report.Link = link;
    report.Block = block;
    HandLast(std::move(report));
}
