// The tabs of the main window and its tray menu: the controls with their names, captions,
// defaults and ranges, laid out, and wired to the window's commands.
#include <QDate>
#include <QDesktopServices>
#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QUrl>
#include <QVBoxLayout>

#include "engine/UpdateCheck.h"
#include "store/AppFolder.h"
#include "store/DailyLog.h"
#include "ui/AccountPanel.h"
#include "ui/Browser.h"
#include "ui/Controls.h"
#include "ui/ListColumns.h"
#include "ui/RecordList.h"
#include "ui/RunProgressBar.h"
#include "ui/StorePanel.h"
#include "ui/frmMain.h"

using namespace Controls;

namespace {

// Caps the column of harvest and log-in panels beside the browser, so the browser, which has
// stretch 1, gets the rest of the width.
constexpr int kSidePanelWidth = 280;

}  // namespace

// Builds the widgets into TForm1 members rather than locals, so other methods of the window can
// read them later. The returned page owns them through its layouts.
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
    // The operation panel and the status log share the right column 3:1; below, the product list
    // and this column share the width 3:2.
    right->addWidget(Frame("操作面板", form), 3);
    right->addWidget(status, 1);
    auto* listFrame = Frame("商品列表", new QVBoxLayout);
    listFrame->layout()->addWidget(lvAList);
    auto* page = new QWidget;
    auto* layout = new QHBoxLayout(page);
    layout->addWidget(listFrame, 3);
    layout->addLayout(right, 2);

    connect(btn3, &QPushButton::clicked, this, &TForm1::GenerateCode);
    // These jumps use fixed positions in tabs: 4 and 2 here, 6 on the publish tab and the tray
    // menu's numbers. They hold only while the tabs are added in the order those numbers assume;
    // reordering the tabs sends the buttons to the wrong page.
    connect(btn4, &QPushButton::clicked, this, [this] { tabs->setCurrentIndex(4); });
    connect(btn5, &QPushButton::clicked, this, [this] { tabs->setCurrentIndex(2); });
    // This button and btn18 on the settings tab both open the same account panel, pnlUser.
    connect(btn6, &QPushButton::clicked, this, [this] { pnlUser->Open(); });
    return page;
}

