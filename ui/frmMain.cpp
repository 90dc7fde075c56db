/*
 * Builds and runs the main window: the group tree, eight tabs, the account panel, menus, tray and
 * the collect, publish and affiliate runs, all using one store the window owns. Startup fills
 * lists and selectors when the store is reachable, then restores saved controls, tab and listed
 * group; the first close saves them again. Message boxes, event pumps and timer waits raise
 * m_nested so Busy knows code is still on the stack. A close while busy hides the window and
 * retries every 20 ms, then releases the browser, runs and store in that order.
 */
#include "ui/frmMain.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QSplitter>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <cstdio>

#include "affiliate/AffiliateLogin.h"
#include "affiliate/CodeFetchRun.h"
#include "affiliate/Harvest.h"
#include "codegen/CodeGeneration.h"
#include "collect/CollectRun.h"
#include "engine/OutsideHosts.h"
#include "engine/UpdateCheck.h"
#include "publish/PublishRun.h"
#include "store/Accounts.h"
#include "store/AppFolder.h"
#include "store/Articles.h"
#include "store/Codes.h"
#include "store/Connection.h"
#include "store/DailyLog.h"
#include "store/Groups.h"
#include "store/Products.h"
#include "store/RememberLogin.h"
#include "store/Rules.h"
#include "store/Settings.h"
#include "store/Store.h"
#include "ui/AccountPanel.h"
#include "ui/AffiliateBrowser.h"
#include "ui/Browser.h"
#include "ui/Controls.h"
#include "ui/GroupTree.h"
#include "ui/ListColumns.h"
#include "ui/PostingRecords.h"
#include "ui/RecordList.h"
#include "ui/RunProgressBar.h"

namespace {

// Default interval of the single-shot timer behind WaitOnTimer, 8 seconds; SetTimerInterval
// changes it.
constexpr int kWaitMs = 8000;
// Beside its template, a rule selector's entry keeps the rule's key, so that a reload can
// keep the user's choice.
constexpr int kRuleRole = Qt::UserRole + 1;
constexpr char kFoldersMissing[] = "无法创建数据文件夹，商品描述和文章将无法保存：";

}  // namespace

// Plain http on the member host, followed by the log-in path; Startup opens it in the browser tab.
QString TForm1::LoginAddress() {
    return QString("http://") + OutsideHosts::kTaobaoMember + kLoginAddressPath;
}

TForm1::TForm1(QWidget* parent) : QMainWindow(parent), m_store(std::make_unique<TStore>()) {
    setWindowTitle("Veltro");
    resize(1280, 760);
    tmr1 = new QTimer(this);
    tmr1->setObjectName("tmr1");
    tmr1->setSingleShot(true);
    tmr1->setInterval(kWaitMs);
    // The timeout only raises m_timerFired, which the loop in WaitOnTimer watches.
    connect(tmr1, &QTimer::timeout, this, [this] {
        tmr1->stop();
        m_timerFired = true;
    });

    // The tree and the account panel get a getter rather than the store itself, so they see null
    // once ReleaseBrowserAndStore has reset it.
    tvGroupList = new TGroupTree(*this, [this] { return m_store.get(); });
    popmnugroup = tvGroupList->Menu();
    connect(tvGroupList, &TGroupTree::GroupsChanged, this, &TForm1::LoadGroupCombos);
    connect(tvGroupList, &TGroupTree::ProductsChanged, this, &TForm1::LoadProductList);
    connect(tvGroupList, &TGroupTree::ArticlesChanged, this, &TForm1::LoadArticleList);
    // A request for the lists reloads all three record lists.
    connect(tvGroupList, &TGroupTree::ListsRequested, this, [this] {
        LoadProductList();
        LoadCodeList();
        LoadArticleList();
    });
    tabs = new QTabWidget;
    tabs->setObjectName("tabs");
    tabs->addTab(BuildProductsTab(), "分组淘客商品列表");
    tabs->addTab(BuildBrowserTab(), "淘客浏览器");
    tabs->addTab(BuildCodesTab(), "淘客代码列表");
    tabs->addTab(lvRuleList = new TRecordList("lvRuleList", ListColumns::Rules(), false, false),
                 "淘客代码格式规则");
    tabs->addTab(BuildCollectTab(), "文章采集");
    tabs->addTab(BuildPublishTab(), "文章发布");
    tabs->addTab(BuildSettingsTab(), "基本设置");
    tabs->addTab(BuildAboutTab(), "关于");
    // These tooltips are set after the tabs exist, because lvCode is created inside BuildCodesTab.
    lvCode->setToolTip("双击打开编辑，右键选择更多功能");
    lvRuleList->setToolTip("双击打开编辑，右键选择更多功能");

    auto* treeFrame = Controls::Frame("淘客分组列表", new QVBoxLayout);
    treeFrame->layout()->addWidget(tvGroupList);
    treeFrame->setFixedWidth(217);
    auto* central = new QWidget;
    auto* layout = new QHBoxLayout(central);
    layout->addWidget(treeFrame);
    layout->addWidget(tabs, 1);
    setCentralWidget(central);

    // The account panel is parented to the central widget, and its two group combos are kept as
    // fields so LoadGroupCombos fills them with the others.
    pnlUser = new TAccountPanel(
        *this, [this] { return m_store.get(); }, central);
    cbbSaveGroup = pnlUser->cbbSaveGroup;
    cbbGrp = pnlUser->cbbGrp;

    BuildListMenus();
    BuildTray();

    // The runs are made last, once the logs and buttons they report to exist; each run's
    // RunningChanged drives its start and stop buttons.
    m_collect = std::make_unique<TCollectRun>(*this, *m_store);
    ShowRunIn(*m_collect, *this);
    connect(m_collect.get(), &TRun::RunningChanged, this, &TForm1::SetCollectRunning);
    m_publish = std::make_unique<TPublishRun>(*this, *m_store);
    ShowRunIn(*m_publish, *this);
    connect(m_publish.get(), &TRun::RunningChanged, this, &TForm1::SetPostRunning);
    BuildAffiliateRuns();
}

