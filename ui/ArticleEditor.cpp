/*
 * Article editor built on TEditorDialog. The constructor puts a title field and three flag boxes
 * above the editor page. Fill shows the handed-over values together with the article body read
 * from the store. Store passes the fields and the page's body to EditorRecords::SaveArticle.
 */
#include "ui/ArticleEditor.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

TArticleEditor::TArticleEditor(TWindow& window, TStore& store, qint64 article, THandOver values,
                               QWidget* parent)
    : TEditorDialog(window, store, article, "文章编辑", QSize(732, 548), "文章", parent),
      m_values(std::move(values)) {
    setObjectName("TForm3");
    edtTitle = new QLineEdit;
    edtTitle->setObjectName("edtTitle");
    chk1 = new QCheckBox("发布");
    chk1->setObjectName("chk1");
    chk2 = new QCheckBox("处理");
    chk2->setObjectName("chk2");
    chk3 = new QCheckBox("成功");
    chk3->setObjectName("chk3");
    auto* flags = new QHBoxLayout;
    flags->addWidget(chk1);
    flags->addWidget(chk2);
    flags->addWidget(chk3);
    flags->addStretch(1);
    Fields()->addRow("文章标题：", edtTitle);
    Fields()->addRow(flags);
    Fields()->addRow(new QLabel("文章内容："));
}

void TArticleEditor::Fill() {
    // Prepare calls Fill only for a key above 0 and catches anything thrown, so a body that cannot
    // be read shows the general error and leaves the dialog unprepared.
    const QString body = EditorRecords::ReadArticleBody(m_store, Key());
    edtTitle->setText(m_values.Title);
    chk1->setChecked(m_values.Posted);
    chk2->setChecked(m_values.Processed);
    chk3->setChecked(m_values.Succeeded);
    SetEditorBody(body);
}

EditorRecords::TSaveResult TArticleEditor::Store() {
    // The values go in the order title, processed (chk2), succeeded (chk3), posted (chk1), body,
    // which is not the order the boxes stand on screen.
    return EditorRecords::SaveArticle(m_store, Key(),
                                      {edtTitle->text(), chk2->isChecked(), chk3->isChecked(),
                                       chk1->isChecked(), GetEditorBody()});
}
