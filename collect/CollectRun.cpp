/*
 * Runs a collection in two phases: a list phase fetches the search result pages for a keyword and
 * adds or refreshes the articles they list in the chosen group, then a content phase fetches each
 * article still to fetch and keeps its text. The tasks' reports come back through OnResultPage and
 * OnArticlePage, which log, store and count each outcome. When texts live in files rather than in
 * the store, stored articles wait in m_written and are marked only after a folder sync on the
 * thread pool has put their files on disk. PlanSync, SyncWritten and Synced pass that batch
 * between them, m_syncing keeps one sync at a time, and m_alive guards callbacks that outlive the
 * run.
 */
#include "collect/CollectRun.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QThreadPool>
#include <QTimer>

#include "collect/CollectTexts.h"
#include "engine/FormBody.h"
#include "engine/Gbk.h"
#include "store/AppFolder.h"
#include "store/Articles.h"
#include "store/Statement.h"
#include "store/StoreError.h"
#include "store/TextFunctions.h"
#include "store/Texts.h"

TCollectRun::TCollectRun(TWindow& window, TStore& store)
    : TRun(window, TWindow::TLog::Collect), m_store(store) {}

// The keyword is trimmed, encoded as GBK and then URL-encoded before it goes into the template.
// Each page number replaces every "[pgindex]" mark, in any letter case. The range runs from the
// smaller bound to the larger inclusive, so start 5 and end 3 give pages 3, 4 and 5.
QStringList TCollectRun::PageAddresses(const QString& keyword, int startPage, int endPage) {
    const QString encoded =
        QString::fromLatin1(FormBody::UrlEncodePlus(Gbk::Encode(keyword.trimmed())));
    const QString pageTemplate = CollectTexts::PageTemplate(encoded);
    static const QRegularExpression pageMark("\\[pgindex\\]",
                                             QRegularExpression::CaseInsensitiveOption);
    QStringList urls;
    for (int page = std::min(startPage, endPage); page <= std::max(startPage, endPage); ++page) {
        // The copy keeps the template itself unmarked, so each page starts from the same text.
        urls << QString(pageTemplate).replace(pageMark, QString::number(page));
    }
    return urls;
}

void TCollectRun::Start(const TInputs& inputs) {
    if (inputs.Group <= 0) {
        m_window.ShowInfo(CollectTexts::kChooseGroup);
        return;
    }
    if (Running()) {
        return;
    }
    Begin();
    Log(CollectTexts::kStarted);
    m_group = inputs.Group;
    Attempt([&] {
        TPhase<TResultPageTask> list;
        QStringList pages = PageAddresses(inputs.Keyword, inputs.StartPage, inputs.EndPage);
        // Total counts pages while all of them travel as one record to the single worker. One task
        // therefore walks the pages in order, and each page's report counts once in OnResultPage.
        list.Total = static_cast<int>(pages.size());
        if (!pages.isEmpty()) {
            list.Records.push_back(std::move(pages));
        }
        list.Workers = 1;
        list.Settings = {CollectTexts::BlockPattern(), CollectTexts::ItemPattern(),
                         CollectTexts::LinkTemplate(), true, CollectTexts::TitlePattern()};
        list.OnReport = [this](const TResultPageReport& report) { OnResultPage(report); };
        list.NothingInfo = CollectTexts::kNothingToCollectInfo;
        list.NothingLine = CollectTexts::kNothingToCollect;
        list.StoppedLine = CollectTexts::kListStopped;
        // The content phase starts from OnDone, after the list phase has ended, so it reads the
        // articles the list phase just added.
        list.OnDone = [this] {
            EndProgress();  // the list phase's own summary; the content phase counts anew
            Log(CollectTexts::kListDone);
            ContentPhase();
        };
        RunPhase(std::move(list));
    });
}

// Runs only the content phase, for articles already listed in the group, and does nothing while a
// run is under way.
void TCollectRun::StartContentPhase(qint64 group) {
    if (Running()) {
        return;
    }
    Begin();
    m_group = group;
    Attempt([this] { ContentPhase(); });
}