TForm1::~TForm1() {
    // Releasing here also covers a window that is destroyed without going through closeEvent.
    ReleaseBrowserAndStore();
}

void TForm1::Startup() {
    // Index 1 is the browser tab; the saved tab restored at the end of Startup can replace it.
    tabs->setCurrentIndex(1);
    if (const QStringList missing = AppFolder::CreateLayout(); !missing.isEmpty()) {
        ShowInfo(kFoldersMissing + missing.join("、"));
    }
    if (const QString warning = AppFolder::PrivacyWarning(); !warning.isEmpty()) {
        LogBrowser(warning);
        // The privacy warning goes to the browser log and to stderr as well.
        std::fprintf(stderr, "veltro：%s\n", qPrintable(warning));
    }
    // A shared store that cannot be reached is said once, with where to choose another; the
    // window then opens without the store's lists rather than failing at each of them.
    bool reachable = true;
    // Only a shared store is tried at start; the folder's own store is assumed to be usable.
    if (StoreConnection::Shared()) {
        if (const QString failure = StoreConnection::Try(StoreConnection::Address());
            !failure.isEmpty()) {
            ShowInfo(failure + "\n\n可以在“基本设置”的“数据库”里改用其他数据库。");
            reachable = false;
        }
    }
    if (reachable) {
        LoadGroupTree();
        LoadGroupCombos();
        LoadRuleList();
        LoadRuleCombos();
    }
    // The saved log-in fills the fields whether or not the store could be reached.
    if (const auto login = RestoreLogin()) {
        edtTUserName->setText(login->first);
        edtTPwd->setText(login->second);
    }
    // Guarded turns an error from the navigation into the error message instead of letting it
    // leave Startup.
    Guarded([this] { embdwbGo->Navigate(LoginAddress()); });
    if (reachable) {
        LoadSettings();
    }
    // Restoring comes last, so saved combo texts are matched against combos already filled from
    // the store.
    RestoreWindowState();
}

// Each control's objectName, under tabs/, is its key in window.ini, so these names must be unique.
QList<QWidget*> TForm1::RememberedControls() const {
    return {cbb1,       edt1,         edt2,     chk1,          rbProducts, rbShops,
            edtKeyWord, edtStartP,    edtEndP,  cbbG,          chkUpdate,  chkChecktaoke,
            cbb4,       edtPostNum,   cbb5,     edtGetProduct, chk3,       chk4,
            chk5,       chkSameGroup, cbbRules, cbb2};
}

void TForm1::SaveWindowState() {
    QSettings saved(GeometryFile(), QSettings::IniFormat);
    saved.setValue("geometry", saveGeometry());
    saved.setValue("tabs/current", tabs->currentIndex());
    saved.setValue("lists/group", m_listed);
    for (QWidget* control : RememberedControls()) {
        const QString key = "tabs/" + control->objectName();
        if (auto* spin = qobject_cast<QSpinBox*>(control)) {
            saved.setValue(key, spin->value());
        } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
            saved.setValue(key, button->isChecked());
        } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
            // A combo is saved as its text, and the placeholder at index 0 as an empty string;
            // restoring matches by text.
            saved.setValue(key, combo->currentIndex() > 0 ? combo->currentText() : QString());
        } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
            saved.setValue(key, edit->text());
        }
    }
}

