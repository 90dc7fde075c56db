#pragma once

#include "ui/EditorDialog.h"

class QLineEdit;

// The code editor "淘客代码编辑": a generated code's title and HTML. Window thread only.
class TCodeEditor : public TEditorDialog {
    Q_OBJECT
  public:
    TCodeEditor(TWindow& window, TStore& store, qint64 code, QString title, QString html,
                QWidget* parent = nullptr);

    QLineEdit* txtTitle = nullptr;

  protected:
    void Fill() override;
    EditorRecords::TSaveResult Store() override;

  private:
    QString m_title;
    QString m_html;
};
