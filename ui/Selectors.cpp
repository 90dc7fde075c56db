/*
 * Two combo boxes that keep the user's choice across refills. Each Fill notes the key of the
 * chosen entry, rebuilds the list under a signal blocker so no change signals fire, then reselects
 * that key or falls back to the placeholder at index 0. Group entries carry the group id as data;
 * rule entries carry the template under the default role and the rule id under kRuleRole.
 */
#include "ui/Selectors.h"

#include <QSignalBlocker>

TGroupSelector::TGroupSelector(const QString& name, const QString& placeholder, QWidget* parent)
    : QComboBox(parent), m_placeholder(placeholder) {
    setObjectName(name);
    setMinimumContentsLength(16);
    addItem(m_placeholder, 0);
}

void TGroupSelector::Fill(const QList<Groups::TGroupRow>& groups) {
    const qint64 chosen = Group();
    const QSignalBlocker quiet(this);
    clear();
    addItem(m_placeholder, 0);
    for (const Groups::TGroupRow& group : groups) {
        addItem(group.GName, group.GId);
    }
    // findData gives -1 for a group that is gone, and clamping turns that into the placeholder.
    const int index = chosen > 0 ? findData(chosen) : 0;
    setCurrentIndex(std::max(index, 0));
}

qint64 TGroupSelector::Group() const {
    return currentIndex() > 0 ? currentData().toLongLong() : 0;
}

TRuleSelector::TRuleSelector(const QString& name, QWidget* parent) : QComboBox(parent) {
    setObjectName(name);
    setMinimumContentsLength(16);
    addItem("<请选择要生成代码的规则>");
}

void TRuleSelector::Fill(const QList<Rules::TRuleRow>& rules) {
    const qint64 chosen = currentIndex() > 0 ? itemData(currentIndex(), kRuleRole).toLongLong() : 0;
    const QSignalBlocker quiet(this);
    clear();
    addItem("<请选择要生成代码的规则>");
    int index = 0;
    for (const Rules::TRuleRow& rule : rules) {
        addItem(rule.RName, rule.RCode);
        setItemData(count() - 1, rule.RId, kRuleRole);
        if (rule.RId == chosen) {
            index = count() - 1;
        }
    }
    setCurrentIndex(index);
}

std::optional<QString> TRuleSelector::Template() const {
    if (currentIndex() <= 0) {
        return std::nullopt;
    }
    return currentData(kTemplateRole).toString();
}
