// The four record lists of the main window and the tree's commands as the window offers them:
// loaders, menus and commands.
#include <QAbstractItemDelegate>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QSaveFile>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QTreeWidget>

#include "store/Articles.h"
#include "store/Codes.h"
#include "store/Groups.h"
#include "store/Products.h"
#include "store/Rules.h"
#include "store/Store.h"
#include "ui/GroupTree.h"
#include "ui/RecordList.h"
#include "ui/frmAticleEdit.h"
#include "ui/frmCodeEdit.h"
#include "ui/frmEdit.h"
#include "ui/frmMain.h"
#include "ui/frmRule.h"

// Builds the context menus of the four record lists and hooks up their right-click and
// double-click. It must run after the lists exist, because it connects to lvAList, lvCode,
// lvRuleList and lvAticles. Each menu is created with the window as parent, so Qt deletes it with
// the window.
void TForm1::BuildListMenus() {
    popmnu1 = new QMenu(this);
    popmnu1->setObjectName("popmnu1");
    popmnu1->addAction("打开编辑", this, &TForm1::OpenProductEditor);
    popmnu1->addAction("全选", this, [this] { lvAList->Model()->SetAllChecked(true); });
    popmnu1->addAction("全不选", this, [this] { lvAList->Model()->SetAllChecked(false); });
    // Each entry ticks the selected product row and the rows after it, for eight, sixteen or
    // twenty rows in all.
    popmnu1->addAction("选择以下8个", this, [this] { TickRun(8); });
    popmnu1->addAction("选择以下16个", this, [this] { TickRun(16); });
    popmnu1->addAction("选择以下20个", this, [this] { TickRun(20); });

    popmnu3 = new QMenu(this);
    popmnu3->setObjectName("popmnu3");
    popmnu3->addAction("打开代码", this, &TForm1::OpenCodeEditor);
    popmnu3->addAction("删除", this, &TForm1::DeleteCode);
    popmnu3->addAction("刷新", this, &TForm1::LoadCodeList);

    popmnu2 = new QMenu(this);
    popmnu2->setObjectName("popmnu2");
    popmnu2->addAction("添加规则", this, [this] { OpenRuleEditor(true); });
    popmnu2->addAction("编辑规则", this, [this] { OpenRuleEditor(false); });
    popmnu2->addAction("删除规则", this, &TForm1::DeleteRule);

    popmnu5 = new QMenu(this);
    popmnu5->setObjectName("popmnu5");
    popmnu5->addAction("打开编辑", this, &TForm1::OpenArticleEditor);
    popmnu5->addAction("删除", this, [this] { DeleteArticles(false); });
    popmnu5->addAction("全部删除", this, [this] { DeleteArticles(true); });
    popmnu5->addAction("刷新", this, &TForm1::LoadArticleList);

    // Each list is paired with its menu so that one loop can wire the right-click of all four.
    const std::pair<TRecordList*, QMenu*> menus[] = {
        {lvAList, popmnu1}, {lvCode, popmnu3}, {lvRuleList, popmnu2}, {lvAticles, popmnu5}};
    for (const auto& [list, menu] : menus) {
        QMenu* m = menu;
        TRecordList* l = list;
        // The click point comes in the viewport's coordinates, so it is mapped to screen
        // coordinates before the popup. The lambda captures plain copies of both pointers, not the
        // loop's bindings.
        connect(l, &QWidget::customContextMenuRequested, this,
                [m, l](const QPoint& at) { m->popup(l->viewport()->mapToGlobal(at)); });
    }
    // A double-click does what the menu's first entry does. For the rule list that is editing the
    // selected rule, not adding one.
    connect(lvAList, &QAbstractItemView::doubleClicked, this, &TForm1::OpenProductEditor);
    connect(lvCode, &QAbstractItemView::doubleClicked, this, &TForm1::OpenCodeEditor);
    connect(lvRuleList, &QAbstractItemView::doubleClicked, this, [this] { OpenRuleEditor(false); });
    connect(lvAticles, &QAbstractItemView::doubleClicked, this, &TForm1::OpenArticleEditor);
}

// The tree decides the group; the window only asks it.
qint64 TForm1::SelectedGroup() const {
    return tvGroupList->SelectedGroup();
}

void TForm1::LoadGroupTree() {
    tvGroupList->Load();
}

void TForm1::LoadProductList() {
    LoadProductsOf(SelectedGroup());
}

void TForm1::LoadCodeList() {
    LoadCodesOf(SelectedGroup());
}

void TForm1::LoadArticleList() {
    LoadArticlesOf(SelectedGroup());
}

// Every per-group loader calls this before it loads, even for group 0. That way m_listed and the
// tree's mark always match what the lists now hold, including an empty list.
void TForm1::Listed(qint64 group) {
    m_listed = group;
    tvGroupList->ShowListed(group);
}

