#include "Workspace.h"

#include <QCoreApplication>
#include <QTimer>

#include "affiliate/AffiliateLogin.h"
#include "affiliate/CodeFetchRun.h"
#include "affiliate/Harvest.h"
#include "collect/CollectRun.h"
#include "publish/PublishRun.h"
#include "store/Store.h"

namespace {

// How often a stop looks whether everything has settled: a stopped run ends within one cut
// request per worker.
constexpr int kSettlePollMs = 20;

}  // namespace

TWorkspace::TWorkspace(TWindow& window)
    : m_window(window),
      m_store(std::make_unique<TStore>()),
      m_collect(std::make_unique<TCollectRun>(window, *m_store)),
      m_publish(std::make_unique<TPublishRun>(window, *m_store)),
      m_codes(std::make_unique<TCodeFetchRun>(window, *m_store)) {
    // The collection tab's Stop stops a running code fetch too.
    m_collect->AlsoStop(*m_codes);
}

TWorkspace::~TWorkspace() {
    // The runs use the store: they go first.
    DetachBrowser();
    m_codes.reset();
    m_publish.reset();
    m_collect.reset();
    m_store.reset();
}

void TWorkspace::AttachBrowser(TBrowserPage& page) {
    DetachBrowser();
    m_harvest = std::make_unique<THarvest>(m_window, *m_store, page, *m_codes);
    m_login = std::make_unique<TAffiliateLogin>(m_window, page);
}

void TWorkspace::DetachBrowser() {
    m_login.reset();
    m_harvest.reset();
}

std::vector<TRun*> TWorkspace::Runs() const {
    std::vector<TRun*> runs{m_collect.get(), m_publish.get(), m_codes.get()};
    if (m_harvest) {
        runs.push_back(m_harvest.get());
    }
    return runs;
}

bool TWorkspace::Busy() const {
    if (TRun::Pumping()) {
        return true;
    }
    for (const TRun* run : Runs()) {
        if (run->Running()) {
            return true;
        }
    }
    return false;
}

void TWorkspace::StopAll() {
    for (TRun* run : {static_cast<TRun*>(m_collect.get()), static_cast<TRun*>(m_publish.get())}) {
        if (run->Running()) {
            run->Stop();
        }
    }
    // The harvest says that it stops, and stops the code fetch it handed over to.
    if (m_harvest) {
        m_harvest->Stop();
    }
    if (m_codes->Running() && !m_codes->StopRequested()) {
        m_codes->Stop();
    }
}

void TWorkspace::StopAllThen(std::function<bool()> alsoBusy, std::function<void()> settled) {
    StopAll();
    delete m_settling;
    m_settling = new QTimer(this);
    m_settling->setInterval(kSettlePollMs);
    connect(m_settling, &QTimer::timeout, this,
            [this, alsoBusy = std::move(alsoBusy), settled = std::move(settled)] {
                if (Busy() || (alsoBusy && alsoBusy())) {
                    return;
                }
                m_settling->stop();
                m_settling->deleteLater();
                m_settling = nullptr;
                // Called after this handler has returned: settled may free the workspace.
                QTimer::singleShot(0, QCoreApplication::instance(), settled);
            });
    m_settling->start();
}

void TWorkspace::ReloadGroups() {
    emit GroupsChanged(Groups::All(*m_store));
}

void TWorkspace::ReloadRules() {
    emit RulesChanged(Rules::All(*m_store));
}
