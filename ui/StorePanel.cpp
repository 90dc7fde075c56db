/*
 * Lays out the database settings box and runs its two actions. The constructor shows the store in
 * use and prefills the field when the saved choice is a PostgreSQL address. Test parses the typed
 * text on the window thread, tries the connection on a new QThread and posts the outcome back
 * through the application object's event queue, where a QPointer tells whether the panel still
 * exists; the destructor waits for a thread still running. Save parses the text and stores the
 * choice for the next start.
 */
#include "ui/StorePanel.h"

#include <QCoreApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QThread>

#include "store/Connection.h"
#include "store/StoreChoice.h"
#include "store/StoreError.h"

namespace {

constexpr char kOwnStore[] = "数据文件夹里的数据库（只有这台电脑使用）";

// The SQLite store is described by the fixed phrase instead of its file path; any other engine
// shows its address text.
QString Describe(const StoreConnection::TAddress& address) {
    return address.Engine == StoreConnection::TEngine::Sqlite ? QString(kOwnStore) : address.Text();
}

// The typed address; an empty one means the data folder's own store. Raises StoreError.
StoreConnection::TAddress Typed(const QString& text) {
    // Text that is only whitespace counts as empty and gives a default address; any other text
    // goes to ParseAddress as typed, untrimmed.
    return text.trimmed().isEmpty() ? StoreConnection::TAddress()
                                    : StoreConnection::ParseAddress(text);
}

}  // namespace

TStorePanel::TStorePanel(QWidget* parent) : QGroupBox("数据库", parent) {
    setObjectName("grpStore");
    // This is the address the program is connected to now, which can differ from a choice saved in
    // this session until the next start.
    m_current = new QLabel(Describe(StoreConnection::Address()));
    m_current->setObjectName("lblStore");
    m_current->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_current->setWordWrap(true);
    m_address = new QLineEdit;
    m_address->setObjectName("edtStore");
    m_address->setPlaceholderText(
        "postgresql://用户名@主机[:端口]/数据库名（留空：数据文件夹里的数据库）");
    try {
        const StoreConnection::TAddress saved = StoreChoice::Saved();
        // A saved SQLite choice leaves the field empty, since an empty field already stands for
        // the folder's own store.
        if (saved.Engine == StoreConnection::TEngine::Postgres) {
            m_address->setText(saved.Text());
        }
    } catch (const StoreError&) {
        // An unreadable saved choice: the field starts empty and saving replaces it.
    }
    m_test = new QPushButton("测试连接");
    m_test->setObjectName("btnTestStore");
    auto* save = new QPushButton("保存");
    save->setObjectName("btnSaveStore");
    m_result = new QLabel;
    m_result->setObjectName("lblStoreResult");
    m_result->setWordWrap(true);
    m_result->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* note = new QLabel(
        "几台电脑共用一个 PostgreSQL 数据库时，分组、商品、文章和发布记录大家都能看到，"
        "同一篇文章不会被两台电脑发到同一个帐号。密码不写在地址里，放在 ~/.pgpass 文件里。"
        "保存后下次启动时生效。");
    note->setWordWrap(true);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_test);
    buttons->addWidget(save);
    buttons->addStretch();
    auto* form = new QFormLayout(this);
    form->addRow("正在使用：", m_current);
    form->addRow("数据库地址：", m_address);
    form->addRow(buttons);
    form->addRow(m_result);
    form->addRow(note);
    connect(m_test, &QPushButton::clicked, this, &TStorePanel::Test);
    connect(save, &QPushButton::clicked, this, &TStorePanel::Save);
}

TStorePanel::~TStorePanel() {
    if (m_testing) {
        m_testing->wait();
    }
}

void TStorePanel::ShowResult(const QString& text, bool good) {
    m_result->setStyleSheet(good ? "color: #080;" : "color: #c00;");
    m_result->setText(text);
}

void TStorePanel::Test() {
    StoreConnection::TAddress address;
    try {
        // A parse error goes both to the label and out through Tested, so a listener hears it just
        // as it would hear a failed connection.
        address = Typed(m_address->text());
    } catch (const StoreError& e) {
        ShowResult(QString::fromUtf8(e.what()), false);
        emit Tested(QString::fromUtf8(e.what()));
        return;
    }
    // The button stays disabled until the answer comes back, which keeps a second test thread from
    // starting over a running one.
    m_test->setEnabled(false);
    ShowResult("正在连接...", true);
    const QPointer<TStorePanel> panel(this);
    // The thread gets only the QPointer and a copy of the address. The panel and its widgets are
    // touched only inside the queued lambda, which runs on the application object's thread.
    QThread* thread = QThread::create([panel, address] {
        const QString failure = StoreConnection::Try(address);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [panel, failure] {
                if (!panel) {
                    return;
                }
                panel->m_test->setEnabled(true);
                panel->ShowResult(failure.isEmpty() ? "连接成功，可以使用" : failure,
                                  failure.isEmpty());
                emit panel->Tested(failure);
            },
            Qt::QueuedConnection);
    });
    // The thread deletes itself once finished, and m_testing, a QPointer, then reads null, so the
    // destructor waits only on a thread that still exists.
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    m_testing = thread;
    thread->start();
}

void TStorePanel::Save() {
    try {
        const StoreConnection::TAddress address = Typed(m_address->text());
        StoreChoice::Save(address);
        // The message names the saved address through Describe: saving an empty field reports the
        // fixed own-store phrase.
        ShowResult("已保存，下次启动时使用：" + Describe(address), true);
    } catch (const StoreError& e) {
        ShowResult(QString::fromUtf8(e.what()), false);
    }
}
