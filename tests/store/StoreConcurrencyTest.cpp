#include <atomic>
#include <thread>
#include <vector>

#include "store/StoreError.h"
#include "tests/store/StoreFixture.h"

namespace {

using StoreConcurrency = StoreFixture;

// Thirty posting tasks insert posting marks at once, each on its own connection, while the
// window thread keeps reading: every insert lands, none fails for a locked store.
TEST_F(StoreConcurrency, ThirtyTaskConnectionsInsertWithoutLoss) {
    constexpr int kThreads = 30;
    constexpr int kInserts = 200;
    Exec("SELECT 1");  // the shared connection exists first, as in the program
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &failures] {
            try {
                TTaskConnection connection;
                // A posting task reads before it writes.
                connection.qry1.Clear();
                connection.qry1.Add(Sql::UnpostedArticles(5, t, true));
                connection.qry1.Open();
                for (int i = 0; i < kInserts; ++i) {
                    connection.qry2.Clear();
                    connection.qry2.Add(Sql::MarkPosted(i, t));
                    connection.qry2.ExecSQL();
                }
            } catch (const StoreError& e) {
                ADD_FAILURE() << e.what();
                ++failures;
            }
        });
    }
    int reads = 0;
    while (Count("Q_AUMapping") < kThreads * kInserts && failures == 0 && reads < 100000) {
        ++reads;
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(Count("Q_AUMapping"), kThreads * kInserts);
    EXPECT_EQ(Count("Q_AUMapping", "UId = 7"), kInserts);
}

}  // namespace
