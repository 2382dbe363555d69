/*
 * Tests the single-field bitmap candidate list. It files the given-name or surname stem tokens of
 * a person under digraph signature keys that hold plain location ids, can also file the whole
 * field under a compressed key, and files the stems of a variant group under that group. A search
 * is made by fieldSearch, filled with query keys by addSearchKeys and answered by getMatches into
 * ids, which keeps duplicates when several keys hold an id. SimpleList makes lists on one
 * StorageStats under pnIndexKey and pnIndexId. Unlike the organisation list, remove needs the
 * packed name as well as the id.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/Variants.h"
#include "index/BitmapSimpleFieldList.h"
#include "index/StorageStats.h"
#include "runtime/pxexcept.h"
#include "test_bitmap_names.h"

using namespace onomix::questor;
using bitmaptest::field;
using bitmaptest::fieldSearch;
using bitmaptest::person;
using bitmaptest::sorted;

namespace {

typedef std::vector<uint32_t> Ids;

// JON against JOHN has Dice 8/9, JOAN against JOHN 6/10 (given-name map).
const double Threshold = 0.8;

struct SimpleList : ::testing::Test {
    Variants variants;
    StorageStats stats;

    // Guaranteed copy elision lets the non-copyable list be returned.
    BitmapSimpleFieldList make(int fieldType, bool regularized, bool compressed, bool singleToken) {
        // The arguments are the field type (1 for given names, 2 for surnames in these tests)
        // followed by the regularized, compressed and singleToken switches.
        return BitmapSimpleFieldList(fieldType, regularized, compressed, singleToken, &variants, stats, pnIndexKey,
                                     pnIndexId);
    }

    // Ids found for a query, sorted.
    static Ids find(const BitmapSimpleFieldList& l, const PackedName& query, double threshold = Threshold,
                    bool doCompressed = false, int fieldType = 1) {
        BitmapFieldSearch s = fieldSearch(fieldType, threshold, doCompressed);
        l.addSearchKeys(query, s);
        l.getMatches(s);
        return sorted(s.ids);
    }
};

// Every index entry points at the key with its signature, and no key is empty.
void expectConsistent(const BitmapSimpleFieldList& l) {
    // Checks the stem and compressed structures alike: equal sizes, and every index entry pointing
    // inside its vector at a non-empty key with that signature.
    const std::vector<BitmapSimpleKey>* vectors[] = {&l.stemKeys(), &l.compressedKeys()};
    const BitmapKeyIndex* indexes[] = {&l.stemIndex(), &l.compressedIndex()};
    for (int v = 0; v < 2; ++v) {
        ASSERT_EQ(vectors[v]->size(), indexes[v]->size());
        for (const auto& e : *indexes[v]) {
            ASSERT_LT(e.second, vectors[v]->size());
            EXPECT_EQ(e.first, (*vectors[v])[e.second].signature);
            EXPECT_FALSE((*vectors[v])[e.second].ids.empty());
        }
    }
}

}  // namespace

TEST_F(SimpleList, StemSignaturesMatchByDiceThreshold) {
    BitmapSimpleFieldList gn = make(1, false, false, true);
    gn.add(person("JOHN", "SMITH"), 10);
    gn.add(person("MARY", "SMITH"), 11);
    EXPECT_EQ(Ids({10}), find(gn, person("JON", "X")));
    EXPECT_EQ(Ids({10}), find(gn, person("JOHN", "X")));
    EXPECT_EQ(Ids(), find(gn, person("JOAN", "X")));
    EXPECT_EQ(Ids({10}), find(gn, person("JOAN", "X"), 0.6));
    // The gn list reads only the given name, so SMITH plays no part and MARY finds only 11.
    EXPECT_EQ(Ids({11}), find(gn, person("MARY", "JONES")));
}

TEST_F(SimpleList, SurnameListReadsTheSurnameTokensOnly) {
    BitmapSimpleFieldList sn = make(2, false, false, true);
    sn.add(person("JOHN", "SMITH"), 1);
    sn.add(person("SMITH", "JONES"), 2);
    // SMITH of id 2 is a given name, so the surname list does not hold it.
    EXPECT_EQ(Ids({1}), find(sn, person("ANY", "SMITH"), Threshold, false, 2));
    EXPECT_EQ(Ids({2}), find(sn, person("SMITH", "JONES"), Threshold, false, 2));
    DigraphBitmapArray a(2, false);
    ASSERT_EQ(2u, sn.stemKeys().size());
    EXPECT_EQ(1u, sn.stemIndex().count(a.termKey(std::string("SMITH"), false)));
    EXPECT_EQ(1u, sn.stemIndex().count(a.termKey(std::string("JONES"), false)));
}

TEST_F(SimpleList, EqualSignaturesShareOneKeyAndAreCountedOnce) {
    BitmapSimpleFieldList gn = make(1, false, false, true);
    gn.add(person("JOHN", "A"), 1);
    gn.add(person("JOHN", "B"), 2);
    gn.add(person("JOHN PAUL", "C"), 3);
    ASSERT_EQ(2u, gn.stemKeys().size());
    const DigraphBitmapArray a(1, false);
    const BitmapSimpleKey& john = gn.stemKeys()[gn.stemIndex().at(a.termKey(std::string("JOHN"), false))];
    // JOHN is filed for ids 1, 2 and 3 under one key, and PAUL of id 3 gets the second key.
    EXPECT_EQ(Ids({1, 2, 3}), john.ids);
    EXPECT_EQ(5, john.bitCount);
    // Two new keys of 40 bytes; four filed locations of 4 bytes; the first
    // key made room for 64 keys.
    EXPECT_EQ(2u, stats.activeCount(pnIndexKey));
    // Two keys at 40 bytes each, and the four filings are three under JOHN plus one under PAUL.
    EXPECT_EQ(80u, stats.activeBytes(pnIndexKey));
    EXPECT_EQ(64u * 40u, stats.allocatedBytes(pnIndexKey));
    EXPECT_EQ(4u, stats.activeCount(pnIndexId));
    EXPECT_EQ(16u, stats.activeBytes(pnIndexId));
    // Capacity of the two id vectors, 4 bytes an element.
    const BitmapSimpleKey& paul = gn.stemKeys()[gn.stemIndex().at(a.termKey(std::string("PAUL"), false))];
    EXPECT_EQ(4u * (john.ids.capacity() + paul.ids.capacity()), stats.allocatedBytes(pnIndexId));
}

TEST_F(SimpleList, IdVectorsGrowByAnEighthFillingTheirHeapBlock) {
    BitmapSimpleFieldList gn = make(1, false, false, true);
    const DigraphBitmapArray a(1, false);
    // Capacities of 4-byte records that fill a heap block (16-byte steps of
    // at least 32 bytes, 8 of them the header): 6, 10, 14, 18, ...
    const auto fill = [](size_t n) {
        // Rounds 4n records plus the 8-byte header up to a 16-byte block of at least 32 bytes,
        // then counts the records that fit. For n = 1: 27 / 16 * 16 = 16, raised to 32, and (32 -
        // 8) / 4 = 6.
        size_t block = (4 * n + 8 + 15) / 16 * 16;
        return (std::max<size_t>(block, 32) - 8) / 4;
    };
    size_t capacity = 0;
    std::vector<size_t> steps;
    for (unsigned id = 1; id <= 1000; ++id) {
        gn.add(person("JOHN", "X"), id);
        const BitmapSimpleKey& john = gn.stemKeys()[gn.stemIndex().at(a.termKey(std::string("JOHN"), false))];
        // Full at the previous add: an eighth more, one record at least.
        if (id - 1 == capacity) {
            // Worked example: from a capacity of 6, the target is 6 + 1 = 7, giving 4 * 7 + 8 = 36
            // rounded to 48 bytes and (48 - 8) / 4 = 10. From 64 the target is 64 + 8 = 72, which
            // rounds 296 up to 304 bytes and gives 74.
            capacity = fill(capacity + std::max<size_t>(capacity / 8, 1));
            steps.push_back(capacity);
        }
        ASSERT_EQ(capacity, john.ids.capacity()) << id;
        // Only JOHN's id vector exists, so its capacity alone makes up the allocated id bytes.
        ASSERT_EQ(4u * capacity, stats.allocatedBytes(pnIndexId)) << id;
    }
    // The first steps worked out by hand.
    ASSERT_GE(steps.size(), 5u);
    EXPECT_EQ((std::vector<size_t>{6, 10, 14, 18, 22}), std::vector<size_t>(steps.begin(), steps.begin() + 5));
    // Never more than an eighth of the records' room unused, plus a block's rounding.
    EXPECT_LE(capacity, 1000u + 125u + 4u);
}

TEST_F(SimpleList, KeyVectorGrowsInStepsProportionalToItsSize) {
    BitmapSimpleFieldList gn = make(1, false, false, true);
    // Room reserved here is not counted, so the first counted growth starts from a capacity of 2.
    gn.reserve(2);  // room reserved by the owner is not counted
    EXPECT_EQ(0u, stats.allocatedBytes(pnIndexKey));
    // Each full vector grows by half its capacity, by 64 keys at least: from
    // the 2 reserved to 66, 130, 195, 292, ...
    size_t capacity = 2;
    unsigned long allocated = 0;
    unsigned id = 1;
    for (char a = 'A'; a <= 'Z'; ++a) {
        for (char b = 'A'; b <= 'Z'; ++b) {
            const size_t keys = gn.stemKeys().size();
            // Each two-letter pair gives a distinct name, which normally makes a new key.
            gn.add(person(std::string("Q") + a + "X" + b + "W", "X"), id++);
            // Growth is counted only when a new key was appended to a vector already at the
            // modelled capacity.
            if (gn.stemKeys().size() > keys && keys == capacity) {
                const size_t step = capacity / 2 > 64 ? capacity / 2 : 64;
                capacity += step;
                // Each key slot counts 40 bytes.
                allocated += 40 * step;
            }
            ASSERT_EQ(allocated, stats.allocatedBytes(pnIndexKey)) << a << b;
            // The real vector may hold more than the model; only the counted bytes must match
            // exactly.
            ASSERT_GE(gn.stemKeys().capacity(), capacity);
        }
    }
    // The names made enough keys to take several steps of both sizes.
    EXPECT_GT(gn.stemKeys().size(), 292u);
}

TEST_F(SimpleList, NonStemTokensAreNotIndexed) {
    BitmapSimpleFieldList gn = make(1, false, false, true);
    // DR is type 3, so only JOHN is filed.
    gn.add(person(field(1, "DR JOHN", 0, FIELD_KNOWN, {3, 1}), field(2, "X")), 1);
    ASSERT_EQ(1u, gn.stemKeys().size());
    EXPECT_EQ(Ids(), find(gn, person("DR", "X")));
    EXPECT_EQ(Ids({1}), find(gn, person("JOHN", "X")));
    // A query's non-stem tokens give no query keys either.
    BitmapFieldSearch s = fieldSearch(1, Threshold);
    gn.addSearchKeys(person(field(1, "DR JOHN", 0, FIELD_KNOWN, {3, 1}), field(2, "X")), s);
    // Only JOHN gives a query key.
    EXPECT_EQ(1u, s.queryKeys.size());
}

TEST_F(SimpleList, UnknownFieldGoesUnderTheEmptyKeyOfAPlainListOnly) {
    BitmapSimpleFieldList gn = make(1, false, true, true);
    BitmapSimpleFieldList reg = make(1, true, true, true);
    const PackedName unknown = person(field(1, "", 0, FIELD_UNKNOWN), field(2, "SMITH"));
    gn.add(person("JOHN", "SMITH"), 1);
    gn.add(unknown, 2);
    reg.add(unknown, 2);
    // A regularized list files nothing for an unknown field.
    EXPECT_TRUE(reg.stemKeys().empty());
    ASSERT_EQ(1u, gn.stemIndex().count(0));
    EXPECT_EQ(Ids({2}), gn.stemKeys()[gn.stemIndex().at(0)].ids);
    EXPECT_EQ(1u, gn.compressedKeys().size());  // only JOHN's
    // A candidate of every search that brings a query key.
    EXPECT_EQ(Ids({2}), find(gn, person("ZELDA", "X")));
    EXPECT_EQ(Ids({1, 2}), find(gn, person("JOHN", "X")));
    gn.remove(2, unknown);
    // Removing the only location under the empty key drops that key.
    EXPECT_EQ(0u, gn.stemIndex().count(0));
    EXPECT_EQ(Ids({1}), find(gn, person("JOHN", "X")));
    expectConsistent(gn);
}

TEST_F(SimpleList, UnknownQueryFieldFindsEveryStemFilingOfAPlainList) {
    // JOHN and JACK form a given-name group for culture 41, so JOHN of id 1 is in a group.
    variants.add("JOHN", "JACK", 1, 41, 0.9);
    BitmapSimpleFieldList gn = make(1, false, true, true);
    BitmapSimpleFieldList reg = make(1, true, true, true);
    for (BitmapSimpleFieldList* l : {&gn, &reg}) {
        l->add(person("JOHN", "X", 41), 1);
        l->add(person("MARY ANN", "X"), 2);
    }
    const PackedName unknown = person(field(1, "", 41, FIELD_UNKNOWN), field(2, "X"));
    BitmapFieldSearch s = fieldSearch(1, Threshold, true);
    gn.addSearchKeys(unknown, s);
    // The unknown query field gives one key with bitCount 0, no compressed signature and no group
    // ids.
    ASSERT_EQ(1u, s.queryKeys.size());
    EXPECT_EQ(0, s.queryKeys[0].bitCount);
    EXPECT_EQ(0u, s.compressedKey.signature);
    EXPECT_TRUE(s.ids.empty());  // no variant groups
    gn.getMatches(s);
    // The key gathers every stem filing: JOHN once for id 1, and MARY and ANN once each for id 2.
    EXPECT_EQ(Ids({1, 2, 2}), sorted(s.ids));  // MARY and ANN, nothing compressed

    BitmapFieldSearch r = fieldSearch(1, Threshold, true);
    reg.addSearchKeys(unknown, r);
    reg.getMatches(r);
    // The regularized list gives an unknown query field no key at all.
    EXPECT_TRUE(r.queryKeys.empty());
    EXPECT_TRUE(r.ids.empty());
}

TEST_F(SimpleList, CompressedKeysFollowTheSingleTokenSwitch) {
    struct Case {
        bool compressed;
        bool singleToken;
        const char* text;
        size_t compressedKeys;
    };
    // A field is filed under a compressed key only when the list keeps compressed keys and either
    // single tokens are allowed or the text has more than one word.
    const Case cases[] = {
        {true, true, "JOHN", 1},      {true, false, "JOHN", 0},      {true, false, "JOHN PAUL", 1},
        {true, true, "JOHN PAUL", 1}, {false, true, "JOHN PAUL", 0}, {false, true, "JOHN", 0},
    };
    for (const Case& c : cases) {
        StorageStats st;
        BitmapSimpleFieldList gn(1, false, c.compressed, c.singleToken, &variants, st, pnIndexKey, pnIndexId);
        gn.add(person(c.text, "X"), 7);
        EXPECT_EQ(c.compressedKeys, gn.compressedKeys().size()) << c.text << " " << c.compressed << c.singleToken;
        // The query side consults the switch, not the list's own flag.
        BitmapFieldSearch s = fieldSearch(1, Threshold, true);
        gn.addSearchKeys(person(c.text, "X"), s);
        // The query builds a compressed key whenever singleToken is set or the text has two words,
        // even when the list keeps no compressed keys.
        const bool expectKey = c.singleToken || std::string(c.text).find(' ') != std::string::npos;
        EXPECT_EQ(expectKey, s.compressedKey.signature != 0) << c.text;
        BitmapFieldSearch off = fieldSearch(1, Threshold, false);
        gn.addSearchKeys(person(c.text, "X"), off);
        // Without doCompressedScore a query gets no compressed key.
        EXPECT_EQ(0u, off.compressedKey.signature);
    }
}

TEST_F(SimpleList, CompressedKeyFindsTheWholeFieldWhenNoStemMatches) {
    BitmapSimpleFieldList sn = make(2, false, true, true);
    sn.add(person("A", "VAN DYKE"), 5);
    // Query VANDYKE: its stem signature against VAN and DYKE falls short,
    // the compressed signature of VAN DYKE equals its own.
    const DigraphBitmapArray a(2, false);
    EXPECT_EQ(a.termKey(std::string("VANDYKE"), false), a.termKey(std::string("VAN DYKE"), true));
    EXPECT_EQ(Ids(), find(sn, person("A", "VANDYKE"), 0.9, false, 2));
    // Only the compressed search at 0.9 finds id 5.
    EXPECT_EQ(Ids({5}), find(sn, person("A", "VANDYKE"), 0.9, true, 2));
    sn.remove(5, person("A", "VAN DYKE"));
    EXPECT_TRUE(sn.compressedKeys().empty());
    // Removing id 5 empties the compressed and stem keys alike.
    EXPECT_TRUE(sn.stemKeys().empty());
}

TEST_F(SimpleList, SameStemTwiceIsFiledTwiceAndRemovedTwice) {
    BitmapSimpleFieldList gn = make(1, false, false, true);
    const PackedName twice = person("ANNA ANNA", "X");
    gn.add(twice, 3);
    gn.add(person("ANNA", "Y"), 4);
    ASSERT_EQ(1u, gn.stemKeys().size());
    // ANNA of id 3 is filed twice in the one key, so a query returns 3 twice.
    EXPECT_EQ(Ids({3, 3, 4}), sorted(gn.stemKeys()[0].ids));
    EXPECT_EQ(Ids({3, 3, 4}), find(gn, person("ANNA", "Z")));
    gn.remove(3, twice);
    // Removing id 3 takes out both of its filings.
    EXPECT_EQ(Ids({4}), gn.stemKeys()[0].ids);
}

TEST_F(SimpleList, RemovingTheLastLocationRemovesTheKeyAndKeepsTheMovedKeyReachable) {
    BitmapSimpleFieldList gn = make(1, false, true, true);
    const char* names[] = {"ADAM", "BRUNO", "CLARA", "DORA"};
    for (uint32_t i = 0; i < 4; ++i) gn.add(person(names[i], "X"), i);
    gn.remove(0, person("ADAM", "X"));  // DORA's key moves into ADAM's place
    expectConsistent(gn);
    EXPECT_EQ(3u, gn.stemKeys().size());
    EXPECT_EQ(Ids(), find(gn, person("ADAM", "X")));
    EXPECT_EQ(Ids({3, 3}), find(gn, person("DORA", "X"), Threshold, true));  // stem and compressed key
    gn.remove(3, person("DORA", "X"));                                       // the last key itself
    expectConsistent(gn);
    EXPECT_EQ(Ids(), find(gn, person("DORA", "X"), Threshold, true));
    EXPECT_EQ(Ids({1}), find(gn, person("BRUNO", "X")));
    EXPECT_EQ(Ids({2}), find(gn, person("CLARA", "X")));
    // Removal changes no statistics.
    EXPECT_EQ(8u, stats.activeCount(pnIndexKey));
    EXPECT_EQ(8u, stats.activeCount(pnIndexId));
}

TEST_F(SimpleList, RemovingALocationThatIsNotFiledChangesNothing) {
    BitmapSimpleFieldList gn = make(1, false, true, true);
    gn.add(person("JOHN", "X"), 1);
    gn.remove(2, person("JOHN", "X"));
    gn.remove(1, person("PETER", "X"));
    // The wrong id and the wrong name both leave JOHN's stem and compressed filings in place.
    EXPECT_EQ(Ids({1, 1}), find(gn, person("JOHN", "X"), Threshold, true));
}

TEST_F(SimpleList, VariantGroupsFileOnceCountEveryFilingAndRespectTheQueryCulture) {
    // This group is for given names and culture 41; the next one is for surnames.
    ASSERT_TRUE(variants.add(std::vector<std::string>{"BILL", "WILLIAM", "WILL"}, 1, {41}, 0.9));
    ASSERT_TRUE(variants.add(std::vector<std::string>{"ROBERT", "BOB"}, 2, {41}, 0.9));  // surnames only
    BitmapSimpleFieldList gn = make(1, false, false, true);
    gn.add(person("WILLIAM WILL", "X"), 8);
    ASSERT_EQ(1u, gn.variantKeys().size());
    // WILLIAM and WILL are both in the group, yet id 8 is filed in it once.
    EXPECT_EQ(Ids({8}), gn.variantKeys().begin()->second);
    // Two stem keys, the variant group counted for both stems.
    EXPECT_EQ(4u, stats.activeCount(pnIndexId));
    gn.add(person("ROBERT", "X"), 9);  // no given-name group
    EXPECT_EQ(1u, gn.variantKeys().size());

    // BILL and WILLIAM share too few digraph groups; the variant group finds it.
    const DigraphBitmapArray a(1, false);
    BitmapFieldSearch plain = fieldSearch(1, Threshold);
    plain.queryKeys.push_back(a.queryKey(BufString(std::string("BILL")), false));
    gn.getMatches(plain);
    // BILL's own key alone reaches no stored key.
    EXPECT_TRUE(plain.ids.empty());
    EXPECT_EQ(Ids({8}), find(gn, person("BILL", "X", 41)));
    EXPECT_EQ(Ids(), find(gn, person("BILL", "X", 42)));  // group not valid for that culture
    gn.remove(8, person("WILLIAM WILL", "X"));
    // Removing the only name empties the group, and the group is dropped, where the organisation
    // list keeps an emptied group.
    EXPECT_TRUE(gn.variantKeys().empty());
    EXPECT_EQ(Ids(), find(gn, person("BILL", "X", 41)));
}

TEST_F(SimpleList, VariantGroupKeepsItsOtherLocationsOnRemoval) {
    ASSERT_TRUE(variants.add("BILL", "WILLIAM", 1, 41, 0.9));
    BitmapSimpleFieldList gn = make(1, false, false, true);
    gn.add(person("WILLIAM", "X"), 1);
    gn.add(person("BILL", "Y"), 2);
    gn.add(person("WILLIAM", "Z"), 3);
    ASSERT_EQ(Ids({1, 2, 3}), gn.variantKeys().begin()->second);
    gn.remove(1, person("WILLIAM", "X"));
    EXPECT_EQ(Ids({2, 3}), sorted(gn.variantKeys().begin()->second));
    // Query culture 41 lets the group answer alongside WILLIAM's stem key.
    EXPECT_EQ(Ids({2, 3, 3}), find(gn, person("WILLIAM", "Q", 41)));  // group 2, 3; stem 3
}

// A name whose stems fall in a group more than once, between stems of
// another group, is filed once in each, after the names filed before it.
TEST_F(SimpleList, VariantGroupFilesANameOnceAfterTheNamesBeforeIt) {
    ASSERT_TRUE(variants.add(std::vector<std::string>{"BILL", "WILLIAM", "WILL"}, 1, {41}, 0.9));
    ASSERT_TRUE(variants.add("JON", "JOHN", 1, 41, 0.9));
    BitmapSimpleFieldList gn = make(1, false, false, true);
    gn.add(person("BILL", "X"), 3);
    gn.add(person("JOHN", "X"), 4);
    gn.add(person("WILL", "X"), 5);
    gn.add(person("WILLIAM JOHN WILL JON", "X"), 8);
    std::vector<Ids> groups;
    for (const auto& key : gn.variantKeys()) groups.push_back(key.second);
    std::sort(groups.begin(), groups.end());
    // WILLIAM and WILL put id 8 once into the BILL group after ids 3 and 5, and JOHN and JON put
    // it once into the JON group after id 4.
    EXPECT_EQ((std::vector<Ids>{{3, 5, 8}, {4, 8}}), groups);
    gn.remove(8, person("WILLIAM JOHN WILL JON", "X"));
    groups.clear();
    for (const auto& key : gn.variantKeys()) groups.push_back(sorted(key.second));
    std::sort(groups.begin(), groups.end());
    EXPECT_EQ((std::vector<Ids>{{3, 5}, {4}}), groups);
}

TEST_F(SimpleList, InvalidDigraphFailsAndKeepsEarlierFilings) {
    BitmapSimpleFieldList gn = make(1, false, false, true);
    try {
        gn.add(person("JOHN J0E", "X"), 1);
        FAIL() << "no exception";
    } catch (const onomix::Exception& e) {
        EXPECT_EQ(std::string("QLMH066E invalid digraph = J0"), e.what());
    }
    // JOHN was filed before J0 was rejected and is not taken back.
    EXPECT_EQ(1u, gn.stemKeys().size());
    EXPECT_EQ(Ids({1}), find(gn, person("JOHN", "X")));
    BitmapFieldSearch s = fieldSearch(1, Threshold);
    // Query tokens are checked too: lower-case 'mary' throws.
    EXPECT_THROW(gn.addSearchKeys(person("mary", "X"), s), onomix::Exception);
}

TEST_F(SimpleList, ClearEmptiesTheListAndZeroesItsCounts) {
    ASSERT_TRUE(variants.add("BILL", "WILLIAM", 1, 41, 0.9));
    BitmapSimpleFieldList gn = make(1, false, true, true);
    gn.add(person("WILLIAM", "X"), 1);
    // A count under a different kind, which clear has to leave alone.
    stats.add(origName, 5);  // other kinds keep their counts
    gn.clear();
    EXPECT_TRUE(gn.stemKeys().empty());
    EXPECT_TRUE(gn.stemIndex().empty());
    EXPECT_TRUE(gn.compressedKeys().empty());
    EXPECT_TRUE(gn.compressedIndex().empty());
    EXPECT_TRUE(gn.variantKeys().empty());
    EXPECT_EQ(0u, stats.activeCount(pnIndexKey));
    EXPECT_EQ(0u, stats.allocatedBytes(pnIndexKey));
    EXPECT_EQ(0u, stats.activeBytes(pnIndexId));
    EXPECT_EQ(5u, stats.activeBytes(origName));
    // After clear even a culture-41 query finds nothing, group included.
    EXPECT_EQ(Ids(), find(gn, person("WILLIAM", "X", 41), Threshold, true));
    gn.add(person("WILLIAM", "X"), 2);
    EXPECT_EQ(Ids({2}), find(gn, person("WILLIAM", "X")));
}

TEST_F(SimpleList, InitialsFollowTheSearchFlags) {
    BitmapSimpleFieldList gn = make(1, false, false, true);
    gn.add(person("J", "X"), 1);
    gn.add(person("JOHN", "X"), 2);
    BitmapFieldSearch s = fieldSearch(1, Threshold, false, false, true);  // initial on token
    gn.addSearchKeys(person("J", "X"), s);
    gn.getMatches(s);
    // With initialOnToken the initial J also reaches JOHN.
    EXPECT_EQ(Ids({1, 2}), sorted(s.ids));
    EXPECT_EQ(Ids({1}), find(gn, person("J", "X")));  // no flag: Dice of J and JOHN is 2/6
}

// Two searches in one walk through the list (a query read straight and
// crossed) find for each what it finds alone: other thresholds, initial
// flags, with and without a compressed key, an unknown query field.
TEST_F(SimpleList, TwoSearchesInOneWalkFindWhatEachFindsAlone) {
    BitmapSimpleFieldList gn = make(1, false, true, true);
    const char* stored[] = {"JOHN",      "JON",   "JOAN", "J",        "JOHN PAUL", "PAUL",
                            "MARY ANNE", "MARIE", "ANN",  "JOHNPAUL", "M J"};
    for (uint32_t id = 0; id < sizeof(stored) / sizeof(stored[0]); ++id) gn.add(person(stored[id], "X"), id);
    gn.add(person(field(1, "", 0, FIELD_UNKNOWN), field(2, "X")), 20);
    struct Side {
        PackedName query;
        BitmapFieldSearch search;
    };
    const Side sides[] = {
        {person("JOHN", "X"), fieldSearch(1, Threshold)},
        {person("JOHN PAUL", "X"), fieldSearch(1, Threshold, true)},
        {person("MARY", "X"), fieldSearch(1, 0.5, true)},
        {person("J", "X"), fieldSearch(1, 0.9, false, false, true)},
        {person("M", "X"), fieldSearch(1, 0.9, true, true, false)},
        {person(field(1, "", 0, FIELD_UNKNOWN), field(2, "X")), fieldSearch(1, Threshold, true)},
    };
    size_t found = 0;
    for (const Side& a : sides) {
        for (const Side& b : sides) {
            // Each pair needs fresh searches: two for the shared walk and two to answer alone.
            BitmapFieldSearch first = a.search, second = b.search, alone1 = a.search, alone2 = b.search;
            gn.addSearchKeys(a.query, first);
            gn.addSearchKeys(b.query, second);
            gn.addSearchKeys(a.query, alone1);
            gn.addSearchKeys(b.query, alone2);
            // One walk answers both searches.
            gn.getMatches(first, second);
            gn.getMatches(alone1);
            gn.getMatches(alone2);
            EXPECT_EQ(sorted(alone1.ids), sorted(first.ids));
            EXPECT_EQ(sorted(alone2.ids), sorted(second.ids));
            // The total proves that some of the comparisons had results.
            found += alone1.ids.size();
        }
    }
    EXPECT_GT(found, 0u);
}

TEST_F(SimpleList, EmptyPackedNameIsRefused) {
    BitmapSimpleFieldList gn = make(1, false, false, true);
    // An empty packed name throws before anything is filed.
    EXPECT_THROW(gn.add(PackedName(), 1), onomix::Exception);
    EXPECT_TRUE(gn.stemKeys().empty());
}

// Random adds and removals against a model: every live entry is found by its
// own field, no removed entry is found, and the key structures stay consistent.
TEST_F(SimpleList, RandomAddsAndRemovalsKeepTheIndexConsistent) {
    ASSERT_TRUE(variants.add(std::vector<std::string>{"ANA", "ANNA", "ANNE"}, 1, {41}, 0.9));
    // Compressed keys are on but single tokens are off, so only two-word names get compressed
    // keys.
    BitmapSimpleFieldList gn = make(1, false, true, false);
    const char* words[] = {"ANA", "ANNA", "ANNE", "BOB", "CARL", "DINA", "EVA", "FRED", "GINA", "HUGO"};
    std::map<uint32_t, std::string> live;
    uint64_t state = 12345;
    auto next = [&state](uint64_t bound) {
        // A fixed 64-bit linear congruential step seeded with 12345 keeps every run the same; the
        // draw uses the high bits.
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return (state >> 33) % bound;
    };
    for (uint32_t id = 0; id < 600; ++id) {
        std::string text = words[next(10)];
        // One name in three gets a second word.
        if (next(3) == 0) text += std::string(" ") + words[next(10)];
        gn.add(person(text, "X"), id);
        live[id] = text;
        // About half the adds are followed by the removal of a random live id, with its name given
        // again.
        if (next(2) == 0) {
            auto victim = live.begin();
            std::advance(victim, static_cast<long>(next(live.size())));
            gn.remove(victim->first, person(victim->second, "X"));
            live.erase(victim);
        }
    }
    expectConsistent(gn);
    std::set<uint32_t> filed;
    // The union of ids across stem keys, compressed keys and groups must equal the live ids
    // exactly.
    for (const BitmapSimpleKey& k : gn.stemKeys()) filed.insert(k.ids.begin(), k.ids.end());
    for (const BitmapSimpleKey& k : gn.compressedKeys()) filed.insert(k.ids.begin(), k.ids.end());
    for (const auto& g : gn.variantKeys()) filed.insert(g.second.begin(), g.second.end());
    std::set<uint32_t> expected;
    for (const auto& e : live) expected.insert(e.first);
    EXPECT_EQ(expected, filed);
    for (const auto& e : live) {
        // At threshold 1.0 every live name has to find its own id.
        const Ids found = find(gn, person(e.second, "X"), 1.0);
        EXPECT_TRUE(std::binary_search(found.begin(), found.end(), e.first)) << e.second;
    }
}