void TForm1::RestoreWindowState() {
    QSettings saved(GeometryFile(), QSettings::IniFormat);
    for (QWidget* control : RememberedControls()) {
        const QVariant value = saved.value("tabs/" + control->objectName());
        if (!value.isValid()) {
            continue;
        }
        if (auto* spin = qobject_cast<QSpinBox*>(control)) {
            spin->setValue(value.toInt());
        } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
            button->setChecked(value.toBool());
        } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
            // A name no longer listed leaves the choice as it is.
            if (const int index = combo->findText(value.toString()); index > 0) {
                combo->setCurrentIndex(index);
            }
        } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
            edit->setText(value.toString());
        }
    }
    const int tab = saved.value("tabs/current", -1).toInt();
    // A saved index that is no longer a tab is ignored; with eight tabs, 9 is skipped.
    if (tab >= 0 && tab < tabs->count()) {
        tabs->setCurrentIndex(tab);
    }
    // The lists open on the group they showed last.
    const qint64 group = saved.value("lists/group", 0).toLongLong();
    // Select is false for a group that is no longer in the tree, and the lists then stay empty.
    if (group > 0 && tvGroupList->Select(group)) {
        LoadProductList();
        LoadCodeList();
        LoadArticleList();
    }
}

void TForm1::FollowRun(qint64 group) {
    // With the lists on group 3, a run that saved into 5 changes nothing. With no group listed,
    // the tree selects 5 and all three lists load it; with 5 listed, they reload.
    if (m_closing || group <= 0 || (m_listed != 0 && m_listed != group)) {
        return;
    }
    if (m_listed == 0 && !tvGroupList->Select(group)) {
        return;
    }
    LoadProductsOf(group);
    LoadCodesOf(group);
    LoadArticlesOf(group);
}

bool TForm1::Busy() const {
    // m_nested counts this window's message boxes, hooks, event pumps and timer waits; the other
    // checks are process-wide waits and the four runs.
    return m_nested > 0 || TRun::Pumping() || TBrowser::Waiting() ||
           (m_collect && m_collect->Running()) || (m_harvest && m_harvest->Running()) ||
           (m_codes && m_codes->Running()) || (m_publish && m_publish->Running());
}

void TForm1::StopRuns() {
    if (m_collect && m_collect->Running()) {
        m_collect->Stop();
    }
    if (m_publish && m_publish->Running()) {
        m_publish->Stop();
    }
    StopHarvest();
}

QString TForm1::GeometryFile() const {
    return AppFolder::File("window.ini");
}

void TForm1::ShowAtStart() {
    QSettings saved(GeometryFile(), QSettings::IniFormat);
    // A saved geometry wins. Otherwise a small screen gets a maximised window, and a larger one a
    // centred window of the comfortable size.
    if (restoreGeometry(saved.value("geometry").toByteArray())) {
        show();
        return;
    }
    const QScreen* screen = this->screen();
    const QRect available =
        screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1366, 728);
    if (available.width() <= kComfortableWidth || available.height() <= kComfortableHeight) {
        setGeometry(available);
        showMaximized();
        return;
    }
    resize(kComfortableWidth, kComfortableHeight);
    // Moves by the distance between the centre of the screen area and the window's own centre.
    move(available.center() - rect().center());
    show();
}

void TForm1::closeEvent(QCloseEvent* event) {
    // The first close request does the one-time work: it saves state only while visible, stops the
    // runs, and ends any open message box or modal dialog so that the code waiting in it can
    // return.
    if (!m_closing) {
        m_closing = true;
        if (isVisible()) {
            SaveWindowState();
        }
        StopRuns();
        if (m_openBox) {
            // Ended with Escape, RunMessageBox returns something other than Yes, so a pending
            // AskYesNo answers false.
            m_openBox->done(QMessageBox::Escape);
        }
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            dialog->reject();
        }
    }
    if (Busy()) {
        // What is still on the stack goes on with the window and the store it uses; the
        // stopped runs settle within one cut request per worker.
        event->ignore();
        hide();
        // The retry is tied to this window and is dropped if the window is destroyed first; each
        // retry comes back here with m_closing set and skips the one-time work.
        QTimer::singleShot(20, this, [this] { close(); });
        return;
    }
    ReleaseBrowserAndStore();
    QMainWindow::closeEvent(event);
    // Closed is emitted only once the window has really closed, never on an ignored attempt.
    emit Closed();
}

