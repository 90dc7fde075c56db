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
#include <QScrollBar>
#include <QSpinBox>
#include <QSplitter>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

#include "codegen/CodeGeneration.h"
#include "collect/CollectRun.h"
#include "engine/OutsideHosts.h"
#include "engine/UpdateCheck.h"
#include "store/Accounts.h"
#include "store/RememberLogin.h"
#include "store/Statements.h"
#include "store/dm.h"
#include "ui/AccountPanel.h"
#include "ui/Browser.h"
#include "ui/ListColumns.h"
#include "ui/RecordList.h"
#include "ui/RunProgressBar.h"

namespace {

constexpr int kWaitMs = 8000;

QPlainTextEdit* StatusLog(const QString& name) {
    auto* log = new QPlainTextEdit;
    log->setObjectName(name);
    log->setReadOnly(true);
    log->setMaximumBlockCount(0);
    return log;
}

QPushButton* Button(const QString& name, const QString& caption) {
    auto* button = new QPushButton(caption);
    button->setObjectName(name);
    return button;
}

QCheckBox* Check(const QString& name, const QString& caption, bool ticked) {
    auto* box = new QCheckBox(caption);
    box->setObjectName(name);
    box->setChecked(ticked);
    return box;
}

QSpinBox* Spin(const QString& name, int value, int minimum, int maximum) {
    auto* spin = new QSpinBox;
    spin->setObjectName(name);
    spin->setRange(minimum, maximum);
    spin->setValue(value);
    spin->setSingleStep(1);
    return spin;
}

QComboBox* Selector(const QString& name) {
    auto* combo = new QComboBox;
    combo->setObjectName(name);
    combo->setMinimumContentsLength(16);
    return combo;
}

QLineEdit* Edit(const QString& name) {
    auto* edit = new QLineEdit;
    edit->setObjectName(name);
    return edit;
}

QGroupBox* Frame(const QString& caption, QLayout* layout) {
    auto* frame = new QGroupBox(caption);
    frame->setLayout(layout);
    return frame;
}

}  // namespace

QString TForm1::LoginAddress() {
    return QString("http://") + OutsideHosts::kTaobaoMember + kLoginAddressPath;
}

TForm1::TForm1(QWidget* parent) : QMainWindow(parent), m_dm(std::make_unique<TDM1>()) {
    setWindowTitle("Veltro");
    resize(906, 550);
    tmr1 = new QTimer(this);
    tmr1->setObjectName("tmr1");
    tmr1->setSingleShot(true);
    tmr1->setInterval(kWaitMs);
    connect(tmr1, &QTimer::timeout, this, [this] {
        tmr1->stop();
        m_timerFired = true;
    });

    BuildTree();
    tabs = new QTabWidget;
    tabs->setObjectName("tabs");
    tabs->addTab(BuildProductsTab(), "分组淘客商品列表");
    tabs->addTab(BuildBrowserTab(), "淘客浏览器");
    tabs->addTab(lvCode = new TRecordList("lvCode", ListColumns::Codes(), false, false),
                 "淘客代码列表");
    tabs->addTab(lvRuleList = new TRecordList("lvRuleList", ListColumns::Rules(), false, false),
                 "淘客代码格式规则");
    tabs->addTab(BuildCollectTab(), "文章采集");
    tabs->addTab(BuildPublishTab(), "文章发布");
    tabs->addTab(BuildSettingsTab(), "基本设置");
    tabs->addTab(BuildAboutTab(), "关于");
    lvCode->setToolTip("双击打开编辑，右键选择更多功能");
    lvRuleList->setToolTip("双击打开编辑，右键选择更多功能");

    auto* treeFrame = Frame("淘客分组列表", new QVBoxLayout);
    treeFrame->layout()->addWidget(tvGroupList);
    treeFrame->setFixedWidth(217);
    auto* central = new QWidget;
    auto* layout = new QHBoxLayout(central);
    layout->addWidget(treeFrame);
    layout->addWidget(tabs, 1);
    setCentralWidget(central);

    pnlUser = new TAccountPanel(
        *this, [this] { return m_dm.get(); }, central);
    cbbSaveGroup = pnlUser->cbbSaveGroup;
    cbbGrp = pnlUser->cbbGrp;

    BuildListMenus();
    BuildTray();

    m_collect = std::make_unique<TCollectRun>(*this, *m_dm);
}

