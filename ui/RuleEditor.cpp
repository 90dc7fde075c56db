/*
 * Builds the rule editor on the shared editor dialog: a name field above the dialog's body editor,
 * and a narrow read-only column beside the body listing the placeholders a template may use. The
 * constructor only lays out widgets. Fill copies the given name and code into them, and Store
 * checks the name and saves through EditorRecords under the dialog's key.
 */
#include "ui/RuleEditor.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

// The first fourteen lines pair a bracketed caption with the placeholder after it; the twelve
// numbered placeholders follow without captions.
QStringList TRuleEditor::PlaceholderLines() {
    return {"【商品标题】",   "|ATitle|",        "【推广链接】",   "|ATaokeLink|",
            "【缩略图】",     "|AImageLink|",    "【HTML代码】",   "|AHtmlContent|",
            "【宝贝详情】",   "|ADetailHtml|",   "【价格】",       "|APrice|",
            "【文章内容】",   "|AticleContent|", "|ATitle1|",      "|ATaokeLink1|",
            "|AImageLink1|",  "|AHtmlContent1|", "|ADetailHtml1|", "|APrice1|",
            "|ATitle2|",      "|ATaokeLink2|",   "|AImageLink2|",  "|AHtmlContent2|",
            "|ADetailHtml2|", "|APrice2|"};
}

TRuleEditor::TRuleEditor(TWindow& window, TStore& store, qint64 rule, QString name, QString code,
                         QWidget* parent)
    : TEditorDialog(window, store, rule, "淘客代码格式规则编辑", QSize(733, 541), "规则", parent),
      m_name(std::move(name)),
      m_code(std::move(code)) {
    setObjectName("TForm2");
    edtRName = new QLineEdit;
    edtRName->setObjectName("edtRName");
    mmo1 = new QPlainTextEdit(PlaceholderLines().join('\n'));
    mmo1->setObjectName("mmo1");
    mmo1->setReadOnly(true);
    mmo1->setMaximumWidth(150);
    // The name gets a labelled form row and the code caption a row of its own, while the
    // placeholder list joins the row that holds the body editor.
    Fields()->addRow("规则名称：", edtRName);
    Fields()->addRow(new QLabel("规则代码："));
    BodyRow()->addWidget(mmo1);
}

void TRuleEditor::Fill() {
    edtRName->setText(m_name);
    SetEditorBody(m_code);
}

EditorRecords::TSaveResult TRuleEditor::Store() {
    // The name is judged before the page is asked for the body.
    if (edtRName->text().isEmpty()) {
        // Only an empty name is refused; the store is not touched in that case.
        return EditorRecords::TSaveResult::NoRuleName;
    }
    return EditorRecords::SaveRule(m_store, Key(), {edtRName->text(), GetEditorBody()});
}