void TForm1::ReleaseBrowserAndStore() {
    // Order matters: the browser is marked closing first so its waits return, and the store goes
    // last because the runs were built on a reference to it.
    TBrowser::SetClosing(true);
    ReleaseAffiliateRuns();
    if (embdwbGo != nullptr) {
        embdwbGo->stop();
        embdwbGo->setParent(nullptr);
        delete embdwbGo;
        // Nulled so a later call skips the browser.
        embdwbGo = nullptr;
    }
    if (m_records != nullptr) {
        m_records->close();
    }
    m_collect.reset();
    m_publish.reset();
    m_store.reset();
}

void TForm1::Log(TLog log, const QString& message) {
    // Each log kind has its own field, and any other kind goes to mmos. A field not built yet
    // drops the line, including its daily-log copy.
    QPlainTextEdit* field = log == TLog::Browser   ? mmocjstatus
                            : log == TLog::Collect ? mmoCaiji
                            : log == TLog::Post    ? mmoPostStatus
                                                   : mmos;
    if (field == nullptr) {
        return;
    }
    const QString line = LogLine(QTime::currentTime(), message);
    field->appendPlainText(line);
    // Keeps the newest line in view.
    field->verticalScrollBar()->setValue(field->verticalScrollBar()->maximum());
    DailyLog::Append(LogName(log), line);
}

int TForm1::RunMessageBox(int icon, const QString& text, int buttons) {
    QMessageBox box(static_cast<QMessageBox::Icon>(icon), "Veltro", text,
                    static_cast<QMessageBox::StandardButtons>(buttons), this);
    // m_openBox lets closeEvent end the box, and m_nested holds off the close until exec returns.
    m_openBox = &box;
    ++m_nested;
    const auto leave = qScopeGuard([this] { --m_nested; });
    return box.exec();
}

void TForm1::ShowInfo(const QString& text) {
    if (m_closing) {
        return;  // nobody is left to read it
    }
    // When MessageHook is set it answers instead of a box, with the kind "info", and is counted in
    // m_nested as a box would be.
    if (MessageHook) {
        ++m_nested;
        const auto leave = qScopeGuard([this] { --m_nested; });
        MessageHook("info", text);
        return;
    }
    RunMessageBox(QMessageBox::Information, text, QMessageBox::Ok);
}

bool TForm1::AskYesNo(const QString& text) {
    if (m_closing) {
        return false;
    }
    if (MessageHook) {
        ++m_nested;
        const auto leave = qScopeGuard([this] { --m_nested; });
        return MessageHook("ask", text);
    }
    // Only an explicit Yes counts; a box closed any other way, Escape from closing included,
    // answers false.
    return RunMessageBox(QMessageBox::Question, text, QMessageBox::Yes | QMessageBox::No) ==
           QMessageBox::Yes;
}

void TForm1::ShowSystemError() {
    const QString text = QString::fromUtf8(kSystemErrorText);
    if (m_closing) {
        return;
    }
    if (MessageHook) {
        ++m_nested;
        const auto leave = qScopeGuard([this] { --m_nested; });
        MessageHook("error", text);
        return;
    }
    RunMessageBox(QMessageBox::Critical, text, QMessageBox::Ok);
}

void TForm1::ShowProgress(TLog log, const TRunProgress& progress) {
    // Only the browser, collect and post logs have bars; a products report is dropped.
    TRunProgressBar* bar = log == TLog::Browser   ? pbBrowser
                           : log == TLog::Collect ? pbCollect
                           : log == TLog::Post    ? pbPost
                                                  : nullptr;
    if (bar != nullptr) {
        bar->Show(progress);
    }
}

TWindow::TLog TForm1::CurrentLog() const {
    // The indexes follow the order of addTab: 1 browser, 4 collection, 5 publishing. Any other
    // tab, or no tab widget yet, means the products log.
    switch (tabs != nullptr ? tabs->currentIndex() : 0) {
        case 1:
            return TLog::Browser;
        case 4:
            return TLog::Collect;
        case 5:
            return TLog::Post;
        default:
            return TLog::Products;
    }
}

