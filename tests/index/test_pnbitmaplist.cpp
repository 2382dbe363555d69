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
#include "index/PnBitmapList.h"
#include "index/StorageStats.h"
#include "index/qsScopedLock.h"
#include "runtime/pxexcept.h"
#include "test_bitmap_names.h"

using namespace onomix::questor;
using bitmaptest::field;
using bitmaptest::fieldSearch;
using bitmaptest::person;
using onomix::questor::NameFieldInfo;

namespace {

typedef std::vector<unsigned> Ids;
typedef std::vector<uint32_t> Raw;

// Without compressed query keys, so that an id is found once per side.
BitmapSearch prepared(double threshold = 0.8) {
    BitmapSearch s;
    for (int i = 0; i < 4; ++i) s.fields[i] = fieldSearch(i % 2 == 0 ? 1 : 2, threshold, false);
    return s;
}

struct PnIndex : ::testing::Test {
    Variants variants;
    StorageStats stats;
    PnBitmapList index{&variants, true, true, stats, pnIndexKey, pnIndexId};

    Ids search(const PackedName& name, const PackedName& reg = PackedName(), bool hasReg = false,
               double threshold = 0.8) {
        BitmapSearch s = prepared(threshold);
        index.search(name, reg, hasReg, s);
        return s.ids;
    }
};

void waitForQueue(qsLockQueue& q, size_t n) {
    while (q.size() < n) usleep(200);
}

// Distinct letters-only words from a number: three syllables of five.
std::string word(unsigned n) {
    static const char* syllables[] = {"BA", "KE", "LI", "MO", "RU"};
    return std::string(syllables[n % 5]) + syllables[(n / 5) % 5] + syllables[(n / 25) % 5];
}

}  // namespace

TEST(PnIntersect, TableOfSides) {
    struct Case {
        Raw gn, sn, regGn, regSn;
        Ids expected;
    };
    const Case cases[] = {
        // The sides are the same size: the given-name side is sorted, the
        // surname ids probe it.
        {{7, 3, 7}, {3, 7, 9}, {}, {}, {3, 7}},
        // The surname side is smaller; a repeated given-name id stays repeated.
        {{5, 5, 8, 9}, {9, 5}, {}, {}, {5, 5, 9}},
        {{}, {1, 2}, {}, {}, {}},
        {{1, 2}, {}, {}, {}, {}},
        {{}, {4}, {4}, {}, {4}},        // the regularized ids join their side
        {{1}, {}, {}, {1, 1}, {1, 1}},  // the larger side probes, so its repeat stays
        {{1, 2, 3, 4, 5}, {0, 1, 2, 3, 4, 5, 6, 7}, {}, {}, {1, 2, 3, 4, 5}},
        {{4}, {9, 4, 1, 4}, {}, {}, {4, 4}},
        {{6, 2, 10, 4, 8}, {1, 3, 5, 7, 9, 11}, {}, {}, {}},
        {{2, 1}, {1, 2, 3}, {3}, {}, {1, 2, 3}},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        const Case& c = cases[i];
        BitmapSearch s = prepared();
        s.ids = {100};
        s.fields[0].ids = c.gn;
        s.fields[1].ids = c.sn;
        s.fields[2].ids = c.regGn;
        s.fields[3].ids = c.regSn;
        PnBitmapList::intersect(s);
        Ids expected = {100};
        expected.insert(expected.end(), c.expected.begin(), c.expected.end());
        EXPECT_EQ(expected, s.ids) << "case " << i;
    }
}

TEST(PnIntersect, SortsTheSmallerSideInPlace) {
    BitmapSearch s = prepared();
    s.fields[0].ids = {7, 3, 7};
    s.fields[1].ids = {3, 7, 9};
    PnBitmapList::intersect(s);
    EXPECT_EQ(Raw({3, 7, 7}), s.fields[0].ids);
    EXPECT_EQ(Raw({3, 7, 9}), s.fields[1].ids);
    s = prepared();
    s.fields[0].ids = {5, 5, 8, 9};
    s.fields[1].ids = {9, 5};
    PnBitmapList::intersect(s);
    EXPECT_EQ(Raw({5, 5, 8, 9}), s.fields[0].ids);
    EXPECT_EQ(Raw({5, 9}), s.fields[1].ids);
}

