#pragma once

#include <QList>
#include <QObject>
#include <functional>
#include <memory>
#include <vector>

#include "store/Groups.h"
#include "store/Rules.h"

class QTimer;
class TAffiliateLogin;
class TBrowserPage;
class TCodeFetchRun;
class TCollectRun;
class THarvest;
class TPublishRun;
class TRun;
class TStore;
class TWindow;

// What the window and veltro-cli work in: the store connection and the runs, each made once,
// whether any of them is busy, and the one way to stop them all and learn when everything has
// settled (closing the window, Ctrl-C). The browser's runs (harvest and log-in) exist only while
// a browser page is attached. The groups and rules that selectors offer are read here once and
// handed to whoever shows them. Window thread only; freed only when Busy() is false.
class TWorkspace : public QObject {
    Q_OBJECT
  public:
    // Opens the store of the data folder's choice; raises StoreError when it cannot.
    explicit TWorkspace(TWindow& window);
    ~TWorkspace() override;

    TWindow& Window() const { return m_window; }
    TStore& Store() const { return *m_store; }
    TCollectRun& Collect() const { return *m_collect; }
    TPublishRun& Publish() const { return *m_publish; }
    TCodeFetchRun& CodeFetch() const { return *m_codes; }
    // The browser's runs; null while no page is attached.
    THarvest* Harvest() const { return m_harvest.get(); }
    TAffiliateLogin* Login() const { return m_login.get(); }

    // Makes the harvest and the log-in on this page, which must outlive them (or be detached
    // first). The harvest hands its products to the code fetch, and the collection's Stop stops
    // that fetch too.
    void AttachBrowser(TBrowserPage& page);
    void DetachBrowser();

    // Every run made so far.
    std::vector<TRun*> Runs() const;
    // A run is under way or a run's handler is on the stack.
    bool Busy() const;
    // Stops every run; each settles after what it must not cut (a post under way is recorded).
    void StopAll();
    // Stops everything and calls settled once nothing is busy, neither a run nor what alsoBusy
    // counts (the window's own waits); polled from the event loop, settled is called from the
    // event loop too (it may free the workspace) and must check what it captured is still there.
    void StopAllThen(std::function<bool()> alsoBusy, std::function<void()> settled);

    // Reads the groups (or rules) and hands them to GroupsChanged (RulesChanged); raises
    // StoreError when the store cannot be read.
    void ReloadGroups();
    void ReloadRules();

  signals:
    void GroupsChanged(const QList<Groups::TGroupRow>& groups);
    void RulesChanged(const QList<Rules::TRuleRow>& rules);

  private:
    TWindow& m_window;
    std::unique_ptr<TStore> m_store;
    std::unique_ptr<TCollectRun> m_collect;
    std::unique_ptr<TPublishRun> m_publish;
    std::unique_ptr<TCodeFetchRun> m_codes;
    std::unique_ptr<THarvest> m_harvest;
    std::unique_ptr<TAffiliateLogin> m_login;
    QTimer* m_settling = nullptr;
};
