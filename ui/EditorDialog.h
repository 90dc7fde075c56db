#pragma once

#include <QDialog>
#include <functional>

#include "store/EditorRecords.h"

class QPushButton;
class QVBoxLayout;
class QFormLayout;
class QHBoxLayout;
class TBrowser;
class TStore;
class TWindow;

// What the four editor dialogs share: the HTML editor page (shipped inside the program) in
// webContent, "保存" enabled only once the body is in, "关闭", the two operations that move
// the body in and out of the page, and the messages of a save. Subclasses add their plain
// fields, Fill and Store; the store work itself is EditorRecords'. A dialog ends accepted when
// it stored something (also a save that kept the row but not its file), rejected when closed
// with nothing stored. Window thread only.
class TEditorDialog : public QDialog {
    Q_OBJECT
  public:
    static constexpr char kEditorPage[] = "qrc:/edit/editor.htm";

    // recordName names what the dialog edits ("商品", "规则", "代码", "文章") in its messages.
    TEditorDialog(TWindow& window, TStore& store, qint64 key, const QString& caption, QSize size,
                  const QString& recordName, QWidget* parent);
    ~TEditorDialog() override;

    // Loads the page and, once it is ready, fills the dialog (a record key above 0) and enables
    // "保存". Returns false when the page did not come up in time or the body could not be put in.
    bool Prepare(int limitMs = 50000);
    bool Ready() const { return m_ready; }
    // "保存": stores the record and closes accepted. A refusal or a save that was not whole says
    // so and leaves the dialog open; a failure shows the general error message.
    void Save();
    // A save that stored the row and not its file still ends the dialog accepted.
    void done(int result) override;

    void SetEditorBody(const QString& text);
    QString GetEditorBody();

    qint64 Key() const { return m_key; }
    TBrowser* webContent = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnClose = nullptr;

  protected:
    // Puts the hand-over values into the fields and the body.
    virtual void Fill() = 0;
    // Takes the fields and the body and stores them.
    virtual EditorRecords::TSaveResult Store() = 0;
    // Whether "保存" is enabled before the body is in (the rule editor's is).
    virtual bool SaveEnabledAtOnce() const { return false; }

    QFormLayout* Fields() const { return m_fields; }
    QHBoxLayout* BodyRow() const { return m_bodyRow; }
    QVBoxLayout* Side() const { return m_side; }
    QPushButton* AddButton(const QString& caption);

    TWindow& m_window;
    TStore& m_store;

  private:
    void Report(EditorRecords::TSaveResult result);

    qint64 m_key;
    QString m_recordName;
    bool m_ready = false;
    bool m_storedPart = false;
    QFormLayout* m_fields;
    QHBoxLayout* m_bodyRow;
    QVBoxLayout* m_side;
};