TEST(SSearch, RangesOfAnAscendingVector) {
    const std::vector<unsigned> ids = {1, 4, 6, 9};
    EXPECT_FALSE(s_search(ids, 4, 2, 2));
    EXPECT_FALSE(s_search(ids, 4, 3, 1));
    EXPECT_FALSE(s_search(std::vector<unsigned>(), 4, 0, 0));
    EXPECT_TRUE(s_search(ids, 6, 2, 3));
    EXPECT_FALSE(s_search(ids, 4, 2, 3));
    for (unsigned v : ids) EXPECT_TRUE(s_search(ids, v, 0, 4)) << v;
    for (unsigned v : {0u, 2u, 5u, 7u, 10u}) EXPECT_FALSE(s_search(ids, v, 0, 4)) << v;
    // A range past the end is cut at the end instead of read beyond it.
    EXPECT_FALSE(s_search(ids, 12, 0, 100));
    EXPECT_TRUE(s_search(ids, 9, 3, 100));
}

TEST_F(PnIndex, CandidatesMatchOnBothSides) {
    index.add(person("JOHN", "SMITH"), PackedName(), false, 1);
    index.add(person("JOHN", "BROWN"), PackedName(), false, 2);
    index.add(person("MARY", "SMITH"), PackedName(), false, 3);
    EXPECT_EQ(Ids({1}), search(person("JON", "SMITH")));
    EXPECT_EQ(Ids({2}), search(person("JOHN", "BROWN")));
    EXPECT_EQ(Ids(), search(person("MARY", "BROWN")));
    EXPECT_EQ(Ids(), search(person("PETER", "SMITH")));  // the given-name side is empty
    EXPECT_EQ(Ids(), search(person("JOHN", "MILLER")));  // the surname side is empty
}

TEST_F(PnIndex, RegularizedFormsJoinTheirSideOnlyWhenGiven) {
    // Stored as XAVER QUINN, regularized to JOHN SMITH.
    index.add(person("XAVER", "QUINN"), person("JOHN", "SMITH"), true, 5);
    EXPECT_EQ(Ids(), search(person("JOHN", "SMITH")));
    EXPECT_EQ(Ids({5}), search(person("JOHN", "SMITH"), person("JOHN", "SMITH"), true));
    // Given name found plainly, surname only in regularized form.
    EXPECT_EQ(Ids({5}), search(person("XAVER", "ZED"), person("ZED", "SMITH"), true));
    // Without the regularized form the regularized lists stay untouched.
    index.add(person("ANNA", "BLUM"), person("HANNA", "BLOOM"), false, 6);
    EXPECT_EQ(1u, index.regGivenNames().stemKeys().size());
    EXPECT_EQ(1u, index.regSurnames().stemKeys().size());
    index.remove(5, person("XAVER", "QUINN"), person("JOHN", "SMITH"), false);
    EXPECT_EQ(1u, index.regGivenNames().stemKeys().size());
    EXPECT_EQ(Ids({5}), search(person("JOHN", "SMITH"), person("JOHN", "SMITH"), true));
    index.remove(5, person("XAVER", "QUINN"), person("JOHN", "SMITH"), true);  // the plain lists hold it no more
    EXPECT_TRUE(index.regGivenNames().stemKeys().empty());
    EXPECT_EQ(Ids(), search(person("JOHN", "SMITH"), person("JOHN", "SMITH"), true));
    EXPECT_EQ(Ids({6}), search(person("ANNA", "BLUM")));
}

TEST_F(PnIndex, UnknownGivenNameIsACandidateOfEverySurnameMatch) {
    index.add(person(field(1, "", 0, FIELD_UNKNOWN), field(2, "SMITH")), PackedName(), false, 1);
    index.add(person("JOHN", "SMITH"), PackedName(), false, 2);
    EXPECT_EQ(Ids({1, 2}), search(person("JOHN", "SMITH")));
    EXPECT_EQ(Ids({1}), search(person("PETER", "SMITH")));
    EXPECT_EQ(Ids(), search(person("PETER", "JONES")));
}