TForm1::~TForm1() {
    ReleaseBrowserAndStore();
}

QWidget* TForm1::BuildProductsTab() {
    lvAList = new TRecordList("lvAList", ListColumns::Products(), true, false);
    lvAList->setToolTip("双击打开编辑，右键选择功能");
    edtCTitle = Edit("edtCTitle");
    cbbRules = Selector("cbbRules");
    cbb2 = Selector("cbb2");
    mmoGCode = new QPlainTextEdit;
    mmoGCode->setObjectName("mmoGCode");
    btn3 = Button("btn3", "生成并保存代码");
    btn4 = Button("btn4", "查看文章列表");
    btn5 = Button("btn5", "查看淘客代码列表");
    btn6 = Button("btn6", "博客帐号列表");
    mmos = StatusLog("mmos");

    auto* form = new QFormLayout;
    form->addRow("代码标题：", edtCTitle);
    form->addRow("代码规则：", cbbRules);
    form->addRow("保存分组：", cbb2);
    form->addRow("代码内容：", mmoGCode);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {btn3, btn4, btn5, btn6}) {
        buttons->addWidget(b);
    }
    form->addRow(buttons);
    auto* status = Frame("当前状态", new QVBoxLayout);
    status->layout()->addWidget(mmos);

    auto* right = new QVBoxLayout;
    right->addWidget(Frame("操作面板", form), 3);
    right->addWidget(status, 1);
    auto* listFrame = Frame("商品列表", new QVBoxLayout);
    listFrame->layout()->addWidget(lvAList);
    auto* page = new QWidget;
    auto* layout = new QHBoxLayout(page);
    layout->addWidget(listFrame, 3);
    layout->addLayout(right, 2);

    connect(btn3, &QPushButton::clicked, this, &TForm1::GenerateCode);
    connect(btn4, &QPushButton::clicked, this, [this] { tabs->setCurrentIndex(4); });
    connect(btn5, &QPushButton::clicked, this, [this] { tabs->setCurrentIndex(2); });
    connect(btn6, &QPushButton::clicked, this, [this] { pnlUser->Open(); });
    return page;
}

