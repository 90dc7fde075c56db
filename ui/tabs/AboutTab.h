#pragma once

#include <QWidget>

class TTabHost;

// The about tab ("关于"): the program, its home page, the update check, and the data folder
// with the day's log. Window thread only.
class TAboutTab : public QWidget {
    Q_OBJECT
  public:
    explicit TAboutTab(TTabHost& host);

    // "检查更新": offers a newer version's download, or says there is none.
    void CheckForUpdate();

  private:
    TTabHost& m_host;
};