// A query and its crossed reading searched in one walk: each gets the ids a
// search of its own returns, regularized forms included, and the borrowed
// working storage is left clear.
TEST_F(PnIndex, BothReadingsInOneWalkAsTwoSearches) {
    index.add(person("JOHN", "SMITH"), person("JOHN", "SMITH"), true, 1);
    index.add(person("SMITH", "JOHN"), person("SMITH", "JOHN"), true, 2);
    index.add(person("JON", "SMYTHE"), person("JON", "SMITH"), true, 3);
    index.add(person("MARY", "JOHNS"), PackedName(), false, 4);
    index.add(person(field(1, "", 0, FIELD_UNKNOWN), field(2, "SMITH")), PackedName(), false, 5);
    index.add(person(field(1, "SMITH"), field(2, "", 0, FIELD_UNKNOWN)), PackedName(), false, 6);
    struct Case {
        PackedName query, crossed, reg, crossedReg;
        bool hasReg;
    };
    const Case cases[] = {
        {person("JOHN", "SMITH"), person("SMITH", "JOHN"), PackedName(), PackedName(), false},
        {person("JOHN", "SMITH"), person("SMITH", "JOHN"), person("JOHN", "SMITH"), person("SMITH", "JOHN"), true},
        // Found in the other order through the regularized forms alone.
        {person("JON", "SMYTHE"), person("SMYTHE", "JON"), person("JON", "SMITH"), person("SMITH", "JON"), true},
        {person(field(1, "", 0, FIELD_UNKNOWN), field(2, "SMITH")),
         person(field(1, "SMITH"), field(2, "", 0, FIELD_UNKNOWN)), PackedName(), PackedName(), false},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        const Case& c = cases[i];
        const PackedName& reg = c.reg;
        const PackedName& crossedReg = c.crossedReg;
        BitmapSearch straight = prepared(0.6), crossed = prepared(0.6);
        straight.ids = {100};
        index.searchReadings(c.query, reg, c.crossed, crossedReg, c.hasReg, straight, crossed);
        Ids expected = {100};
        const Ids alone = search(c.query, reg, c.hasReg, 0.6);
        expected.insert(expected.end(), alone.begin(), alone.end());
        EXPECT_EQ(expected, straight.ids) << "case " << i;
        EXPECT_EQ(search(c.crossed, crossedReg, c.hasReg, 0.6), crossed.ids) << "case " << i;
        EXPECT_FALSE(crossed.ids.empty()) << "case " << i;
        EXPECT_TRUE(crossed.marks.empty() && crossed.scratch.empty()) << "case " << i;
        EXPECT_TRUE(std::all_of(straight.marks.begin(), straight.marks.end(), [](uint64_t w) { return w == 0; }));
    }
}

