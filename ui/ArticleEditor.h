#pragma once

#include "ui/EditorDialog.h"

class QCheckBox;
class QLineEdit;

// The article editor "文章编辑": an article's title, its three flags and its text (the article
// file). Window thread only.
class TArticleEditor : public TEditorDialog {
    Q_OBJECT
  public:
    struct THandOver {
        QString Title;
        bool Processed = false;
        bool Succeeded = false;
        bool Posted = false;
    };
    TArticleEditor(TWindow& window, TStore& store, qint64 article, THandOver values,
                   QWidget* parent = nullptr);

    QLineEdit* edtTitle = nullptr;
    QCheckBox* chk1 = nullptr;  // 发布
    QCheckBox* chk2 = nullptr;  // 处理
    QCheckBox* chk3 = nullptr;  // 成功

  protected:
    void Fill() override;
    EditorRecords::TSaveResult Store() override;

  private:
    THandOver m_values;
};
