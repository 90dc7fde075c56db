#include "collect/CollectRun.h"

#include <QRegularExpression>

#include "collect/CollectTexts.h"
#include "engine/FormBody.h"
#include "engine/Gbk.h"
#include "store/Statements.h"
#include "store/StoreError.h"
#include "store/TextFunctions.h"
#include "store/dm.h"

namespace {

bool ToId(const QString& text, qint64& id) {
    bool ok = false;
    id = text.trimmed().toLongLong(&ok);
    return ok;
}

QString Why(const QString& reason) {
    return reason.isEmpty() ? QString() : "（" + reason + "）";
}

}  // namespace

TCollectRun::TCollectRun(TWindow& window, TDM1& dm)
    : TRun(window, TWindow::TLog::Collect), m_dm(dm) {}

bool TCollectRun::Running() const {
    return m_listPool || m_contentPool;
}

QStringList TCollectRun::PageAddresses(const QString& keyword, int startPage, int endPage) {
    const QString encoded =
        QString::fromLatin1(FormBody::UrlEncodePlus(Gbk::Encode(keyword.trimmed())));
    const QString pageTemplate = CollectTexts::PageTemplate(encoded);
    static const QRegularExpression pageMark("\\[pgindex\\]",
                                             QRegularExpression::CaseInsensitiveOption);
    QStringList urls;
    for (int page = std::min(startPage, endPage); page <= std::max(startPage, endPage); ++page) {
        urls << QString(pageTemplate).replace(pageMark, QString::number(page));
    }
    return urls;
}

void TCollectRun::Start(const TInputs& inputs) {
    if (inputs.Group <= 0) {
        m_window.ShowInfo(CollectTexts::kChooseGroup);
        return;
    }
    m_window.SetCollectRunning(true);
    Log(CollectTexts::kStarted);
    try {
        BeginRun();
        m_group = inputs.Group;
        m_filterAffiliate = inputs.FilterAffiliate;
        m_unstored = 0;
        m_unreachable = false;
        if (!m_listPool) {
            TGetlistStatePool& pool = m_listPool.Create();
            pool.ReadTimeout = ReadTimeout;
            pool.OnResult = WhileAlive(
                [this](const QString& text, bool, TAdvThreadTask*) { OnListReport(text); });
            pool.OnStatus =
                WhileAlive([this](const QString& text, TAdvThreadTask*) { OnPageStatus(text); });
            pool.OnFinished = [this](TThreadPool*) { OnListDone(); };
            pool.OnTerminated = [this](TThreadPool*) { OnListStopped(); };
        }
        int pages = 0;
        try {
            auto record = std::make_unique<TGetlistRecord>();
            record->GId = m_group;
            record->Urls = PageAddresses(inputs.Keyword, inputs.StartPage, inputs.EndPage);
            record->BlockPattern = CollectTexts::BlockPattern();
            record->ItemPattern = CollectTexts::ItemPattern();
            record->LinkTemplate = CollectTexts::LinkTemplate();
            record->TitlePattern = CollectTexts::TitlePattern();
            pages = static_cast<int>(record->Urls.size());
            m_listPool->AddTask(0, std::move(record));
        } catch (...) {
            pages = 0;
        }
        if (pages > 0) {
            m_listPool->Start();
            BeginProgress(pages);
        } else {
            m_listPool.Release();
            m_window.ShowInfo(CollectTexts::kNothingToCollectInfo);
            Log(CollectTexts::kNothingToCollect);
            m_window.SetCollectRunning(false);
        }
    } catch (const std::exception& e) {
        ShowError(QString::fromUtf8(e.what()));
        m_window.SetCollectRunning(false);
    }
}

void TCollectRun::NotStored(const QString& line) {
    ++m_unstored;
    Log(line);
}

