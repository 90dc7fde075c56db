/*
 * Base of the editor dialogs. The constructor stacks the subclass's field form, then the TBrowser
 * for the editor page, then a bottom row of side buttons, 保存 and 关闭. Saving stays disabled until
 * Prepare has loaded the page, polled for its ready flag and let the subclass Fill the controls.
 * Save asks the subclass to Store, and Report turns the result into a close or a message. done
 * turns a close after a partial save into acceptance. The body passes in and out through the
 * page's EDiaryEditor script object.
 */
#include "ui/EditorDialog.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "engine/Window.h"
#include "ui/Browser.h"

// The editor page is compiled into the program; a static library's resources must be named
// once before they can be found.
static void InitEditorPage() {
    // A local static is initialised once, so however many dialogs open, the resource is registered
    // only the first time.
    static const bool initialized = [] {
        Q_INIT_RESOURCE(edit);
        return true;
    }();
    (void)initialized;
}

TEditorDialog::TEditorDialog(TWindow& window, TStore& store, qint64 key, const QString& caption,
                             QSize size, const QString& recordName, QWidget* parent)
    : QDialog(parent), m_window(window), m_store(store), m_key(key), m_recordName(recordName) {
    InitEditorPage();
    setWindowTitle(caption);
    resize(size);
    setModal(true);
    // Created without a parent; the layouts below reparent it to the dialog, which deletes it.
    webContent = new TBrowser;
    webContent->setObjectName("webContent");
    webContent->setMinimumSize(480, 360);
    btnSave = new QPushButton("保存");
    btnSave->setObjectName("btnSave");
    btnClose = new QPushButton("关闭");
    btnClose->setObjectName("btnClose");
    m_fields = new QFormLayout;
    m_side = new QVBoxLayout;

    m_bodyRow = new QHBoxLayout;
    m_bodyRow->addWidget(webContent, 1);
    auto* buttons = new QHBoxLayout;
    // Buttons from AddButton stand at the left of the bottom row, before the stretch.
    buttons->addLayout(m_side);
    buttons->addStretch(1);
    buttons->addWidget(btnSave);
    buttons->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(m_fields);
    layout->addLayout(m_bodyRow, 1);
    layout->addLayout(buttons);

    // Off until Prepare has the body in, unless a subclass enables it at once.
    btnSave->setEnabled(false);
    connect(btnSave, &QPushButton::clicked, this, &TEditorDialog::Save);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

TEditorDialog::~TEditorDialog() = default;

QPushButton* TEditorDialog::AddButton(const QString& caption) {
    auto* button = new QPushButton(caption);
    // The caller connects the returned button; the layout reparents it to the dialog.
    m_side->addWidget(button);
    return button;
}

bool TEditorDialog::Prepare(int limitMs) {
    // A subclass whose SaveEnabledAtOnce answers true, the rule editor, can save while the page is
    // still loading.
    btnSave->setEnabled(SaveEnabledAtOnce());
    webContent->NavigateAndWait(kEditorPage, limitMs);
    // The page says when its editor can take a body; no fixed wait.
    QElapsedTimer timer;
    timer.start();
    // The navigation and this poll each get limitMs, so with the default 50000 the whole prepare
    // can take close to 100 s before it gives up with the general error.
    while (webContent->Evaluate("window.veltroEditorReady === true", 2000).toBool() != true) {
        if (timer.elapsed() > limitMs) {
            m_window.ShowSystemError();
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    try {
        // A key of 0 or less is a new record: there is nothing to fill, and the editor stays
        // empty.
        if (m_key > 0) {
            Fill();
        }
    } catch (...) {
        m_window.ShowSystemError();
        return false;
    }
    // Set only after a successful fill; on a failure, 保存 stays as SaveEnabledAtOnce left it.
    m_ready = true;
    btnSave->setEnabled(true);
    return true;
}

void TEditorDialog::SetEditorBody(const QString& text) {
    // The page's own setter: it writes editor_body_textarea and the edited frame's body,
    // keeping placeholders that stand inside tags.
    const QVariant done =
        webContent->Evaluate("EDiaryEditor.setBody(" + TBrowser::JsString(text) + "); true;");
    // The trailing "true;" makes the value true only when setBody returned without throwing; a
    // throw or a timeout gives an invalid value, which reads as false.
    if (!done.toBool()) {
        throw std::runtime_error("the editor page did not take the body");
    }
}

QString TEditorDialog::GetEditorBody() {
    // The page answers with the body itself: editor_body_textarea would give CR LF as LF.
    const QVariant body = webContent->Evaluate("EDiaryEditor.save();");
    // Anything but a string (a throw, a timeout or another type) throws here, so an empty body is
    // never saved in its place; Save's catch shows the general error.
    if (body.typeId() != QMetaType::QString) {
        throw std::runtime_error("the editor page gave no body");
    }
    return body.toString();
}

void TEditorDialog::Save() {
    try {
        // A throw from Store or GetEditorBody leaves the dialog open with the general error
        // message.
        Report(Store());
    } catch (...) {
        m_window.ShowSystemError();
    }
}

void TEditorDialog::Report(EditorRecords::TSaveResult result) {
    using EditorRecords::TSaveResult;
    switch (result) {
        case TSaveResult::Saved:
            m_storedPart = false;
            accept();
            return;
        case TSaveResult::NoRuleName:
            m_window.ShowInfo("请填写规则名称！");
            return;
        case TSaveResult::NoRuleCode:
            m_window.ShowInfo("请填写规则内容！");
            return;
        case TSaveResult::RecordMissing:
            // For example, recordName "文章" gives "该文章已被删除，未能保存！".
            m_window.ShowInfo("该" + m_recordName + "已被删除，未能保存！");
            return;
        case TSaveResult::BodyNotWritten:
            // The fields stay for another try; closing now still shows the stored row.
            m_storedPart = true;
            m_window.ShowInfo(m_recordName + "信息已保存，但正文未能写入文件，请重试！");
            return;
    }
}

void TEditorDialog::done(int result) {
    // reject() comes here with Rejected from 关闭, Esc or the window's close; after a partial save
    // it becomes Accepted, so the caller sees that a row was stored.
    QDialog::done(result == QDialog::Rejected && m_storedPart ? QDialog::Accepted : result);
}
