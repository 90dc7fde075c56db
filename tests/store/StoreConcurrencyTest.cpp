#include <atomic>
#include <thread>
#include <vector>

#include "store/Articles.h"
#include "store/PostingMarks.h"
#include "store/StoreError.h"
#include "tests/store/StoreFixture.h"

namespace {

using StoreConcurrency = StoreFixture;

// Thirty posting tasks insert posting marks at once, each on its own connection, while the
// window thread keeps reading: every insert lands, none fails for a locked store.
TEST_F(StoreConcurrency, ThirtyTaskConnectionsInsertWithoutLoss) {
    constexpr int kThreads = 30;
    constexpr int kInserts = 200;
    Groups::All(*store);  // the window thread's connection exists first, as in the program
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &failures] {
            try {
                TStore connection;
                // A posting task reads before it writes.
                Articles::Unposted(connection, t, 5, true);
                for (int i = 0; i < kInserts; ++i) {
                    PostingMarks::Mark(connection, i, t);
                }
            } catch (const StoreError& e) {
                ADD_FAILURE() << e.what();
                ++failures;
            }
        });
    }
    int reads = 0;
    while (PostingMarks::Count(*store) < kThreads * kInserts && failures == 0 && reads < 100000) {
        ++reads;
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(PostingMarks::Count(*store), kThreads * kInserts);
    EXPECT_EQ(PostingMarks::Of(*store, 7).size(), kInserts);
}

}  // namespace
