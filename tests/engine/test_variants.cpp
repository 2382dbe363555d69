/*
 * Checks Variants, which holds numbered groups of variant names, each with a score, a field type
 * and a culture mask, and answers score, related, groups and hasVariants from them. Groups come
 * from a variants file section or direct adds; their names are cleaned and indexed so each name
 * maps to the group numbers holding it, in the order added. The helpers collect a name's groups
 * and list the cultures under which two names relate. Load tests use one good, one bad and one
 * more good line and check the error text, level and count of groups kept.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Variants.h"
#include "test_ref_util.h"

using namespace onomix::questor;

namespace {

std::string variantsFile(const std::string& lines) {
    return reftest::writeFile("variants.txt", "[version]\n1\n[variants]\n" + lines);
}

std::vector<int> groupsOf(const Variants& v, const std::string& name, int fieldType, int culture) {
    // Seeding the vector with 99 shows that groups empties it before filling it.
    std::vector<int> out{99};  // emptied first
    v.groups(BufString(name), fieldType, culture, out);
    return out;
}

// The cultures 0-60 under which two names score above 0.
std::string relatedCultures(const Variants& v, const std::string& a, const std::string& b, int fieldType) {
    std::string out;
    // related is asked for every culture 0-60, so the string shows exactly where group widening
    // applies.
    for (int c = 0; c <= 60; ++c)
        if (v.related(a, b, fieldType, c)) out += (out.empty() ? "" : ",") + std::to_string(c);
    return out;
}

}  // namespace

// score follows the group loaded last for the pair rather than the highest score, so the two
// fixtures give 0.5 and 0.9.
TEST(VariantsLoad, NewestGroupDecidesWhateverItsScore) {
    Variants later;
    later.load(reftest::fixture("variants_later.txt"), 1);
    EXPECT_EQ(later.score("ABC", "ABD", 1, 1), 0.5);
    Variants earlier;
    earlier.load(reftest::fixture("variants_earlier.txt"), 1);
    EXPECT_EQ(earlier.score("ABC", "ABD", 1, 1), 0.9);
    EXPECT_EQ(earlier.groupCount(), 2);
}

TEST(VariantsLoad, FixtureGroupsCleanedAndWidened) {
    Variants v;
    v.load(reftest::fixture("variants.txt"), 2);
    EXPECT_EQ(v.groupCount(), 4);
    EXPECT_EQ(v.score("JON", "JONATHAN", 2, 1), 0.9);
    // Widening only runs from member to group here: culture 1 reaches group 19 but not its fellow
    // member 4.
    EXPECT_EQ(v.score("JOHN", "JON", 2, 19), 0.9);  // member culture widens to its group
    EXPECT_EQ(v.score("JOHN", "JON", 2, 4), 0.0);   // but not to the other members
    EXPECT_EQ(v.score("JOHN", "JON", 1, 1), 0.0);   // another field type
    // Names are cleaned with the organisation set: Mc-Donald becomes MC DONALD.
    EXPECT_EQ(v.score("MC DONALD", "MACDONALD", 2, 45), 0.8);
    EXPECT_EQ(v.score("MCDONALD", "MACDONALD", 2, 45), 0.0);
    // This pair relates under culture 2 and every culture grouped with it, and under no other.
    EXPECT_EQ(relatedCultures(v, "MUHAMMAD", "MOHAMMED", 2), "2,12,13,16,18");
    EXPECT_EQ(relatedCultures(v, "IVAN", "JOHN", 2), "6");
    EXPECT_EQ(v.group(0).fieldType, 2);
    // cultures is a 64-bit mask with bit n set for culture n.
    EXPECT_EQ(v.group(2).cultures, (1ULL << 2) | (1ULL << 12) | (1ULL << 13) | (1ULL << 16) | (1ULL << 18));
}

TEST(VariantsLoad, BadLinesFailWithTheWholeLineAndKeepEarlierGroups) {
    struct Case {
        const char* line;
        const char* error;
    };
    // A name field without a colon or with an empty last name gives 64, no culture field 63, an
    // empty or uncleanable inner name 61, a bad score 12 and a bad culture field 15.
    const Case cases[] = {
        {"0.9,ABC,1", "QLMH064E 0.9,ABC,1"},
        {"0.9,ABC:,1", "QLMH064E 0.9,ABC:,1"},
        {"0.9,ABC:ABD", "QLMH063E 0.9,ABC:ABD"},
        {"0.9,ABC::ABD,1", "QLMH061E 0.9,ABC::ABD,1"},
        {"0.9,ABC:...,1", "QLMH061E 0.9,ABC:...,1"},
        {"1.2,ABC:ABD,1", "QLMH012E 1.2,ABC:ABD,1"},
        {"x,ABC:ABD,1", "QLMH012E x,ABC:ABD,1"},
        {"0.9,ABC:ABD,21", "QLMH015E 0.9,ABC:ABD,21"},
        {"0.9,ABC:ABD,3:A", "QLMH015E 0.9,ABC:ABD,3:A"},
        {"0.9,ABC:ABD, A", "QLMH015E 0.9,ABC:ABD, A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Variants v;
        int level = 0;
        EXPECT_EQ(
            reftest::errorOf([&] { v.load(variantsFile(std::string("0.5,X:Y,1\n") + c.line + "\n0.5,P:Q,1\n"), 1); },
                             nullptr, nullptr, &level),
            c.error);
        // A bad line reports level 2, unlike a missing file at level 1.
        EXPECT_EQ(level, 2);
        EXPECT_EQ(v.score("X", "Y", 1, 1), 0.5);
        EXPECT_EQ(v.score("P", "Q", 1, 1), 0.0);
        // Only X:Y from the first line is stored; the count of one shows the bad line left no
        // partial group.
        EXPECT_EQ(v.groupCount(), 1);
    }
    Variants v;
    std::string missing = reftest::fixture("missing_variants.txt");
    int level = 0;
    EXPECT_EQ(reftest::errorOf([&] { v.load(missing, 1); }, nullptr, nullptr, &level), "QLMH002E " + missing);
    EXPECT_EQ(level, 1);
}

TEST(VariantsLoad, AllCulturesAndExtraFields) {
    Variants v;
    // 'A' in the culture field stores the group under every valid culture, fields after the
    // culture are skipped, and culture 5 widens to its group 20.
    v.load(variantsFile("0.8,ABC:ABD:ABE,A\n0.4,X:Y,5,ignored,fields\n"), 3);
    EXPECT_EQ(v.groupCount(), 2);
    // Three names share the first line's group, so ABE alone finds group 0 under culture 60.
    EXPECT_EQ(groupsOf(v, "ABE", 3, 60), std::vector<int>{0});
    EXPECT_EQ(v.score("ABD", "ABE", 3, 0), 0.8);
    EXPECT_EQ(v.score("ABD", "ABE", 3, 30), 0.0);  // 21-40 are no valid cultures
    EXPECT_EQ(relatedCultures(v, "X", "Y", 3), "5,20");
}

TEST(VariantsLoad, TaqFileWithoutVersionFailsOnTheFirstTaqLine) {
    // Read whole as a variants list, the first TAQ line fails the score check.
    Variants v;
    EXPECT_EQ(reftest::errorOf([&] { v.load(reftest::fixture("taq_headerless.txt"), 4); }), "QLMH012E Mr,3,E,1");
    // With its headers, the same kind of file gives its variants section.
    Variants taqVariants;
    taqVariants.load(reftest::fixture("taq_full.txt"), 4);
    EXPECT_EQ(taqVariants.score("MR", "MISTER", 4, 7), 0.9);
    EXPECT_EQ(taqVariants.score("DR", "DOCTOR", 4, 1), 0.8);
}

TEST(VariantsAdd, RefusalsReturnFalseWithCodes) {
    Variants v;
    // The list form refuses an empty culture list with 63 and an empty name list with 62. The pair
    // form refuses an empty name with 61 and a score above 1 or NaN with 12; no refusal stores a
    // group.
    EXPECT_FALSE(v.add(std::vector<std::string>{"A", "B"}, 1, std::vector<Culture>{}, 0.5));
    EXPECT_EQ(v.errorCode(), 63);
    EXPECT_FALSE(v.add(std::vector<std::string>{}, 1, std::vector<Culture>{1}, 0.5));
    EXPECT_EQ(v.errorCode(), 62);
    EXPECT_FALSE(v.add("A", "", 1, 1, 0.5));
    EXPECT_EQ(v.errorCode(), 61);
    EXPECT_EQ(v.errorText(), "QLMH061E");
    EXPECT_FALSE(v.add("A", "B", 1, 1, 1.5));
    EXPECT_EQ(v.errorCode(), 12);
    EXPECT_FALSE(v.add("A", "B", 1, 1, std::nan("")));
    EXPECT_EQ(v.groupCount(), 0);
    EXPECT_FALSE(v.hasVariants("A", 1));
    // A one-name group is allowed when added directly.
    EXPECT_TRUE(v.add(std::vector<std::string>{"SOLO"}, 1, std::vector<Culture>{1}, 0.5));
    EXPECT_EQ(v.errorCode(), 12);  // kept after a success

    int code = 0, detail = 0;
    // Culture 40 throws instead, with the culture as detail, and the earlier group stays the only
    // one.
    reftest::errorOf([&] { v.add("A", "B", 1, 40, 0.5); }, &code, &detail);
    EXPECT_EQ(code, 15);
    EXPECT_EQ(detail, 40);
    EXPECT_EQ(v.groupCount(), 1);
}

TEST(VariantsScore, SharedGroupMustFitFieldTypeAndCulture) {
    Variants v;
    ASSERT_TRUE(v.add("ABC", "ABD", 1, 6, 0.9));
    ASSERT_TRUE(v.add("ABC", "XYZ", 2, 6, 0.7));
    // score needs one group holding both names whose field type and culture fit, so ABC and XYZ
    // under type 2 give ABC and ABD no score there.
    EXPECT_EQ(v.score("ABC", "ABD", 1, 6), 0.9);
    EXPECT_EQ(v.score("ABC", "ABD", 2, 6), 0.0);
    EXPECT_EQ(v.score("ABC", "ABD", 1, 7), 0.0);
    EXPECT_EQ(v.score("ABC", "ABD", 1, 61), 0.0);  // no culture set holds 61
    EXPECT_EQ(v.score("ABC", "ABD", 1, -1), 0.0);
    EXPECT_EQ(v.score("ABC", "ABD", 1, 200), 0.0);
    EXPECT_EQ(v.score("ABC", "NOPE", 1, 6), 0.0);
    // A name against itself takes its newest fitting group.
    EXPECT_EQ(v.score("ABC", "ABC", 2, 6), 0.7);
    EXPECT_EQ(v.score("NOPE", "NOPE", 2, 6), 0.0);
    // In place lookups of tokens inside other bytes.
    std::string packed = "ABCABD";
    // Each BufString views three bytes of packed, so names must be compared within their bounds.
    EXPECT_EQ(
        v.score(BufString(packed.data(), packed.data() + 3), BufString(packed.data() + 3, packed.data() + 6), 1, 6),
        0.9);
}

// After remove, neither score nor related sees the pair, not even under group 19. Yet ABC still
// has variants and now shows groups 0 and 1, so remove keeps group 0.
TEST(VariantsScore, RemoveHidesTheRelationButKeepsTheGroups) {
    Variants v;
    ASSERT_TRUE(v.add("ABC", "ABD", 1, 1, 0.9));
    ASSERT_TRUE(v.remove("ABC", "ABD", 1, 1));
    EXPECT_EQ(v.score("ABC", "ABD", 1, 1), 0.0);
    EXPECT_FALSE(v.related("ABC", "ABD", 1, 1));
    EXPECT_FALSE(v.related("ABC", "ABD", 1, 19));
    EXPECT_TRUE(v.hasVariants("ABC", 1));
    EXPECT_EQ(groupsOf(v, "ABC", 1, 1), (std::vector<int>{0, 1}));
}

TEST(VariantsGroups, CultureFilterAndAnyCulture) {
    Variants v;
    ASSERT_TRUE(v.add("ABC", "ABD", 1, 6, 0.9));   // 0
    ASSERT_TRUE(v.add("ABC", "XYZ", 2, 6, 0.7));   // 1
    ASSERT_TRUE(v.add("ABC", "ABE", 1, 45, 0.5));  // 2
    // Culture 61 here means any culture and returns both type 1 groups; 64 lies outside the mask
    // and returns none.
    EXPECT_EQ(groupsOf(v, "ABC", 1, 61), (std::vector<int>{0, 2}));
    EXPECT_EQ(groupsOf(v, "ABC", 1, 45), (std::vector<int>{2}));
    EXPECT_EQ(groupsOf(v, "ABC", 2, 61), (std::vector<int>{1}));
    EXPECT_EQ(groupsOf(v, "ABC", 3, 61), std::vector<int>{});
    EXPECT_EQ(groupsOf(v, "MISSING", 1, 61), std::vector<int>{});
    EXPECT_EQ(groupsOf(v, "ABC", 1, 64), std::vector<int>{});
    // The two-argument hasVariants checks only the field type; with a culture it also checks the
    // mask, so ABE is found under 45 but not 6.
    EXPECT_TRUE(v.hasVariants("ABC", 2));
    EXPECT_FALSE(v.hasVariants("ABD", 2));
    EXPECT_TRUE(v.hasVariants("ABE", 1, 45));
    EXPECT_FALSE(v.hasVariants("ABE", 1, 6));
    EXPECT_TRUE(v.hasVariants(BufString(std::string("ABD")), 1));
}

// Lookups pass a filter that grows with the table: every name added, before
// and after each regrowth, keeps its groups, and names never added have none.
TEST(VariantsGroups, EveryNameFoundThroughTheTablesGrowth) {
    Variants v;
    auto name = [](int i) { return "N" + std::to_string(i * 7919 % 100003); };
    // Step i adds group i/2 pairing name(i) with name(i+2), so after step i every even name up to
    // i+2 has groups and no odd name ever does.
    for (int i = 0; i < 4000; i += 2) {  // the odd names are never added
        ASSERT_TRUE(v.add(name(i), name(i + 2), 1, 6, 0.9));
        // Checks run at the first add, early, midway and last, so answers are compared before and
        // after the filter regrows.
        if (i == 0 || i == 40 || i == 1000 || i == 3998) {
            for (int k = 0; k < 4002; ++k) {
                const bool added = k % 2 == 0 && k <= i + 2;
                ASSERT_EQ(v.hasVariants(name(k), 1), added) << name(k) << " after " << i;
                // Asked with the hash its caller made: the same answer, for
                // either field type.
                const std::string text = name(k);
                const BufString b(text);
                ASSERT_EQ(v.hasVariants(b, BufStringHash()(b), 1), added) << text << " after " << i;
                ASSERT_FALSE(v.hasVariants(b, BufStringHash()(b), 2)) << text << " after " << i;
            }
        }
    }
    // Group k/2 - 1 and k/2 hold an inner name.
    EXPECT_EQ(groupsOf(v, name(1000), 1, 6), (std::vector<int>{499, 500}));
    // name(1000) and name(1002) share group 500, while name(1001) was never added.
    EXPECT_EQ(v.score(name(1000), name(1002), 1, 6), 0.9);
    EXPECT_EQ(v.score(name(1001), name(1002), 1, 6), 0.0);
}

TEST(VariantsDump, RelationsThenGroups) {
    Variants v;
    ASSERT_TRUE(v.add("B", "A", 1, 2, 0.5));
    ASSERT_TRUE(v.add("A", "C", 3, 6, 0.25));
    std::ostringstream out;
    v.dump(out);
    // The dump lists each name in key order with its group numbers, then each group with field
    // type, stored culture set and score, then the count. Culture 2 shows as 2,18 because adding
    // widened it.
    EXPECT_EQ(out.str(), "\n*** RelationsMap *** \n"
                         "variant 'A' groups '0,1'\n"
                         "variant 'B' groups '0'\n"
                         "variant 'C' groups '1'\n"
                         "\n*** GroupsList *** \n"
                         "Group '0' key 'fieldType:1,cultures: '2,18' score '0.5'\n"
                         "Group '1' key 'fieldType:3,cultures: '6' score '0.25'\n"
                         "mGroupCount = 2\n");
}
