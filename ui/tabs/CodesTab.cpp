/*
 * Shows the codes of one group in a record list and acts on the selected row. The context menu and
 * double-click open the editor, delete the code, or refresh the list, and two buttons copy the
 * code text to the clipboard or write it into an HTML page. Each action reads the selected row's
 * key from the list model and looks the record up in the workspace store. Edits and deletions end
 * by asking the host to relist the selected group's codes, so the list is rebuilt rather than
 * patched.
 */
#include "ui/tabs/CodesTab.h"

#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>

#include "store/Codes.h"
#include "ui/CodeEditor.h"
#include "ui/Controls.h"
#include "ui/ListColumns.h"
#include "ui/RecordList.h"
#include "ui/TabHost.h"
#include "workspace/Workspace.h"

using namespace Controls;

TCodesTab::TCodesTab(TTabHost& host) : m_host(host) {
    setObjectName("tabCodes");
    m_codes = new TRecordList("lvCode", ListColumns::Codes(), false, false);
    m_codes->setToolTip("双击打开编辑，右键选择更多功能");
    auto* copy = Button("btnCopyCode", "复制代码");
    copy->setToolTip("把选中的代码复制到剪贴板，粘贴到网页或博客里即可使用");
    auto* save = Button("btnExportCode", "导出");
    save->setToolTip("把选中的代码保存为 .html 文件");
    connect(copy, &QPushButton::clicked, this, &TCodesTab::CopyCode);
    connect(save, &QPushButton::clicked, this, &TCodesTab::ExportCode);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(copy);
    buttons->addWidget(save);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_codes, 1);
    layout->addLayout(buttons);

    m_menu = new QMenu(this);
    m_menu->setObjectName("popmnu3");
    m_menu->addAction("打开代码", this, &TCodesTab::OpenCodeEditor);
    m_menu->addAction("删除", this, &TCodesTab::DeleteCode);
    // Refresh relists the group currently selected in the host, which need not be the group this
    // list last showed.
    m_menu->addAction("刷新", this,
                      [this] { m_host.ShowLists(m_host.SelectedGroup(), Lists::Codes); });
    // The popup position arrives in viewport coordinates, so it is mapped from the viewport, not
    // the list widget, to screen coordinates.
    connect(m_codes, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { m_menu->popup(m_codes->viewport()->mapToGlobal(at)); });
    connect(m_codes, &QAbstractItemView::doubleClicked, this, &TCodesTab::OpenCodeEditor);
}

void TCodesTab::ShowGroup(qint64 group) {
    // Clearing first means a group of 0 or below leaves an empty list rather than the previous
    // group's rows.
    m_codes->Clear();
    if (group <= 0) {
        return;
    }
    m_host.Guarded([&](TWorkspace& workspace) {
        m_codes->Load(
            [&workspace, group](const QStringList& columns, const TRowReader::RowHandler& row) {
                Codes::List(workspace.Store(), group, columns, row);
            },
            true, m_host.Window());
    });
}

void TCodesTab::OpenCodeEditor() {
    const int row = m_codes->SelectedRow();
    TWorkspace* workspace = m_host.Workspace();
    // This check runs before any store access, so a missing selection or workspace simply returns
    // with no message.
    if (row < 0 || workspace == nullptr) {
        return;
    }
    // Opening the code editor fails without a message.
    try {
        const TRecordListModel* model = m_codes->Model();
        TCodeEditor dialog(m_host.Window(), workspace->Store(), model->Key(row).toLongLong(),
                           model->Raw(row, 1), model->Raw(row, 3), this);
        // Only an accepted dialog triggers a relist; a cancelled one leaves the list as it is.
        if (m_host.RunDialog(dialog)) {
            m_host.ShowLists(m_host.SelectedGroup(), Lists::Codes);
        }
    } catch (...) {
    }
}

void TCodesTab::DeleteCode() {
    const int row = m_codes->SelectedRow();
    if (row < 0) {
        return;
    }
    m_host.Guarded([&](TWorkspace& workspace) {
        if (m_host.Window().AskYesNo("确定要删除该代码吗？")) {
            Codes::Delete(workspace.Store(), m_codes->Model()->Key(row).toLongLong());
            m_host.ShowLists(m_host.SelectedGroup(), Lists::Codes);
        }
    });
}

void TCodesTab::CopyCode() {
    const int row = m_codes->SelectedRow();
    if (row < 0) {
        m_host.Window().ShowInfo("请先在列表里选中要复制的代码！");
        return;
    }
    m_host.Guarded([&](TWorkspace& workspace) {
        // If Find returns nothing for the row's key, nothing is copied or logged.
        if (const auto code =
                Codes::Find(workspace.Store(), m_codes->Model()->Key(row).toLongLong())) {
            QGuiApplication::clipboard()->setText(code->TCode);
            m_host.Window().LogProducts("已复制淘客代码：" + code->TTitle);
        }
    });
}

void TCodesTab::ExportCode() {
    const int row = m_codes->SelectedRow();
    if (row < 0) {
        m_host.Window().ShowInfo("请先在列表里选中要导出的代码！");
        return;
    }
    m_host.Guarded([&](TWorkspace& workspace) {
        const auto code = Codes::Find(workspace.Store(), m_codes->Model()->Key(row).toLongLong());
        if (!code) {
            return;
        }
        QString name = code->TTitle.trimmed();
        // Each run of file-name-reserved characters or whitespace becomes one underscore, so a
        // title "A/B  c" gives "A_B_c"; an all-blank title falls back to the default name below.
        name.replace(QRegularExpression(R"([\\/:*?"<>|\s]+)"), "_");
        const QString suggested =
            QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                .filePath((name.isEmpty() ? QString("淘客代码") : name) + ".html");
        const QString path = ExportPathHook
                                 ? ExportPathHook(suggested)
                                 : QFileDialog::getSaveFileName(this, "导出淘客代码", suggested,
                                                                "网页 (*.html *.htm)");
        if (path.isEmpty()) {
            return;
        }
        // A page of its own that shows the code as it will look, in UTF-8.
        QSaveFile file(path);
        // The title is HTML-escaped because it sits inside the title element, while the code goes
        // in unescaped since it is markup meant to render in the page.
        const QByteArray page = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" +
                                code->TTitle.toHtmlEscaped().toUtf8() + "</title></head><body>\n" +
                                code->TCode.toUtf8() + "\n</body></html>\n";
        // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
        // open, a short write or a failed commit leaves any existing file untouched and shows the
        // error instead of logging success.
        if (!file.open(QIODevice::WriteOnly) || file.write(page) != page.size() || !file.commit()) {
            m_host.Window().ShowInfo("无法写入 " + QDir::toNativeSeparators(path) + "：" +
                                     file.errorString());
            return;
        }
        m_host.Window().LogProducts("已导出淘客代码：" + QDir::toNativeSeparators(path));
    });
}