// Builds the browser tab: the embedded browser under an address bar, the harvest settings and
// affiliate log-in beside it, and a status frame below. The run and log-in buttons go to
// StartHarvest, StopHarvest and LoginAffiliate.
QWidget* TForm1::BuildBrowserTab() {
    IEAddress1 = Edit("IEAddress1");
    // The address field starts at LoginAddress(), the page the affiliate log-in begins from.
    IEAddress1->setText(LoginAddress());
    bsSkinButton1 = Button("bsSkinButton1", "转到->");
    embdwbGo = new TBrowser;
    embdwbGo->setObjectName("embdwbGo");
    rbProducts = new QRadioButton("推广商品");
    rbShops = new QRadioButton("推广店铺");
    // Products is the default promotion type. Both radio buttons end up as children of the same
    // group box, so Qt keeps exactly one of them checked.
    rbProducts->setChecked(true);
    auto* bsknrdgrp1 = new QGroupBox("推广类型：");
    bsknrdgrp1->setObjectName("bsknrdgrp1");
    auto* choices = new QHBoxLayout(bsknrdgrp1);
    choices->addWidget(rbProducts);
    choices->addWidget(rbShops);
    cbb1 = Selector("cbb1");
    // The start and end page spins are separate controls with no link between them.
    edt1 = Spin("edt1", 1, 1, 100000);
    edt2 = Spin("edt2", 5, 1, 100000);
    btn1 = Button("btn1", "开始分析并处理");
    btn2 = Button("btn2", "停止分析和处理");
    // Stop starts disabled because no harvest runs when the tab is built.
    btn2->setEnabled(false);
    chk1 = Check("chk1", "是否强制更新已经存在的推广链接？", true);
    edtTUserName = Edit("edtTUserName");
    edtTPwd = Edit("edtTPwd");
    edtTPwd->setEchoMode(QLineEdit::Password);
    btn12 = Button("btn12", "登录");
    // Remembering the log-in is on by default; the caption warns against it on a shared computer.
    chk2 = Check("chk2", "记住淘宝用户名和密码，在别人电脑慎用！", true);
    mmocjstatus = StatusLog("mmocjstatus");

    // As in any browser: back, forward, reload, and Enter in the address field goes there.
    auto* back = Button("btnBrowserBack", "后退");
    auto* forward = Button("btnBrowserForward", "前进");
    auto* reload = Button("btnBrowserReload", "刷新");
    auto* address = new QHBoxLayout;
    address->addWidget(back);
    address->addWidget(forward);
    address->addWidget(reload);
    address->addWidget(new QLabel("地址栏："));
    address->addWidget(IEAddress1, 1);
    address->addWidget(bsSkinButton1);
    // These connect straight to QWebEngineView slots, which compiles only because TBrowser derives
    // from QWebEngineView.
    connect(back, &QPushButton::clicked, embdwbGo, &QWebEngineView::back);
    connect(forward, &QPushButton::clicked, embdwbGo, &QWebEngineView::forward);
    connect(reload, &QPushButton::clicked, embdwbGo, &QWebEngineView::reload);
    // Enter triggers bsSkinButton1's click rather than navigating directly, so it gets the same
    // disable-and-wait handling as the button.
    connect(IEAddress1, &QLineEdit::returnPressed, bsSkinButton1, &QPushButton::click);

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
    // The browser takes most of the tab; the panels beside it keep to a narrow column.
    auto* sidePanel = new QWidget;
    sidePanel->setObjectName("pnlBrowserSide");
    sidePanel->setMaximumWidth(kSidePanelWidth);
    auto* side = new QVBoxLayout(sidePanel);
    side->setContentsMargins(0, 0, 0, 0);
    side->addWidget(Frame("采集设置", harvest));
    side->addWidget(Frame("淘宝客登录", login));
    // The stretch keeps both frames at the top of the column instead of spreading them over its
    // height.
    side->addStretch(1);

    auto* top = new QHBoxLayout;
    // Stretch 1 gives the browser all the width the side panel, capped at kSidePanelWidth, leaves.
    top->addWidget(embdwbGo, 1);
    top->addWidget(sidePanel);
    auto* status = Frame("当前状态", new QVBoxLayout);
    status->layout()->addWidget(mmocjstatus);
    status->layout()->addWidget(pbBrowser = new TRunProgressBar("pbBrowser"));
    // The cap of 160 px makes a taller window grow the browser row, which has stretch 1, rather
    // than the log.
    status->setMaximumHeight(160);

    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(address);
    layout->addLayout(top, 1);
    layout->addWidget(status);

    connect(embdwbGo, &TBrowser::DownloadComplete, this,
            [this] { IEAddress1->setText(embdwbGo->CurrentAddress()); });
    connect(bsSkinButton1, &QPushButton::clicked, this, [this] {
        // The button is off while NavigateAndWait waits, up to its 50000 limit, so a second click
        // cannot start another navigation inside the first. It comes back on once Guarded returns.
        bsSkinButton1->setEnabled(false);
        Guarded([this] { embdwbGo->NavigateAndWait(IEAddress1->text(), 50000); });
        bsSkinButton1->setEnabled(true);
    });
    connect(btn1, &QPushButton::clicked, this, &TForm1::StartHarvest);
    connect(btn2, &QPushButton::clicked, this, &TForm1::StopHarvest);
    connect(btn12, &QPushButton::clicked, this, &TForm1::LoginAffiliate);
    return page;
}

// Builds the article collection tab: the keyword, the page range and the save group feed
// StartCollect, and lvAticles below takes the spare height.
QWidget* TForm1::BuildCollectTab() {
    edtKeyWord = Edit("edtKeyWord");
    edtStartP = Spin("edtStartP", 1, 1, 1000);
    edtEndP = Spin("edtEndP", 1, 1, 1000);
    cbbG = Selector("cbbG");
    btn10 = Button("btn10", "开始");
    btn11 = Button("btn11", "停止");
    // Stop starts disabled because no collection runs yet.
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
    // Stretch 1 gives the article list whatever height the form and status row leave.
    layout->addWidget(listFrame, 1);
    connect(btn10, &QPushButton::clicked, this, &TForm1::StartCollect);
    connect(btn11, &QPushButton::clicked, this, &TForm1::StopCollect);
    return page;
}