void TForm1::SetHarvestRunning(bool running) {
    // ended is true only on a change from running to stopped, so a repeated stop report does not
    // reload the lists again.
    const bool ended = !running && m_harvestBusy;
    m_harvestBusy = running;
    btn1->setEnabled(!running);
    btn2->setEnabled(running);
    if (ended) {
        // The lists follow the harvest and its code fetch.
        FollowRun(m_harvestGroup);
    }
}

void TForm1::SetCollectRunning(bool running) {
    const bool ended = !running && m_collectBusy;
    m_collectBusy = running;
    btn10->setEnabled(!running);
    btn11->setEnabled(running);
    if (ended) {
        // The lists follow the run.
        FollowRun(m_collectGroup);
    }
}

void TForm1::SetPostRunning(bool running) {
    const bool ended = !running && m_postBusy;
    m_postBusy = running;
    btn13->setEnabled(!running);
    btn14->setEnabled(running);
    // Publishing does not use FollowRun: it reloads the listed group's articles and the records
    // window when that window is shown.
    if (ended && !m_closing) {
        // The article list counts the accounts that posted each article; the records follow.
        if (m_listed > 0) {
            LoadArticlesOf(m_listed);
        }
        if (m_records != nullptr && m_records->isVisible()) {
            m_records->Reload();
        }
    }
}

void TForm1::ProcessEvents() {
    ++m_nested;
    const auto leave = qScopeGuard([this] { --m_nested; });
    // EventsHook runs before each pump and is counted in m_nested like the pump itself.
    if (EventsHook) {
        EventsHook();
    }
    QApplication::processEvents();
}

void TForm1::SetTimerInterval(int ms) {
    tmr1->setInterval(ms);
}

