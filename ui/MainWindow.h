#pragma once

#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

#include "engine/Window.h"
#include "ui/TabHost.h"

class QMessageBox;
class QTabWidget;
class TAboutTab;
class TAccountPanel;
class TBrowserTab;
class TCodesTab;
class TCollectionTab;
class TGroupTree;
class TProductsTab;
class TPublishingTab;
class TRulesTab;
class TSettingsTab;
class TStore;

// The main window: the group tree beside the tabs, the tray icon, the window's size and the
// tabs' settings between starts, and closing. Each tab is a widget of its own (ui/tabs/) that
// asks this window (TTabHost) for the workspace, dialogs and the listed group; the workspace
// holds the store and the runs. It is the window of every run (TWindow): messages and the logs
// of the tabs. Window thread only.
class TMainWindow : public QMainWindow, public TWindow, public TTabHost {
    Q_OBJECT
  public:
    explicit TMainWindow(QWidget* parent = nullptr);
    ~TMainWindow() override;

    // When the start loads the store's lists, the word libraries and the tabs' settings.
    enum class TStartOrder {
        AllAtOnce,
        // When the window opens on the browser, its page comes first: the rest is loaded a
        // moment after the page has loaded, once another tab is chosen, or once
        // PageFirstBoundMs have passed.
        PageFirst,
    };
    static constexpr int kPageFirstBoundMs = 500;
    // How long a page-first start waits for the page at most (tests lengthen or shorten it).
    int PageFirstBoundMs = kPageFirstBoundMs;
    // Opens the browser's log-in page and loads what the window shows.
    void Startup(TStartOrder order = TStartOrder::AllAtOnce);
    // Startup's rest has begun: the other tabs are built (RestLoaded says when the lists, the
    // libraries and the settings are loaded too).
    bool StartupLoaded() const { return m_loaded; }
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
    using TWindow::ShowSystemError;

    // TTabHost
    TWorkspace* Workspace() const override { return m_workspace.get(); }
    TWindow& Window() override { return *this; }
    bool Closing() const override { return m_closing; }
    void Guarded(const std::function<void(TWorkspace&)>& action) override;
    bool RunDialog(TEditorDialog& dialog) override;
    void EnterWait() override { ++m_nested; }
    void LeaveWait() override { --m_nested; }
    void ShowTab(TTab tab) override;
    void OpenAccounts() override;
    qint64 ListedGroup() const override { return m_listed; }
    qint64 SelectedGroup() const override;
    void ShowLists(qint64 group, int lists) override;
    void FollowRun(qint64 group) override;

    TTab CurrentTab() const;
    // The log of the tab on show: where a command's error text goes.
    TLog CurrentLog() const;
    // The workspace's store; null once the window has closed.
    TStore* Store() const;

    // Runs on the store before the start loads the lists (the demo's samples).
    std::function<void(TStore& store)> BeforeLists;
    // Tests act between two steps of a long loop here (a feed, a report handler, generation).
    std::function<void()> EventsHook;
    // Replaces the message boxes (tests answer them from a script): kind is "info", "ask" or
    // "error"; the answer counts for "ask" only.
    std::function<bool(const QString& kind, const QString& text)> MessageHook;
    // Tests drive an open editor dialog here instead of running it modally; the dialog's result
    // (saved or closed) counts as usual.
    std::function<void(TEditorDialog& dialog)> DialogHook;

  signals:
    // Startup's rest has run.
    void RestLoaded();
    // The window has closed and released the browser and the store.
    void Closed();

  protected:
    // Closing stops every run; while a run, a handler, a feed or a message box is still busy
    // the window only hides, and closes once they have settled.
    void closeEvent(QCloseEvent* event) override;

  private:
    void AddTabs();
    // What the first screen does not show, once: the tabs but the browser's, and the accounts'
    // panel.
    void BuildHidden();
    void BuildTray();
    // Startup's rest, once: the other tabs, the store's lists, the word libraries and the tabs'
    // settings.
    void LoadRest();
    // Loads the tree, the selectors and the rules; false when the store cannot be reached.
    bool LoadStore();
    // Something of the window is on the stack under the event loop: a run, a handler, a feed,
    // a message box, a dialog or a wait.
    bool Busy() const;
    void Release();
    // A message box of the window; closing the window answers it with escape.
    int RunMessageBox(int icon, const QString& text, int buttons);
    // The window's control of that name, not one of a dialog over it.
    QWidget* Control(const char* name) const;
    // Answers from MessageHook when tests set one.
    std::optional<bool> Hooked(const QString& kind, const QString& text);
    // The tabs' run settings, the tab shown and the listed group between starts.
    void SaveWindowState();
    void RestoreWindowState();

    std::unique_ptr<TWorkspace> m_workspace;
    TGroupTree* m_tree = nullptr;
    QTabWidget* m_tabs = nullptr;
    TAccountPanel* m_accounts = nullptr;
    TProductsTab* m_products = nullptr;
    TBrowserTab* m_browser = nullptr;
    TCodesTab* m_codes = nullptr;
    TRulesTab* m_rules = nullptr;
    TCollectionTab* m_collection = nullptr;
    TPublishingTab* m_publishing = nullptr;
    TSettingsTab* m_settings = nullptr;
    TAboutTab* m_about = nullptr;
    QPointer<QMessageBox> m_openBox;
    int m_nested = 0;  // waits and event loops of the window's own that are running
    bool m_closing = false;
    bool m_loaded = false;    // Startup's rest has begun
    bool m_restored = false;  // the tabs' settings of the last start are on show
    qint64 m_listed = 0;      // the group whose lists are shown
};
