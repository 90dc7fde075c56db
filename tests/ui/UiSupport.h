#pragma once

#include <gtest/gtest.h>

#include <QStringList>
#include <deque>
#include <memory>
#include <stdexcept>
#include <string>

#include "sites/SitesServer.h"
#include "store/Accounts.h"
#include "store/Articles.h"
#include "store/Codes.h"
#include "store/Groups.h"
#include "store/Products.h"
#include "store/Rules.h"
#include "store/Settings.h"
#include "store/Store.h"
#include "tests/support/TestSupport.h"
#include "ui/GroupTree.h"
#include "ui/MainWindow.h"
#include "ui/tabs/AboutTab.h"
#include "ui/tabs/BrowserTab.h"
#include "ui/tabs/CodesTab.h"
#include "ui/tabs/CollectionTab.h"
#include "ui/tabs/ProductsTab.h"
#include "ui/tabs/PublishingTab.h"
#include "ui/tabs/RulesTab.h"
#include "ui/tabs/SettingsTab.h"
#include "workspace/Workspace.h"

// The window's control of that name and kind, as a user finds it on screen; a missing one fails
// the test.
template <class T>
T* Find(const QObject* parent, const char* name) {
    T* found = parent->findChild<T*>(QString::fromUtf8(name));
    if (found == nullptr) {
        throw std::runtime_error(std::string("no control named ") + name);
    }
    return found;
}
template <class T, class Parent>
T* Find(const std::unique_ptr<Parent>& parent, const char* name) {
    return Find<T>(parent.get(), name);
}

// The window's tab of that kind.
template <class T>
T* Tab(const QObject* window) {
    T* tab = window->findChild<T*>();
    if (tab == nullptr) {
        throw std::runtime_error("no such tab");
    }
    return tab;
}
template <class T, class Parent>
T* Tab(const std::unique_ptr<Parent>& window) {
    return Tab<T>(window.get());
}

// The stand-in sites every window test shares.
SitesServer& UiSites();

// Adds a group as the tree's "添加分组" stores it; returns its GId.
inline qint64 Group(TStore& store, const QString& name) {
    return Groups::Add(store, name).value_or(0);
}

// A main window on a fresh data folder whose message boxes are answered from a script and
// recorded.
class WindowTest : public ::testing::Test {
  protected:
    void SetUp() override {}

    // Creates the window; prepare runs on the empty store before the start-up loaders.
    void Open(const std::function<void(TStore&)>& prepare = nullptr,
              TMainWindow::TStartOrder order = TMainWindow::TStartOrder::AllAtOnce) {
        if (prepare) {
            TStore store;
            prepare(store);
        }
        window = std::make_unique<TMainWindow>();
        window->MessageHook = [this](const QString& kind, const QString& text) {
            Messages << kind + ": " + text;
            if (kind != "ask" || Answers.empty()) {
                return true;
            }
            const bool answer = Answers.front();
            Answers.pop_front();
            return answer;
        };
        window->PageFirstBoundMs = PageFirstBoundMs;
        window->Startup(order);
        window->resize(1200, 760);
        window->show();
    }

    void TearDown() override {
        if (window) {
            // A window that is still busy hides and closes once it has settled.
            window->close();
            PumpUntil([&] { return window->Store() == nullptr; }, 10000);
            window.reset();
        }
    }

    int Errors() const { return static_cast<int>(Messages.filter("error: ").size()); }

    TempDataFolder folder;
    // A page-first start waits this long for its page: a cold browser on a busy machine takes
    // its time, and a test of the bound shortens it.
    int PageFirstBoundMs = 60000;
    std::unique_ptr<TMainWindow> window;
    QStringList Messages;
    std::deque<bool> Answers;
};
