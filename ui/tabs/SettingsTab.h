#pragma once

#include <QWidget>
#include <utility>
#include <vector>

class QPlainTextEdit;
class TTabHost;

// The settings tab ("基本设置"): the way to the blog accounts, the store's choice, and the two
// word libraries (similar words, text links) with Save and Reset. Window thread only.
class TSettingsTab : public QWidget {
    Q_OBJECT
  public:
    explicit TSettingsTab(TTabHost& host);

    // Shows the stored libraries ("重置").
    void LoadLibraries();
    // "保存": stores both libraries.
    void SaveLibraries();

  private:
    // The two libraries: their settings keys and the fields that edit them.
    std::vector<std::pair<const char*, QPlainTextEdit*>> Libraries() const;

    TTabHost& m_host;
    QPlainTextEdit* m_similarWords = nullptr;
    QPlainTextEdit* m_textLinks = nullptr;
};
