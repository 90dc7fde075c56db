#pragma once

#include "ui/EditorDialog.h"

class QLineEdit;
class QPlainTextEdit;

// The rule editor "淘客代码格式规则编辑": the rule's name and template, with the read-only list
// of the placeholders a template may hold. Key 0 adds a new rule. Window thread only.
class TRuleEditor : public TEditorDialog {
    Q_OBJECT
  public:
    TRuleEditor(TWindow& window, TStore& store, qint64 rule, QString name, QString code,
                QWidget* parent = nullptr);

    // The 26 lines of the placeholder list.
    static QStringList PlaceholderLines();

    QLineEdit* edtRName = nullptr;
    QPlainTextEdit* mmo1 = nullptr;

  protected:
    void Fill() override;
    EditorRecords::TSaveResult Store() override;
    bool SaveEnabledAtOnce() const override { return true; }

  private:
    QString m_name;
    QString m_code;
};
