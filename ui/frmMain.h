#pragma once

#include <QMainWindow>
#include <QMetaType>
#include <QPointer>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/Window.h"
#include "ui/RecordList.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QSystemTrayIcon;
class QTabWidget;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class QMenu;
class QMessageBox;
class TBrowser;
class TRunProgressBar;
class TGroupTree;
class TStore;
class TCollectRun;
class TPublishRun;
class TAffiliateBrowser;
class TAffiliateLogin;
class TCodeFetchRun;
class THarvest;
class TAccountPanel;
class TEditorDialog;
class TRecordList;
class TPostingRecords;

// What each entry of a rule selector carries: the rule's template text.
struct TCodeData {
    QString Code;
};
Q_DECLARE_METATYPE(TCodeData)

// The main window: the group tree, the eight tabs with the runs' inputs, lists and status logs,
// the message boxes and the tray icon. It is the window of every run (TWindow); the runs, the
// lists' statements and the commands' store work live in the core. Window thread only.
class TForm1 : public QMainWindow, public TWindow {
    Q_OBJECT
  public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // Opens the store and loads what the window shows at start, each loader on its own.
    void Startup();
    // Shows the window where and as large as it was last time; the first time as large as the
    // screen allows up to a comfortable size, maximised on small screens.
    void ShowAtStart();
    static constexpr int kComfortableWidth = 1440;
    static constexpr int kComfortableHeight = 900;

    // TWindow
    void Log(TLog log, const QString& message) override;
    void ShowInfo(const QString& text) override;
    bool AskYesNo(const QString& text) override;
    void ShowSystemError() override;
    void ProcessEvents() override;
    void ShowProgress(TLog log, const TRunProgress& progress) override;
    using TWindow::ShowSystemError;

    // Tests act between two steps of a long loop here (a feed, a report handler, generation).
    std::function<void()> EventsHook;
    // True from the first close request until the window has settled and closed.
    bool Closing() const { return m_closing; }

    // Replaces the message boxes (tests answer them from a script): kind is "info", "ask" or
    // "error"; the answer counts for "ask" only.
    std::function<bool(const QString& kind, const QString& text)> MessageHook;

    // The eight-second wait on tmr1: handles window events until the timer has fired.
    void WaitOnTimer();
    void SetTimerInterval(int ms);

    // Loaders of the selectors, the tree and the lists.
    void LoadGroupCombos();
    void LoadRuleCombos();
    void LoadGroupTree();
    void LoadProductList();
    void LoadCodeList();
    void LoadArticleList();
    void LoadRuleList();
    void LoadSettings();

    // Commands of the tree and the lists.
    void AddGroup();
    void RenameGroup();
    void DeleteGroup();
    void DeleteFailedProducts();
    void DeleteAllProducts();
    void TickRun(int count);
    void DeleteCode();
    // "复制代码" and "导出": the selected code to the clipboard, or into an .html file.
    void CopyCode();
    void ExportCode();
    // Asks where to export a code (tests answer it); empty: the user cancelled.
    std::function<QString(const QString& suggested)> ExportPathHook;
    void DeleteRule();
    void DeleteArticles(bool all);
    void CheckForUpdate();
    void GenerateCode();
    void OpenProductEditor();
    void OpenRuleEditor(bool newRule);
    void OpenCodeEditor();
    void OpenArticleEditor();

    // Tests drive an open editor dialog here instead of running it modally; the dialog's result
    // (saved or closed) counts as usual.
    std::function<void(TEditorDialog& dialog)> DialogHook;
    void SaveLibraries();