QWidget* TForm1::BuildBrowserTab() {
    IEAddress1 = Edit("IEAddress1");
    IEAddress1->setText(LoginAddress());
    bsSkinButton1 = Button("bsSkinButton1", "转到->");
    embdwbGo = new TBrowser;
    embdwbGo->setObjectName("embdwbGo");
    rbProducts = new QRadioButton("推广商品");
    rbShops = new QRadioButton("推广店铺");
    rbProducts->setChecked(true);
    auto* bsknrdgrp1 = new QGroupBox("推广类型：");
    bsknrdgrp1->setObjectName("bsknrdgrp1");
    auto* choices = new QHBoxLayout(bsknrdgrp1);
    choices->addWidget(rbProducts);
    choices->addWidget(rbShops);
    cbb1 = Selector("cbb1");
    edt1 = Spin("edt1", 1, 1, 100000);
    edt2 = Spin("edt2", 5, 1, 100000);
    btn1 = Button("btn1", "开始分析并处理");
    btn2 = Button("btn2", "停止分析和处理");
    btn2->setEnabled(false);
    chk1 = Check("chk1", "是否强制更新已经存在的推广链接？", true);
    edtTUserName = Edit("edtTUserName");
    edtTPwd = Edit("edtTPwd");
    edtTPwd->setEchoMode(QLineEdit::Password);
    btn12 = Button("btn12", "登录");
    chk2 = Check("chk2", "记住淘宝用户名和密码，在别人电脑慎用！", true);
    mmocjstatus = StatusLog("mmocjstatus");

    auto* address = new QHBoxLayout;
    address->addWidget(new QLabel("地址栏："));
    address->addWidget(IEAddress1, 1);
    address->addWidget(bsSkinButton1);

    auto* harvest = new QFormLayout;
    harvest->addRow(bsknrdgrp1);
    harvest->addRow("保存分组：", cbb1);
    harvest->addRow("起始页：", edt1);
    harvest->addRow("结束页：", edt2);
    harvest->addRow(chk1);
    auto* runButtons = new QHBoxLayout;
    runButtons->addWidget(btn1);
    runButtons->addWidget(btn2);
    harvest->addRow(runButtons);
    auto* login = new QFormLayout;
    login->addRow("淘宝用户名：", edtTUserName);
    login->addRow("淘宝密码：", edtTPwd);
    login->addRow(chk2);
    login->addRow(btn12);
    auto* side = new QVBoxLayout;
    side->addWidget(Frame("采集设置", harvest));
    side->addWidget(Frame("淘宝客登录", login));
    side->addStretch(1);

    auto* top = new QHBoxLayout;
    top->addWidget(embdwbGo, 1);
    top->addLayout(side);
    auto* status = Frame("当前状态", new QVBoxLayout);
    status->layout()->addWidget(mmocjstatus);
    status->layout()->addWidget(pbBrowser = new TRunProgressBar("pbBrowser"));
    status->setMaximumHeight(160);

    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(address);
    layout->addLayout(top, 1);
    layout->addWidget(status);

    connect(embdwbGo, &TBrowser::DownloadComplete, this,
            [this] { IEAddress1->setText(embdwbGo->CurrentAddress()); });
    connect(bsSkinButton1, &QPushButton::clicked, this, [this] {
        bsSkinButton1->setEnabled(false);
        Guarded([this] { embdwbGo->NavigateAndWait(IEAddress1->text(), 50000); });
        bsSkinButton1->setEnabled(true);
    });
    connect(btn1, &QPushButton::clicked, this, &TForm1::ShowPlaceholder);
    connect(btn12, &QPushButton::clicked, this, &TForm1::ShowPlaceholder);
    return page;
}

QWidget* TForm1::BuildCollectTab() {
    edtKeyWord = Edit("edtKeyWord");
    edtStartP = Spin("edtStartP", 1, 1, 1000);
    edtEndP = Spin("edtEndP", 1, 1, 1000);
    cbbG = Selector("cbbG");
    btn10 = Button("btn10", "开始");
    btn11 = Button("btn11", "停止");
    btn11->setEnabled(false);
    chkUpdate = Check("chkUpdate", "强制更新已经存在的文章！", true);
    chkChecktaoke = Check("chkChecktaoke", "过滤有淘客链接的文章！", true);
    mmoCaiji = StatusLog("mmoCaiji");
    lvAticles = new TRecordList("lvAticles", ListColumns::Articles(), false, true);
    lvAticles->setToolTip("双击打开编辑，右键选择更多功能");

    auto* note = new QLabel(
        "说明：文章来自按关键字搜索的QQ空间日志，版权归原作者所有，本软件不承担任何责任。");
    note->setWordWrap(true);
    auto* form = new QFormLayout;
    form->addRow(note);
    form->addRow("关键字：", edtKeyWord);
    auto* pages = new QHBoxLayout;
    pages->addWidget(new QLabel("起始页："));
    pages->addWidget(edtStartP);
    pages->addWidget(new QLabel("结束页："));
    pages->addWidget(edtEndP);
    form->addRow(pages);
    form->addRow("保存分组：", cbbG);
    auto* checks = new QHBoxLayout;
    checks->addWidget(chkUpdate);
    checks->addWidget(chkChecktaoke);
    form->addRow(checks);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btn10);
    buttons->addWidget(btn11);
    form->addRow(buttons);

    auto* status = Frame("当前状态", new QVBoxLayout);
    status->layout()->addWidget(mmoCaiji);
    status->layout()->addWidget(pbCollect = new TRunProgressBar("pbCollect"));
    auto* top = new QHBoxLayout;
    top->addWidget(Frame("操作面板", form), 1);
    top->addWidget(status, 1);
    auto* listFrame = Frame("文章列表", new QVBoxLayout);
    listFrame->layout()->addWidget(lvAticles);
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(top);
    layout->addWidget(listFrame, 1);
    connect(btn10, &QPushButton::clicked, this, &TForm1::StartCollect);
    connect(btn11, &QPushButton::clicked, this, &TForm1::StopCollect);
    return page;
}

