#pragma once

#include <QWidget>

#include "engine/Window.h"

class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class TGroupSelector;
class TRecordList;
class TRuleSelector;
class TTabHost;

// The products tab ("分组淘客商品列表"): the listed group's products with their ticks and menu,
// the code generation from the ticked products, and the tab's status log. Window thread only.
class TProductsTab : public QWidget {
    Q_OBJECT
  public:
    explicit TProductsTab(TTabHost& host);

    // Lists the group's products (none for 0).
    void ShowGroup(qint64 group);
    void Log(const QString& message);

    // "生成并保存代码": a code from the ticked products, the chosen rule and the title.
    void GenerateCode();
    // Ticks count products from the selected one on.
    void TickRun(int count);
    void OpenProductEditor();

  private:
    void BuildMenu();

    TTabHost& m_host;
    TRecordList* m_products = nullptr;
    QLineEdit* m_title = nullptr;
    TRuleSelector* m_rule = nullptr;
    TGroupSelector* m_saveGroup = nullptr;
    QPlainTextEdit* m_code = nullptr;
    QPlainTextEdit* m_log = nullptr;
    QMenu* m_menu = nullptr;
};