// Wraps a per-group list function of the store into a row source for TRecordList. The lambda
// captures this rather than the store, so m_store is read only when the list pulls its rows.
TRecordList::TRowSource TForm1::ListOf(TGroupList list, qint64 group) const {
    return [this, list, group](const QStringList& columns, const TRowReader::RowHandler& handler) {
        list(*m_store, group, columns, handler);
    };
}

// The list is cleared first, so a skipped load (group 0 or less) or a failed load leaves it empty
// rather than showing another group's rows.
void TForm1::LoadProductsOf(qint64 group) {
    lvAList->Clear();
    Listed(group);
    if (group > 0) {
        Guarded([&] { lvAList->Load(ListOf(&Products::List, group), true, *this); });
    }
}

void TForm1::LoadCodesOf(qint64 group) {
    lvCode->Clear();
    Listed(group);
    if (group > 0) {
        Guarded([&] { lvCode->Load(ListOf(&Codes::List, group), true, *this); });
    }
}

void TForm1::LoadArticlesOf(qint64 group) {
    lvAticles->Clear();
    Listed(group);
    if (group > 0) {
        Guarded([&] { lvAticles->Load(ListOf(&Articles::List, group), false, *this); });
    }
}

// Rules belong to no group, so this loader neither clears by group nor calls Listed.
void TForm1::LoadRuleList() {
    Guarded([this] {
        lvRuleList->Load(
            [this](const QStringList& columns, const TRowReader::RowHandler& handler) {
                Rules::List(*m_store, columns, handler);
            },
            true, *this);
    });
}

void TForm1::AddGroup() {
    tvGroupList->AddGroup();
}

void TForm1::RenameGroup() {
    tvGroupList->RenameGroup();
}

void TForm1::DeleteGroup() {
    tvGroupList->DeleteGroup();
}

void TForm1::DeleteFailedProducts() {
    tvGroupList->DeleteFailedProducts();
}

void TForm1::DeleteAllProducts() {
    tvGroupList->DeleteAllProducts();
}

// Ticks count rows starting at the selected row, clipped at the end of the list. For example, with
// row 10 selected in a list of 15 rows and count 8, last = min(18, 15) = 15, so rows 10 to 14 are
// ticked. Rows outside that range keep their ticks.
void TForm1::TickRun(int count) {
    const int first = lvAList->SelectedRow();
    if (first < 0) {
        return;
    }
    const int last = std::min(first + count, lvAList->Model()->rowCount());
    for (int row = first; row < last; ++row) {
        lvAList->Model()->SetChecked(row, true);
    }
}

// The key is read from the model only after the user confirms. The reload that follows lists the
// codes of the tree's selected group.
void TForm1::DeleteCode() {
    const int row = lvCode->SelectedRow();
    if (row < 0) {
        return;
    }
    Guarded([&] {
        if (AskYesNo("确定要删除该代码吗？")) {
            Codes::Delete(*m_store, lvCode->Model()->Key(row).toLongLong());
            LoadCodeList();
        }
    });
}

// When the store no longer finds the code, nothing is copied and nothing is logged.
void TForm1::CopyCode() {
    const int row = lvCode->SelectedRow();
    if (row < 0) {
        ShowInfo("请先在列表里选中要复制的代码！");
        return;
    }
    Guarded([&] {
        if (const auto code = Codes::Find(*m_store, lvCode->Model()->Key(row).toLongLong())) {
            QGuiApplication::clipboard()->setText(code->TCode);
            LogProducts("已复制淘客代码：" + code->TTitle);
        }
    });
}

void TForm1::ExportCode() {
    const int row = lvCode->SelectedRow();
    if (row < 0) {
        ShowInfo("请先在列表里选中要导出的代码！");
        return;
    }
    Guarded([&] {
        const auto code = Codes::Find(*m_store, lvCode->Model()->Key(row).toLongLong());
        if (!code) {
            return;
        }
        // Each run of characters that file names reject, or of whitespace, becomes one underscore.
        // For example, "a / b" becomes "a_b". A title that is empty after trimming falls back to a
        // default name.
        QString name = code->TTitle.trimmed();
        name.replace(QRegularExpression(R"([\\/:*?"<>|\s]+)"), "_");
        const QString suggested =
            QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                .filePath((name.isEmpty() ? QString("淘客代码") : name) + ".html");
        // The hook stands in for the save dialog. Either way, an empty path means the user
        // cancelled and nothing is written.
        const QString path = ExportPathHook
                                 ? ExportPathHook(suggested)
                                 : QFileDialog::getSaveFileName(this, "导出淘客代码", suggested,
                                                                "网页 (*.html *.htm)");
        if (path.isEmpty()) {
            return;
        }
        // A page of its own that shows the code as it will look, in UTF-8.
        QSaveFile file(path);
        // Only the title is HTML-escaped. The code goes in as it is, so the page renders it.
        const QByteArray page = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" +
                                code->TTitle.toHtmlEscaped().toUtf8() + "</title></head><body>\n" +
                                code->TCode.toUtf8() + "\n</body></html>\n";
        // QSaveFile writes to a temporary file and replaces the target only on commit, so any
        // failure leaves an existing file untouched. A short write also counts as a failure.
        if (!file.open(QIODevice::WriteOnly) || file.write(page) != page.size() || !file.commit()) {
            ShowInfo("无法写入 " + QDir::toNativeSeparators(path) + "：" + file.errorString());
            return;
        }
        LogProducts("已导出淘客代码：" + QDir::toNativeSeparators(path));
    });
}