// StartPublish reads these controls. For cbb4 and cbb5, index 0 means no choice: group 0, and the
// rule left unset. Any other index gives the item's data. edtPostNum, edtGetProduct and chk3
// through chkSameGroup are copied as they stand.
QWidget* TForm1::BuildPublishTab() {
    cbb4 = Selector("cbb4");
    btn13 = Button("btn13", "开始");
    btn14 = Button("btn14", "停止");
    // Stop starts off; StopPublish turns it off again on a click before stopping the run.
    btn14->setEnabled(false);
    chk3 = Check("chk3", "启用相近词替换！", true);
    chk4 = Check("chk4", "启用文字链！", true);
    edtPostNum = Spin("edtPostNum", 2, 1, 1000);
    chk5 = Check("chk5", "随机发布文章（不选则按顺序）", true);
    // Unchecked by default, so articles and products come from all groups, as the tooltip says.
    chkSameGroup = Check("chkSameGroup", "只用本组文章和商品", false);
    chkSameGroup->setToolTip("不选则从全部分组里取文章和商品");
    cbb5 = Selector("cbb5");
    edtGetProduct = Spin("edtGetProduct", 8, 1, 1000);
    btn15 = Button("btn15", "基本设置");
    // This button is a local because nothing else touches it. Its click opens a single
    // TPostingRecords window, created on first use and reloaded on each click.
    auto* records = Button("btnPostRecords", "发布记录");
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
    checks->addWidget(chkSameGroup);
    form->addRow(checks);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btn13);
    buttons->addWidget(btn14);
    buttons->addWidget(btn15);
    buttons->addWidget(records);
    form->addRow(buttons);
    auto* status = Frame("当前发布状态", new QVBoxLayout);
    status->layout()->addWidget(mmoPostStatus);
    status->layout()->addWidget(pbPost = new TRunProgressBar("pbPost"));
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(Frame("操作面板", form));
    layout->addWidget(status, 1);
    connect(btn13, &QPushButton::clicked, this, &TForm1::StartPublish);
    connect(btn14, &QPushButton::clicked, this, &TForm1::StopPublish);
    // Index 6 is the same position the tray's 基本设置 entry jumps to.
    connect(btn15, &QPushButton::clicked, this, [this] { tabs->setCurrentIndex(6); });
    connect(records, &QPushButton::clicked, this, &TForm1::OpenPostingRecords);
    return page;
}

// Builds the settings tab: the account list button, a TStorePanel, and the two library editors
// with Save and Reset.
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
    // Each entry pairs an editor with the caption shown above it; the loop below builds one inner
    // tab per entry.
    const std::pair<QPlainTextEdit*, const char*> pages[] = {
        {mmoXJc, "相近词库设置：（用|*|分割，例如：电影|*|影视）"},
        {mmoWZL, "文字链库设置：（例如：博客|*|http://veltro.example.com/）"}};
    for (const auto& [field, label] : pages) {
        auto* page = new QWidget;
        auto* pageLayout = new QVBoxLayout(page);
        // The captions are plain const char*, so fromUtf8 decodes them explicitly.
        pageLayout->addWidget(new QLabel(QString::fromUtf8(label)));
        pageLayout->addWidget(field);
        // With no wrapping, each library entry (one per line, in the word|*|replacement form the
        // note describes) stays on a single visible line.
        field->setLineWrapMode(QPlainTextEdit::NoWrap);
        // The title is chosen by comparing with mmoXJc: that editor gets 相近词库 and any other gets
        // 文字链库, so a third entry would need its own title here.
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
    // TStorePanel is created without a parent; adding it to the layout reparents it to page.
    layout->addWidget(new TStorePanel);
    layout->addWidget(Frame("相近词和文字链库", libraryLayout), 1);
    connect(btn18, &QPushButton::clicked, this, [this] { pnlUser->Open(); });
    connect(btn16, &QPushButton::clicked, this, &TForm1::SaveLibraries);
    // 重置 calls LoadSettings, so the editors are refilled by whatever LoadSettings loads rather
    // than cleared.
    connect(btn17, &QPushButton::clicked, this, &TForm1::LoadSettings);
    return page;
}

// Builds the code list tab. lvCode fills the page edge to edge with zero margins, and the buttons
// below hand its selection to CopyCode and ExportCode.
QWidget* TForm1::BuildCodesTab() {
    lvCode = new TRecordList("lvCode", ListColumns::Codes(), false, false);
    auto* copy = Button("btnCopyCode", "复制代码");
    copy->setToolTip("把选中的代码复制到剪贴板，粘贴到网页或博客里即可使用");
    auto* save = Button("btnExportCode", "导出");
    save->setToolTip("把选中的代码保存为 .html 文件");
    connect(copy, &QPushButton::clicked, this, &TForm1::CopyCode);
    connect(save, &QPushButton::clicked, this, &TForm1::ExportCode);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(copy);
    buttons->addWidget(save);
    buttons->addStretch();
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(lvCode, 1);
    layout->addLayout(buttons);
    return page;
}

