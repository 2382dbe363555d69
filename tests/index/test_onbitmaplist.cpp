/*
 * Tests OnBitmapList, an index from names to numeric ids, through add, search, remove and clear,
 * and through the static filter that turns matched records into the ids list. A search fills the
 * caller's BitmapSearch with records, each holding an id, the stored name's stem count and the
 * matched stem's ordinal. filter sorts those records by descending id and ordinal, applies the
 * rule for multi-stem queries, and appends the result after any compressed hits already in ids.
 * Writers and searches take turns through the index's lock queue. The last tests hold read locks
 * to show that a writer waits for earlier searches and that a later search waits for the writer.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/Variants.h"
#include "index/BitmapNameList.h"
#include "index/OnBitmapList.h"
#include "index/StorageStats.h"
#include "index/qsScopedLock.h"
#include "runtime/pxexcept.h"
#include "test_bitmap_names.h"

using namespace onomix::questor;
using bitmaptest::field;
using bitmaptest::fieldSearch;
using bitmaptest::organisation;
using bitmaptest::person;

namespace {

typedef std::vector<unsigned> Ids;

// Builds a matched record from the stored id, its name's stem count and the ordinal of the stem
// that matched, both narrowed to uint8_t.
BitmapIdInfo rec(uint32_t id, int stems, int ordinal) {
    return BitmapIdInfo{id, static_cast<uint8_t>(stems), static_cast<uint8_t>(ordinal)};
}

// Prepares four fields alike; threshold and doCompressed are passed to every one of them.
BitmapSearch prepared(double threshold = 0.8, bool doCompressed = false) {
    BitmapSearch s;
    for (int i = 0; i < 4; ++i) s.fields[i] = fieldSearch(3, threshold, doCompressed);
    return s;
}

struct OnIndex : ::testing::Test {
    Variants variants;
    StorageStats stats;
    // The index counts its keys and ids in stats under onIndexKey and onIndexId.
    OnBitmapList index{&variants, true, stats, onIndexKey, onIndexId};

    // Searches with no second name and returns the ids the search leaves in s.ids.
    Ids search(const PackedName& name, double threshold = 0.8, bool doCompressed = false) {
        BitmapSearch s = prepared(threshold, doCompressed);
        index.search(name, PackedName(), false, s);
        return s.ids;
    }
};

}  // namespace

TEST(OnFilter, StemRuleTable) {
    struct Case {
        const char* what;
        int queryStems;
        std::vector<BitmapIdInfo> records;
        Ids expected;
    };
    // A multi-stem query keeps a multi-stem stored name only when two different ordinals of it
    // matched, and then emits its id once; a one-stem query emits every record.
    const Case cases[] = {
        {"one-stem query: every record, by descending id",
         1,
         {rec(3, 2, 0), rec(9, 3, 1), rec(3, 2, 1), rec(9, 3, 1)},
         {9, 9, 3, 3}},
        {"stem count 0 counts as one", 0, {rec(4, 3, 1), rec(4, 3, 1)}, {4, 4}},
        {"three stems against three, second stem only (twice): dropped", 3, {rec(7, 3, 1), rec(7, 3, 1)}, {}},
        {"three stems against three, first and third: kept once", 3, {rec(7, 3, 2), rec(7, 3, 0), rec(7, 3, 0)}, {7}},
        {"stored name of one stem matched once: kept", 3, {rec(5, 1, 0)}, {5}},
        {"unknown stored name (stems 0): kept", 2, {rec(6, 0, 0)}, {6}},
        {"groups by descending id", 2, {rec(1, 2, 0), rec(8, 2, 1), rec(1, 2, 1), rec(8, 2, 0), rec(4, 4, 3)}, {8, 1}},
    };
    for (const Case& c : cases) {
        BitmapSearch s = prepared();
        s.ids = {42};  // the compressed hits come first
        s.fields[0].stems = static_cast<uint8_t>(c.queryStems);
        s.fields[0].idInfos = c.records;
        OnBitmapList::filter(s);
        Ids expected = {42};
        expected.insert(expected.end(), c.expected.begin(), c.expected.end());
        EXPECT_EQ(expected, s.ids) << c.what;
        // filter also leaves idInfos sorted by descending id and ordinal.
        EXPECT_TRUE(std::is_sorted(s.fields[0].idInfos.begin(), s.fields[0].idInfos.end(), sortBitmapInfoIdStem))
            << c.what;
    }
}

TEST(OnFilter, OrderingOfRecords) {
    // The order is descending id first, then descending ordinal: 9 comes before 3, and within id 3
    // ordinal 5 comes before 2.
    EXPECT_TRUE(sortBitmapInfoIdStem(rec(9, 1, 0), rec(3, 1, 5)));
    EXPECT_FALSE(sortBitmapInfoIdStem(rec(3, 1, 5), rec(9, 1, 0)));
    EXPECT_TRUE(sortBitmapInfoIdStem(rec(3, 1, 5), rec(3, 1, 2)));
    EXPECT_FALSE(sortBitmapInfoIdStem(rec(3, 1, 2), rec(3, 9, 2)));             // stem count plays no part
    EXPECT_TRUE(sortBitmapInfoIdStem(rec(0x80000000u, 1, 0), rec(1, 1, 200)));  // compared unsigned
}

TEST_F(OnIndex, MultiStemQueryNeedsTwoDifferentStemsOfAMultiStemName) {
    index.add(organisation("XRAY BRAVO ZULU"), PackedName(), false, 1);       // second stem only
    index.add(organisation("ALPHA YANKEE CHARLIE"), PackedName(), false, 2);  // first and third
    index.add(organisation("BRAVO"), PackedName(), false, 3);                 // one stem
    index.add(organisation("BRAVO BRAVO KILO"), PackedName(), false, 4);      // two stems of one signature
    // The query has three stems: 1 matched only BRAVO and is dropped, while 4 matched BRAVO at two
    // positions and is kept once.
    EXPECT_EQ(Ids({4, 3, 2}), search(organisation("ALPHA BRAVO CHARLIE")));
    // A one-stem query keeps every record.
    EXPECT_EQ(Ids({4, 4, 3, 1}), search(organisation("BRAVO")));
}

TEST_F(OnIndex, CompressedHitsComeFirstInTheirOrder) {
    index.add(organisation("ACME CORP"), PackedName(), false, 1);
    index.add(organisation("ACME"), PackedName(), false, 2);
    // ACMECORP matches only the compressed key of ACME CORP; ACME matches
    // the stem key ACME of both names.
    EXPECT_EQ(Ids({1}), search(organisation("ACMECORP"), 0.95, true));
    EXPECT_EQ(Ids({2, 2, 1}), search(organisation("ACME"), 0.95, true));
}

TEST_F(OnIndex, SearchSetsTheQueryStemCountFromTheWholeNameField) {
    index.add(organisation("ALPHA BRAVO"), PackedName(), false, 1);
    BitmapSearch s = prepared();
    // field builds the name field directly; search counts its stems itself and stores 2 in the
    // first field.
    index.search(organisation(field(3, "THE ALPHA CHARLIE", 0, FIELD_KNOWN, {9, 1, 1})), PackedName(), false, s);
    EXPECT_EQ(2, s.fields[0].stems);
    EXPECT_EQ(Ids(), s.ids);  // ALPHA alone is not enough for two stems
    s = prepared();
    index.search(person("ALPHA", "BRAVO"), PackedName(), false, s);  // a person in organisation form
    EXPECT_EQ(2, s.fields[0].stems);
    EXPECT_EQ(Ids({1}), s.ids);
}

TEST_F(OnIndex, RemoveByIdAloneAndClear) {
    index.add(organisation("ACME WIDGETS"), PackedName(), false, 1);
    index.add(organisation("ACME GADGETS"), PackedName(), false, 2);
    // remove needs only the id; the names passed are empty.
    index.remove(1, PackedName(), PackedName(), false);
    EXPECT_EQ(Ids({2}), search(organisation("ACME WIDGETS GADGETS")));
    // clear after a reserve still leaves no hits, no key figures and no stem keys.
    index.reserve(5);
    index.clear();
    EXPECT_EQ(Ids(), search(organisation("ACME")));
    EXPECT_EQ(0u, stats.activeCount(onIndexKey));
    EXPECT_TRUE(index.names().stemKeys().empty());
}

TEST_F(OnIndex, DumpWritesOneLinePerRecord) {
    ::testing::internal::CaptureStdout();
    // dump prints to stdout one id,stems,ordinal line per record, with the narrow fields as
    // numbers.
    index.dump({rec(12, 3, 2), rec(7, 1, 0), rec(4000000000u, 255, 31)});
    EXPECT_EQ("12,3,2\n7,1,0\n4000000000,255,31\n", ::testing::internal::GetCapturedStdout());
}

TEST_F(OnIndex, WriterWaitsForEarlierSearchesAndALaterSearchWaitsForTheWriter) {
    index.add(organisation("ACME"), PackedName(), false, 1);
    qsLockQueue& queue = index.lockQueue();
    // Two read locks held in the queue stand for searches in progress, and a search still runs
    // beside them.
    auto s1 = std::make_unique<qsScopedLock>(queue, false);
    auto s2 = std::make_unique<qsScopedLock>(queue, false);
    EXPECT_EQ(Ids({1}), search(organisation("ACME")));  // searches run together

    std::atomic<bool> removed(false);
    // The writer queues behind both read locks as the third entry and blocks.
    std::thread writer([&] {
        index.remove(1, PackedName(), PackedName(), false);
        removed = true;
    });
    while (queue.size() < 3) usleep(200);
    std::atomic<bool> searched(false);
    Ids later = {99};
    std::thread reader([&] {
        later = search(organisation("ACME"));
        searched = true;
    });
    while (queue.size() < 4) usleep(200);
    usleep(20000);
    EXPECT_FALSE(removed);
    EXPECT_FALSE(searched);
    // Releasing the read locks lets the writer remove id 1, and only after that does the reader
    // search.
    s1.reset();
    s2.reset();
    writer.join();
    reader.join();
    EXPECT_EQ(Ids(), later);  // it ran after the removal
    // Every entry leaves the queue when its lock ends.
    EXPECT_EQ(0u, queue.size());
}

TEST_F(OnIndex, FailedSearchLeavesTheQueueEmpty) {
    index.add(organisation("ACME"), PackedName(), false, 1);
    BitmapSearch s = prepared();
    // A search that throws, whether on AC!ME or on an empty name, still takes its entry out of the
    // queue.
    EXPECT_THROW(index.search(organisation("AC!ME"), PackedName(), false, s), onomix::Exception);
    EXPECT_EQ(0u, index.lockQueue().size());
    s = prepared();
    EXPECT_THROW(index.search(PackedName(), PackedName(), false, s), onomix::Exception);
    EXPECT_EQ(0u, index.lockQueue().size());
    // Later adds and searches are not blocked.
    index.add(organisation("BETA"), PackedName(), false, 2);
    EXPECT_EQ(Ids({2}), search(organisation("BETA")));
}

TEST_F(OnIndex, ConcurrentSearchesAndChangesStayConsistent) {
    // Ten names, STABLE 0 to 9, that the writer never touches.
    for (unsigned i = 0; i < 10; ++i) index.add(organisation("STABLE " + std::to_string(i)), PackedName(), false, i);
    std::atomic<bool> stop(false);
    std::atomic<unsigned> misses(0);
    std::vector<std::thread> threads;
    for (unsigned r = 0; r < 3; ++r) {
        threads.emplace_back([&, r] {
            // Each reader runs until the writer is done and it has made at least 20 searches.
            for (unsigned n = 0; !stop || n < 20; ++n) {
                const unsigned i = (n + r) % 10;
                // With the threshold at 1.0, a stable id missing from its own search counts as a
                // miss.
                BitmapSearch s = prepared(1.0);
                index.search(organisation("STABLE " + std::to_string(i)), PackedName(), false, s);
                if (std::find(s.ids.begin(), s.ids.end(), i) == s.ids.end()) ++misses;
            }
        });
    }
    // Meanwhile 40 MOVING names are added as ids 100 to 139, and each odd one is removed straight
    // after.
    std::thread writer([&] {
        for (unsigned k = 0; k < 40; ++k) {
            index.add(organisation("MOVING " + std::to_string(k)), PackedName(), false, 100 + k);
            if (k % 2) index.remove(100 + k, PackedName(), PackedName(), false);
        }
    });
    writer.join();
    stop = true;
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(0u, misses.load());
    // Afterwards only the even k are still found.
    for (unsigned k = 0; k < 40; ++k) {
        const Ids found = search(organisation("MOVING " + std::to_string(k)), 1.0);
        EXPECT_EQ(k % 2 == 0, std::find(found.begin(), found.end(), 100 + k) != found.end()) << k;
    }
}