void TCollectRun::ContentPhase() {
    // StartContentPhase does not check the group, so a group of 0 or less stops here with a
    // StoreError.
    if (m_group <= 0) {
        throw StoreError("no group chosen for the content phase");
    }
    TPhase<TArticlePageTask> content;
    for (Articles::TToFetch& article : Articles::ToFetch(m_store, m_group)) {
        // An article whose link fails IsArticleLink is logged with its number and neither fetched
        // nor marked here.
        if (!CollectTexts::IsArticleLink(article.ALink)) {
            Log(CollectTexts::kForeignLink + QString::number(article.AId));
            continue;
        }
        content.Records.push_back({article.AId, std::move(article.ALink)});
    }
    if (!Texts::InStore()) {
        // Opened before any file of the phase is written, so that its syncs report a failure
        // to write any of them back. A sync still under way keeps the one it began with.
        m_folderSync = std::make_shared<TextFile::TFolderSync>(AppFolder::File("Aticles"));
    }
    content.Settings = {CollectTexts::ContentPattern(), true};
    content.OnReport = [this](const TArticlePageReport& report) { OnArticlePage(report); };
    content.StartedLine = CollectTexts::kContentStarted;
    content.NothingInfo = CollectTexts::kNothingToProcessInfo;
    content.NothingLine = CollectTexts::kNothingToProcess;
    content.DoneLine = CollectTexts::kContentDone;
    content.StoppedLine = CollectTexts::kContentStopped;
    RunPhase(std::move(content));
}

void TCollectRun::NotStored(const QString& line) {
    NoteUnstored();
    Log(line);
}

// A report covers one result page. An unreachable or failed page counts as one page not done.
// Otherwise each article entry is added when its stripped title is new to the group, or refreshed
// when it is already there. A failing entry is logged without stopping the rest, and the page
// still counts as done.
void TCollectRun::OnResultPage(const TResultPageReport& report) {
    using TStatus = TResultPageReport::TStatus;
    if (report.Status == TStatus::Unreachable) {
        NoteUnreachable();
        NotStored(CollectTexts::kPageUnreachable + report.Url);
        CountDone(false);
        return;
    }
    if (report.Status == TStatus::Error) {
        NotStored(CollectTexts::kPageError + report.Url + Why(report.Reason));
        CountDone(false);
        return;
    }
    for (const TListEntry& entry : report.Entries) {
        const QString title = StripTags(entry.Title);
        if (!CollectTexts::IsArticleLink(entry.Link)) {
            continue;
        }
        try {
            Log(CollectTexts::kCollecting + title);
            if (!Articles::TitleInGroup(m_store, m_group, title)) {
                Log(CollectTexts::kAdded + title);
                Articles::Add(m_store, m_group, title, entry.Link);
            } else {
                Log(CollectTexts::kUpdated + title);
                Articles::Refresh(m_store, m_group, title, entry.Link);
            }
        } catch (const std::exception& e) {
            NotStored(CollectTexts::kEntryUnstored + title + Why(QString::fromUtf8(e.what())));
        }
        Pump();
    }
    CountDone(true);
}

// Every outcome but a file-stored text counts once here. A file-stored article returns before
// CountDone and is counted in Synced once its batch has been synced and marked. Missing and
// Affiliate mark the article as failed, while Unreachable and Unstored leave it unmarked for the
// next run.
void TCollectRun::OnArticlePage(const TArticlePageReport& report) {
    using TResult = TArticlePageReport::TResult;
    const QString number = QString::number(report.AId);
    bool stored = false;
    try {
        switch (report.Result) {
            case TResult::Unreachable:
                // The site did not answer: the article is no worse than before and waits.
                NoteUnreachable();
                NotStored(CollectTexts::kArticleUnreachable + number);
                break;
            case TResult::Unstored:
                NotStored(CollectTexts::kArticleUnstored + number + Why(report.Reason));
                break;
            case TResult::Missing:
            case TResult::Affiliate:
                Log((report.Result == TResult::Missing ? CollectTexts::kArticleMissing
                                                       : CollectTexts::kArticleAffiliate) +
                    number);
                Articles::ContentFailed(m_store, report.AId);
                break;
            case TResult::Stored:
                if (!Texts::InStore()) {
                    // Counted once its file is on disk.
                    m_written.push_back(report.AId);
                    PlanSync();
                    return;
                }
                Texts::Save(m_store, Texts::TKind::Article, report.AId, report.Text);
                Log(CollectTexts::kArticleStored + number);
                Articles::ContentStored(m_store, report.AId);
                stored = true;
                break;
        }
    } catch (const std::exception& e) {
        stored = false;
        NotStored(CollectTexts::kArticleUnstored + number + Why(QString::fromUtf8(e.what())));
    }
    CountDone(stored);
}

