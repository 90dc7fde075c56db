/*
 * Shows the code-format rules in a record list and lets the user add, edit or delete them from a
 * context menu or by double-clicking. Each change goes through Changed, which reloads this list
 * and then asks the workspace to re-read the rules, so every rule selector on the other tabs
 * follows the same store contents.
 */
#include "ui/tabs/RulesTab.h"

#include <QMenu>
#include <QVBoxLayout>

#include "store/Rules.h"
#include "ui/ListColumns.h"
#include "ui/RecordList.h"
#include "ui/RuleEditor.h"
#include "ui/TabHost.h"
#include "workspace/Workspace.h"

TRulesTab::TRulesTab(TTabHost& host) : m_host(host) {
    setObjectName("tabRules");
    m_rules = new TRecordList("lvRuleList", ListColumns::Rules(), false, false);
    m_rules->setToolTip("双击打开编辑，右键选择更多功能");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_rules);

    m_menu = new QMenu(this);
    m_menu->setObjectName("popmnu2");
    m_menu->addAction("添加规则", this, [this] { OpenRuleEditor(true); });
    m_menu->addAction("编辑规则", this, [this] { OpenRuleEditor(false); });
    m_menu->addAction("删除规则", this, &TRulesTab::DeleteRule);
    connect(m_rules, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { m_menu->popup(m_rules->viewport()->mapToGlobal(at)); });
    connect(m_rules, &QAbstractItemView::doubleClicked, this, [this] { OpenRuleEditor(false); });
}

void TRulesTab::Load() {
    m_host.Guarded([this](TWorkspace& workspace) {
        m_rules->Load(
            [&workspace](const QStringList& columns, const TRowReader::RowHandler& row) {
                Rules::List(workspace.Store(), columns, row);
            },
            true, m_host.Window());
    });
}

void TRulesTab::Changed() {
    Load();
    m_host.Guarded([](TWorkspace& workspace) { workspace.ReloadRules(); });
}

void TRulesTab::OpenRuleEditor(bool newRule) {
    // A new rule uses row -1 and reads no row; an edit with nothing selected returns without
    // opening the dialog.
    const int row = newRule ? -1 : m_rules->SelectedRow();
    if (!newRule && row < 0) {
        return;
    }
    m_host.Guarded([&](TWorkspace& workspace) {
        const TRecordListModel* model = m_rules->Model();
        // A new rule passes key 0 and two empty texts; an edit passes the selected row's key and
        // its raw columns 1 and 2.
        TRuleEditor dialog(m_host.Window(), workspace.Store(),
                           newRule ? 0 : model->Key(row).toLongLong(),
                           newRule ? QString() : model->Raw(row, 1),
                           newRule ? QString() : model->Raw(row, 2), this);
        // Only an accepted dialog refreshes; a cancelled one leaves the list and the selectors as
        // they are.
        if (m_host.RunDialog(dialog)) {
            Changed();
        }
    });
}

void TRulesTab::DeleteRule() {
    const int row = m_rules->SelectedRow();
    if (row < 0) {
        return;
    }
    m_host.Guarded([&](TWorkspace& workspace) {
        if (m_host.Window().AskYesNo("是否删除该规则？")) {
            // The row's key is read only after the user has confirmed.
            Rules::Delete(workspace.Store(), m_rules->Model()->Key(row).toLongLong());
            m_host.Window().ShowInfo("删除成功！");
            Changed();
        }
    });
}
