#pragma once

#include <QtGlobal>
#include <functional>

#include "engine/Window.h"

class TEditorDialog;
class TWorkspace;

// The tabs of the main window, in their order.
enum class TTab { Products, Browser, Codes, Rules, Collection, Publishing, Settings, About };

// The record lists a group's change touches (bits).
namespace Lists {
constexpr int Products = 1;
constexpr int Codes = 2;
constexpr int Articles = 4;
constexpr int All = Products | Codes | Articles;
}  // namespace Lists

// What a tab asks of the main window around it: the workspace (null once closing has released
// it), the window's messages and logs, dialogs and waits that closing must wait for, the group
// the record lists hold, and the other tabs. The main window implements it. Window thread only.
class TTabHost {
  public:
    virtual ~TTabHost() = default;

    virtual TWorkspace* Workspace() const = 0;
    virtual TWindow& Window() = 0;
    // True from the first close request on.
    virtual bool Closing() const = 0;
    // Runs action on the workspace; an error it raises shows the general error message with its
    // own words in the log of the tab on show. Once the workspace is gone nothing runs.
    virtual void Guarded(const std::function<void(TWorkspace&)>& action) = 0;
    // Shows a prepared editor modally; true when it saved.
    virtual bool RunDialog(TEditorDialog& dialog) = 0;
    // A wait of a tab under the event loop (a log-in, a harvest's start) begins or ends: the
    // window counts it as busy, so a close meanwhile frees nothing under it.
    virtual void EnterWait() = 0;
    virtual void LeaveWait() = 0;

    virtual void ShowTab(TTab tab) = 0;
    virtual void OpenAccounts() = 0;

    // The group the record lists hold (0: none), and the tree's selected group.
    virtual qint64 ListedGroup() const = 0;
    virtual qint64 SelectedGroup() const = 0;
    // The lists (Lists bits) show the group's records; the tree marks the group.
    virtual void ShowLists(qint64 group, int lists) = 0;
    // A run that saved into group ended: the lists show it when they show no group, and reload
    // when they show it.
    virtual void FollowRun(qint64 group) = 0;
};

// A tab's wait, counted for as long as the scope lasts.
class TWaitScope {
  public:
    explicit TWaitScope(TTabHost& host) : m_host(host) { m_host.EnterWait(); }
    ~TWaitScope() { m_host.LeaveWait(); }
    TWaitScope(const TWaitScope&) = delete;
    TWaitScope& operator=(const TWaitScope&) = delete;

  private:
    TTabHost& m_host;
};
