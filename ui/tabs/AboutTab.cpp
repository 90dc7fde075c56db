/*
 * Builds the about page as a standalone widget that reaches the window through the TTabHost it is
 * given. The constructor lays out the program facts and links and wires the buttons.
 * CheckForUpdate runs inside the host's Guarded call and uses the host's window for both the query
 * and the dialogs it shows.
 */
#include "ui/tabs/AboutTab.h"

#include <QDate>
#include <QDesktopServices>
#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QUrl>

#include "engine/UpdateCheck.h"
#include "store/AppFolder.h"
#include "store/DailyLog.h"
#include "ui/Controls.h"
#include "ui/TabHost.h"

using namespace Controls;

// m_host is held by reference, so the host must outlive the tab.
TAboutTab::TAboutTab(TTabHost& host) : m_host(host) {
    setObjectName("tabAbout");
    auto* check = Button("btnCheckUpdate", "检查更新");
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
    buttons->addWidget(check);
    buttons->addWidget(openFolder);
    buttons->addWidget(openLog);
    buttons->addStretch();
    form->addRow(buttons);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(picture, 0, Qt::AlignTop);
    layout->addLayout(form, 1);

    connect(openFolder, &QPushButton::clicked, this,
            [] { QDesktopServices::openUrl(QUrl::fromLocalFile(AppFolder::Path())); });
    connect(openLog, &QPushButton::clicked, this, [] {
        // The date is taken at each click, so a page left open past midnight opens the new day's
        // file, not the one from when the tab was built.
        QDesktopServices::openUrl(QUrl::fromLocalFile(DailyLog::PathOf(QDate::currentDate())));
    });
    connect(picture, &QPushButton::clicked, this,
            [] { QDesktopServices::openUrl(QUrl(UpdateCheck::HomePage())); });
    connect(check, &QPushButton::clicked, this, &TAboutTab::CheckForUpdate);
}

void TAboutTab::CheckForUpdate() {
    // The whole check runs through the host's Guarded; the lambda ignores the argument Guarded
    // passes and takes the window from the host instead.
    m_host.Guarded([this](auto&) {
        TWindow& window = m_host.Window();
        const UpdateCheck::TUpdateInfo info = UpdateCheck::Query(window);
        // Without a web address to download from, there is nothing to offer.
        if (!info.Version.isEmpty() && info.Version != UpdateCheck::kCurrentVersion &&
            !info.Url.isEmpty()) {
            if (window.AskYesNo("系统发现新版本：" + info.Version + "是否马上去下载？")) {
                QDesktopServices::openUrl(QUrl(info.Url));
            }
            // Returning here, whether the answer was yes or no, keeps the no-new-version message
            // from following the question.
            return;
        }
        window.ShowInfo(QString("暂时没有发现新版本，当前版本：") + UpdateCheck::kCurrentVersion);
    });
}
