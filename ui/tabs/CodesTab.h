#pragma once

#include <QWidget>
#include <functional>

class QMenu;
class TRecordList;
class TTabHost;

// The codes tab ("淘客代码列表"): the listed group's codes, their editor, deletion, and copying
// or exporting the selected code. Window thread only.
class TCodesTab : public QWidget {
    Q_OBJECT
  public:
    explicit TCodesTab(TTabHost& host);

    // Lists the group's codes (none for 0).
    void ShowGroup(qint64 group);

    void OpenCodeEditor();
    void DeleteCode();
    // "复制代码" and "导出": the selected code to the clipboard, or into an .html file.
    void CopyCode();
    void ExportCode();
    // Asks where to export a code (tests answer it); empty: the user cancelled.
    std::function<QString(const QString& suggested)> ExportPathHook;

  private:
    TTabHost& m_host;
    TRecordList* m_codes = nullptr;
    QMenu* m_menu = nullptr;
};
