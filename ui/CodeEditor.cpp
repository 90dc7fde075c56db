/*
 * Code editor built on TEditorDialog: a name field above the editor page. Fill shows the title and
 * HTML handed to the constructor, and Store passes the name and the page's body to
 * EditorRecords::SaveCode.
 */
#include "ui/CodeEditor.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

TCodeEditor::TCodeEditor(TWindow& window, TStore& store, qint64 code, QString title, QString html,
                         QWidget* parent)
    : TEditorDialog(window, store, code, "淘客代码编辑", QSize(732, 548), "代码", parent),
      m_title(std::move(title)),
      m_html(std::move(html)) {
    setObjectName("TForm17");
    txtTitle = new QLineEdit;
    txtTitle->setObjectName("txtTitle");
    Fields()->addRow("代码名称：", txtTitle);
    Fields()->addRow(new QLabel("代码内容："));
}

void TCodeEditor::Fill() {
    // Nothing is read from the store here; both values come from the constructor.
    txtTitle->setText(m_title);
    SetEditorBody(m_html);
}

EditorRecords::TSaveResult TCodeEditor::Store() {
    return EditorRecords::SaveCode(m_store, Key(), {txtTitle->text(), GetEditorBody()});
}
