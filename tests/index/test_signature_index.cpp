/*
 * Checks SignatureIndex, a map from 64-bit keys to 32-bit values, against a std::map reference
 * model. Scripted and random sequences of set and erase are applied to both, and expectSame
 * compares size, lookup and iteration after each step, or every 997th step in the random test.
 * Other tests cover capacity growth, the empty state, lookup errors, the reserved FreeSlot value,
 * and copy and move.
 */
#include "index/SignatureIndex.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <stdexcept>
#include <vector>

using namespace onomix::questor;

namespace {

// std::map does no probing or shifting, so its contents are the expected answer for any sequence
// of operations.
typedef std::map<uint64_t, uint32_t> Model;

// The index holds exactly the model's entries: each found by key, each
// iterated once, nothing else.
void expectSame(const Model& model, const SignatureIndex& index) {
    ASSERT_EQ(model.size(), index.size());
    EXPECT_EQ(model.empty(), index.empty());
    for (const auto& e : model) {
        const uint32_t* v = index.find(e.first);
        ASSERT_NE(nullptr, v) << e.first;
        EXPECT_EQ(e.second, *v) << e.first;
    }
    Model seen;
    // Each iterated key must be new to seen, so a slot visited twice fails here. Comparing seen
    // with model then catches entries that iteration skips or invents.
    for (const auto& e : index) EXPECT_TRUE(seen.emplace(e.first, e.second).second) << e.first;
    EXPECT_EQ(model, seen);
}

// One scripted step: insert calls set(key, value); otherwise it calls erase(key) and value is
// ignored.
struct Op {
    bool insert;
    uint64_t key;
    uint32_t value;
};

struct Case {
    const char* name;
    std::vector<Op> ops;
};

const uint64_t Max = UINT64_MAX;

}  // namespace

