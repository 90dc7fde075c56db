// The publishing tab of the main window: Start reads the tab's inputs and starts the
// publishing run, Stop stops it. Window thread only.
#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>

#include <QPushButton>
#include "engine/OutsideHosts.h"

#include "publish/PublishRun.h"
#include "ui/PostingRecords.h"
#include "ui/frmMain.h"

namespace {

// On the stand-in sites nobody is paced: the demo waits just long enough to be seen.
constexpr int kStandInSinaWaitMs = 2000;
constexpr int kStandInNetEasePauseMs = 1000;

}  // namespace

void TForm1::StartPublish() {
    if (!m_publish) {
        return;
    }
    TPublishRun::TInputs inputs;
    inputs.Group = cbb4->currentIndex() > 0 ? cbb4->currentData().toLongLong() : 0;
    if (cbb5->currentIndex() > 0) {
        inputs.Rule = cbb5->currentData().value<TCodeData>().Code;
    }
    inputs.PostNum = edtPostNum->value();
    inputs.ProductNum = edtGetProduct->value();
    inputs.IsXjc = chk3->isChecked();
    inputs.IsWzl = chk4->isChecked();
    inputs.IsRandom = chk5->isChecked();
    inputs.SameGroup = chkSameGroup->isChecked();
    if (!OutsideHosts::Route().isEmpty()) {
        inputs.SinaWaitMs = kStandInSinaWaitMs;
        inputs.NetEasePauseMs = kStandInNetEasePauseMs;
    }
    m_publish->Start(inputs);
}

void TForm1::OpenPostingRecords() {
    if (m_closing) {
        return;
    }
    if (m_records == nullptr) {
        m_records = new TPostingRecords(
            *this, [this] { return m_closing ? nullptr : m_store.get(); }, this);
    }
    m_records->Reload();
    m_records->show();
    m_records->raise();
}

void TForm1::StopPublish() {
    if (m_publish) {
        // The click is acknowledged at once; a post under way is finished and recorded first.
        btn14->setEnabled(false);
        m_publish->Stop();
    }
}