// The aligned reading's candidates: entries that two words of the query
// find, in whichever field list and from whichever query field, one of them
// close. An unknown field (the empty key every word matches) finds no word,
// and one word found in the plain and in the regularized lists, or in both
// fields of an entry, is one word.
TEST_F(PnIndex, AlignedCandidatesNeedTwoWordHitsOneOfThemClose) {
    const NameFieldInfo unknownGn = field(1, "", 0, FIELD_UNKNOWN), unknownSn = field(2, "", 0, FIELD_UNKNOWN);
    index.add(person("ABDUL", "WAHID"), PackedName(), false, 1);                    // both words elsewhere
    index.add(person("ABDUL", "SAMAD"), person("ABDUL", "SAMAD"), true, 2);         // one word, plain and regularized
    index.add(person(unknownGn, field(2, "WAHID NOORI")), PackedName(), false, 3);  // two words in one field
    index.add(person(field(1, "ABDUL"), unknownSn), PackedName(), false, 4);        // one word and the empty key
    index.add(person("ABDOL", "WAHED"), PackedName(), false, 5);                    // two near spellings
    index.add(person("SAMAD", "KHAN"), PackedName(), false, 6);                     // nothing
    index.add(person("NOORI", "ABDUL WAHID"), PackedName(), false, 7);              // the other way round
    index.add(person("NOORI", "NOORI"), PackedName(), false, 8);                    // one word in both fields
    // The sides of each candidate found: the given-name side 1, the
    // surname side 2.
    struct Case {
        double close, second;
        bool hasReg;
        Ids aligned;
        std::vector<uint8_t> sides;
    };
    const Case cases[] = {
        {0.95, 0.9, false, {1, 3, 7}, {3, 2, 3}},
        {0.95, 0.9, true, {1, 3, 7}, {3, 2, 3}},
        // Near spellings count once the thresholds come down to them.
        {0.6, 0.6, false, {1, 3, 5, 7}, {3, 2, 3, 3}},
    };
    const PackedName query = person("ABDUL WAHID", "NOORI"), crossed = person("NOORI", "ABDUL WAHID");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.close) + (c.hasReg ? " regularized" : ""));
        BitmapSearch straight = prepared(0.6), cross = prepared(0.6);
        for (BitmapSearch* s : {&straight, &cross}) {
            for (BitmapFieldSearch& f : s->fields) {
                f.alignedThreshold = c.close;
                f.alignedSecondThreshold = c.second;
            }
        }
        Ids aligned = {100};
        std::vector<uint8_t> sides = {9};
        index.searchReadings(query, c.hasReg ? query : PackedName(), crossed, c.hasReg ? crossed : PackedName(),
                             c.hasReg, straight, cross, &aligned, &sides, 0);
        EXPECT_EQ(c.aligned, aligned);
        EXPECT_EQ(c.sides, sides);
        // A search of fewer close hits than the default asks for tells no
        // sides.
        BitmapSearch straight2 = prepared(0.6), cross2 = prepared(0.6);
        for (BitmapSearch* s : {&straight2, &cross2}) {
            for (BitmapFieldSearch& f : s->fields) {
                f.alignedThreshold = c.close;
                f.alignedSecondThreshold = c.second;
            }
        }
        Ids aligned2;
        std::vector<uint8_t> sides2 = {9};
        index.searchReadings(query, c.hasReg ? query : PackedName(), crossed, c.hasReg ? crossed : PackedName(),
                             c.hasReg, straight2, cross2, &aligned2, &sides2);
        EXPECT_EQ(c.aligned, aligned2);
        EXPECT_TRUE(sides2.empty());
        // The two readings find what they find without it.
        EXPECT_EQ(search(query, c.hasReg ? query : PackedName(), c.hasReg, 0.6), straight.ids);
        EXPECT_EQ(search(crossed, c.hasReg ? crossed : PackedName(), c.hasReg, 0.6), cross.ids);
        // The working storage is left clear.
        EXPECT_TRUE(std::all_of(straight.marks.begin(), straight.marks.end(), [](uint64_t w) { return w == 0; }));
    }
    // No aligned thresholds: no aligned candidates, the readings unchanged.
    BitmapSearch straight = prepared(0.6), cross = prepared(0.6);
    Ids aligned = {100};
    index.searchReadings(query, PackedName(), crossed, PackedName(), false, straight, cross, &aligned);
    EXPECT_TRUE(aligned.empty());
    EXPECT_EQ(search(query, PackedName(), false, 0.6), straight.ids);
}

TEST_F(PnIndex, FourListsCountUnderTheSameTypesAndClearEmptiesAll) {
    index.reserve(10);
    index.add(person("JOHN", "SMITH"), person("JOHAN", "SMYTH"), true, 1);
    // Eight keys: a stem key and a compressed key in each of the four lists.
    EXPECT_EQ(8u, stats.activeCount(pnIndexKey));
    EXPECT_EQ(8u, stats.activeCount(pnIndexId));
    index.clear();
    EXPECT_EQ(0u, stats.activeCount(pnIndexKey));
    EXPECT_EQ(0u, stats.activeCount(pnIndexId));
    for (const BitmapSimpleFieldList* l :
         {&index.givenNames(), &index.surnames(), &index.regGivenNames(), &index.regSurnames()}) {
        EXPECT_TRUE(l->stemKeys().empty());
        EXPECT_TRUE(l->compressedKeys().empty());
    }
    EXPECT_EQ(Ids(), search(person("JOHN", "SMITH"), person("JOHAN", "SMYTH"), true));
}

