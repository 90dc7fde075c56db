/*
 * Builds the product tab: a tickable list of one group's products and, beside it, the form that
 * turns the ticked products into a saved code. GenerateCode gathers the title, the ticked keys,
 * the chosen rule and the save group and passes them to code generation, which shows the produced
 * text in the code box. Three further buttons only switch the host to the collection or codes tab
 * or open the account list. The context menu edits a product and ticks or unticks all rows or a
 * run of rows from the selected one.
 */
#include "ui/tabs/ProductsTab.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QMenu>

#include "codegen/CodeGeneration.h"
#include "store/Products.h"
#include "ui/Controls.h"
#include "ui/ListColumns.h"
#include "ui/ProductEditor.h"
#include "ui/RecordList.h"
#include "ui/Selectors.h"
#include "ui/TabHost.h"
#include "workspace/Workspace.h"

using namespace Controls;

TProductsTab::TProductsTab(TTabHost& host) : m_host(host) {
    setObjectName("tabProducts");
    m_products = new TRecordList("lvAList", ListColumns::Products(), true, false);
    m_products->setToolTip("双击打开编辑，右键选择功能");
    m_title = Edit("edtCTitle");
    m_rule = new TRuleSelector("cbbRules");
    m_saveGroup = new TGroupSelector("cbb2", "<请选择要保存的分组>");
    m_code = new QPlainTextEdit;
    m_code->setObjectName("mmoGCode");
    auto* generate = Button("btn3", "生成并保存代码");
    auto* articles = Button("btn4", "查看文章列表");
    auto* codes = Button("btn5", "查看淘客代码列表");
    auto* accounts = Button("btn6", "博客帐号列表");
    m_log = StatusLog("mmos");

    auto* form = new QFormLayout;
    form->addRow("代码标题：", m_title);
    form->addRow("代码规则：", m_rule);
    form->addRow("保存分组：", m_saveGroup);
    form->addRow("代码内容：", m_code);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {generate, articles, codes, accounts}) {
        buttons->addWidget(b);
    }
    form->addRow(buttons);
    auto* status = Frame("当前状态", new QVBoxLayout);
    status->layout()->addWidget(m_log);

    auto* right = new QVBoxLayout;
    right->addWidget(Frame("操作面板", form), 3);
    right->addWidget(status, 1);
    auto* listFrame = Frame("商品列表", new QVBoxLayout);
    listFrame->layout()->addWidget(m_products);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(listFrame, 3);
    layout->addLayout(right, 2);

    connect(generate, &QPushButton::clicked, this, &TProductsTab::GenerateCode);
    connect(articles, &QPushButton::clicked, this, [this] { m_host.ShowTab(TTab::Collection); });
    connect(codes, &QPushButton::clicked, this, [this] { m_host.ShowTab(TTab::Codes); });
    connect(accounts, &QPushButton::clicked, this, [this] { m_host.OpenAccounts(); });
    BuildMenu();
}

void TProductsTab::BuildMenu() {
    m_menu = new QMenu(this);
    m_menu->setObjectName("popmnu1");
    m_menu->addAction("打开编辑", this, &TProductsTab::OpenProductEditor);
    m_menu->addAction("全选", this, [this] { m_products->Model()->SetAllChecked(true); });
    m_menu->addAction("全不选", this, [this] { m_products->Model()->SetAllChecked(false); });
    // Each menu entry captures its own count, so the three actions tick runs of 8, 16 or 20 rows.
    for (const int count : {8, 16, 20}) {
        m_menu->addAction(QString("选择以下%1个").arg(count), this,
                          [this, count] { TickRun(count); });
    }
    connect(m_products, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { m_menu->popup(m_products->viewport()->mapToGlobal(at)); });
    connect(m_products, &QAbstractItemView::doubleClicked, this, &TProductsTab::OpenProductEditor);
}

void TProductsTab::Log(const QString& message) {
    AppendLog(m_log, TWindow::TLog::Products, message);
}

void TProductsTab::ShowGroup(qint64 group) {
    m_products->Clear();
    if (group <= 0) {
        return;
    }
    m_host.Guarded([&](TWorkspace& workspace) {
        m_products->Load(
            [&workspace, group](const QStringList& columns, const TRowReader::RowHandler& row) {
                Products::List(workspace.Store(), group, columns, row);
            },
            true, m_host.Window());
    });
}

void TProductsTab::GenerateCode() {
    TWorkspace* workspace = m_host.Workspace();
    if (workspace == nullptr) {
        return;
    }
    CodeGeneration::TInputs inputs;
    inputs.Title = m_title->text();
    // Only ticked rows count, not the highlighted selection; their string keys become product ids.
    for (const QString& key : m_products->Model()->CheckedKeys()) {
        inputs.Products << key.toLongLong();
    }
    inputs.Rule = m_rule->Template();
    inputs.Group = m_saveGroup->Group();
    const auto result = CodeGeneration::Generate(m_host.Window(), workspace->Store(), inputs,
                                                 [this](const QString& code) {
                                                     m_code->setPlainText(code);
                                                     return code;
                                                 });
    // Generate may return nothing; the codes list is refreshed only when a code was saved with a
    // positive id. It prefers the group the lists currently show and falls back to the selected
    // group when none is listed.
    if (result && result->CodeId > 0) {
        const qint64 listed = m_host.ListedGroup();
        m_host.ShowLists(listed > 0 ? listed : m_host.SelectedGroup(), Lists::Codes);
    }
}

void TProductsTab::TickRun(int count) {
    const int first = m_products->SelectedRow();
    if (first < 0) {
        return;
    }
    // The run is clipped at the end of the list: with 10 rows, selecting row 5 and choosing 8
    // ticks rows 5 to 9. Rows outside the run keep their ticks.
    const int last = std::min(first + count, m_products->Model()->rowCount());
    for (int row = first; row < last; ++row) {
        m_products->Model()->SetChecked(row, true);
    }
}

void TProductsTab::OpenProductEditor() {
    const int row = m_products->SelectedRow();
    if (row < 0) {
        return;
    }
    m_host.Guarded([&](TWorkspace& workspace) {
        const qint64 product = m_products->Model()->Key(row).toLongLong();
        // The editor is seeded from what Read loads for the product and column 1 of its row; only
        // an accepted dialog relists the selected group's products.
        TProductEditor dialog(
            m_host.Window(), workspace.Store(), product,
            TProductEditor::Read(workspace.Store(), product, m_products->Model()->Raw(row, 1)),
            this);
        if (m_host.RunDialog(dialog)) {
            m_host.ShowLists(m_host.SelectedGroup(), Lists::Products);
        }
    });
}
