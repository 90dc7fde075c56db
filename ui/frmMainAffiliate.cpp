// The browser tab's commands: the affiliate log-in, the harvest of the list pages and its stop,
// and the code fetch the harvest hands over to. Their work lives in the core (affiliate/); here
// the window hands them its browser, its wait and its inputs.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSpinBox>

#include "affiliate/AffiliateLogin.h"
#include "affiliate/CodeFetchRun.h"
#include "affiliate/Harvest.h"
#include "collect/CollectRun.h"
#include "ui/AffiliateBrowser.h"
#include "ui/Browser.h"
#include "ui/frmMain.h"

void TForm1::BuildAffiliateRuns() {
    m_page = std::make_unique<TAffiliateBrowser>(
        *embdwbGo, [this] { WaitOnTimer(); }, [this] { ProcessEvents(); });
    m_codes = std::make_unique<TCodeFetchRun>(*this, *m_store);
    m_harvest = std::make_unique<THarvest>(*this, *m_store, *m_page, *m_codes);
    m_login = std::make_unique<TAffiliateLogin>(*this, *m_page);
    m_login->EnableLoginButton = [this](bool enabled) { btn12->setEnabled(enabled); };
    // The collection tab's Stop stops a running code fetch too.
    m_collect->AlsoStop(*m_codes);
    // The tab is busy from the harvest's start to the end of the code fetch it hands over to.
    for (TRun* run : {static_cast<TRun*>(m_harvest.get()), static_cast<TRun*>(m_codes.get())}) {
        ShowRunIn(*run, *this);
        connect(run, &TRun::RunningChanged, this, [this] {
            SetHarvestRunning((m_harvest && m_harvest->Running()) ||
                              (m_codes && m_codes->Running()));
        });
    }
}

void TForm1::ReleaseAffiliateRuns() {
    m_login.reset();
    m_harvest.reset();
    m_codes.reset();
    m_page.reset();
}

void TForm1::LoginAffiliate() {
    // The log-in waits in the browser and on the timer: the window counts it as busy, so a close
    // meanwhile frees nothing under it.
    ++m_nested;
    const auto leave = qScopeGuard([this] { --m_nested; });
    if (m_login && !m_closing) {
        m_login->Login(
            {edtTUserName->text(), edtTPwd->text(), chk2->isChecked(), rbShops->isChecked()});
    }
}

void TForm1::StartHarvest() {
    ++m_nested;
    const auto leave = qScopeGuard([this] { --m_nested; });
    if (!m_harvest || m_closing) {
        return;
    }
    m_harvestGroup = cbb1->currentIndex() > 0 ? cbb1->currentData().toLongLong() : 0;
    m_harvest->Start(
        {m_harvestGroup, rbShops->isChecked(), edt1->value(), edt2->value(), chk1->isChecked()});
}

void TForm1::StopHarvest() {
    if (m_harvest) {
        // The click is acknowledged at once; the harvest ends after the page at hand.
        btn2->setEnabled(false);
        m_harvest->Stop();
    }
}
