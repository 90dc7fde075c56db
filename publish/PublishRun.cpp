/*
 * Starts a publishing run from the window's inputs and turns the posting tasks' reports into
 * publishing-log lines and counts. Start checks the group and rule, ignores a second start while a
 * run is going, checks that the store can take claims and marks, and then builds one phase. That
 * phase holds one record per readable active account of the group, settings read once for every
 * task, and handlers for reports and finished workers. OnPostReport runs on the window thread,
 * logs each step and adds to m_problems and the progress counters. ClosingLine appends the unknown
 * and unrecorded counts to the final line.
 */
#include "publish/PublishRun.h"

#include "publish/PublishTexts.h"
#include "store/Accounts.h"
#include "store/PostingMarks.h"
#include "store/Settings.h"
#include "store/TextFunctions.h"

namespace {

// A library's lines; a missing row or an empty value is an empty library.
QStringList ReadLibrary(TStore& store, const QString& key) {
    const QString value = Settings::Read(store, key);
    // An empty value gives an empty list at once, without calling SplitText.
    return value.isEmpty() ? QStringList() : SplitText(value, PublishTexts::kLibraryLineBreak);
}

}  // namespace

TPublishRun::TPublishRun(TWindow& window, TStore& store)
    : TRun(window, TWindow::TLog::Post), m_store(store) {}

void TPublishRun::Start(const TInputs& inputs) {
    // The group and rule are checked before Running(), so a missing choice is shown even while a
    // run is already going.
    if (inputs.Group <= 0) {
        m_window.ShowInfo(PublishTexts::kChooseGroup);
        return;
    }
    if (!inputs.Rule) {
        m_window.ShowInfo(QString(PublishTexts::kChooseRule) + PublishTexts::kHowToAddRule);
        return;
    }
    // A second Start during a run does nothing more than the checks above.
    if (Running()) {
        return;
    }
    Begin();
    // The count is reset only after the checks pass, so a refused Start keeps the last run's
    // problems.
    m_problems = 0;
    Log(PublishTexts::kStarted);
    try {
        // A store that cannot record claims and marks would post blindly: nothing goes out.
        PostingMarks::CheckWritable(m_store);
    } catch (const std::exception& e) {
        ++m_problems;
        Log(PublishTexts::kNotWritable + QString::fromUtf8(e.what()));
        // A failed check ends the run as Failed right after Begin, with one problem counted and no
        // account read.
        End(TRunResult::TEnd::Failed);
        return;
    }
    Attempt([&] {
        TPhase<TPostingTask> phase;
        for (const Accounts::TActiveAccount& row : Accounts::Active(m_store, inputs.Group)) {
            // An account that cannot be read (a malformed password, a name too long) is skipped.
            try {
                TPostAccount account{row.UId, row.UserName,
                                     FromNarrow(Unscramble(row.StoredPassword, kBlogPasswordKey)),
                                     row.BlogType};
                // Both texts are held to kMaxAccountText (990); an account over it is left out
                // with no log line.
                if (account.BlogUserName.size() <= kMaxAccountText &&
                    account.BlogPassWord.size() <= kMaxAccountText) {
                    phase.Records.push_back(std::move(account));
                }
            } catch (const ConversionError&) {
            }
        }
        // The values follow TPostSettings' field order, so a field added or moved there must be
        // mirrored here. DrawGroup is the chosen group only with SameGroup, else 0 for every
        // group.
        phase.Settings = {inputs.PostNum,
                          inputs.ProductNum,
                          *inputs.Rule,
                          inputs.IsXjc,
                          inputs.IsWzl,
                          inputs.IsRandom,
                          inputs.SinaWaitMs,
                          inputs.NetEasePauseMs,
                          inputs.SameGroup ? inputs.Group : 0,
                          ReadLibrary(m_store, PublishTexts::kTextLinkLibrary),
                          ReadLibrary(m_store, PublishTexts::kSimilarWordLibrary)};
        phase.OnReport = [this](const TPostReport& report) { OnPostReport(report); };
        // Each ended worker counts as one account done.
        phase.OnWorkerEnded = [this] { CountRecordDone(); };
        phase.NothingInfo =
            QString(PublishTexts::kNothingToPostInfo) + "\n" + PublishTexts::kHowToAddAccount;
        phase.NothingLine = PublishTexts::kNothingToPost;
        phase.DoneLine = PublishTexts::kDone;
        phase.StoppedLine = PublishTexts::kStopped;
        RunPhase(std::move(phase));
    });
}

void TPublishRun::OnPostReport(const TPostReport& report) {
    using TStep = TPostReport::TStep;
    const QString who = PublishTexts::kUser + report.User;
    // Every TStep has its own case and there is no default, so a new step needs a case here.
    switch (report.Step) {
        case TStep::Post:
            Log(who + (report.Success ? PublishTexts::kPosted : PublishTexts::kPostFailed) +
                report.Text);
            // Only a recorded post counts as made.
            CountOutcome(report.Success && report.Recorded);
            // Only a refusal adds a problem here; a post that went in but was not recorded adds
            // none on this line.
            m_problems += report.Success ? 0 : 1;
            break;
        case TStep::Unknown:
            Log(who + PublishTexts::kUnknownLine + report.Text);
            // Unknown outcomes are counted apart, for the closing line.
            CountUnknown();
            ++m_problems;
            break;
        case TStep::Unclaimed:
            Log(who + PublishTexts::kUnclaimedLine + report.Text);
            // Unclaimed and Unmarked both note an unstored record, which feeds Unstored() in the
            // closing line.
            NoteUnstored();
            ++m_problems;
            break;
        case TStep::Elsewhere:
            // A claim taken by another run is not counted as a problem.
            Log(who + PublishTexts::kClaimedElsewhere + report.Text);
            break;
        case TStep::TextMissing:
            Log(who + PublishTexts::kTextMissing + report.Text);
            ++m_problems;
            break;
        case TStep::SimilarWords:
            Log(who + PublishTexts::kRewritten + report.Text);
            break;
        case TStep::Login:
            // Log-in lines start with the service's name from Text, before the user.
            Log(report.Text + who +
                (report.Success ? PublishTexts::kLoggedIn : PublishTexts::kLoginFailed));
            m_problems += report.Success ? 0 : 1;
            break;
        case TStep::Unreachable:
            Log(report.Text + who + PublishTexts::kBlogUnreachable);
            ++m_problems;
            break;
        case TStep::BeginLogin:
            Log(report.Text + who + PublishTexts::kLoggingIn);
            break;
        case TStep::Wait:
            Log(who + PublishTexts::kWaiting + report.Text + PublishTexts::kWaitingEnd);
            break;
        case TStep::TextLinks:
            Log(who + PublishTexts::kLinked + report.Text);
            break;
        case TStep::Unmarked:
            Log(who + PublishTexts::kUnmarkedLine + report.Text);
            NoteUnstored();
            ++m_problems;
            break;
    }
}

QString TPublishRun::ClosingLine(const QString& line) const {
    QStringList counts;
    // Zero counts are left out. For example, 2 unknown and none unstored gives one entry,
    // kUnknownCount followed by 2, and entries are joined with a full-width comma.
    if (Progress().Unknown > 0) {
        counts << PublishTexts::kUnknownCount + QString::number(Progress().Unknown);
    }
    if (Unstored() > 0) {
        counts << PublishTexts::kUnrecordedCount + QString::number(Unstored());
    }
    return line + Why(counts.join("，"));
}

// The argument is unused; the stopping line is logged either way.
void TPublishRun::OnStop(bool) {
    Log(PublishTexts::kStopping);
}
