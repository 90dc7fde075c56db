/*
 * Edits a product on top of TEditorDialog. The constructor adds four fields and two preview
 * buttons to the base's form, Fill copies the handed-over values into them, and Store saves them
 * together with the editor body. A floating panel holding a browser shows either the image address
 * or the HTML block on request.
 */
#include "ui/ProductEditor.h"

#include <QFormLayout>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "ui/Browser.h"

// Delegates to EditorRecords::ReadProduct. The result is what the constructor takes as its
// handed-over values.
TProductEditor::THandOver TProductEditor::Read(TStore& store, qint64 product,
                                               const QString& title) {
    return EditorRecords::ReadProduct(store, product, title);
}

TProductEditor::TProductEditor(TWindow& window, TStore& store, qint64 product, THandOver values,
                               QWidget* parent)
    : TEditorDialog(window, store, product, "文章编辑", QSize(918, 546), "商品", parent),
      m_values(std::move(values)) {
    setObjectName("TForm7");
    txtTitle = new QLineEdit;
    txtTitle->setObjectName("txtTitle");
    edtTaokeLink = new QLineEdit;
    edtTaokeLink->setObjectName("edtTaokeLink");
    mmoImage = new QPlainTextEdit;
    mmoImage->setObjectName("mmoImage");
    mmoImage->setMaximumHeight(48);
    mmoHTML = new QPlainTextEdit;
    mmoHTML->setObjectName("mmoHTML");
    mmoHTML->setMaximumHeight(72);
    Fields()->addRow("商品名称：", txtTitle);
    Fields()->addRow("推广链接：", edtTaokeLink);
    Fields()->addRow("商品图片：", mmoImage);
    Fields()->addRow("HTML代码：", mmoHTML);
    Fields()->addRow(new QLabel("文章内容："));
    connect(AddButton("查看图片"), &QPushButton::clicked, this, &TProductEditor::PreviewImage);
    connect(AddButton("预览代码"), &QPushButton::clicked, this, &TProductEditor::PreviewHtml);

    // The floating preview panel over the dialog.
    pnlPreview = new QFrame(this);
    // The panel is parented to the dialog but added to no layout, so it lies over the fields
    // wherever the preview methods move it. It stays hidden until one of them runs.
    pnlPreview->setObjectName("pnlPreview");
    pnlPreview->setFrameShape(QFrame::StyledPanel);
    pnlPreview->setAutoFillBackground(true);
    pnlPreview->setFixedSize(481, 361);
    lblPreview = new QLabel;
    auto* close = new QToolButton;
    close->setText("×");
    webPreview = new TBrowser;
    auto* head = new QHBoxLayout;
    head->addWidget(lblPreview, 1);
    head->addWidget(close);
    auto* layout = new QVBoxLayout(pnlPreview);
    layout->addLayout(head);
    layout->addWidget(webPreview, 1);
    pnlPreview->hide();
    // The close button only hides the panel, so the browser keeps the last page until the next
    // preview.
    connect(close, &QToolButton::clicked, pnlPreview, &QWidget::hide);
}

void TProductEditor::Fill() {
    txtTitle->setText(m_values.Title);
    edtTaokeLink->setText(m_values.TaokeLink);
    mmoImage->setPlainText(m_values.ImageLink);
    mmoHTML->setPlainText(m_values.HtmlContent);
    SetEditorBody(m_values.Description);
}

// Saves the fields in the order title, link, image, HTML, body, under the dialog's key.
EditorRecords::TSaveResult TProductEditor::Store() {
    return EditorRecords::SaveProduct(
        m_store, Key(),
        {txtTitle->text(), edtTaokeLink->text(), mmoImage->toPlainText(), mmoHTML->toPlainText(),
         GetEditorBody()});
}

void TProductEditor::PreviewImage() {
    lblPreview->setText("图片预览");
    webPreview->Navigate(mmoImage->toPlainText());
    // Centres the panel on the dialog. At the dialog's starting 918×546 and the panel's fixed
    // 481×361, it lands at (218, 92).
    pnlPreview->move((width() - pnlPreview->width()) / 2, (height() - pnlPreview->height()) / 2);
    pnlPreview->show();
    pnlPreview->raise();
}

void TProductEditor::PreviewHtml() {
    lblPreview->setText("HTML代码预览");
    pnlPreview->move((width() - pnlPreview->width()) / 2, (height() - pnlPreview->height()) / 2);
    pnlPreview->show();
    pnlPreview->raise();
    webPreview->LoadHtml(mmoHTML->toPlainText());
}