void TCollectRun::OnListReport(const QString& text) {
    if (text.isEmpty()) {
        return;
    }
    for (const QString& entry : SplitText(text, CollectTexts::kEntrySeparator)) {
        const QStringList pieces = SplitText(entry, CollectTexts::kFieldSeparator);
        // The third piece names the group on the wire; the run keeps its own.
        if (pieces.size() <= 2) {
            continue;
        }
        const QString& link = pieces[0];
        const QString title = StripTags(pieces[1]);
        if (!CollectTexts::IsArticleLink(link)) {
            continue;
        }
        try {
            Log(CollectTexts::kCollecting + title);
            TQuery& q = m_dm.query1;
            q.Clear();
            q.Add(Sql::ArticleTitleInGroup(m_group));
            q.SetParam("kqtitle", title);
            q.Open();
            const bool exists = q.RecordCount() > 0;
            q.Close();
            q.Clear();
            if (!exists) {
                Log(CollectTexts::kAdded + title);
                q.Add(Sql::AddArticle(m_group));
                q.SetParam("ATitle", title);
                q.SetParam("ALink", link);
            } else {
                Log(CollectTexts::kUpdated + title);
                q.Add(Sql::RefreshArticle(m_group));
                q.SetParam("ATitle", title);
                q.SetParam("ALink", link);
                q.SetParam("kqlink", link);
            }
            q.ExecSQL();
            q.Close();
        } catch (const std::exception& e) {
            m_dm.query1.Close();
            NotStored(CollectTexts::kEntryUnstored + title + Why(QString::fromUtf8(e.what())));
        }
        Pump();
    }
}

void TCollectRun::OnPageStatus(const QString& text) {
    const QStringList pieces = SplitText(text, CollectTexts::kFieldSeparator);
    const QString kind = pieces.value(0);
    if (kind == "ok") {
        CountDone(true);
        return;
    }
    if (kind == "unreachable") {
        m_unreachable = true;
        NotStored(CollectTexts::kPageUnreachable + pieces.value(1));
    } else {
        NotStored(CollectTexts::kPageError + pieces.value(1) + Why(pieces.value(2)));
    }
    CountDone(false);
}

void TCollectRun::OnListDone() {
    m_listPool.Release();
    EndProgress();  // the list phase's own summary; the content phase counts anew
    Log(CollectTexts::kListDone);
    try {
        StartContentPhase(m_group);
    } catch (const std::exception& e) {
        m_contentPool.Release();
        EndProgress();
        ShowError(QString::fromUtf8(e.what()));
        m_window.SetCollectRunning(false);
    }
}

void TCollectRun::OnListStopped() {
    m_listPool.Release();
    Finish(CollectTexts::kListStopped);
}

std::vector<TCollectRun::TArticle> TCollectRun::ArticlesToFetch(qint64 group) {
    // The rows are read whole before any event is handled: a command run meanwhile may use the
    // same statement object.
    std::vector<TArticle> articles;
    TQuery& q = m_dm.query1;
    q.Clear();
    q.Add(Sql::ArticlesToFetch(group));
    q.Open();
    for (q.First(); !q.Eof(); q.Next()) {
        articles.push_back({q.FieldByName("AId").toLongLong(), q.FieldByName("ALink").toString()});
    }
    q.Close();
    return articles;
}

