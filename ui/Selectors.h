#pragma once

#include <QComboBox>
#include <optional>

#include "store/Groups.h"
#include "store/Rules.h"

// A group selector: a placeholder entry first, then the groups; the group chosen stays chosen
// while it exists. The main window fills every selector from the workspace's GroupsChanged.
class TGroupSelector : public QComboBox {
    Q_OBJECT
  public:
    TGroupSelector(const QString& name, const QString& placeholder, QWidget* parent = nullptr);

    void Fill(const QList<Groups::TGroupRow>& groups);
    // The chosen group's GId; 0 for the placeholder.
    qint64 Group() const;

  private:
    QString m_placeholder;
};

// A rule selector: "<请选择要生成代码的规则>" first, then the rules by name; the rule chosen
// stays chosen while it exists. Filled from the workspace's RulesChanged.
class TRuleSelector : public QComboBox {
    Q_OBJECT
  public:
    explicit TRuleSelector(const QString& name, QWidget* parent = nullptr);

    void Fill(const QList<Rules::TRuleRow>& rules);
    // The chosen rule's template; nothing for the placeholder.
    std::optional<QString> Template() const;

    static constexpr int kTemplateRole = Qt::UserRole;
    static constexpr int kRuleRole = Qt::UserRole + 1;
};