// The rule selectors list rules too, so a deletion reloads them as well as the list.
void TForm1::DeleteRule() {
    const int row = lvRuleList->SelectedRow();
    if (row < 0) {
        return;
    }
    Guarded([&] {
        if (AskYesNo("是否删除该规则？")) {
            Rules::Delete(*m_store, lvRuleList->Model()->Key(row).toLongLong());
            ShowInfo("删除成功！");
            LoadRuleList();
            LoadRuleCombos();
        }
    });
}

// Even "delete all" needs a selected row. "All" means every row the list shows, that is the listed
// group's articles, not every article in the store. The keys are gathered before the question is
// asked.
void TForm1::DeleteArticles(bool all) {
    const QList<int> selected = lvAticles->SelectedRows();
    if (selected.isEmpty()) {
        return;
    }
    Guarded([&] {
        QList<qint64> keys;
        const int rows = lvAticles->Model()->rowCount();
        if (all) {
            for (int row = 0; row < rows; ++row) {
                keys << lvAticles->Model()->Key(row).toLongLong();
            }
        } else {
            for (int row : selected) {
                keys << lvAticles->Model()->Key(row).toLongLong();
            }
        }
        if (!AskYesNo(all ? "确定要删除全部的文章吗？" : "确定要删除选择的文章吗？")) {
            return;
        }
        Articles::Delete(*m_store, keys);
        ShowInfo("删除文章成功!");
        LoadArticleList();
    });
}

// m_nested makes Busy() count the dialog, so a close meanwhile only hides the window. The dialog
// is shown before Prepare. If Prepare closes it, exec is skipped and the result it already has is
// returned.
bool TForm1::RunDialog(TEditorDialog& dialog) {
    ++m_nested;
    const auto leave = qScopeGuard([this] { --m_nested; });
    dialog.show();
    dialog.Prepare();
    if (DialogHook) {
        DialogHook(dialog);
    } else if (dialog.isVisible()) {
        dialog.exec();
    }
    return dialog.result() == QDialog::Accepted;
}

// The editor gets the product's key and the raw text of column 1 of its row. The list reloads only
// when the dialog saved.
void TForm1::OpenProductEditor() {
    const int row = lvAList->SelectedRow();
    if (row < 0 || !m_store) {
        return;
    }
    Guarded([&] {
        const qint64 product = lvAList->Model()->Key(row).toLongLong();
        TForm7 dialog(*this, *m_store, product,
                      TForm7::Read(*m_store, product, lvAList->Model()->Raw(row, 1)), this);
        if (RunDialog(dialog)) {
            LoadProductList();
        }
    });
}

// A new rule is opened with key 0 and empty texts, so row -1 is never used to read the model.
void TForm1::OpenRuleEditor(bool newRule) {
    const int row = newRule ? -1 : lvRuleList->SelectedRow();
    if ((!newRule && row < 0) || !m_store) {
        return;
    }
    Guarded([&] {
        const TRecordListModel* model = lvRuleList->Model();
        TForm2 dialog(*this, *m_store, newRule ? 0 : model->Key(row).toLongLong(),
                      newRule ? QString() : model->Raw(row, 1),
                      newRule ? QString() : model->Raw(row, 2), this);
        if (RunDialog(dialog)) {
            LoadRuleList();
            LoadRuleCombos();
        }
    });
}

void TForm1::OpenCodeEditor() {
    const int row = lvCode->SelectedRow();
    if (row < 0 || !m_store) {
        return;
    }
    // Opening the code editor fails without a message.
    try {
        const TRecordListModel* model = lvCode->Model();
        TForm17 dialog(*this, *m_store, model->Key(row).toLongLong(), model->Raw(row, 1),
                       model->Raw(row, 3), this);
        // Unlike the commands run through Guarded, any exception from building or running the
        // editor is swallowed here.
        if (RunDialog(dialog)) {
            LoadCodeList();
        }
    } catch (...) {
    }
}

void TForm1::OpenArticleEditor() {
    const int row = lvAticles->SelectedRow();
    if (row < 0 || !m_store) {
        return;
    }
    // Opening the article editor fails without a message.
    try {
        const TRecordListModel* model = lvAticles->Model();
        // The article editor is handed the raw text of column 1 and the flags of columns 3, 4 and
        // 5 of the selected row.
        TForm3 dialog(
            *this, *m_store, model->Key(row).toLongLong(),
            {model->Raw(row, 1), model->Flag(row, 3), model->Flag(row, 4), model->Flag(row, 5)},
            this);
        if (RunDialog(dialog)) {
            LoadArticleList();
        }
    } catch (...) {
    }
}
