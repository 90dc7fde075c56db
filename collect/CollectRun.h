#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "collect/ArticlePageTask.h"
#include "collect/ResultPageTask.h"
#include "engine/Run.h"
#include "store/TextFile.h"

class TStore;

// An article collection run: the list phase (result pages on one worker, each page's articles
// inserted or refreshed in the group) and then the content phase (every unprocessed article of
// the group fetched on 30 workers, stored or rejected). Both phases keep the group the run
// started with. An article whose text went to its file is marked only once the file is on disk;
// the files of many articles get there in one sync, and the phase ends after the last. Its handlers
// write the store through the window thread's connection; its log is the collection log. Window
// thread only, like every run.
class TCollectRun : public TRun {
  public:
    struct TInputs {
        QString Keyword;
        int StartPage = 1;
        int EndPage = 1;
        qint64 Group = 0;  // 0: no group chosen
        bool FilterAffiliate = true;
    };

    TCollectRun(TWindow& window, TStore& store);

    void Start(const TInputs& inputs);
    // The content phase on its own for the group, as the end of the list phase starts it.
    void StartContentPhase(qint64 group);

    // The report handlers, on the window thread.
    void OnResultPage(const TResultPageReport& report);
    void OnArticlePage(const TArticlePageReport& report);

    // The addresses of the result pages from low to high, the keyword form-encoded in GBK.
    static QStringList PageAddresses(const QString& keyword, int startPage, int endPage);

  protected:
    void OnStop(bool anyRunning) override;
    // Articles whose files wait for their sync are marked before the phase ends.
    bool HoldsPhaseEnd() const override { return m_syncing || !m_written.empty(); }
    // The closing line says how many records were neither stored nor marked.
    QString ClosingLine(const QString& line) const override;

  private:
    // Raises StoreError when the store cannot list the group's articles.
    void ContentPhase();
    void NotStored(const QString& line);
    // The articles whose files were written since the last sync began go to disk together, on a
    // thread of the process's pool; each is marked once its file is there (Synced).
    void SyncWritten();
    // A sync begins at once for a full batch, otherwise a little later (kSyncWaitMs), so that
    // the files written meanwhile go with it.
    void PlanSync();
    void Synced(const std::vector<qint64>& articles, const QString& error);

    TStore& m_store;
    qint64 m_group = 0;
    std::shared_ptr<TextFile::TFolderSync> m_folderSync;
    std::vector<qint64> m_written;  // files written, no sync begun for them yet
    bool m_syncing = false;
    bool m_syncPlanned = false;
    static constexpr size_t kSyncBatch = 256;
    static constexpr int kSyncWaitMs = 50;
    // Gone with the run: a sync that ends later tells nobody.
    std::shared_ptr<const int> m_alive = std::make_shared<const int>(0);
};
