/*
 * Tests the organisation-form bitmap candidate list. It files each stem token of a packed name
 * under a digraph signature key that holds (id, stem count, ordinal) records. It also files whole
 * names under compressed keys and files the stems of a variant group under that group. Searches
 * answer with stem and group records in idInfos and compressed hits in ids. ComplexList builds
 * lists of field type 3 on one StorageStats, query() fills and answers a search, and
 * expectConsistent checks that the signature index and the key vector agree after removals.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "engine/Variants.h"
#include "index/BitmapComplexFieldList.h"
#include "index/StorageStats.h"
#include "runtime/pxexcept.h"
#include "test_bitmap_names.h"

using namespace onomix::questor;
using bitmaptest::field;
using bitmaptest::fieldSearch;
using bitmaptest::organisation;
using bitmaptest::person;
using bitmaptest::sorted;

namespace {

typedef std::vector<uint32_t> Ids;
typedef std::tuple<uint32_t, int, int> Rec;  // id, stems, ordinal
typedef std::vector<Rec> Recs;

// This is the default Dice threshold for query(); tests that need a tighter match pass their own.
const double Threshold = 0.8;

// Tuples compare by id, then stem count, then ordinal, so sorting makes each comparison
// independent of filing order.
Recs recs(const std::vector<BitmapIdInfo>& infos) {
    Recs out;
    for (const BitmapIdInfo& r : infos) out.emplace_back(r.id, r.stems, r.ordinal);
    std::sort(out.begin(), out.end());
    return out;
}

struct ComplexList : ::testing::Test {
    Variants variants;
    StorageStats stats;

    BitmapComplexFieldList make(bool compressed) {
        return BitmapComplexFieldList(3, compressed, &variants, stats, onIndexKey, onIndexId);
    }

    // addSearchKeys has to run first, because getMatches reads the query keys it puts into the
    // search.
    static BitmapFieldSearch query(const BitmapComplexFieldList& l, const PackedName& q, bool doCompressed = false,
                                   double threshold = Threshold) {
        BitmapFieldSearch s = fieldSearch(3, threshold, doCompressed);
        l.addSearchKeys(q, s);
        l.getMatches(s);
        return s;
    }

    // Computes the token's signature as a stem filing does, with termKey and the compressed flag
    // false, and returns the key that the stem index points to.
    const BitmapComplexKey& keyOf(const BitmapComplexFieldList& l, const std::string& token) {
        const DigraphBitmapArray a(3, false);
        return l.stemKeys()[l.stemIndex().at(a.termKey(token, false))];
    }
};

// Equal sizes plus the per-entry checks show that every key is indexed by its own signature and
// that none is left empty.
void expectConsistent(const BitmapComplexFieldList& l) {
    ASSERT_EQ(l.stemKeys().size(), l.stemIndex().size());
    for (const auto& e : l.stemIndex()) {
        ASSERT_LT(e.second, l.stemKeys().size());
        EXPECT_EQ(e.first, l.stemKeys()[e.second].signature);
        EXPECT_FALSE(l.stemKeys()[e.second].ids.empty());
    }
    ASSERT_EQ(l.compressedKeys().size(), l.compressedIndex().size());
    for (const auto& e : l.compressedIndex()) {
        ASSERT_LT(e.second, l.compressedKeys().size());
        EXPECT_EQ(e.first, l.compressedKeys()[e.second].signature);
        EXPECT_FALSE(l.compressedKeys()[e.second].ids.empty());
    }
}

}  // namespace

TEST_F(ComplexList, StemFilingsRecordTheStemCountAndTheTokenOrdinal) {
    BitmapComplexFieldList on = make(false);
    // THE is a token of another type: it is not filed but counts for ordinals.
    on.add(organisation(field(3, "THE ACME TRADING CO", 0, FIELD_KNOWN, {9, 1, 1, 7})), 4);
    // CO, type 7, is skipped just like THE, which leaves two stem keys. Because THE is counted,
    // ACME gets ordinal 1 and TRADING gets ordinal 2.
    ASSERT_EQ(2u, on.stemKeys().size());
    EXPECT_EQ(Recs({Rec(4, 2, 1)}), recs(keyOf(on, "ACME").ids));
    EXPECT_EQ(Recs({Rec(4, 2, 2)}), recs(keyOf(on, "TRADING").ids));
    const BitmapFieldSearch s = query(on, organisation("ACME"));
    EXPECT_EQ(Recs({Rec(4, 2, 1)}), recs(s.idInfos));
    EXPECT_TRUE(s.ids.empty());
    // Records count 8 bytes each.
    EXPECT_EQ(16u, stats.activeBytes(onIndexId));
    // Two keys at 40 bytes each.
    EXPECT_EQ(80u, stats.activeBytes(onIndexKey));
}

TEST_F(ComplexList, PersonInOrganisationFormReadsGivenNameThenSurnameTokens) {
    BitmapComplexFieldList on = make(false);
    on.add(person("JOHN PAUL", "JONES"), 2);
    // The given-name tokens take ordinals 0 and 1, and the surname continues at 2. All three
    // records carry the stem count 3.
    EXPECT_EQ(Recs({Rec(2, 3, 0)}), recs(keyOf(on, "JOHN").ids));
    EXPECT_EQ(Recs({Rec(2, 3, 1)}), recs(keyOf(on, "PAUL").ids));
    EXPECT_EQ(Recs({Rec(2, 3, 2)}), recs(keyOf(on, "JONES").ids));
}

TEST_F(ComplexList, UnknownNameIsFiledUnderTheEmptyKeyAndUnknownQueryCollectsEveryStemKey) {
    BitmapComplexFieldList on = make(true);
    on.add(organisation("ACME WIDGETS"), 1);
    on.add(organisation(field(3, "", 0, FIELD_UNKNOWN)), 2);
    // The unknown name sits under signature 0 with stem count and ordinal 0.
    ASSERT_EQ(1u, on.stemIndex().count(0));
    EXPECT_EQ(Recs({Rec(2, 0, 0)}), recs(on.stemKeys()[on.stemIndex().at(0)].ids));
    EXPECT_EQ(1u, on.compressedKeys().size());  // ACME WIDGETS only

    // Any query key matches the empty key.
    EXPECT_EQ(Recs({Rec(2, 0, 0)}), recs(query(on, organisation("ZEBRA")).idInfos));
    BitmapFieldSearch all = query(on, organisation(field(3, "", 0, FIELD_UNKNOWN)), true);
    ASSERT_EQ(1u, all.queryKeys.size());
    EXPECT_EQ(0, all.queryKeys[0].bitCount);
    // An unknown query has a single key with bitCount 0 and gets every stem record: both records
    // of ACME WIDGETS and the unknown name's own record.
    EXPECT_EQ(Recs({Rec(1, 2, 0), Rec(1, 2, 1), Rec(2, 0, 0)}), recs(all.idInfos));
    EXPECT_TRUE(all.ids.empty());  // signature 0 scores 0 against every compressed key
}

TEST_F(ComplexList, EveryKnownNameGetsACompressedKeyWithNoSingleTokenSwitch) {
    BitmapComplexFieldList on = make(true);
    on.add(organisation("ACME"), 1);
    on.add(organisation("ACME CORP"), 2);
    // Both names get a compressed key, including the one-token ACME.
    ASSERT_EQ(2u, on.compressedKeys().size());
    // ACMECORP matches no stem key but has the compressed signature of ACME CORP.
    BitmapFieldSearch s = query(on, organisation("ACMECORP"), true, 0.95);
    EXPECT_NE(0u, s.compressedKey.signature);
    EXPECT_EQ(Ids({2}), s.ids);
    EXPECT_TRUE(s.idInfos.empty());
    // A one-token query gets its compressed key too; matches go to ids, stem
    // matches to the records.
    BitmapFieldSearch one = query(on, organisation("ACME"), true, 0.95);
    EXPECT_EQ(Ids({1}), one.ids);
    // ACME is the stem at ordinal 0 of both names, so both records come back, while only name 1's
    // compressed key reaches 0.95.
    EXPECT_EQ(Recs({Rec(1, 1, 0), Rec(2, 2, 0)}), recs(one.idInfos));
    // Without a compressed list nothing is filed.
    BitmapComplexFieldList plain = make(false);
    plain.add(organisation("ACME"), 1);
    EXPECT_TRUE(plain.compressedKeys().empty());
}

TEST_F(ComplexList, StoredKeyMatchedByTwoQueryKeysGivesItsRecordsTwice) {
    BitmapComplexFieldList on = make(false);
    on.add(organisation("ACME"), 1);
    // Each query key is answered on its own, and repeated records are not merged.
    EXPECT_EQ(Recs({Rec(1, 1, 0), Rec(1, 1, 0)}), recs(query(on, organisation("ACME ACME")).idInfos));
}

TEST_F(ComplexList, StemsOfOneGroupGiveOneRecordEachAndTheGroupKeepsTheQueryCulture) {
    ASSERT_TRUE(variants.add(std::vector<std::string>{"INTL", "INTERNATIONAL", "INT"}, 3, {41}, 0.9));
    BitmapComplexFieldList on = make(false);
    on.add(organisation("INTL BANK INTERNATIONAL"), 5);
    ASSERT_EQ(1u, on.variantKeys().size());
    // INTL at ordinal 0 and INTERNATIONAL at ordinal 2 each give the group a record; BANK at
    // ordinal 1 is in no group.
    EXPECT_EQ(Recs({Rec(5, 3, 0), Rec(5, 3, 2)}), recs(on.variantKeys().begin()->second));
    // 3 stem records and 2 variant records, 8 bytes each.
    EXPECT_EQ(5u, stats.activeCount(onIndexId));
    EXPECT_EQ(40u, stats.activeBytes(onIndexId));

    // INT was never filed as a stem, and only the group's two records come back. A culture-42
    // query gets nothing, so the group is tested against the query's culture.
    const BitmapFieldSearch valid = query(on, organisation("INT", 41));
    EXPECT_EQ(Recs({Rec(5, 3, 0), Rec(5, 3, 2)}), recs(valid.idInfos));
    EXPECT_TRUE(query(on, organisation("INT", 42)).idInfos.empty());
}

TEST_F(ComplexList, RemoveTakesTheLocationOutOfEveryKeyAndGroup) {
    ASSERT_TRUE(variants.add("INTL", "INTERNATIONAL", 3, 41, 0.9));
    BitmapComplexFieldList on = make(true);
    on.add(organisation("ACME INTL"), 1);
    on.add(organisation("BETA INTERNATIONAL"), 2);
    on.add(organisation(field(3, "", 0, FIELD_UNKNOWN)), 3);
    on.add(organisation("ACME BETA GAMMA"), 4);
    const uint64_t keysBefore = stats.activeCount(onIndexKey);

    on.remove(1);
    expectConsistent(on);
    // Removing name 1 leaves ACME holding only name 4's record and drops the INTL key, whose only
    // filing was name 1.
    EXPECT_EQ(Recs({Rec(4, 3, 0)}), recs(keyOf(on, "ACME").ids));
    EXPECT_EQ(0u, on.stemIndex().count(DigraphBitmapArray(3, false).termKey(std::string("INTL"), false)));
    // The group keeps name 2's INTERNATIONAL at ordinal 1. Two compressed keys remain, BETA
    // INTERNATIONAL and ACME BETA GAMMA, because the unknown name has none.
    EXPECT_EQ(Recs({Rec(2, 2, 1)}), recs(on.variantKeys().begin()->second));
    EXPECT_EQ(2u, on.compressedKeys().size());

    on.remove(3);  // the empty key goes
    on.remove(2);  // the group is left empty but stays
    expectConsistent(on);
    EXPECT_EQ(0u, on.stemIndex().count(0));
    ASSERT_EQ(1u, on.variantKeys().size());
    EXPECT_TRUE(on.variantKeys().begin()->second.empty());
    // The remaining records keep their own stem count and ordinal.
    EXPECT_EQ(Recs({Rec(4, 3, 0)}), recs(keyOf(on, "ACME").ids));
    EXPECT_EQ(Recs({Rec(4, 3, 1)}), recs(keyOf(on, "BETA").ids));
    EXPECT_EQ(Recs({Rec(4, 3, 2)}), recs(keyOf(on, "GAMMA").ids));
    // ACME, BETA and GAMMA are the stem keys left, alongside name 4's single compressed key.
    EXPECT_EQ(3u, on.stemKeys().size());
    EXPECT_EQ(1u, on.compressedKeys().size());
    EXPECT_EQ(keysBefore, stats.activeCount(onIndexKey));  // keys are never counted out
}

TEST_F(ComplexList, RemovalCountsOutWhatAddCountedIn) {
    BitmapComplexFieldList on = make(true);
    on.add(organisation("ACME WIDGETS"), 1);
    on.add(organisation("ACME"), 2);
    // Records 3 x 8, locations 2 x 4.
    EXPECT_EQ(5u, stats.activeCount(onIndexId));
    EXPECT_EQ(32u, stats.activeBytes(onIndexId));
    // Removing name 1 takes out its two records and its one compressed location: three items and 2
    // x 8 + 4 = 20 bytes. That leaves one record and one location, 12 bytes.
    on.remove(1);
    EXPECT_EQ(2u, stats.activeCount(onIndexId));
    EXPECT_EQ(12u, stats.activeBytes(onIndexId));
    EXPECT_EQ(3u, stats.removedCount(onIndexId));
    EXPECT_EQ(20u, stats.removedBytes(onIndexId));
}

TEST_F(ComplexList, RemovingANeverFiledLocationChangesNothing) {
    BitmapComplexFieldList on = make(true);
    on.add(organisation("ACME WIDGETS"), 1);
    // Id 9 is in no key, so the keys, the counts and the answer for ACME stay as they were.
    on.remove(9);
    EXPECT_EQ(2u, on.stemKeys().size());
    EXPECT_EQ(1u, on.compressedKeys().size());
    EXPECT_EQ(0u, stats.removedCount(onIndexId));
    EXPECT_EQ(Recs({Rec(1, 2, 0)}), recs(query(on, organisation("ACME")).idInfos));
}

TEST_F(ComplexList, ManyRemovalsKeepEveryMovedKeyReachable) {
    BitmapComplexFieldList on = make(true);
    const char* words[] = {"ALPHA", "BRAVO", "CHARLIE", "DELTA", "ECHO", "FOXTROT", "GOLF", "HOTEL"};
    for (uint32_t id = 0; id < 40; ++id)
        on.add(organisation(std::string(words[id % 8]) + " " + words[(id * 3 + 1) % 8] + " " + std::to_string(id)), id);
    // Ids 0, 3, ..., 39 are removed, 14 removals in all, which empty keys and move other keys into
    // their slots.
    for (uint32_t id = 0; id < 40; id += 3) on.remove(id);
    expectConsistent(on);
    for (uint32_t id = 0; id < 40; ++id) {
        // Threshold 1.0 asks for the id's own signature. A record with that id at ordinal 2 proves
        // its key is still reached through the index.
        const BitmapFieldSearch s = query(on, organisation(std::to_string(id)), false, 1.0);
        const bool found = std::any_of(s.idInfos.begin(), s.idInfos.end(),
                                       [id](const BitmapIdInfo& r) { return r.id == id && r.ordinal == 2; });
        EXPECT_EQ(id % 3 != 0, found) << id;
    }
}

TEST_F(ComplexList, ClearEmptiesEverythingAndZeroesTheCounts) {
    ASSERT_TRUE(variants.add("INTL", "INTERNATIONAL", 3, 41, 0.9));
    BitmapComplexFieldList on = make(true);
    on.add(organisation("ACME INTL"), 1);
    // Reserving before clear must still leave no allocated key bytes counted once clear has run.
    on.reserve(10);
    on.clear();
    EXPECT_TRUE(on.stemKeys().empty());
    EXPECT_TRUE(on.stemIndex().empty());
    EXPECT_TRUE(on.compressedKeys().empty());
    EXPECT_TRUE(on.compressedIndex().empty());
    EXPECT_TRUE(on.variantKeys().empty());
    EXPECT_EQ(0u, stats.activeBytes(onIndexId));
    EXPECT_EQ(0u, stats.allocatedBytes(onIndexKey));
    // The list stays usable after clear.
    on.add(organisation("ACME"), 2);
    EXPECT_EQ(Recs({Rec(2, 1, 0)}), recs(query(on, organisation("ACME")).idInfos));
}

TEST_F(ComplexList, InvalidCharacterFailsWithTheDigraphError) {
    BitmapComplexFieldList on = make(false);
    try {
        // ACME is filed before the pair W! in the second token is rejected.
        on.add(organisation("ACME W!DGETS"), 1);
        FAIL() << "no exception";
    } catch (const onomix::Exception& e) {
        EXPECT_EQ(std::string("QLMH066E invalid digraph = W!"), e.what());
    }
    EXPECT_EQ(1u, on.stemKeys().size());  // ACME stays
}
