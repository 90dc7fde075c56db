/*
 * Builds the settings page: a button that opens the blog account list, the store panel, and a tab
 * for each of the two word libraries with Save and Reset. Libraries() pairs each settings key with
 * the field that edits it, and both loading and saving walk those pairs. The fields show line
 * breaks as LF, while the stored text uses CR LF, so each direction converts them.
 */
#include "ui/tabs/SettingsTab.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTabWidget>

#include "store/Settings.h"
#include "ui/Controls.h"
#include "ui/StorePanel.h"
#include "ui/TabHost.h"
#include "workspace/Workspace.h"

using namespace Controls;

TSettingsTab::TSettingsTab(TTabHost& host) : m_host(host) {
    setObjectName("tabSettings");
    auto* accounts = Button("btn18", "博客帐号列表");
    m_similarWords = new QPlainTextEdit;
    m_similarWords->setObjectName("mmoXJc");
    m_textLinks = new QPlainTextEdit;
    m_textLinks->setObjectName("mmoWZL");
    auto* save = Button("btn16", "保存");
    auto* reset = Button("btn17", "重置");
    auto* basic = new QVBoxLayout;
    auto* note = new QLabel(
        "说明：在这里管理发布文章用的博客帐号，以及相近词库和文字链库。"
        "每行一条：词语|*|替换词，或者 文字|*|链接地址。");
    note->setWordWrap(true);
    basic->addWidget(note);
    basic->addWidget(accounts);
    auto* libraries = new QTabWidget;
    // Each entry holds the field, the tab caption and the label above it, as UTF-8 literals.
    const std::tuple<QPlainTextEdit*, const char*, const char*> pages[] = {
        {m_similarWords, "相近词库", "相近词库设置：（用|*|分割，例如：电影|*|影视）"},
        {m_textLinks, "文字链库", "文字链库设置：（例如：博客|*|http://veltro.example.com/）"}};
    for (const auto& [field, caption, label] : pages) {
        auto* page = new QWidget;
        auto* pageLayout = new QVBoxLayout(page);
        pageLayout->addWidget(new QLabel(QString::fromUtf8(label)));
        pageLayout->addWidget(field);
        // With wrapping off, each stored entry stays on a single visible line.
        field->setLineWrapMode(QPlainTextEdit::NoWrap);
        libraries->addTab(page, QString::fromUtf8(caption));
    }
    auto* libraryLayout = new QVBoxLayout;
    libraryLayout->addWidget(libraries);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(save);
    buttons->addWidget(reset);
    libraryLayout->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Frame("基本设置", basic));
    layout->addWidget(new TStorePanel);
    // Stretch factor 1 gives the libraries frame all the spare height.
    layout->addWidget(Frame("相近词和文字链库", libraryLayout), 1);
    connect(accounts, &QPushButton::clicked, this, [this] { m_host.OpenAccounts(); });
    connect(save, &QPushButton::clicked, this, &TSettingsTab::SaveLibraries);
    // Reset reads the stored text again and discards any unsaved edits.
    connect(reset, &QPushButton::clicked, this, &TSettingsTab::LoadLibraries);
}

std::vector<std::pair<const char*, QPlainTextEdit*>> TSettingsTab::Libraries() const {
    return {{Settings::kSimilarWords, m_similarWords}, {Settings::kTextLinks, m_textLinks}};
}

void TSettingsTab::LoadLibraries() {
    for (const auto& [key, field] : Libraries()) {
        // The field is cleared first, so a failed read leaves it empty instead of showing stale
        // text.
        field->clear();
        // The structured bindings are copied into named captures, because a lambda before C++20
        // cannot capture them.
        m_host.Guarded([key = key, field = field](TWorkspace& workspace) {
            field->setPlainText(Settings::Read(workspace.Store(), key).replace("\r\n", "\n"));
        });
    }
}

void TSettingsTab::SaveLibraries() {
    int saved = 0;
    for (const auto& [key, field] : Libraries()) {
        m_host.Guarded([&, key = key, field = field](TWorkspace& workspace) {
            // A line break of the field is CR LF in the stored library.
            Settings::Save(workspace.Store(), key, field->toPlainText().replace("\n", "\r\n"));
            ++saved;
        });
    }
    // 2 is the number of libraries. If either save stops before its increment, saved stays at 1 or
    // 0 and no success message appears.
    if (saved == 2) {
        m_host.Window().ShowInfo("保存设置成功！");
    }
}
