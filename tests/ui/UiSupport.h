#pragma once

#include <gtest/gtest.h>

#include <QStringList>
#include <deque>
#include <memory>

#include "sites/SitesServer.h"
#include "store/dm.h"
#include "tests/support/TestSupport.h"
#include "ui/frmMain.h"

// The stand-in sites every window test shares.
SitesServer& UiSites();

// Adds a group as the tree's "添加分组" stores it; returns its GId.
inline qint64 Group(TDM1& dm, const QString& name) {
    dm.qry1.Clear();
    dm.qry1.Add("INSERT INTO Q_TaokeGroup(GName)VALUES(:gname)");
    dm.qry1.SetParam("gname", name);
    dm.qry1.ExecSQL();
    return dm.qry1.LastInsertId();
}

// A main window on a fresh data folder whose message boxes are answered from a script and
// recorded.
class WindowTest : public ::testing::Test {
  protected:
    void SetUp() override {}

    // Creates the window; prepare runs on the empty store before the start-up loaders.
    void Open(const std::function<void(TDM1&)>& prepare = nullptr) {
        if (prepare) {
            TDM1 dm;
            prepare(dm);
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

    static void Exec(TDM1& dm, const QString& sql) {
        dm.qry1.Clear();
        dm.qry1.Add(sql);
        dm.qry1.ExecSQL();
    }

    int Errors() const { return static_cast<int>(Messages.filter("error: ").size()); }

    TempDataFolder folder;
    std::unique_ptr<TForm1> window;
    QStringList Messages;
    std::deque<bool> Answers;
};
