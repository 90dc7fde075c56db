#pragma once

#include <QWidget>

class QMenu;
class TRecordList;
class TTabHost;

// The rules tab ("淘客代码格式规则"): the code templates, their editor and deletion; a change
// reloads the rule selectors of the other tabs through the workspace. Window thread only.
class TRulesTab : public QWidget {
    Q_OBJECT
  public:
    explicit TRulesTab(TTabHost& host);

    void Load();
    void OpenRuleEditor(bool newRule);
    void DeleteRule();

  private:
    // The rules changed: this list and every rule selector follow.
    void Changed();

    TTabHost& m_host;
    TRecordList* m_rules = nullptr;
    QMenu* m_menu = nullptr;
};