TEST_F(PnIndex, WriterWaitsForEarlierSearchesAndALaterSearchWaitsForTheWriter) {
    index.add(person("JOHN", "SMITH"), PackedName(), false, 1);
    qsLockQueue& queue = index.lockQueue();
    // Two searches at work, held open from outside the index.
    auto s1 = std::make_unique<qsScopedLock>(queue, false);
    auto s2 = std::make_unique<qsScopedLock>(queue, false);
    EXPECT_TRUE(s1->held() && s2->held());
    // A third search runs alongside them.
    EXPECT_EQ(Ids({1}), search(person("JOHN", "SMITH")));
    ASSERT_EQ(2u, queue.size());

    std::atomic<bool> added(false);
    std::thread writer([&] {
        index.add(person("JOHN", "SMYTHE"), PackedName(), false, 2);
        added = true;
    });
    waitForQueue(queue, 3);
    std::atomic<bool> searched(false);
    Ids later;
    std::thread reader([&] {
        later = search(person("JOHN", "SMYTHE"), PackedName(), false, 1.0);
        searched = true;
    });
    waitForQueue(queue, 4);
    usleep(20000);
    EXPECT_FALSE(added);
    EXPECT_FALSE(searched);  // queued behind the writer, though only searches work
    s1.reset();
    usleep(20000);
    EXPECT_FALSE(added);  // one earlier search is still at work
    EXPECT_FALSE(searched);
    s2.reset();
    writer.join();
    reader.join();
    EXPECT_TRUE(added);
    EXPECT_EQ(Ids({2}), later);  // it ran after the writer
    EXPECT_EQ(0u, queue.size());
}

TEST_F(PnIndex, FailedOperationsLeaveTheQueueEmpty) {
    index.add(person("JOHN", "SMITH"), PackedName(), false, 1);
    BitmapSearch s = prepared();
    EXPECT_THROW(index.search(person("JOHN", "sm1th"), PackedName(), false, s), onomix::Exception);
    EXPECT_EQ(0u, index.lockQueue().size());
    EXPECT_THROW(index.add(person("J0HN", "SMITH"), PackedName(), false, 2), onomix::Exception);
    EXPECT_EQ(0u, index.lockQueue().size());
    EXPECT_THROW(index.add(PackedName(), PackedName(), false, 3), onomix::Exception);
    EXPECT_EQ(0u, index.lockQueue().size());
    // A later writer proceeds at once: nothing stale is queued ahead of it.
    std::atomic<bool> done(false);
    std::thread writer([&] {
        index.add(person("MARY", "JONES"), PackedName(), false, 4);
        done = true;
    });
    writer.join();
    EXPECT_TRUE(done);
    EXPECT_EQ(Ids({4}), search(person("MARY", "JONES")));
}

// Searches and changes from several threads: the stable names are found by
// every search, and the index ends with exactly what the writers left.
TEST_F(PnIndex, ConcurrentSearchesAndChangesStayConsistent) {
    const unsigned Stable = 20;
    for (unsigned i = 0; i < Stable; ++i) index.add(person(word(i), word(i + 50)), PackedName(), false, i);

    std::atomic<bool> stop(false);
    std::atomic<unsigned> misses(0), searches(0);
    std::vector<std::thread> readers;
    for (unsigned r = 0; r < 4; ++r) {
        readers.emplace_back([&, r] {
            for (unsigned n = 0; !stop || n < 20; ++n) {
                const unsigned i = (n * 7 + r) % Stable;
                const Ids found = search(person(word(i), word(i + 50)), PackedName(), false, 1.0);
                if (std::find(found.begin(), found.end(), i) == found.end()) ++misses;
                ++searches;
            }
        });
    }
    std::vector<std::thread> writers;
    for (unsigned w = 0; w < 2; ++w) {
        writers.emplace_back([&, w] {
            for (unsigned k = 0; k < 30; ++k) {
                const unsigned id = 1000 + w * 100 + k;
                const PackedName name = person(word(70 + w * 30 + k), word(20 + k));
                index.add(name, name, true, id);
                if (k % 2 == 1) index.remove(id, name, name, true);
            }
        });
    }
    for (std::thread& t : writers) t.join();
    stop = true;
    for (std::thread& t : readers) t.join();
    EXPECT_EQ(0u, misses.load());
    EXPECT_GE(searches.load(), 80u);
    EXPECT_EQ(0u, index.lockQueue().size());
    for (unsigned w = 0; w < 2; ++w) {
        for (unsigned k = 0; k < 30; ++k) {
            const unsigned id = 1000 + w * 100 + k;
            const PackedName name = person(word(70 + w * 30 + k), word(20 + k));
            const Ids found = search(name, name, true, 1.0);
            const bool present = std::find(found.begin(), found.end(), id) != found.end();
            EXPECT_EQ(k % 2 == 0, present) << id;
        }
    }
}