TEST(SignatureIndex, ScriptedInsertEraseSequencesKeepEveryEntryReachable) {
    const Case cases[] = {
        {"zero and max signatures", {{true, 0, 1}, {true, Max, 2}, {true, Max - 1, 3}}},
        {"replace keeps one entry", {{true, 0, 1}, {true, 0, 7}, {true, Max, 2}, {true, Max, 9}}},
        {"erase absent key changes nothing", {{true, 5, 1}, {false, 6, 0}, {false, 0, 0}, {false, Max, 0}}},
        {"erase zero then max", {{true, 0, 1}, {true, Max, 2}, {true, 3, 3}, {false, 0, 0}, {false, Max, 0}}},
        {"erase every entry of a full small table front to back",
         {{true, 1, 1},
          {true, 2, 2},
          {true, 3, 3},
          {true, 4, 4},
          {true, 5, 5},
          {true, 6, 6},
          {false, 1, 0},
          {false, 2, 0},
          {false, 3, 0},
          {false, 4, 0},
          {false, 5, 0}}},
        {"erase from the middle of the runs then reinsert",
         {{true, 10, 1},
          {true, 11, 2},
          {true, 12, 3},
          {true, 13, 4},
          {true, 14, 5},
          {true, 15, 6},
          {false, 13, 0},
          {false, 11, 0},
          {true, 13, 8},
          {false, 15, 0},
          {true, 11, 9}}},
        {"largest storable value", {{true, 42, SignatureIndex::FreeSlot - 1}, {true, 43, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SignatureIndex index;
        Model model;
        for (const Op& op : c.ops) {
            if (op.insert) {
                // set returns true only when the key was absent, so the expected result is read
                // from the model before the model is updated.
                EXPECT_EQ(model.count(op.key) == 0, index.set(op.key, op.value));
                model[op.key] = op.value;
            } else {
                EXPECT_EQ(model.erase(op.key) == 1, index.erase(op.key));
            }
            expectSame(model, index);
        }
    }
}

// Many adds and removes over a small key range keep the table dense with
// long probe runs, which is where backward shifting can lose an entry.
TEST(SignatureIndex, RandomAddsAndRemovesMatchAnOrderedMap) {
    for (uint64_t spread : {uint64_t(16), uint64_t(200), uint64_t(5000)}) {
        SCOPED_TRACE(spread);
        // Seeding with spread makes each run repeatable, so a failure reproduces with the same
        // sequence.
        std::mt19937_64 rng(spread);
        SignatureIndex index;
        Model model;
        for (int step = 0; step < 20000; ++step) {
            // Keys at both ends of the range as well as in the middle.
            uint64_t key = rng() % spread;
            // One key in four is mirrored to the top of the range; with spread 16, key 3 becomes
            // UINT64_MAX - 3.
            if (rng() % 4 == 0) key = Max - key;
            // About a third of steps erase and two thirds set, so the table keeps filling while
            // entries are also removed.
            if (rng() % 3 == 0) {
                EXPECT_EQ(model.erase(key) == 1, index.erase(key));
            } else {
                const uint32_t value = static_cast<uint32_t>(rng() % 1000000);
                EXPECT_EQ(model.count(key) == 0, index.set(key, value));
                model[key] = value;
            }
            // The full comparison runs only at steps 0, 997, 1994 and so on; the final check below
            // covers the end state.
            if (step % 997 == 0) expectSame(model, index);
        }
        expectSame(model, index);
        // Draining every key checks that each erase reports success and that the index ends empty.
        for (auto it = model.begin(); it != model.end();) {
            EXPECT_TRUE(index.erase(it->first));
            it = model.erase(it);
        }
        expectSame(model, index);
    }
}

TEST(SignatureIndex, EmptyIndexReservesNothingAndGrowsByDoubling) {
    SignatureIndex index;
    EXPECT_EQ(0u, index.capacity());
    EXPECT_EQ(nullptr, index.find(0));
    EXPECT_FALSE(index.erase(0));
    EXPECT_TRUE(index.begin() == index.end());
    size_t last = 0;
    for (uint32_t n = 1; n <= 1000; ++n) {
        index.set(n * 0x9E3779B97F4A7C15ULL, n);
        const size_t cap = index.capacity();
        ASSERT_EQ(0u, cap & (cap - 1)) << cap;      // a power of two
        // size*4 <= cap*3 is the three-quarter load bound without division, so capacity 2048
        // allows up to 1536 entries.
        ASSERT_LE(index.size() * 4, cap * 3) << n;  // at most three quarters full
        if (cap != last) {
            // Grows only when needed: the table before was too small for n.
            if (last) {
                // Growth at entry n means the old capacity could not hold n within the bound, so
                // n*4 must exceed last*3. For example, going from 1024 to 2048 happens at n 769,
                // since 769*4 = 3076 > 3072.
                ASSERT_GT(n * 4, last * 3) << n;
            }
            last = cap;
        }
    }
    // 1000 entries exceed 768, three quarters of 1024, but fit under 1536, so doubling stops at
    // 2048.
    EXPECT_EQ(2048u, index.capacity());
    index.clear();
    // clear releases the table instead of only emptying it, so capacity returns to zero.
    EXPECT_EQ(0u, index.capacity());
    EXPECT_TRUE(index.empty());
    EXPECT_EQ(0u, index.count(0x9E3779B97F4A7C15ULL));
}

TEST(SignatureIndex, LookupErrorsAndCopies) {
    SignatureIndex index;
    index.set(0, 4);
    index.set(Max, 5);
    EXPECT_EQ(4u, index.at(0));
    EXPECT_EQ(5u, index.at(Max));
    EXPECT_EQ(1u, index.count(Max));
    EXPECT_THROW(index.at(1), std::out_of_range);
    // The free-slot marker cannot be stored, and a refused value leaves the
    // entry as it was.
    EXPECT_THROW(index.set(0, SignatureIndex::FreeSlot), std::invalid_argument);
    EXPECT_EQ(4u, index.at(0));

    // The copy is changed afterwards to show that it has separate storage; the original keeps both
    // of its entries.
    SignatureIndex copy(index);
    copy.set(0, 9);
    copy.erase(Max);
    EXPECT_EQ(4u, index.at(0));
    EXPECT_EQ(5u, index.at(Max));
    expectSame(Model{{0, 9}}, copy);

    SignatureIndex moved(std::move(copy));
    expectSame(Model{{0, 9}}, moved);
    // copy was moved from above, so this checks that a moved-from index can be assigned to and
    // used again.
    copy = index;
    expectSame(Model{{0, 4}, {Max, 5}}, copy);
}
