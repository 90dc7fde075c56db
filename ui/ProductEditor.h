#pragma once

#include "ui/EditorDialog.h"

class QLineEdit;
class QPlainTextEdit;
class QFrame;
class QLabel;

// The product editor "文章编辑": title, affiliate link, image address, HTML block and the
// description (the product's detail file), with previews of the image and the HTML block.
// Window thread only.
class TProductEditor : public TEditorDialog {
    Q_OBJECT
  public:
    using THandOver = EditorRecords::TProduct;
    // Reads the product's link, image, HTML block and description afresh from the store.
    static THandOver Read(TStore& store, qint64 product, const QString& title);

    TProductEditor(TWindow& window, TStore& store, qint64 product, THandOver values,
                   QWidget* parent = nullptr);

    void PreviewImage();
    void PreviewHtml();

    QLineEdit* txtTitle = nullptr;
    QLineEdit* edtTaokeLink = nullptr;
    QPlainTextEdit* mmoImage = nullptr;
    QPlainTextEdit* mmoHTML = nullptr;
    QFrame* pnlPreview = nullptr;
    QLabel* lblPreview = nullptr;
    TBrowser* webPreview = nullptr;

  protected:
    void Fill() override;
    EditorRecords::TSaveResult Store() override;

  private:
    THandOver m_values;
};
