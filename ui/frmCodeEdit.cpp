/*
 * Editor dialog for one affiliate code: a name field above the base dialog's body editor, filled
 * from the title and HTML it was given, and saved with a parameterised statement on the data
 * module's first query.
 */
#include "ui/frmCodeEdit.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

#include "store/Statements.h"
#include "store/dm.h"

TForm17::TForm17(TWindow& window, TDM1& dm, qint64 code, QString title, QString html,
                 QWidget* parent)
    : TEditorDialog(window, dm, code, "淘客代码编辑", QSize(732, 548), parent),
      m_title(std::move(title)),
      m_html(std::move(html)) {
    setObjectName("TForm17");
    txtTitle = new QLineEdit;
    txtTitle->setObjectName("txtTitle");
    Fields()->addRow("代码名称：", txtTitle);
    Fields()->addRow(new QLabel("代码内容："));
}

void TForm17::Fill() {
    txtTitle->setText(m_title);
    SetEditorBody(m_html);
}

bool TForm17::Store() {
    const QString body = GetEditorBody();
    TQuery& q = m_dm.query1;
    // Clear drops the query's earlier text before the save statement for this key is added.
    q.Clear();
    q.Add(Sql::SaveCode(Key()));
    q.SetParam("TTitle", txtTitle->text());
    q.SetParam("TCode", body);
    q.ExecSQL();
    return true;
}