void TCollectRun::StartContentPhase(qint64 group) {
    if (group <= 0) {
        throw StoreError("no group chosen for the content phase");
    }
    m_group = group;
    if (!m_contentPool) {
        TGetContentPool& pool = m_contentPool.Create();
        pool.ReadTimeout = ReadTimeout;
        pool.FilterAffiliate = m_filterAffiliate;
        pool.OnStatus =
            WhileAlive([this](const QString& text, TAdvThreadTask*) { OnContentReport(text); });
        pool.OnFinished = [this](TThreadPool*) { OnContentDone(); };
        pool.OnTerminated = [this](TThreadPool*) { OnContentStopped(); };
    }
    int queued = 0;
    for (const TArticle& article : ArticlesToFetch(group)) {
        if (StopRequested()) {
            break;
        }
        if (!CollectTexts::IsArticleLink(article.Link)) {
            Log(CollectTexts::kForeignLink + QString::number(article.AId));
            continue;
        }
        try {
            auto record = std::make_unique<TGetContentRecord>();
            record->AId = article.AId;
            record->Utf8 = 1;
            record->Link = article.Link;
            record->ContentPattern = CollectTexts::ContentPattern();
            m_contentPool->AddTask(queued, std::move(record));
            ++queued;
        } catch (...) {
        }
        Pump();
    }
    if (StopRequested()) {
        // Stop came while the feed was queueing: no worker starts.
        m_contentPool.Release();
        Finish(CollectTexts::kContentStopped);
    } else if (queued > 0) {
        m_contentPool->Start();
        Log(CollectTexts::kContentStarted);
        BeginProgress(queued);
    } else {
        m_contentPool.Release();
        EndProgress();
        m_window.ShowInfo(CollectTexts::kNothingToProcessInfo);
        Log(CollectTexts::kNothingToProcess);
        m_window.SetCollectRunning(false);
    }
}

void TCollectRun::OnContentReport(const QString& text) {
    if (text.isEmpty()) {
        return;
    }
    const QStringList pieces = SplitText(text, CollectTexts::kFieldSeparator);
    qint64 id = 0;
    if (pieces.size() < 2 || !ToId(pieces[0], id)) {
        return;
    }
    const QString result = pieces[1].isEmpty() ? pieces[1] : StripTags(pieces[1]);
    const QString number = QString::number(id);
    bool stored = false;
    try {
        TQuery& q = m_dm.query1;
        q.Clear();
        if (result == CollectTexts::kResultUnreachable) {
            // The site did not answer: the article is no worse than before and waits.
            m_unreachable = true;
            NotStored(CollectTexts::kArticleUnreachable + number);
        } else if (result == CollectTexts::kResultUnstored) {
            NotStored(CollectTexts::kArticleUnstored + number + Why(pieces.value(2)));
        } else if (result == CollectTexts::kResultError ||
                   result == CollectTexts::kResultAffiliate) {
            Log((result == CollectTexts::kResultError ? CollectTexts::kArticleMissing
                                                      : CollectTexts::kArticleAffiliate) +
                number);
            q.Add(Sql::ContentFailed(id));
            q.ExecSQL();
        } else {
            Log(CollectTexts::kArticleStored + number);
            if (!result.isEmpty()) {
                q.Add(Sql::ContentStoredWithTitle(id));
                q.SetParam("ATitle", result);
            } else {
                q.Add(Sql::ContentStored(id));
            }
            q.ExecSQL();
            stored = true;
        }
        q.Close();
    } catch (const std::exception& e) {
        m_dm.query1.Close();
        stored = false;
        NotStored(CollectTexts::kArticleUnstored + number + Why(QString::fromUtf8(e.what())));
    }
    CountDone(stored);
    Pump();
}

void TCollectRun::OnContentDone() {
    m_contentPool.Release();
    Finish(CollectTexts::kContentDone);
}

void TCollectRun::OnContentStopped() {
    m_contentPool.Release();
    Finish(CollectTexts::kContentStopped);
}

void TCollectRun::Finish(const QString& closingLine) {
    EndProgress();
    Log(m_unstored > 0
            ? closingLine + Why(CollectTexts::kUnstoredCount + QString::number(m_unstored))
            : closingLine);
    m_window.SetCollectRunning(false);
}

void TCollectRun::Stop() {
    try {
        const bool codeFetch = CodeFetchRunning && CodeFetchRunning();
        if (codeFetch || m_contentPool || m_listPool) {
            RequestStop();
            Log(CollectTexts::kStopping);
        } else {
            Log(CollectTexts::kAlreadyStopped);
            m_window.SetCollectRunning(false);
        }
        if (codeFetch && StopCodeFetch) {
            StopCodeFetch();
        }
        m_contentPool.Stop();
        m_listPool.Stop();
    } catch (const std::exception& e) {
        ShowError(QString::fromUtf8(e.what()));
        m_window.SetCollectRunning(false);
    }
}