// Builds the about tab: program facts, the home page link, the data folder, and buttons that open
// the folder or today's log or run the update check.
QWidget* TForm1::BuildAboutTab() {
    btnCheckUpdate = Button("btnCheckUpdate", "检查更新");
    // A flat button styled as large bold text serves as the clickable logo; its click opens the
    // home page.
    auto* picture = new QPushButton("Veltro");
    picture->setObjectName("imgHome");
    picture->setFlat(true);
    picture->setStyleSheet("font-size: 28px; font-weight: bold; color: #f40;");
    picture->setCursor(Qt::PointingHandCursor);
    // The home page address fills both the href and the visible text through the two %1;
    // setOpenExternalLinks lets a click open it in the system browser.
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
    // Where the data lives, and the day's log file: the window's logs are also kept there.
    auto* folder = new QLabel(QDir::toNativeSeparators(AppFolder::Path()));
    folder->setObjectName("lblDataFolder");
    folder->setTextInteractionFlags(Qt::TextSelectableByMouse);
    folder->setWordWrap(true);
    form->addRow("数据文件夹：", folder);
    auto* openFolder = Button("btnOpenDataFolder", "打开数据文件夹");
    auto* openLog = Button("btnOpenLog", "打开今天的日志");
    openLog->setToolTip(
        QString("各页的状态记录也写在数据文件夹的 logs 里，每天一个文件，保留 %1 天")
            .arg(DailyLog::kKeepDays));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnCheckUpdate);
    buttons->addWidget(openFolder);
    buttons->addWidget(openLog);
    buttons->addStretch();
    form->addRow(buttons);
    connect(openFolder, &QPushButton::clicked, this,
            [] { QDesktopServices::openUrl(QUrl::fromLocalFile(AppFolder::Path())); });
    connect(openLog, &QPushButton::clicked, this, [] {
        // The date is taken at each click, so a window left open past midnight opens the new day's
        // file, not the one from when the tab was built.
        QDesktopServices::openUrl(QUrl::fromLocalFile(DailyLog::PathOf(QDate::currentDate())));
    });
    auto* page = new QWidget;
    auto* layout = new QHBoxLayout(page);
    layout->addWidget(picture, 0, Qt::AlignTop);
    layout->addLayout(form, 1);
    connect(picture, &QPushButton::clicked, this,
            [] { QDesktopServices::openUrl(QUrl(UpdateCheck::HomePage())); });
    connect(btnCheckUpdate, &QPushButton::clicked, this, &TForm1::CheckForUpdate);
    return page;
}

// Builds the tray menu popmnu6 whether or not a tray exists, and adds the icon that shows it only
// where a system tray is available.
void TForm1::BuildTray() {
    popmnu6 = new QMenu(this);
    popmnu6->setObjectName("popmnu6");
    // Toggles the window: a hidden window is shown and a visible one is hidden.
    popmnu6->addAction("打开/隐藏", this, [this] { setVisible(!isVisible()); });
    // Menu entries appear in array order, while the numbers are positions in tabs, so the numbers
    // must follow the order in which the tabs are added.
    const std::pair<const char*, int> tabEntries[] = {
        {"基本设置", 6}, {"文章发布", 5}, {"文章采集", 4}, {"淘客浏览器", 1}, {"商品列表", 0}};
    for (const auto& [caption, index] : tabEntries) {
        // A plain copy is captured because a structured binding cannot be captured by a lambda
        // before C++20.
        const int tab = index;
        popmnu6->addAction(caption, this, [this, tab] { tabs->setCurrentIndex(tab); });
    }
    popmnu6->addAction("打开官网", this,
                       [] { QDesktopServices::openUrl(QUrl(UpdateCheck::HomePage())); });
    popmnu6->addAction("关于", this, [this] { tabs->setCurrentIndex(7); });
    // 退出 goes through close(), so the window's usual close handling runs.
    popmnu6->addAction("退出", this, [this] { close(); });
    // Without a system tray (a bare X server, offscreen) the window works without the icon.
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        // The icon takes windowIcon() as it is at this moment, so the window icon must be set
        // before BuildTray runs.
        bstrycn1 = new QSystemTrayIcon(windowIcon(), this);
        bstrycn1->setToolTip("Veltro");
        bstrycn1->setContextMenu(popmnu6);
        connect(bstrycn1, &QSystemTrayIcon::activated, this,
                [this](QSystemTrayIcon::ActivationReason reason) {
                    // Only a double click acts, and it reloads the article list; the menu itself
                    // comes from setContextMenu.
                    if (reason == QSystemTrayIcon::DoubleClick) {
                        LoadArticleList();
                    }
                });
        bstrycn1->show();
    }
}