    TStore* Store() const { return m_store.get(); }
    // The collection tab's Start and Stop.
    void StartCollect();
    void StopCollect();
    // The publishing tab's Start and Stop.
    void StartPublish();
    void StopPublish();
    TPublishRun* Publishing() const { return m_publish.get(); }
    // "发布记录": the unknown outcomes and the posting history, beside the window.
    void OpenPostingRecords();
    TPostingRecords* PostingRecords() const { return m_records; }
    TBrowser* Browser() const { return embdwbGo; }
    // The browser tab's "登录", "开始分析并处理" and "停止分析和处理" (which also stops the code
    // fetch the harvest started), and their runs.
    void LoginAffiliate();
    void StartHarvest();
    void StopHarvest();
    TAffiliateLogin* AffiliateLogin() const { return m_login.get(); }
    THarvest* Harvest() const { return m_harvest.get(); }
    TCodeFetchRun* CodeFetch() const { return m_codes.get(); }
    // The GId of the tree's selected node; 0 when none or when the node carries none.
    qint64 SelectedGroup() const;

    static constexpr char kLoginAddressPath[] = "/member/taobaoke/login.htm";
    static QString LoginAddress();

  signals:
    // The window has closed and released the browser and the store.
    void Closed();

  protected:
    // Closing stops every run; while a run, a handler, a feed or a message box is still busy
    // the window only hides, and closes once they have settled.
    void closeEvent(QCloseEvent* event) override;

  private:
    // The run buttons of the browser, collection and publishing tabs follow their runs.
    void SetHarvestRunning(bool running);
    void SetCollectRunning(bool running);
    void SetPostRunning(bool running);
    QWidget* BuildProductsTab();
    QWidget* BuildBrowserTab();
    QWidget* BuildCollectTab();
    QWidget* BuildPublishTab();
    QWidget* BuildSettingsTab();
    QWidget* BuildAboutTab();
    QWidget* BuildCodesTab();
    void BuildTray();
    void BuildListMenus();
    void ShowPlaceholder();
    // The two word libraries: their settings keys and the fields that edit them.
    std::vector<std::pair<const char*, QPlainTextEdit*>> Libraries() const;
    // Runs a command or loader: any failure shows the general error message.
    void Guarded(const std::function<void()>& action);
    QList<QComboBox*> GroupCombos() const;
    void ReleaseBrowserAndStore();
    // The lists of one group; the tree shows which group the lists hold.
    using TGroupList = void (*)(TStore&, qint64, const QStringList&, const TRowReader::RowHandler&);
    TRecordList::TRowSource ListOf(TGroupList list, qint64 group) const;
    void LoadProductsOf(qint64 group);
    void LoadCodesOf(qint64 group);
    void LoadArticlesOf(qint64 group);
    void Listed(qint64 group);
    // Shows a prepared dialog modally; true when it saved.
    bool RunDialog(TEditorDialog& dialog);
    // A message box of the window; closing the window answers it with escape.
    int RunMessageBox(int icon, const QString& text, int buttons);
    // Something of the window is on the stack under the event loop: a run, a handler, a feed,
    // a message box, a dialog or the timer wait.
    bool Busy() const;
    void StopRuns();
    // The window's size and place are kept in the data folder between runs.
    QString GeometryFile() const;
    // The tabs' run settings (pages, counts, choices), the tab shown and the listed group, kept
    // in the geometry file between starts.
    QList<QWidget*> RememberedControls() const;
    void SaveWindowState();
    void RestoreWindowState();
    // A run that ended in the group: the lists show it when they show no group, and reload
    // when they show it.
    void FollowRun(qint64 group);
    // The log of the tab on show: where a command's error text goes.
    TLog CurrentLog() const;

    std::unique_ptr<TStore> m_store;
    std::unique_ptr<TCollectRun> m_collect;
    std::unique_ptr<TPublishRun> m_publish;
    // The browser tab's runs, on the tab's browser (ui/frmMainAffiliate.cpp).
    void BuildAffiliateRuns();
    void ReleaseAffiliateRuns();
    std::unique_ptr<TAffiliateBrowser> m_page;
    std::unique_ptr<TCodeFetchRun> m_codes;
    std::unique_ptr<THarvest> m_harvest;
    std::unique_ptr<TAffiliateLogin> m_login;
    bool m_timerFired = true;
    // The runs of the three tabs with run buttons are under way.
    bool m_harvestBusy = false;
    bool m_collectBusy = false;
    bool m_postBusy = false;
    bool m_closing = false;
    qint64 m_listed = 0;  // the group whose lists are shown
    // The groups the harvest and the collection save into, as they were started.
    qint64 m_harvestGroup = 0;
    qint64 m_collectGroup = 0;
    int m_nested = 0;  // event loops of the window's own that are running
    QPointer<QMessageBox> m_openBox;
    TPostingRecords* m_records = nullptr;