QWidget* TForm1::BuildPublishTab() {
    cbb4 = Selector("cbb4");
    btn13 = Button("btn13", "开始");
    btn14 = Button("btn14", "停止");
    btn14->setEnabled(false);
    chk3 = Check("chk3", "启用相近词替换！", true);
    chk4 = Check("chk4", "启用文字链！", true);
    edtPostNum = Spin("edtPostNum", 2, 1, 1000);
    chk5 = Check("chk5", "随机发布文章（不选则按顺序）", true);
    cbb5 = Selector("cbb5");
    edtGetProduct = Spin("edtGetProduct", 8, 1, 1000);
    btn15 = Button("btn15", "基本设置");
    mmoPostStatus = StatusLog("mmoPostStatus");

    auto* note =
        new QLabel("说明：目前软件支持发布文章到新浪博客和网易博客，支持相近词替换和文字链！");
    note->setWordWrap(true);
    auto* form = new QFormLayout;
    form->addRow(note);
    form->addRow("淘客分组：", cbb4);
    form->addRow("每个账号发布文章数：", edtPostNum);
    form->addRow("代码规则：", cbb5);
    form->addRow("每次生成获取商品数：", edtGetProduct);
    auto* checks = new QHBoxLayout;
    checks->addWidget(chk3);
    checks->addWidget(chk4);
    checks->addWidget(chk5);
    form->addRow(checks);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btn13);
    buttons->addWidget(btn14);
    buttons->addWidget(btn15);
    form->addRow(buttons);
    auto* status = Frame("当前发布状态", new QVBoxLayout);
    status->layout()->addWidget(mmoPostStatus);
    status->layout()->addWidget(pbPost = new TRunProgressBar("pbPost"));
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(Frame("操作面板", form));
    layout->addWidget(status, 1);
    connect(btn13, &QPushButton::clicked, this, &TForm1::ShowPlaceholder);
    connect(btn15, &QPushButton::clicked, this, [this] { tabs->setCurrentIndex(6); });
    return page;
}

QWidget* TForm1::BuildSettingsTab() {
    btn18 = Button("btn18", "博客帐号列表");
    mmoXJc = new QPlainTextEdit;
    mmoXJc->setObjectName("mmoXJc");
    mmoWZL = new QPlainTextEdit;
    mmoWZL->setObjectName("mmoWZL");
    btn16 = Button("btn16", "保存");
    btn17 = Button("btn17", "重置");
    auto* basic = new QVBoxLayout;
    auto* note = new QLabel(
        "说明：在这里管理发布文章用的博客帐号，以及相近词库和文字链库。"
        "每行一条：词语|*|替换词，或者 文字|*|链接地址。");
    note->setWordWrap(true);
    basic->addWidget(note);
    basic->addWidget(btn18);
    auto* libraries = new QTabWidget;
    const std::pair<QPlainTextEdit*, const char*> pages[] = {
        {mmoXJc, "相近词库设置：（用|*|分割，例如：电影|*|影视）"},
        {mmoWZL, "文字链库设置：（例如：博客|*|http://veltro.example.com/）"}};
    for (const auto& [field, label] : pages) {
        auto* page = new QWidget;
        auto* pageLayout = new QVBoxLayout(page);
        pageLayout->addWidget(new QLabel(QString::fromUtf8(label)));
        pageLayout->addWidget(field);
        field->setLineWrapMode(QPlainTextEdit::NoWrap);
        libraries->addTab(page, field == mmoXJc ? "相近词库" : "文字链库");
    }
    auto* libraryLayout = new QVBoxLayout;
    libraryLayout->addWidget(libraries);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btn16);
    buttons->addWidget(btn17);
    libraryLayout->addLayout(buttons);
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(Frame("基本设置", basic));
    layout->addWidget(Frame("相近词和文字链库", libraryLayout), 1);
    connect(btn18, &QPushButton::clicked, this, [this] { pnlUser->Open(); });
    connect(btn16, &QPushButton::clicked, this, &TForm1::SaveLibraries);
    connect(btn17, &QPushButton::clicked, this, &TForm1::LoadSettings);
    return page;
}

