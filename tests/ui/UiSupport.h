#pragma once

#include <gtest/gtest.h>

#include <QStringList>
#include <deque>
#include <memory>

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
#include "ui/frmMain.h"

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
    void Open(const std::function<void(TStore&)>& prepare = nullptr) {
        if (prepare) {
            TStore store;
            prepare(store);
        }
        window = std::make_unique<TForm1>();
        window->MessageHook = [this](const QString& kind, const QString& text) {
            Messages << kind + ": " + text;
            if (kind != "ask" || Answers.empty()) {
                return true;
            }
            const bool answer = Answers.front();
            Answers.pop_front();
            return answer;
        };
        window->Startup();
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
    std::unique_ptr<TForm1> window;
    QStringList Messages;
    std::deque<bool> Answers;
};