void TForm1::WaitOnTimer() {
    ++m_nested;
    const auto leave = qScopeGuard([this] { --m_nested; });
    // Clearing the flag first keeps a timeout from an earlier wait from ending this one at once.
    // WaitForMoreEvents lets the loop sleep until an event such as the timeout arrives.
    m_timerFired = false;
    tmr1->start();
    // Closing ends the wait: the log-in or harvest that waits returns, and the window closes
    // after it.
    while (!m_timerFired && !m_closing) {
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

void TForm1::Guarded(const std::function<void()>& action) {
    if (!m_store) {
        return;  // closing: the store is gone
    }
    try {
        action();
    } catch (const std::exception& e) {
        // A standard exception hands its text and the log of the tab on show to the two-argument
        // ShowSystemError; any other throw gets the bare system error.
        ShowSystemError(CurrentLog(), QString::fromUtf8(e.what()));
    } catch (...) {
        ShowSystemError();
    }
}

void TForm1::ShowPlaceholder() {
    ShowInfo("该功能将在后续版本中提供。");
}

QList<QComboBox*> TForm1::GroupCombos() const {
    return {cbb1, cbb2, cbb4, cbbSaveGroup, cbbGrp, cbbG};
}

void TForm1::LoadGroupCombos() {
    // Each group combo has its own placeholder, carrying 0 as data. If reading the groups fails,
    // Guarded reports it and every combo keeps only its placeholder.
    const std::pair<QComboBox*, const char*> placeholders[] = {
        {cbb1, "<请选择要保存的分组>"}, {cbb2, "<请选择要保存的分组>"},
        {cbb4, "<请选择要发布的分组>"}, {cbbSaveGroup, "<请选择要保存分组>"},
        {cbbGrp, "<全部分组>"},         {cbbG, "<请选择要保存的分组>"},
    };
    QList<Groups::TGroupRow> groups;
    Guarded([&] { groups = Groups::All(*m_store); });
    for (const auto& [combo, placeholder] : placeholders) {
        // The entry the user chose stays chosen while its group exists.
        const qint64 chosen = combo->currentIndex() > 0 ? combo->currentData().toLongLong() : 0;
        // Blocking signals while rebuilding keeps handlers from seeing the placeholder chosen for
        // a moment.
        const QSignalBlocker quiet(combo);
        combo->clear();
        combo->addItem(QString::fromUtf8(placeholder), 0);
        for (const Groups::TGroupRow& group : groups) {
            combo->addItem(group.GName, group.GId);
        }
        // A group that is gone gives -1 here, and clamping selects the placeholder.
        const int index = chosen > 0 ? combo->findData(chosen) : 0;
        combo->setCurrentIndex(std::max(index, 0));
    }
}

void TForm1::LoadRuleCombos() {
    QList<Rules::TRuleRow> rules;
    Guarded([&] { rules = Rules::All(*m_store); });
    // Each rule entry holds its template wrapped in TCodeData under the default role and the rule
    // id under kRuleRole; GenerateCode reads the template.
    for (QComboBox* combo : {cbbRules, cbb5}) {
        const qint64 chosen = combo->currentIndex() > 0
                                  ? combo->itemData(combo->currentIndex(), kRuleRole).toLongLong()
                                  : 0;
        const QSignalBlocker quiet(combo);
        combo->clear();
        combo->addItem("<请选择要生成代码的规则>");
        int index = 0;
        for (const Rules::TRuleRow& rule : rules) {
            combo->addItem(rule.RName, QVariant::fromValue(TCodeData{rule.RCode}));
            combo->setItemData(combo->count() - 1, rule.RId, kRuleRole);
            if (rule.RId == chosen) {
                index = combo->count() - 1;
            }
        }
        combo->setCurrentIndex(index);
    }
}

std::vector<std::pair<const char*, QPlainTextEdit*>> TForm1::Libraries() const {
    return {{Settings::kSimilarWords, mmoXJc}, {Settings::kTextLinks, mmoWZL}};
}

void TForm1::LoadSettings() {
    for (const auto& [key, field] : Libraries()) {
        field->clear();
        // Each library is cleared and read in its own Guarded call, so a failed read leaves only
        // its own field empty; stored CR LF breaks become LF.
        Guarded([this, key = key, field = field] {
            field->setPlainText(Settings::Read(*m_store, key).replace("\r\n", "\n"));
        });
    }
}

void TForm1::SaveLibraries() {
    if (!m_store) {
        return;
    }
    int saved = 0;
    for (const auto& [key, field] : Libraries()) {
        Guarded([&, key = key, field = field] {
            // A line break of the field is CR LF in the stored library.
            Settings::Save(*m_store, key, field->toPlainText().replace("\n", "\r\n"));
            ++saved;
        });
    }
    // Success is shown only when both libraries were saved; a failure has already shown its own
    // error through Guarded.
    if (saved == 2) {
        ShowInfo("保存设置成功！");
    }
}

void TForm1::GenerateCode() {
    if (!m_store) {
        return;
    }
    QList<qint64> products;
    for (const QString& key : lvAList->Model()->CheckedKeys()) {
        // Checked keys come from the first column; a key that is not a number becomes 0.
        products << key.toLongLong();
    }
    CodeGeneration::TInputs inputs;
    inputs.Title = edtCTitle->text();
    inputs.Products = products;
    // With the placeholder chosen, inputs.Rule keeps its default and Generate decides what that
    // means.
    if (cbbRules->currentIndex() > 0) {
        inputs.Rule = cbbRules->currentData().value<TCodeData>().Code;
    }
    inputs.Group = cbb2->currentIndex() > 0 ? cbb2->currentData().toLongLong() : 0;
    const auto result =
        CodeGeneration::Generate(*this, *m_store, inputs, [this](const QString& code) {
            mmoGCode->setPlainText(code);
            return code;
        });
    // The code list reloads only when a code was stored: for the listed group or, when no group is
    // listed, the tree's selection.
    if (result && result->CodeId > 0) {
        LoadCodesOf(m_listed > 0 ? m_listed : SelectedGroup());
    }
}

void TForm1::StartCollect() {
    if (m_collect) {
        // The group is kept so SetCollectRunning can make the lists follow it when the run ends;
        // the placeholder gives 0, which FollowRun ignores.
        m_collectGroup = cbbG->currentData().toLongLong();
        m_collect->Start({edtKeyWord->text(), edtStartP->value(), edtEndP->value(), m_collectGroup,
                          chkChecktaoke->isChecked()});
    }
}

void TForm1::StopCollect() {
    if (m_collect) {
        // The click is acknowledged at once; the run ends after its cut requests.
        btn11->setEnabled(false);
        m_collect->Stop();
    }
}

void TForm1::CheckForUpdate() {
    Guarded([this] {
        const UpdateCheck::TUpdateInfo info = UpdateCheck::Query(*this);
        // Without a web address to download from, there is nothing to offer.
        if (!info.Version.isEmpty() && info.Version != UpdateCheck::kCurrentVersion &&
            !info.Url.isEmpty()) {
            if (AskYesNo("系统发现新版本：" + info.Version + "是否马上去下载？")) {
                QDesktopServices::openUrl(QUrl(info.Url));
            }
            return;
        }
        // Every other case, including an empty answer, reports the current version.
        ShowInfo(QString("暂时没有发现新版本，当前版本：") + UpdateCheck::kCurrentVersion);
    });
}