QWidget* TForm1::BuildAboutTab() {
    btnCheckUpdate = Button("btnCheckUpdate", "检查更新");
    auto* picture = new QPushButton("Veltro");
    picture->setObjectName("imgHome");
    picture->setFlat(true);
    picture->setStyleSheet("font-size: 28px; font-weight: bold; color: #f40;");
    picture->setCursor(Qt::PointingHandCursor);
    auto* home = new QLabel(QString("<a href=\"%1\">%1</a>").arg(UpdateCheck::HomePage()));
    home->setOpenExternalLinks(true);
    auto* intro = new QPlainTextEdit(
        "Veltro 是淘宝客推广助手：在内置浏览器中登录淘宝客后采集商品并获取推广链接，"
        "按代码格式规则生成淘客代码，按关键字采集博客文章，并把文章连同淘客代码"
        "同时发布到多个网易博客和新浪博客帐号。");
    intro->setReadOnly(true);
    auto* form = new QFormLayout;
    form->addRow("软件名称：", new QLabel("Veltro"));
    form->addRow("版本号：", new QLabel("V1.0"));
    form->addRow("版权：", new QLabel("Veltro 开发组 版权所有"));
    form->addRow("主页：", home);
    form->addRow("QQ号：", new QLabel("10000"));
    form->addRow("软件介绍：", intro);
    form->addRow(btnCheckUpdate);
    auto* page = new QWidget;
    auto* layout = new QHBoxLayout(page);
    layout->addWidget(picture, 0, Qt::AlignTop);
    layout->addLayout(form, 1);
    connect(picture, &QPushButton::clicked, this,
            [] { QDesktopServices::openUrl(QUrl(UpdateCheck::HomePage())); });
    connect(btnCheckUpdate, &QPushButton::clicked, this, &TForm1::CheckForUpdate);
    return page;
}

void TForm1::BuildTray() {
    popmnu6 = new QMenu(this);
    popmnu6->setObjectName("popmnu6");
    popmnu6->addAction("打开/隐藏", this, [this] { setVisible(!isVisible()); });
    const std::pair<const char*, int> tabEntries[] = {
        {"基本设置", 6}, {"文章发布", 5}, {"文章采集", 4}, {"淘客浏览器", 1}, {"商品列表", 0}};
    for (const auto& [caption, index] : tabEntries) {
        const int tab = index;
        popmnu6->addAction(caption, this, [this, tab] { tabs->setCurrentIndex(tab); });
    }
    popmnu6->addAction("打开官网", this,
                       [] { QDesktopServices::openUrl(QUrl(UpdateCheck::HomePage())); });
    popmnu6->addAction("关于", this, [this] { tabs->setCurrentIndex(7); });
    popmnu6->addAction("退出", this, [this] { close(); });
    // Without a system tray (a bare X server, offscreen) the window works without the icon.
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        bstrycn1 = new QSystemTrayIcon(windowIcon(), this);
        bstrycn1->setToolTip("Veltro");
        bstrycn1->setContextMenu(popmnu6);
        connect(bstrycn1, &QSystemTrayIcon::activated, this,
                [this](QSystemTrayIcon::ActivationReason reason) {
                    if (reason == QSystemTrayIcon::DoubleClick) {
                        LoadArticleList();
                    }
                });
        bstrycn1->show();
    }
}