// Called after each file-stored article and after each sync. Nothing starts while a sync runs,
// since Synced calls back here when it ends. A batch of kSyncBatch syncs at once; otherwise one
// timer of kSyncWaitMs is planned, and whatever has been written when it fires goes into one sync.
void TCollectRun::PlanSync() {
    if (m_syncing || m_written.empty()) {
        return;
    }
    if (m_written.size() >= kSyncBatch) {
        SyncWritten();
        return;
    }
    if (m_syncPlanned) {
        return;
    }
    // A sync commits the file system's journal, which holds up the workers' next files while
    // it runs: the files of a short while go together.
    m_syncPlanned = true;
    QTimer::singleShot(kSyncWaitMs, QCoreApplication::instance(),
                       [this, alive = std::weak_ptr<const int>(m_alive)] {
                           if (alive.lock()) {
                               m_syncPlanned = false;
                               if (!m_syncing && !m_written.empty()) {
                                   SyncWritten();
                               }
                           }
                       });
}

// std::exchange hands the batch to the task and empties m_written, so articles written during the
// sync start the next batch. The task holds its own pointer to the folder sync, so the sync it
// runs stays valid even if a later content phase replaces m_folderSync. The result comes back as a
// queued call on the application object, and the alive check is made there, before this is
// touched.
void TCollectRun::SyncWritten() {
    m_syncing = true;
    QThreadPool::globalInstance()->start([this, sync = m_folderSync,
                                          articles = std::exchange(m_written, {}),
                                          alive = std::weak_ptr<const int>(m_alive)] {
        const QString error = sync ? sync->Sync() : QString();
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [this, articles, error, alive] {
                if (alive.lock()) {
                    Synced(articles, error);
                }
            },
            Qt::QueuedConnection);
    });
}

// Either every article of the batch is marked in one immediate transaction, or, on a sync error or
// a failed commit, none is said stored; each article then counts once, stored or not. When more
// files were written meanwhile, another sync is planned; only when none wait does EndHeldPhase
// run.
void TCollectRun::Synced(const std::vector<qint64>& articles, const QString& error) {
    m_syncing = false;
    QString failure = error;
    if (failure.isEmpty()) {
        // One commit for the batch; nothing is said stored before it has gone through.
        try {
            TTransaction marking(m_store, TTransaction::TMode::Immediate);
            for (const qint64 article : articles) {
                Articles::ContentStored(m_store, article);
            }
            marking.Commit();
        } catch (const std::exception& e) {
            failure = QString::fromUtf8(e.what());
        }
    }
    for (const qint64 article : articles) {
        const QString number = QString::number(article);
        if (failure.isEmpty()) {
            Log(CollectTexts::kArticleStored + number);
        } else {
            // The file may not be on disk, or the mark was not stored: the article stays
            // unmarked, and the next run takes it again.
            NotStored(CollectTexts::kArticleUnstored + number + Why(failure));
        }
        CountDone(failure.isEmpty());
    }
    if (!m_written.empty()) {
        PlanSync();
    } else {
        EndHeldPhase();
    }
}

// With 3 unstored entries the line gets Why of kUnstoredCount followed by 3; with none it stays as
// given.
QString TCollectRun::ClosingLine(const QString& line) const {
    return Unstored() > 0 ? line + Why(CollectTexts::kUnstoredCount + QString::number(Unstored()))
                          : line;
}

void TCollectRun::OnStop(bool anyRunning) {
    Log(anyRunning ? CollectTexts::kStopping : CollectTexts::kAlreadyStopped);
}
