#include "collect/CollectRun.h"

#include <QRegularExpression>

#include "collect/CollectTexts.h"
#include "collect/GetContentState.h"
#include "collect/GetlistState.h"
#include "engine/FormBody.h"
#include "engine/Gbk.h"
#include "engine/Window.h"
#include "store/Statements.h"
#include "store/StoreError.h"
#include "store/TextFunctions.h"
#include "store/dm.h"

namespace {

// A pool is freed by the handler of its own last event; the deletion waits until that event
// has returned into the pool.
template <typename Pool>
void Release(std::unique_ptr<Pool>& pool) {
    if (pool) {
        pool.release()->deleteLater();
    }
}

bool ToId(const QString& text, qint64& id) {
    bool ok = false;
    id = text.trimmed().toLongLong(&ok);
    return ok;
}

}  // namespace

TCollectRun::TCollectRun(TWindow& window, TDM1& dm) : m_window(window), m_dm(dm) {}

TCollectRun::~TCollectRun() {
    // Running requests are cut; the pools go with the run, and the workers' reports find the
    // run gone (m_alive).
    for (TThreadPool* pool : {static_cast<TThreadPool*>(m_listPool.get()),
                              static_cast<TThreadPool*>(m_contentPool.get())}) {
        if (pool != nullptr) {
            pool->Stop();
        }
    }
}

bool TCollectRun::Running() const {
    return m_listPool || m_contentPool;
}

void TCollectRun::Pump() {
    // Events handled here may run another worker's report, whose handler would pump again and
    // keep the first worker waiting until the whole chain has returned: only the outermost
    // handler pumps.
    if (m_pumping) {
        return;
    }
    struct Depth {
        bool& flag;
        explicit Depth(bool& f) : flag(f) { flag = true; }
        ~Depth() { flag = false; }
    } depth(m_pumping);
    m_window.ProcessEvents();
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
    m_window.LogCollect(CollectTexts::kStarted);
    try {
        m_filterAffiliate = inputs.FilterAffiliate;
        if (!m_listPool) {
            m_listPool = std::make_unique<TGetlistStatePool>();
            m_listPool->ReadTimeout = ReadTimeout;
            m_listPool->OnResult = [this, alive = std::weak_ptr<int>(m_alive)](
                                       const QString& text, bool, TAdvThreadTask*) {
                if (alive.lock()) {
                    OnListReport(text);
                }
            };
            m_listPool->OnFinished = [this](TThreadPool*) { OnListDone(); };
            m_listPool->OnTerminated = [this](TThreadPool*) { OnListStopped(); };
        }
        bool queued = false;
        try {
            auto record = std::make_unique<TGetlistRecord>();
            record->GId = inputs.Group;
            record->Urls = PageAddresses(inputs.Keyword, inputs.StartPage, inputs.EndPage);
            record->BlockPattern = CollectTexts::BlockPattern();
            record->ItemPattern = CollectTexts::ItemPattern();
            record->LinkTemplate = CollectTexts::LinkTemplate();
            record->TitlePattern = CollectTexts::TitlePattern();
            m_listPool->AddTask(0, std::move(record));
            queued = true;
        } catch (...) {
        }
        if (queued) {
            m_listPool->Start();
        } else {
            Release(m_listPool);
            m_window.ShowInfo(CollectTexts::kNothingToCollectInfo);
            m_window.LogCollect(CollectTexts::kNothingToCollect);
            m_window.SetCollectRunning(false);
        }
    } catch (...) {
        m_window.ShowSystemError();
        m_window.SetCollectRunning(false);
    }
}

void TCollectRun::OnListReport(const QString& text) {
    if (text.isEmpty()) {
        return;
    }
    try {
        TQuery& q = m_dm.query1;
        for (const QString& entry : SplitText(text, CollectTexts::kEntrySeparator)) {
            const QStringList pieces = SplitText(entry, CollectTexts::kFieldSeparator);
            qint64 group = 0;
            // The group travels as text: anything but a number never reaches a statement.
            if (pieces.size() <= 2 || !ToId(pieces[2], group)) {
                continue;
            }
            const QString& link = pieces[0];
            const QString title = StripTags(pieces[1]);
            m_window.LogCollect(CollectTexts::kCollecting + title);
            q.Clear();
            q.Add(Sql::ArticleTitleInGroup(group));
            q.SetParam("kqtitle", title);
            q.Open();
            const bool exists = q.RecordCount() > 0;
            q.Close();
            q.Clear();
            if (!exists) {
                m_window.LogCollect(CollectTexts::kAdded + title);
                q.Add(Sql::AddArticle(group));
                q.SetParam("ATitle", title);
                q.SetParam("ALink", link);
            } else {
                m_window.LogCollect(CollectTexts::kUpdated + title);
                q.Add(Sql::RefreshArticle(group));
                q.SetParam("ATitle", title);
                q.SetParam("ALink", link);
                q.SetParam("kqlink", link);
            }
            q.ExecSQL();
            q.Close();
            Pump();
        }
    } catch (...) {
        // A failed statement drops the rest of this page's report.
    }
}