  public:
    // The controls, named as the system knows them.
    TGroupTree* tvGroupList = nullptr;
    QTabWidget* tabs = nullptr;
    TRecordList* lvAList = nullptr;
    TRecordList* lvCode = nullptr;
    TRecordList* lvRuleList = nullptr;
    TRecordList* lvAticles = nullptr;
    QLineEdit* edtCTitle = nullptr;
    QComboBox* cbbRules = nullptr;
    QComboBox* cbb2 = nullptr;
    QPlainTextEdit* mmoGCode = nullptr;
    QPushButton* btn3 = nullptr;
    QPushButton* btn4 = nullptr;
    QPushButton* btn5 = nullptr;
    QPushButton* btn6 = nullptr;
    QPlainTextEdit* mmos = nullptr;
    QLineEdit* IEAddress1 = nullptr;
    QPushButton* bsSkinButton1 = nullptr;
    TBrowser* embdwbGo = nullptr;
    QRadioButton* rbProducts = nullptr;
    QRadioButton* rbShops = nullptr;
    QComboBox* cbb1 = nullptr;
    QSpinBox* edt1 = nullptr;
    QSpinBox* edt2 = nullptr;
    QPushButton* btn1 = nullptr;
    QPushButton* btn2 = nullptr;
    QCheckBox* chk1 = nullptr;
    QLineEdit* edtTUserName = nullptr;
    QLineEdit* edtTPwd = nullptr;
    QPushButton* btn12 = nullptr;
    QCheckBox* chk2 = nullptr;
    QPlainTextEdit* mmocjstatus = nullptr;
    QLineEdit* edtKeyWord = nullptr;
    QSpinBox* edtStartP = nullptr;
    QSpinBox* edtEndP = nullptr;
    QComboBox* cbbG = nullptr;
    QPushButton* btn10 = nullptr;
    QPushButton* btn11 = nullptr;
    QCheckBox* chkUpdate = nullptr;
    QCheckBox* chkChecktaoke = nullptr;
    QPlainTextEdit* mmoCaiji = nullptr;
    QComboBox* cbb4 = nullptr;
    QPushButton* btn13 = nullptr;
    QPushButton* btn14 = nullptr;
    QCheckBox* chk3 = nullptr;
    QCheckBox* chk4 = nullptr;
    QSpinBox* edtPostNum = nullptr;
    QCheckBox* chk5 = nullptr;
    QCheckBox* chkSameGroup = nullptr;
    QComboBox* cbb5 = nullptr;
    QSpinBox* edtGetProduct = nullptr;
    QPushButton* btn15 = nullptr;
    QPlainTextEdit* mmoPostStatus = nullptr;
    QPushButton* btn18 = nullptr;
    QPlainTextEdit* mmoXJc = nullptr;
    QPlainTextEdit* mmoWZL = nullptr;
    QPushButton* btn16 = nullptr;
    QPushButton* btn17 = nullptr;
    QPushButton* btnCheckUpdate = nullptr;
    TAccountPanel* pnlUser = nullptr;
    QComboBox* cbbSaveGroup = nullptr;
    QComboBox* cbbGrp = nullptr;
    QTimer* tmr1 = nullptr;
    QSystemTrayIcon* bstrycn1 = nullptr;
    QMenu* popmnu6 = nullptr;
    QMenu* popmnugroup = nullptr;
    QMenu* popmnu1 = nullptr;
    QMenu* popmnu2 = nullptr;
    QMenu* popmnu3 = nullptr;
    QMenu* popmnu5 = nullptr;
    TRunProgressBar* pbBrowser = nullptr;
    TRunProgressBar* pbCollect = nullptr;
    TRunProgressBar* pbPost = nullptr;
};