void TForm1::Startup() {
    tabs->setCurrentIndex(1);
    LoadGroupTree();
    LoadGroupCombos();
    LoadRuleList();
    LoadRuleCombos();
    if (const auto login = RestoreLogin()) {
        edtTUserName->setText(login->first);
        edtTPwd->setText(login->second);
    }
    Guarded([this] { embdwbGo->Navigate(LoginAddress()); });
    LoadSettings();
}

bool TForm1::Busy() const {
    return m_nested > 0 || TRun::Pumping() || (m_collect && m_collect->Running());
}

void TForm1::StopRuns() {
    if (m_collect && m_collect->Running()) {
        m_collect->Stop();
    }
}

void TForm1::closeEvent(QCloseEvent* event) {
    if (!m_closing) {
        m_closing = true;
        StopRuns();
        if (m_openBox) {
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
        QTimer::singleShot(20, this, [this] { close(); });
        return;
    }
    ReleaseBrowserAndStore();
    QMainWindow::closeEvent(event);
    emit Closed();
}

void TForm1::ReleaseBrowserAndStore() {
    TBrowser::SetClosing(true);
    if (embdwbGo != nullptr) {
        embdwbGo->stop();
        embdwbGo->setParent(nullptr);
        delete embdwbGo;
        embdwbGo = nullptr;
    }
    m_collect.reset();
    m_dm.reset();
}

void TForm1::Log(TLog log, const QString& message) {
    QPlainTextEdit* field = log == TLog::Browser   ? mmocjstatus
                            : log == TLog::Collect ? mmoCaiji
                            : log == TLog::Post    ? mmoPostStatus
                                                   : mmos;
    if (field == nullptr) {
        return;
    }
    field->appendPlainText(LogLine(QTime::currentTime(), message));
    field->verticalScrollBar()->setValue(field->verticalScrollBar()->maximum());
}

int TForm1::RunMessageBox(int icon, const QString& text, int buttons) {
    QMessageBox box(static_cast<QMessageBox::Icon>(icon), "Veltro", text,
                    static_cast<QMessageBox::StandardButtons>(buttons), this);
    m_openBox = &box;
    ++m_nested;
    const auto leave = qScopeGuard([this] { --m_nested; });
    return box.exec();
}

void TForm1::ShowInfo(const QString& text) {
    if (m_closing) {
        return;  // nobody is left to read it
    }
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
    TRunProgressBar* bar = log == TLog::Browser   ? pbBrowser
                           : log == TLog::Collect ? pbCollect
                           : log == TLog::Post    ? pbPost
                                                  : nullptr;
    if (bar != nullptr) {
        bar->Show(progress);
    }
}

TWindow::TLog TForm1::CurrentLog() const {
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
    btn1->setEnabled(!running);
    btn2->setEnabled(running);
}

void TForm1::SetCollectRunning(bool running) {
    btn10->setEnabled(!running);
    btn11->setEnabled(running);
}

void TForm1::SetPostRunning(bool running) {
    btn13->setEnabled(!running);
    btn14->setEnabled(running);
}

void TForm1::ProcessEvents() {
    ++m_nested;
    const auto leave = qScopeGuard([this] { --m_nested; });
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
    m_timerFired = false;
    tmr1->start();
    while (!m_timerFired) {
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

void TForm1::Guarded(const std::function<void()>& action) {
    if (!m_dm) {
        return;  // closing: the store is gone
    }
    try {
        action();
    } catch (const std::exception& e) {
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
    const std::pair<QComboBox*, const char*> placeholders[] = {
        {cbb1, "<请选择要保存的分组>"}, {cbb2, "<请选择要保存的分组>"},
        {cbb4, "<请选择要发布的分组>"}, {cbbSaveGroup, "<请选择要保存分组>"},
        {cbbGrp, "<全部分组>"},         {cbbG, "<请选择要保存的分组>"},
    };
    for (const auto& [combo, placeholder] : placeholders) {
        combo->clear();
        combo->addItem(QString::fromUtf8(placeholder), 0);
    }
    Guarded([this] {
        TQuery& q = m_dm->qry1;
        q.Clear();
        q.Add(Sql::GroupSelector());
        q.Open();
        for (q.First(); !q.Eof(); q.Next()) {
            const qint64 group = q.Field(0).toLongLong();
            const QString name = q.Field(1).toString();
            for (QComboBox* combo : GroupCombos()) {
                combo->addItem(name, group);
            }
        }
        q.Close();
    });
    for (QComboBox* combo : GroupCombos()) {
        combo->setCurrentIndex(0);
    }
}

void TForm1::LoadRuleCombos() {
    for (QComboBox* combo : {cbbRules, cbb5}) {
        combo->clear();
        combo->addItem("<请选择要生成代码的规则>");
    }
    Guarded([this] {
        TQuery& q = m_dm->qry1;
        q.Clear();
        q.Add(Sql::RuleSelector());
        q.Open();
        for (q.First(); !q.Eof(); q.Next()) {
            const TCodeData data{q.Field(2).toString()};
            for (QComboBox* combo : {cbbRules, cbb5}) {
                combo->addItem(q.Field(1).toString(), QVariant::fromValue(data));
            }
        }
        q.Close();
    });
    cbbRules->setCurrentIndex(0);
    cbb5->setCurrentIndex(0);
}

std::vector<std::pair<const char*, QPlainTextEdit*>> TForm1::Libraries() const {
    return {{Accounts::kSimilarWords, mmoXJc}, {Accounts::kTextLinks, mmoWZL}};
}

void TForm1::LoadSettings() {
    for (const auto& [key, field] : Libraries()) {
        field->clear();
        Guarded([this, key = key, field = field] {
            field->setPlainText(Accounts::ReadSetting(*m_dm, key).replace("\r\n", "\n"));
        });
    }
}

void TForm1::SaveLibraries() {
    if (!m_dm) {
        return;
    }
    int saved = 0;
    for (const auto& [key, field] : Libraries()) {
        Guarded([&, key = key, field = field] {
            // A line break of the field is CR LF in the stored library.
            Accounts::SaveSetting(*m_dm, key, field->toPlainText().replace("\n", "\r\n"));
            ++saved;
        });
    }
    if (saved == 2) {
        ShowInfo("保存设置成功！");
    }
}

void TForm1::GenerateCode() {
    if (!m_dm) {
        return;
    }
    QList<qint64> products;
    for (const QString& key : lvAList->Model()->CheckedKeys()) {
        products << key.toLongLong();
    }
    CodeGeneration::TInputs inputs;
    inputs.Title = edtCTitle->text();
    inputs.Products = products;
    if (cbbRules->currentIndex() > 0) {
        inputs.Rule = cbbRules->currentData().value<TCodeData>().Code;
    }
    inputs.Group = cbb2->currentIndex() > 0 ? cbb2->currentData().toLongLong() : 0;
    const auto result = CodeGeneration::Generate(*this, *m_dm, inputs, [this](const QString& code) {
        mmoGCode->setPlainText(code);
        return code;
    });
    if (result && result->CodeId > 0) {
        LoadCodeList();
    }
}

void TForm1::StartCollect() {
    if (m_collect) {
        m_collect->Start({edtKeyWord->text(), edtStartP->value(), edtEndP->value(),
                          cbbG->currentData().toLongLong(), chkChecktaoke->isChecked()});
    }
}

void TForm1::StopCollect() {
    if (m_collect) {
        m_collect->Stop();
    }
}

void TForm1::CheckForUpdate() {
    Guarded([this] {
        const UpdateCheck::TUpdateInfo info = UpdateCheck::Query(*this);
        if (!info.Version.isEmpty() && info.Version != UpdateCheck::kCurrentVersion) {
            if (AskYesNo("系统发现新版本：" + info.Version + "是否马上去下载？")) {
                QDesktopServices::openUrl(QUrl(info.Url));
            }
            return;
        }
        ShowInfo(QString("暂时没有发现新版本，当前版本：") + UpdateCheck::kCurrentVersion);
    });
}
