// The searcher base: what a new searcher holds, and the done handshake
// between the thread that runs a searcher and the thread that waits for it.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "service/searcher.h"

using namespace onomix;

namespace {

// Records that it ran; finds one match.
class CountingSearcher : public Searcher {
public:
    CountingSearcher(const CompParmsOverrides& o)
        : Searcher(7, "people", o, 0.5, BOTHSET, -1, 80, PERSONALSET, "SMITH", "JOHN", "JOHN SMITH", 1, 4, 0, "Smith",
                   "John", 1) {}
    void search() override {
        ++runs;
        MatchedName m;
        m.nameId = "1";
        results.push_back(m);
    }
    std::atomic<int> runs{0};
};

}  // namespace

TEST(SearchSearcher, NewSearcherHoldsItsArgumentsAndNothingElse) {
    CompParmsOverrides overrides;
    overrides.snOverrides[L"FIELD_THRESH"] = L"0.5";
    CountingSearcher s(overrides);
    EXPECT_FALSE(s.done);
    EXPECT_FALSE(s.isDone());
    EXPECT_TRUE(s.error.empty());
    EXPECT_TRUE(s.results.empty());
    EXPECT_EQ(s.target, nullptr);
    // Same-typed neighbours are where arguments get swapped.
    EXPECT_EQ(s.queryId, 7);
    EXPECT_EQ(s.datalistName, "people");
    EXPECT_EQ(&s.overrides, &overrides);  // the caller's maps, not a copy
    EXPECT_EQ(s.altScoreFactor, 0.5);
    EXPECT_EQ(s.categories, BOTHSET);
    EXPECT_EQ(s.maxResults, -1);
    EXPECT_EQ(s.threshold, 80);
    EXPECT_EQ(s.queryCategory, PERSONALSET);
    EXPECT_EQ(s.surname, "SMITH");
    EXPECT_EQ(s.givenName, "JOHN");
    EXPECT_EQ(s.fullName, "JOHN SMITH");
    EXPECT_EQ(s.surnameCulture, 1);
    EXPECT_EQ(s.givenNameCulture, 4);
    EXPECT_EQ(s.orgCulture, 0);
    EXPECT_EQ(s.originalSurname, "Smith");
    EXPECT_EQ(s.originalGivenName, "John");
    EXPECT_EQ(s.scriptType, 1);
}

TEST(SearchSearcher, WaiterWakesWhenAnotherThreadMarksDone) {
    CompParmsOverrides o;
    CountingSearcher s(o);
    std::atomic<bool> waiting{false}, woke{false};
    std::thread waiter([&] {
        waiting = true;
        s.waitUntilDone();
        woke = true;
    });
    while (!waiting) std::this_thread::yield();
    // The waiter must still be blocked: nothing has run yet.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(woke);
    std::thread worker([&] {
        s.search();
        s.markDone();
    });
    worker.join();
    waiter.join();
    EXPECT_TRUE(woke);
    EXPECT_EQ(s.runs, 1);
    // What the worker wrote before done is visible to the waiter after it.
    ASSERT_EQ(s.results.size(), 1u);
    EXPECT_EQ(s.results[0].nameId, "1");
}

TEST(SearchSearcher, WaitingAfterDoneReturnsAtOnce) {
    CompParmsOverrides o;
    CountingSearcher s(o);
    s.markDone();
    s.waitUntilDone();  // would block for ever if the flag were not re-tested first
    EXPECT_TRUE(s.isDone());
}