void TCollectRun::OnListDone() {
    Release(m_listPool);
    m_window.LogCollect(CollectTexts::kListDone);
    try {
        StartContentPhase();
    } catch (...) {
        Release(m_contentPool);
        m_window.ShowSystemError();
        m_window.SetCollectRunning(false);
    }
}

void TCollectRun::OnListStopped() {
    Release(m_listPool);
    m_window.LogCollect(CollectTexts::kListStopped);
    m_window.SetCollectRunning(false);
}

void TCollectRun::StartContentPhase() {
    if (!m_contentPool) {
        m_contentPool = std::make_unique<TGetContentPool>();
        m_contentPool->ReadTimeout = ReadTimeout;
        m_contentPool->FilterAffiliate = m_filterAffiliate;
        m_contentPool->OnStatus = [this, alive = std::weak_ptr<int>(m_alive)](const QString& text,
                                                                              TAdvThreadTask*) {
            if (alive.lock()) {
                OnContentReport(text);
            }
        };
        m_contentPool->OnFinished = [this](TThreadPool*) { OnContentDone(); };
        m_contentPool->OnTerminated = [this](TThreadPool*) { OnContentStopped(); };
    }
    // The selector is read again now: the user may have chosen another group meanwhile.
    const qint64 group = CurrentGroup ? CurrentGroup() : 0;
    if (group <= 0) {
        throw StoreError("no group chosen for the content phase");
    }
    TQuery& q = m_dm.query1;
    q.Clear();
    q.Add(Sql::ArticlesToFetch(group));
    q.Open();
    int queued = 0;
    for (q.First(); !q.Eof(); q.Next()) {
        try {
            auto record = std::make_unique<TGetContentRecord>();
            record->AId = q.FieldByName("AId").toLongLong();
            record->Utf8 = 1;
            record->Link = q.FieldByName("ALink").toString();
            record->ContentPattern = CollectTexts::ContentPattern();
            m_contentPool->AddTask(queued, std::move(record));
            ++queued;
        } catch (...) {
        }
        m_window.ProcessEvents();
    }
    q.Close();
    if (queued > 0) {
        m_contentPool->Start();
        m_window.LogCollect(CollectTexts::kContentStarted);
    } else {
        Release(m_contentPool);
        m_window.ShowInfo(CollectTexts::kNothingToProcessInfo);
        m_window.LogCollect(CollectTexts::kNothingToProcess);
        m_window.SetCollectRunning(false);
    }
}

void TCollectRun::OnContentReport(const QString& text) {
    if (text.isEmpty()) {
        return;
    }
    try {
        const QStringList pieces = SplitText(text, CollectTexts::kFieldSeparator);
        qint64 id = 0;
        if (pieces.size() < 2 || !ToId(pieces[0], id)) {
            return;
        }
        const QString result = pieces[1].isEmpty() ? pieces[1] : StripTags(pieces[1]);
        const QString number = QString::number(id);
        TQuery& q = m_dm.query1;
        q.Clear();
        if (result == "error" || result == "taoke") {
            m_window.LogCollect((result == "error" ? CollectTexts::kArticleMissing
                                                   : CollectTexts::kArticleAffiliate) +
                                number);
            q.Add(Sql::ContentFailed(id));
        } else {
            m_window.LogCollect(CollectTexts::kArticleStored + number);
            if (!result.isEmpty()) {
                q.Add(Sql::ContentStoredWithTitle(id));
                q.SetParam("ATitle", result);
            } else {
                q.Add(Sql::ContentStored(id));
            }
        }
        q.ExecSQL();
        q.Close();
    } catch (...) {
        // The article keeps its flags.
    }
    Pump();
}

void TCollectRun::OnContentDone() {
    Release(m_contentPool);
    m_window.LogCollect(CollectTexts::kContentDone);
    m_window.SetCollectRunning(false);
}

void TCollectRun::OnContentStopped() {
    Release(m_contentPool);
    m_window.LogCollect(CollectTexts::kContentStopped);
    m_window.SetCollectRunning(false);
}

void TCollectRun::Stop() {
    try {
        const bool codeFetch = CodeFetchRunning && CodeFetchRunning();
        if (codeFetch || m_contentPool || m_listPool) {
            m_window.LogCollect(CollectTexts::kStopping);
        } else {
            m_window.LogCollect(CollectTexts::kAlreadyStopped);
            m_window.SetCollectRunning(false);
        }
        if (codeFetch && StopCodeFetch) {
            StopCodeFetch();
        }
        if (m_contentPool) {
            m_contentPool->Stop();
        }
        if (m_listPool) {
            m_listPool->Stop();
        }
    } catch (...) {
        m_window.ShowSystemError();
        m_window.SetCollectRunning(false);
    }
}
