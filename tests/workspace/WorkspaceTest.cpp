// The workspace: what the window and veltro-cli stop through, on real runs against the stand-in
// sites.
#include <gtest/gtest.h>

#include "collect/CollectRun.h"
#include "engine/OutsideHosts.h"
#include "engine/ThreadTask.h"
#include "sites/SitesServer.h"
#include "store/Articles.h"
#include "store/Groups.h"
#include "store/Rules.h"
#include "store/Statement.h"
#include "tests/support/RecordingWindow.h"
#include "tests/support/TestSupport.h"
#include "workspace/Workspace.h"

namespace {

class Workspace : public ::testing::Test {
  protected:
    void SetUp() override {
        AddAllServices(sites);
        ASSERT_GT(sites.Start(), 0);
        ASSERT_TRUE(OutsideHosts::SetRoute(QString::fromStdString(sites.HostPort())));
        workspace = std::make_unique<TWorkspace>(window);
        window.Attach(workspace->Collect());
        group = Groups::Add(workspace->Store(), "g").value_or(0);
    }
    void TearDown() override {
        sites.SetSetting("soso.slowms", "1500");
        workspace.reset();
        OutsideHosts::SetRoute("");
    }

    TempDataFolder folder;
    SitesServer sites;
    RecordingWindow window;
    std::unique_ptr<TWorkspace> workspace;
    qint64 group = 0;
};

// Stopping everything while the collection's workers wait on slow article pages: settled comes
// once, after the run has ended and nothing of it is on the stack; what was cut short stays
// unprocessed for the next run.
TEST_F(Workspace, StopAllThenWaitsUntilTheRunsHaveSettled) {
    sites.SetSetting("soso.slowms", "20000");
    {
        TTransaction seeding(workspace->Store());
        for (int i = 0; i < 40; ++i) {
            Articles::Add(workspace->Store(), group, QString("a%1").arg(i),
                          QString("http://blog.soso.com/qz/article.htm?k=6f6c64&p=9&i=%1").arg(i));
        }
        seeding.Commit();
    }
    TCollectRun& run = workspace->Collect();
    run.Start({"连衣裙", 1, 1, group, true});
    ASSERT_TRUE(PumpUntil([&] { return sites.RequestCount() > 10; }));
    ASSERT_TRUE(workspace->Busy());
    int settled = 0;
    bool runningAtSettle = true;
    workspace->StopAllThen(nullptr, [&] {
        ++settled;
        runningAtSettle = workspace->Busy();
    });
    EXPECT_TRUE(run.StopRequested());
    ASSERT_TRUE(PumpUntil([&] { return settled > 0; }, 8000));
    EXPECT_EQ(settled, 1);
    EXPECT_FALSE(runningAtSettle);
    EXPECT_FALSE(run.Running());
    EXPECT_EQ(run.Result().End, TRunResult::TEnd::Stopped);
    EXPECT_FALSE(Articles::ToFetch(workspace->Store(), group).empty())
        << "the cut articles stay for the next run";
}

// The window's own waits count: settled waits for them too, and a workspace with nothing
// running settles at once.
TEST_F(Workspace, SettlingWaitsForWhatTheCallerCounts) {
    EXPECT_FALSE(workspace->Busy());
    bool waiting = true;
    int asked = 0;
    int settled = 0;
    workspace->StopAllThen(
        [&] {
            ++asked;
            return waiting;
        },
        [&] { ++settled; });
    // Asked three times while the caller still waits: not settled.
    ASSERT_TRUE(PumpUntil([&] { return asked >= 3; }));
    EXPECT_EQ(settled, 0);
    waiting = false;
    ASSERT_TRUE(PumpUntil([&] { return settled == 1; }));
}

// The groups and rules the selectors offer come from one read, in the store's order.
TEST_F(Workspace, ReloadsHandTheGroupsAndRulesToTheirListeners) {
    Groups::Add(workspace->Store(), "h");
    Rules::Add(workspace->Store(), "r", "<b>|ATitle|</b>");
    QStringList groups;
    QStringList rules;
    QObject::connect(workspace.get(), &TWorkspace::GroupsChanged,
                     [&](const QList<Groups::TGroupRow>& rows) {
                         for (const auto& row : rows) {
                             groups << row.GName;
                         }
                     });
    QObject::connect(workspace.get(), &TWorkspace::RulesChanged,
                     [&](const QList<Rules::TRuleRow>& rows) {
                         for (const auto& row : rows) {
                             rules << row.RName + "=" + row.RCode;
                         }
                     });
    workspace->ReloadGroups();
    workspace->ReloadRules();
    EXPECT_EQ(groups, QStringList({"g", "h"}));
    EXPECT_EQ(rules, QStringList({"r=<b>|ATitle|</b>"}));
}

}  // namespace
