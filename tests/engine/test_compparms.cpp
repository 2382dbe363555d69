/*
 * Checks the comparison parameter records that CompParms builds from compiled-in tables against
 * the per-culture columns written out below, for field types 1 to 3 and cultures 0 to 60. The
 * expected() helper rebuilds each record by hand: unassigned cultures 21-40 read culture 20's row
 * and carry 20 as their culture, while custom cultures 41-60 read the generic row 0 and keep their
 * own number. Further tests cover the refusal texts for bad field types and cultures, validate's
 * message, keyword lookup, and overrides of the engine's shared tables under concurrent readers.
 * Because those tables live for the whole process, each override is either undone on the way out
 * or run in a child process. The last tests check that a DefaultParmsTable keeps a copy of its own
 * that engine overrides never reach.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "engine/CompParms.h"
#include "engine/DefaultParmsTable.h"
#include "test_ref_util.h"

using onomix::questor::CompParms;
using onomix::questor::DefaultParmsTable;

namespace {

// The published defaults, column by column for cultures 0-20.
const double gn_nameThreshold[21] = {0.5999, 0.6499, 0.6499, 0.6999, 0.5999, 0.6499, 0.6499,
                                     0.6499, 0.6499, 0.5999, 0.5999, 0.5999, 0.6499, 0.6499,
                                     0.5999, 0.5999, 0.6499, 0.6999, 0.6499, 0.6499, 0.6999};
// Weights of given names only; surnames and organisations take 1.0 for every culture in
// expected().
const double gn_weight[21] = {0.8, 0.8, 1.0, 0.8, 0.8, 0.8, 0.8, 0.8, 0.8, 1.0, 1.0,
                              1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 0.8, 1.0, 0.8, 0.8};
const double gn_noNameScore[21] = {0.6,  0.6, 0.75, 0.65, 0.6,  0.6, 0.65, 0.65, 0.6, 0.5, 0.7,
                                   0.55, 0.6, 0.6,  0.55, 0.55, 0.6, 0.65, 0.6,  0.6, 0.6};
const double gn_nameUnknownScore[21] = {0.6,  0.6, 0.75, 0.65, 0.6,  0.6, 0.65, 0.65, 0.6, 0.5, 0.7,
                                        0.55, 0.6, 0.6,  0.55, 0.55, 0.6, 0.65, 0.6,  0.6, 0.6};
const double gn_initialOnTokenScore[21] = {0.85, 0.85, 0.75, 0.85, 0.85, 0.85, 0.85, 0.75, 0.75, 0.85, 0.75,
                                           0.85, 0.75, 0.75, 0.85, 0.8,  0.75, 0.85, 0.75, 0.75, 0.85};
const double gn_initialOnInitialScore[21] = {0.9,  0.9,  0.85, 0.85, 0.85, 0.85, 0.8,  0.85, 0.85, 0.9, 0.85,
                                             0.85, 0.85, 0.85, 1.0,  0.8,  0.85, 0.85, 0.85, 0.85, 0.85};
const double gn_oopsFactor[21] = {0.97, 0.97, 0.85, 0.85, 0.9, 0.85, 0.9,  0.97, 0.97, 0.9, 0.97,
                                  0.97, 0.85, 0.85, 0.9,  0.9, 0.85, 0.85, 0.85, 0.9,  0.85};
// Cast to AnchorType in expected(); the keyword test below reads 1 as the first anchor and 2 as
// AnchorLast.
const int gn_anchorType[21] = {0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 1, 0, 0, 1, 0, 1, 0, 0};
const double gn_anchorFactor[21] = {1.0, 1.0, 0.9,  1.0, 1.0, 1.0,  0.8, 1.0, 1.0, 1.0, 1.0,
                                    1.0, 0.9, 0.85, 1.0, 1.0, 0.85, 1.0, 0.9, 1.0, 1.0};
// Cast to ScoreMode; 2 is the mode the keyword table calls lowest, so cultures 3, 17 and 20 score
// given names by their lowest word.
const int gn_scoreMode[21] = {0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 2};
const double gn_missingStemFactor[21] = {0.99, 0.99, 0.99, 0.7,  0.99, 0.85, 0.99, 0.99, 0.99, 0.99, 0.99,
                                         0.99, 0.99, 0.99, 0.99, 0.99, 0.99, 0.99, 0.99, 0.99, 0.7};

const double sn_nameThreshold[21] = {0.5999, 0.6499, 0.6499, 0.6999, 0.5999, 0.6499, 0.6499,
                                     0.6499, 0.6499, 0.5999, 0.5999, 0.5999, 0.6499, 0.6499,
                                     0.5999, 0.5999, 0.6499, 0.6999, 0.6499, 0.6499, 0.6999};
const double sn_noNameScore[21] = {0.6,  0.6,  0.75, 0.65, 0.6,  0.65, 0.65, 0.65, 0.6, 0.5, 0.7,
                                   0.55, 0.75, 0.75, 0.5,  0.55, 0.75, 0.65, 0.75, 0.6, 0.6};
const double sn_nameUnknownScore[21] = {0.6,  0.6,  0.75, 0.65, 0.6,  0.6,  0.65, 0.65, 0.6, 0.5, 0.7,
                                        0.55, 0.75, 0.75, 0.5,  0.55, 0.75, 0.65, 0.75, 0.6, 0.6};
// Only culture 4 matches surname initials, which is why its two initial scores are the only
// nonzero ones in the columns below.
const bool sn_matchInitials[21] = {false, false, false, false, true,  false, false, false, false, false, false,
                                   false, false, false, false, false, false, false, false, false, false};
const double sn_initialOnTokenScore[21] = {0.0, 0.0, 0.0, 0.0, 0.85, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0,
                                           0.0, 0.0, 0.0, 0.0, 0.0,  0.0, 0.0, 0.0, 0.0, 0.0};
const double sn_initialOnInitialScore[21] = {0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0,
                                             0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
const double sn_oopsFactor[21] = {0.97, 0.97, 0.9, 0.75, 0.8,  0.75, 0.85, 0.97, 0.97, 0.75, 0.97,
                                  0.97, 0.9,  0.9, 0.9,  0.75, 0.9,  0.8,  0.9,  0.75, 0.75};
const int sn_anchorType[21] = {0, 2, 0, 0, 1, 0, 0, 2, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0};
const double sn_anchorFactor[21] = {1.0, 0.7, 1.0,  1.0, 0.7, 1.0, 1.0, 0.85, 0.85, 1.0, 1.0,
                                    1.0, 1.0, 0.85, 1.0, 1.0, 1.0, 1.0, 1.0,  1.0,  1.0};
const double sn_missingStemFactor[21] = {0.98, 0.98, 0.98, 0.7,  0.98, 0.75, 0.98, 0.98, 0.98, 0.98, 0.98,
                                         0.98, 0.98, 0.98, 0.98, 0.98, 0.98, 0.98, 0.98, 0.98, 0.7};

// Expected record of the compiled-in defaults of one field type and culture.
CompParms expected(int culture, int fieldType) {
    // Unassigned cultures repeat culture 20; custom cultures are generic.
    int row = culture <= 20 ? culture : (culture <= 40 ? 20 : 0);
    // Starts from the all-zero default record, so message stays empty as it does in a compiled-in
    // default, and every other field is set below.
    CompParms p;
    // Worked example: culture 25 gives row 20 and culture 20; culture 45 gives row 0 with culture
    // 45; culture 7 gives row 7 and culture 7.
    p.culture = culture <= 20 || culture >= 41 ? culture : 20;
    p.fieldType = fieldType;
    p.scoreType = onomix::questor::ScoreTypeDI;
    p.leftBias = false;
    p.matchVariants = true;
    p.doCompressedScore = true;
    p.compressedScoreMax = 0.95;
    p.regularizeScoreMax = 0.98;
    // Every culture's persons read crossed at one factor; organisations never.
    p.crossFactor = fieldType == 3 ? 1.0 : 0.9;
    // Every culture's persons read aligned at one factor below it.
    p.alignedFactor = fieldType == 3 ? 1.0 : 0.85;
    // Field type 1 reads the given-name columns, 2 the surname columns, and anything else (only 3
    // is reached by the tests) takes one organisation record whatever the culture.
    if (fieldType == 1) {
        p.nameThreshold = gn_nameThreshold[row];
        // The overall threshold is the same for persons of every culture; only nameThreshold
        // varies by row.
        p.threshold = 0.4899;
        p.weight = gn_weight[row];
        p.noNameScore = gn_noNameScore[row];
        p.nameUnknownScore = gn_nameUnknownScore[row];
        p.matchInitials = true;
        p.initialOnTokenScore = gn_initialOnTokenScore[row];
        p.initialOnInitialScore = gn_initialOnInitialScore[row];
        p.oopsFactor = gn_oopsFactor[row];
        p.anchorType = static_cast<onomix::questor::AnchorType>(gn_anchorType[row]);
        p.anchorFactor = gn_anchorFactor[row];
        p.compressedScoreFactor = 1.0;
        p.scoreMode = static_cast<onomix::questor::ScoreMode>(gn_scoreMode[row]);
        p.missingStemFactor = gn_missingStemFactor[row];
    } else if (fieldType == 2) {
        p.nameThreshold = sn_nameThreshold[row];
        p.threshold = 0.4899;
        p.weight = 1.0;
        p.noNameScore = sn_noNameScore[row];
        p.nameUnknownScore = sn_nameUnknownScore[row];
        p.matchInitials = sn_matchInitials[row];
        p.initialOnTokenScore = sn_initialOnTokenScore[row];
        p.initialOnInitialScore = sn_initialOnInitialScore[row];
        p.oopsFactor = sn_oopsFactor[row];
        p.anchorType = static_cast<onomix::questor::AnchorType>(sn_anchorType[row]);
        p.anchorFactor = sn_anchorFactor[row];
        p.compressedScoreFactor = 1.0;
        p.scoreMode = onomix::questor::ScoreModeAverage;
        p.missingStemFactor = sn_missingStemFactor[row];
    } else {
        p.nameThreshold = 0.5499;
        p.threshold = 0.5499;
        p.weight = 1.0;
        p.noNameScore = 0.4;
        p.nameUnknownScore = 0.4;
        p.matchInitials = true;
        p.initialOnTokenScore = 0.0;
        p.initialOnInitialScore = 1.0;
        p.oopsFactor = 0.97;
        p.anchorType = onomix::questor::AnchorNone;
        p.anchorFactor = 1.0;
        p.compressedScoreFactor = 0.9;
        p.scoreMode = onomix::questor::ScoreModeAverage;
        p.missingStemFactor = 0.95;
    }
    return p;
}

// Field-by-field comparison with the field named on a mismatch.
void expectSame(const CompParms& a, const CompParms& b, const std::string& where) {
    // The trace names the record, so a mismatch reported below names both the field type and
    // culture and the field that differs.
    SCOPED_TRACE(where);
    EXPECT_EQ(a.message, b.message);
    EXPECT_EQ(a.culture, b.culture);
    EXPECT_EQ(a.fieldType, b.fieldType);
    // Exact equality is wanted because defaults are copied, not computed; a NaN field never equals
    // itself, so callers holding NaN must clear it before calling.
    EXPECT_EQ(a.nameThreshold, b.nameThreshold);
    EXPECT_EQ(a.threshold, b.threshold);
    EXPECT_EQ(a.weight, b.weight);
    EXPECT_EQ(a.scoreType, b.scoreType);
    EXPECT_EQ(a.leftBias, b.leftBias);
    EXPECT_EQ(a.noNameScore, b.noNameScore);
    EXPECT_EQ(a.nameUnknownScore, b.nameUnknownScore);
    EXPECT_EQ(a.matchVariants, b.matchVariants);
    EXPECT_EQ(a.matchInitials, b.matchInitials);
    EXPECT_EQ(a.initialOnTokenScore, b.initialOnTokenScore);
    EXPECT_EQ(a.initialOnInitialScore, b.initialOnInitialScore);
    EXPECT_EQ(a.oopsFactor, b.oopsFactor);
    EXPECT_EQ(a.anchorType, b.anchorType);
    EXPECT_EQ(a.anchorFactor, b.anchorFactor);
    EXPECT_EQ(a.doCompressedScore, b.doCompressedScore);
    EXPECT_EQ(a.compressedScoreMax, b.compressedScoreMax);
    EXPECT_EQ(a.compressedScoreFactor, b.compressedScoreFactor);
    EXPECT_EQ(a.scoreMode, b.scoreMode);
    EXPECT_EQ(a.missingStemFactor, b.missingStemFactor);
    EXPECT_EQ(a.regularizeScoreMax, b.regularizeScoreMax);
    EXPECT_EQ(a.crossFactor, b.crossFactor);
    EXPECT_EQ(a.alignedFactor, b.alignedFactor);
}

}  // namespace

// Walks the full range the tables accept, 61 cultures by 3 field types, through both the
// constructor and the static lookup, which must agree.
TEST(CompParmsDefaults, EveryCultureAndFieldTypeHoldsThePublishedValues) {
    for (int ft = 1; ft <= 3; ++ft) {
        for (int c = 0; c <= 60; ++c) {
            std::string where = "field type " + std::to_string(ft) + ", culture " + std::to_string(c);
            expectSame(CompParms(c, ft), expected(c, ft), where);
            expectSame(CompParms::getDefaultParms(c, ft), expected(c, ft), where + " (getDefaultParms)");
        }
    }
}

TEST(CompParmsDefaults, UnassignedCultureReadsCulture20AndCustomCultureKeepsItsNumber) {
    CompParms c25(25, 1);
    expectSame(c25, CompParms(20, 1), "culture 25 against 20");
    // The record built for an unassigned culture carries 20 as its culture, so it cannot be told
    // from culture 20's record.
    EXPECT_EQ(c25.culture, 20);

    CompParms c45(45, 2);
    EXPECT_EQ(c45.culture, 45);
    // The generic record of culture 0 with only its number changed must equal the custom culture's
    // record field for field.
    CompParms generic(0, 2);
    generic.culture = 45;
    expectSame(c45, generic, "culture 45 against generic");
}

TEST(CompParmsDefaults, NotableCultureSpecificValues) {
    // Given names of culture 3 score by the lowest word and lose more for a missing stem than most
    // cultures (0.7 against 0.99).
    CompParms gn3(3, 1);
    EXPECT_EQ(gn3.scoreMode, onomix::questor::ScoreModeLowest);
    EXPECT_DOUBLE_EQ(gn3.missingStemFactor, 0.7);

    // Surnames of culture 1 anchor on the last word at factor 0.7.
    CompParms sn1(1, 2);
    EXPECT_EQ(sn1.anchorType, onomix::questor::AnchorLast);
    EXPECT_DOUBLE_EQ(sn1.anchorFactor, 0.7);

    CompParms sn4(4, 2);
    EXPECT_TRUE(sn4.matchInitials);
    EXPECT_DOUBLE_EQ(sn4.initialOnTokenScore, 0.85);
    EXPECT_DOUBLE_EQ(sn4.initialOnInitialScore, 1.0);

    // Culture 5 is the one surname row whose noNameScore (0.65) differs from its nameUnknownScore
    // (0.6).
    CompParms sn5(5, 2);
    EXPECT_DOUBLE_EQ(sn5.noNameScore, 0.65);
    EXPECT_DOUBLE_EQ(sn5.nameUnknownScore, 0.6);

    // 0.5999, one ten-thousandth below 0.60, not 0.6 itself.
    EXPECT_EQ(CompParms(0, 1).nameThreshold, 0.5999);
}

// Unlike CompParms(culture, fieldType), the plain constructor reads no table: numbers are zero,
// flags false and the anchor type none.
TEST(CompParmsDefaults, DefaultConstructorIsAllZero) {
    CompParms p;
    EXPECT_TRUE(p.message.empty());
    EXPECT_EQ(p.culture, 0);
    EXPECT_EQ(p.fieldType, 0);
    EXPECT_EQ(p.threshold, 0.0);
    EXPECT_EQ(p.nameThreshold, 0.0);
    EXPECT_FALSE(p.matchVariants);
    EXPECT_FALSE(p.doCompressedScore);
    EXPECT_EQ(p.anchorType, onomix::questor::AnchorNone);
}

// setDefaults refills every table field for the culture and field type it is given but leaves the
// message the caller put in.
TEST(CompParmsDefaults, SetDefaultsKeepsTheRecordsMessage) {
    CompParms p;
    p.message = "kept";
    p.setDefaults(7, 2);
    EXPECT_EQ(p.message, "kept");
    EXPECT_EQ(p.culture, 7);
    // Culture 7's surname column holds anchor type 2, the last-word anchor.
    EXPECT_EQ(p.anchorType, onomix::questor::AnchorLast);
}

// The refusal text carries the refused field type as given, including zero and negative values;
// the level reported differs between the constructor and the static lookup.
TEST(CompParmsErrors, BadFieldTypeIsRefusedWithItsNumber) {
    int code = 0, detail = 0, level = 0;
    EXPECT_EQ(reftest::errorOf([] { CompParms p(0, 4); }, &code, &detail, &level), "QLMH014E 4");
    EXPECT_EQ(level, 1);
    EXPECT_EQ(reftest::errorOf([] { CompParms::getDefaultParms(3, 0); }, &code, &detail, &level), "QLMH014E 0");
    EXPECT_EQ(level, 2);
    // setDefaults on a record already built refuses a bad field type the same way as the
    // constructor.
    EXPECT_EQ(reftest::errorOf([] {
                  CompParms p(1, 1);
                  p.setDefaults(1, -3);
              }),
              "QLMH014E -3");
}

// Cultures below 0 or above 60 are refused with their own number; the most negative int and a
// large value would lie far outside any table.
TEST(CompParmsErrors, CultureOutsideTheTablesIsRefusedNotUsedAsIndex) {
    const int bad[] = {-1, 61, 64, 1000000, std::numeric_limits<int>::min()};
    for (int c : bad) {
        SCOPED_TRACE(c);
        int code = 0;
        // The code filled in is 15, the same number the text carries.
        EXPECT_EQ(reftest::errorOf([c] { CompParms p(c, 1); }, &code), "QLMH015E " + std::to_string(c));
        EXPECT_EQ(code, 15);
        EXPECT_EQ(reftest::errorOf([c] { CompParms::getDefaultParms(c, 2); }, &code), "QLMH015E " + std::to_string(c));
        // A record holding a bad culture is refused by the override too; the check after the loop
        // shows the refusal wrote nothing.
        CompParms p(0, 3);
        p.culture = c;
        EXPECT_EQ(reftest::errorOf([&p] { CompParms::overrideDefaultParms(p); }, &code),
                  "QLMH015E " + std::to_string(c));
    }
    // The refused override left the tables as they were.
    expectSame(CompParms(0, 3), expected(0, 3), "organisation culture 0");
}

// Both threshold and oopsFactor are out of range, yet the message names only threshold, so
// validate reports the first check that fails and stops.
TEST(CompParmsValidate, ReportsOnlyTheFirstFieldOutOfRange) {
    CompParms p(1, 1);
    p.threshold = 1.5;
    p.oopsFactor = -1;
    EXPECT_FALSE(p.validate());
    EXPECT_EQ(p.message, "QLMH012E threshold");
}

// A pointer to member lets one loop push each double field out of range, once above 1 and once
// below 0.
TEST(CompParmsValidate, EachCheckedFieldNamesItselfInTheMessage) {
    struct Case {
        double CompParms::*field;
        const char* name;
    };
    const Case cases[] = {
        {&CompParms::nameThreshold, "nameThreshold"},
        {&CompParms::threshold, "threshold"},
        {&CompParms::weight, "weight"},
        {&CompParms::noNameScore, "noNameScore"},
        {&CompParms::nameUnknownScore, "nameUnknownScore"},
        {&CompParms::initialOnTokenScore, "initialOnTokenScore"},
        {&CompParms::initialOnInitialScore, "initialOnInitialScore"},
        {&CompParms::oopsFactor, "oopsFactor"},
        {&CompParms::anchorFactor, "anchorFactor"},
        {&CompParms::compressedScoreMax, "compressedScoreMax"},
        {&CompParms::compressedScoreFactor, "compressedScoreFactor"},
        {&CompParms::missingStemFactor, "missingStemFactor"},
        {&CompParms::regularizeScoreMax, "regularizeScoremax"},
        {&CompParms::crossFactor, "crossFactor"},
        {&CompParms::alignedFactor, "alignedFactor"},
    };
    for (const Case& c : cases) {
        for (double bad : {2.0, -0.01}) {
            SCOPED_TRACE(std::string(c.name) + " = " + std::to_string(bad));
            // A fresh valid record per case, so the field set below is the only one out of range
            // and must be the one named.
            CompParms p(2, 2);
            p.*c.field = bad;
            EXPECT_FALSE(p.validate());
            EXPECT_EQ(p.message, std::string("QLMH012E ") + c.name);
        }
    }
}

// The ends 0 and 1 pass, so the range is inclusive; NaN passes because it compares neither below 0
// nor above 1, and anchorType holds a value no keyword names, yet validate still accepts.
TEST(CompParmsValidate, BoundsPassAndEnumerationsAreNotExamined) {
    CompParms p(0, 1);
    p.threshold = 0.0;
    p.weight = 1.0;
    p.nameThreshold = std::nan("");  // not below 0, not above 1
    p.anchorType = static_cast<onomix::questor::AnchorType>(9);
    EXPECT_TRUE(p.validate());
    EXPECT_TRUE(p.message.empty());
    EXPECT_TRUE(CompParms(20, 3).validate());
}

// With an empty name the message is the bare code with no trailing space; 1.0001 is just above the
// inclusive upper end.
TEST(CompParmsValidate, ValidateFactorWithoutName) {
    std::string out;
    EXPECT_TRUE(onomix::questor::validateFactor(0.5, "x", out));
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(onomix::questor::validateFactor(1.0001, "", out));
    EXPECT_EQ(out, "QLMH012E");
}

// Puts the engine's record of an assigned culture and a field type back as
// it was once it goes: the engine's tables serve every later test of the
// process, which may compare them with the published values.
class EngineRecordKept {
public:
    // Copies the engine's current record when constructed, before the test changes anything.
    EngineRecordKept(int culture, int fieldType) : original_(culture, fieldType) {}
    // Runs even when an ASSERT leaves the test early, so the engine's tables go back whatever
    // happens in between.
    ~EngineRecordKept() { CompParms::overrideDefaultParms(original_); }

private:
    // A copy, not a reference, so later overrides cannot change what gets written back.
    const CompParms original_;
};

TEST(CompParmsOverride, NewRecordsSeeTheOverrideOldRecordsKeepTheirValues) {
    // Declared first so that it is destroyed last, after every other record of the test.
    const EngineRecordKept kept(7, 2);
    CompParms before(7, 2);
    CompParms changed(7, 2);
    changed.threshold = 0.3;
    changed.message = "not copied";
    // The override takes every field of the record except its message.
    CompParms::overrideDefaultParms(changed);

    CompParms after(7, 2);
    EXPECT_EQ(after.threshold, 0.3);
    EXPECT_TRUE(after.message.empty());
    EXPECT_TRUE(CompParms::getDefaultParms(7, 2).message.empty());
    // A record built before the override keeps 0.4899, so records are copies of the table, not
    // views of it.
    EXPECT_EQ(before.threshold, 0.4899);
    // Only that culture and field type changed.
    EXPECT_EQ(CompParms(7, 1).threshold, 0.4899);
    EXPECT_EQ(CompParms(8, 2).threshold, 0.4899);
}

// A field type outside 1-3 is ignored by the override without an error, unlike a culture outside
// the tables.
TEST(CompParmsOverride, UnknownFieldTypeChangesNothing) {
    CompParms p(4, 1);
    p.fieldType = 5;
    p.threshold = 0.1;
    CompParms::overrideDefaultParms(p);
    for (int ft = 1; ft <= 3; ++ft) expectSame(CompParms(4, ft), expected(4, ft), "after override of type 5");
}

// What replacing the unassigned culture 30 got wrong, a line each. Nothing
// puts such an entry back as it was (a record of culture 20's): in a process
// of its own, as later tests of this one read the published tables.
std::string unassignedCultureFaults() {
    // The record of an unassigned culture says 20; setting 30 below makes the override aim at
    // culture 30's own entry.
    CompParms p(30, 1);  // carries culture 20
    p.culture = 30;
    p.weight = 0.5;
    // Nothing restores this entry, which is why this function runs only in the child process of
    // the test below.
    CompParms::overrideDefaultParms(p);
    std::string faults;
    const CompParms c30(30, 1);
    if (c30.culture != 30) faults += "culture 30 reads culture " + std::to_string(c30.culture) + "\n";
    if (c30.weight != 0.5) faults += "culture 30 weighs " + std::to_string(c30.weight) + "\n";
    // 0.8 is gn_weight[20]; the override of culture 30 must not have written through to the row it
    // copies.
    if (CompParms(20, 1).weight != 0.8) faults += "culture 20 changed\n";
    // Culture 31 must still read culture 20, so each unassigned culture's entry is replaced apart
    // from the others.
    if (CompParms(31, 1).culture != 20) faults += "culture 31 no longer reads culture 20\n";
    return faults;
}

TEST(CompParmsOverride, UnassignedCultureEntryCanBeReplacedOnItsOwn) {
    // The thread-safe style runs the test body in a freshly started child process, so the override
    // dies with it and the parent's tables stay untouched.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child exits 0 only when it found no mismatches; otherwise it writes them to stderr,
    // where they show with the failed expectation.
    EXPECT_EXIT(
        {
            const std::string faults = unassignedCultureFaults();
            std::fputs(faults.c_str(), stderr);
            std::exit(faults.empty() ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST(CompParmsDefaults, ConcurrentFirstUseBuildsOneConsistentTable) {
    // Sixteen threads build surname records of cultures 1 to 4, four threads per culture.
    std::vector<std::thread> threads;
    std::vector<CompParms> results(16);
    for (size_t i = 0; i < results.size(); ++i)
        threads.emplace_back([&results, i] { results[i] = CompParms(static_cast<int>(i % 4) + 1, 2); });
    for (std::thread& t : threads) t.join();
    for (size_t i = 0; i < results.size(); ++i)
        expectSame(results[i], expected(static_cast<int>(i % 4) + 1, 2), "thread " + std::to_string(i));
    // Exactly 61 records per table: culture 60 exists, 61 does not.
    EXPECT_NO_THROW(CompParms::getDefaultParms(60, 3));
    // 61 is one past the last culture, so the exception shows the tables end at 60.
    EXPECT_THROW(CompParms::getDefaultParms(61, 3), onomix::Exception);
}

// Two versions of one record in which every factor field holds the same
// value, so that a copy mixing the two shows as a record whose fields differ.
CompParms uniformRecord(int culture, int fieldType, double value) {
    // Starts from the table's record so the enumeration and flag fields hold valid values; the
    // culture is set again because an unassigned culture's record would carry 20.
    CompParms p(culture, fieldType);
    p.culture = culture;
    // Every double field gets the same value, so a record assembled from two overrides shows as
    // fields that disagree.
    p.nameThreshold = p.threshold = p.weight = p.noNameScore = p.nameUnknownScore = value;
    p.initialOnTokenScore = p.initialOnInitialScore = p.oopsFactor = p.anchorFactor = value;
    p.compressedScoreMax = p.compressedScoreFactor = p.missingStemFactor = p.regularizeScoreMax = value;
    p.crossFactor = p.alignedFactor = value;
    return p;
}

// Fields that differ from the first factor field; empty for a whole record.
std::string tornFields(const CompParms& p) {
    // Every other factor field is compared with nameThreshold; a whole record holds one value
    // throughout.
    const double v = p.nameThreshold;
    const double fields[] = {p.threshold,           p.weight,
                             p.noNameScore,         p.nameUnknownScore,
                             p.initialOnTokenScore, p.initialOnInitialScore,
                             p.oopsFactor,          p.anchorFactor,
                             p.compressedScoreMax,  p.compressedScoreFactor,
                             p.missingStemFactor,   p.regularizeScoreMax,
                             p.crossFactor,         p.alignedFactor};
    std::string out;
    // Positions are counted from 1 in the order of the array, threshold being field 1.
    for (size_t i = 0; i < sizeof(fields) / sizeof(fields[0]); ++i)
        if (fields[i] != v) out += " field " + std::to_string(i + 1);
    // A value other than the two written means the read saw neither record, such as a half-written
    // or zeroed one.
    if (v != 0.25 && v != 0.75) out += " value " + std::to_string(v);
    return out;
}

TEST(CompParmsOverride, ConcurrentOverridesAndReadsSeeWholeRecords) {
    const int culture = 50;
    // Kept to put the engine's table back at the end, since culture 50's organisation record is
    // read by other tests.
    const CompParms original = CompParms::getDefaultParms(culture, 3);
    const CompParms a = uniformRecord(culture, 3, 0.25), b = uniformRecord(culture, 3, 0.75);
    // Published before the writer starts, so every reader sees 0.25 or 0.75 from its first read.
    CompParms::overrideDefaultParms(a);

    std::atomic<bool> stop(false);
    std::thread writer([&] {
        // Alternates b on even and a on odd passes; the last pass, 1999, is odd, so a is the final
        // value.
        for (int i = 0; i < 2000; ++i) CompParms::overrideDefaultParms(i % 2 ? a : b);
        stop = true;
    });
    std::vector<std::thread> readers;
    std::vector<std::string> torn(4);
    std::vector<int> seen(4 * 2, 0);
    for (size_t r = 0; r < torn.size(); ++r)
        readers.emplace_back([&, r] {
            // At least some reads, and on until the writer has finished.
            for (int i = 0; i < 200 || !stop; ++i) {
                // Odd passes read through the constructor and even passes through the static
                // lookup, so both paths face the writer.
                const CompParms p = i % 2 ? CompParms(culture, 3) : CompParms::getDefaultParms(culture, 3);
                const std::string bad = tornFields(p);
                // Keeps the first torn read of each reader only, so one report is not buried under
                // later ones.
                if (!bad.empty() && torn[r].empty()) torn[r] = bad;
                // Counts reads per reader and value; each reader runs at least 200 passes, so four
                // readers give at least 800 reads.
                ++seen[r * 2 + (p.nameThreshold == 0.75)];
                // Caps a reader should the writer never set stop, so the test ends rather than
                // hangs.
                if (i > 100000) break;
            }
        });
    writer.join();
    for (std::thread& t : readers) t.join();
    for (size_t r = 0; r < torn.size(); ++r) EXPECT_EQ(torn[r], "") << "reader " << r;
    int total = 0;
    for (int n : seen) total += n;
    EXPECT_GE(total, 800);
    // The last override wrote a; a reader now sees it whole, message empty.
    const CompParms now(culture, 3);
    EXPECT_EQ(tornFields(now), "");
    EXPECT_EQ(now.nameThreshold, 0.25);
    EXPECT_TRUE(now.message.empty());

    // Puts the original back and checks it reads as the published record again.
    CompParms::overrideDefaultParms(original);
    expectSame(CompParms(culture, 3), expected(culture, 3), "restored");
}

TEST(CompParmsOverride, ValuesPublishedBeforeAddNoRecord) {
    // What a service does at every start: the same sections, overridden
    // again with the values they had.
    const int culture = 11;
    const CompParms original = CompParms::getDefaultParms(culture, 2);
    // a and b differ from the original in threshold, and b also in matchInitials, so the three are
    // distinct records.
    CompParms a = original, b = original;
    a.threshold = 0.31;
    b.threshold = 0.32;
    b.matchInitials = !b.matchInitials;
    // keptDefaultRecords counts the records the engine keeps for overrides; the original is
    // already among them.
    const size_t before = CompParms::keptDefaultRecords();
    for (int i = 0; i < 300; ++i) {
        CompParms::overrideDefaultParms(a);
        CompParms::overrideDefaultParms(b);
        CompParms::overrideDefaultParms(original);
    }
    // Only the first round adds a and b; the 299 rounds after find them again, so records do not
    // pile up with repeated overrides.
    EXPECT_EQ(CompParms::keptDefaultRecords(), before + 2);
    expectSame(CompParms(culture, 2), expected(culture, 2), "restored");
    // A record published before comes back whole when overridden again.
    CompParms::overrideDefaultParms(b);
    expectSame(CompParms(culture, 2), b, "b again");
    CompParms::overrideDefaultParms(original);
}

TEST(CompParmsOverride, RecordsThatDifferInAnyOneFieldAreKeptApart) {
    // Each change alone; a record that shared another's entry would come
    // back with the other's values.
    struct Change {
        const char* field;
        void (*apply)(CompParms&);
    };
    const Change changes[] = {
        {"culture", [](CompParms& p) { p.culture = 12; }},
        {"nameThreshold", [](CompParms& p) { p.nameThreshold = 0.11; }},
        {"threshold", [](CompParms& p) { p.threshold = 0.11; }},
        {"weight", [](CompParms& p) { p.weight = 0.11; }},
        {"scoreType", [](CompParms& p) { p.scoreType = onomix::questor::ScoreTypeJW; }},
        {"leftBias", [](CompParms& p) { p.leftBias = true; }},
        {"noNameScore", [](CompParms& p) { p.noNameScore = 0.11; }},
        {"nameUnknownScore", [](CompParms& p) { p.nameUnknownScore = 0.11; }},
        {"matchVariants", [](CompParms& p) { p.matchVariants = false; }},
        {"matchInitials", [](CompParms& p) { p.matchInitials = false; }},
        {"initialOnTokenScore", [](CompParms& p) { p.initialOnTokenScore = 0.11; }},
        {"initialOnInitialScore", [](CompParms& p) { p.initialOnInitialScore = 0.11; }},
        {"oopsFactor", [](CompParms& p) { p.oopsFactor = 0.11; }},
        {"anchorType", [](CompParms& p) { p.anchorType = onomix::questor::AnchorLast; }},
        {"anchorFactor", [](CompParms& p) { p.anchorFactor = 0.11; }},
        {"doCompressedScore", [](CompParms& p) { p.doCompressedScore = false; }},
        {"compressedScoreMax", [](CompParms& p) { p.compressedScoreMax = 0.11; }},
        {"compressedScoreFactor", [](CompParms& p) { p.compressedScoreFactor = 0.11; }},
        {"scoreMode", [](CompParms& p) { p.scoreMode = onomix::questor::ScoreModeLowest; }},
        {"missingStemFactor", [](CompParms& p) { p.missingStemFactor = 0.11; }},
        {"regularizeScoreMax", [](CompParms& p) { p.regularizeScoreMax = 0.11; }},
        {"crossFactor", [](CompParms& p) { p.crossFactor = 0.11; }},
        {"alignedFactor", [](CompParms& p) { p.alignedFactor = 0.11; }},
        // Not a number: the same bits find the same record again.
        {"threshold NaN", [](CompParms& p) { p.threshold = std::numeric_limits<double>::quiet_NaN(); }},
    };
    const int fieldType = 1;
    // Culture 12's record is saved too, because the culture change below writes culture 9's values
    // into culture 12's entry.
    const CompParms original = CompParms::getDefaultParms(9, fieldType);
    const CompParms original12 = CompParms::getDefaultParms(12, fieldType);
    for (const Change& c : changes) {
        SCOPED_TRACE(c.field);
        CompParms changed = original;
        c.apply(changed);
        // Counted before each change, so each case must add exactly one record.
        const size_t before = CompParms::keptDefaultRecords();
        CompParms::overrideDefaultParms(changed);
        EXPECT_EQ(CompParms::keptDefaultRecords(), before + 1);
        // The same record again adds nothing: it is found among the kept records by its fields.
        CompParms::overrideDefaultParms(changed);
        EXPECT_EQ(CompParms::keptDefaultRecords(), before + 1);
        // Read back from the entry the change targets, which is culture 12 for the culture change
        // and 9 otherwise.
        CompParms read = CompParms::getDefaultParms(changed.culture, fieldType);
        // NaN is checked on its own, then cleared on both sides, as expectSame's exact comparison
        // would never match it.
        if (std::isnan(changed.threshold)) {
            EXPECT_TRUE(std::isnan(read.threshold));
            changed.threshold = read.threshold = 0;
        }
        expectSame(read, changed, "read back");
        // Puts back the published record of whichever culture was changed before the next case.
        CompParms::overrideDefaultParms(changed.culture == 12 ? original12 : original);
    }
    expectSame(CompParms(9, fieldType), expected(9, fieldType), "culture 9 restored");
    expectSame(CompParms(12, fieldType), expected(12, fieldType), "culture 12 restored");
}

TEST(CompParmsOverride, ConcurrentOverridesOfKnownValuesAddNoRecords) {
    // Two services starting at once on two threads, each overriding its
    // cultures again and again with values published before, while
    // comparisons on other threads copy the records out.
    const int cultures[2] = {44, 45};
    // Cultures 44 and 45 are custom cultures; both entries go back as they were when the test
    // ends.
    const EngineRecordKept kept44(cultures[0], 2), kept45(cultures[1], 2);
    CompParms values[2][2];
    for (int w = 0; w < 2; ++w) {
        values[w][0] = uniformRecord(cultures[w], 2, 0.25);
        values[w][1] = uniformRecord(cultures[w], 2, 0.75);
        // Both values are published before the count is taken, so the writers' overrides can only
        // find records already kept.
        CompParms::overrideDefaultParms(values[w][0]);
        CompParms::overrideDefaultParms(values[w][1]);
    }
    const size_t before = CompParms::keptDefaultRecords();
    // Counts writers still running; readers keep going while it is above zero.
    std::atomic<int> writing(2);
    std::vector<std::thread> threads;
    for (int w = 0; w < 2; ++w)
        threads.emplace_back([&, w] {
            // The last pass, 2999, is odd, so each writer ends on its 0.75 record.
            for (int i = 0; i < 3000; ++i) CompParms::overrideDefaultParms(values[w][i % 2]);
            --writing;
        });
    std::vector<std::string> torn(4);
    for (size_t r = 0; r < torn.size(); ++r)
        threads.emplace_back([&, r] {
            // At least 200 passes, on while writers run, and never past 100000.
            for (int i = 0; (i < 200 || writing > 0) && i < 100000; ++i) {
                // Readers alternate the two cultures, so they read both writers' entries.
                const CompParms p(cultures[i % 2], 2);
                const std::string bad = tornFields(p);
                if (!bad.empty() && torn[r].empty()) torn[r] = bad;
            }
        });
    for (std::thread& t : threads) t.join();
    for (size_t r = 0; r < torn.size(); ++r) EXPECT_EQ(torn[r], "") << "reader " << r;
    // Thousands of overrides from two threads must still add no record, since every value was kept
    // before.
    EXPECT_EQ(CompParms::keptDefaultRecords(), before);
    // Each writer's last override was its second record.
    for (int w = 0; w < 2; ++w) EXPECT_EQ(CompParms(cultures[w], 2).nameThreshold, 0.75);
}

TEST(CompParmsKeywords, EnumerationWordsMatchWithoutCase) {
    using namespace onomix::questor;
    struct Case {
        // Each case passes its table with the entry count the test gives it: 9 anchor words, 6
        // score types, 9 score modes.
        const CompParmsWord* table;
        size_t n;
        const char* word;
        bool found;
        int value;
    };
    // A word matches in any case and may be a short name, the full enumeration name or, for anchor
    // types, a digit; score types accept no digit and a leading space defeats a match.
    const Case cases[] = {
        {anchorTypeWords, 9, "anchorlast", true, 2},
        {anchorTypeWords, 9, "First", true, 1},
        {anchorTypeWords, 9, "0", true, 0},
        {anchorTypeWords, 9, "MIDDLE", false, 0},
        {scoreTypeWords, 6, "jw", true, 1},
        {scoreTypeWords, 6, "ScoreTypeDI", true, 0},
        {scoreTypeWords, 6, "2", false, 0},
        {scoreModeWords, 9, "lowest", true, 2},
        {scoreModeWords, 9, "SCOREMODEHIGHEST", true, 1},
        {scoreModeWords, 9, " 1", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        // -7 lies outside every value, so it shows whether a failed lookup leaves the output
        // unchanged.
        int v = -7;
        EXPECT_EQ(findCompParmsWord(c.table, c.n, c.word, v), c.found);
        EXPECT_EQ(v, c.found ? c.value : -7);
    }
}

TEST(CompParmsKeywords, ParameterKeysFindTheirField) {
    using namespace onomix::questor;
    bool adj = true;
    // The member name matches with adj cleared; the index is the entry in compParmsKeys.
    EXPECT_EQ(findCompParmsKey("nameThreshold", adj), 0);
    EXPECT_FALSE(adj);
    EXPECT_EQ(findCompParmsKey("NAME_THRESH", adj), -1);  // no upper-case key of its own
    // An adjust key finds the same entry as the upper-case key and sets adj, which the plain key
    // clears again.
    EXPECT_EQ(findCompParmsKey("field_thresh_adj", adj), 1);
    EXPECT_TRUE(adj);
    EXPECT_EQ(findCompParmsKey("FIELD_THRESH", adj), 1);
    EXPECT_FALSE(adj);
    // Score type has no adjust key, so the lookup fails with -1.
    EXPECT_EQ(findCompParmsKey("SCORE_TYPE_ADJ", adj), -1);
    int idx = findCompParmsKey("REGULARIZE_SCORE_MAX_ADJ", adj);
    ASSERT_GE(idx, 0);
    EXPECT_STREQ(compParmsKeys[idx].member, "regularizeScoreMax");
    EXPECT_TRUE(adj);
    idx = findCompParmsKey("cross_factor_adj", adj);
    ASSERT_GE(idx, 0);
    EXPECT_STREQ(compParmsKeys[idx].member, "crossFactor");
    EXPECT_TRUE(adj);
    EXPECT_EQ(findCompParmsKey("crossFactor", adj), idx);
    EXPECT_FALSE(adj);
    idx = findCompParmsKey("Aligned_Factor_Adj", adj);
    ASSERT_GE(idx, 0);
    EXPECT_STREQ(compParmsKeys[idx].member, "alignedFactor");
    EXPECT_TRUE(adj);
    EXPECT_EQ(findCompParmsKey("ALIGNED_FACTOR", adj), idx);
    EXPECT_FALSE(adj);
    // The member name also matches without regard to case.
    EXPECT_EQ(findCompParmsKey("alignedfactor", adj), idx);
    // 1 + 7 * 2 + 14 * 3 keys in all.
    int keys = 0;
    // Each entry adds one for its member name and one for each of the upper-case and adjust keys
    // it has.
    for (const CompParmsKey& k : compParmsKeys) keys += 1 + (k.upperKey ? 1 : 0) + (k.adjustKey ? 1 : 0);
    EXPECT_EQ(keys, 57);
}

// ---- the defaults of one owner ----

TEST(DefaultParmsTable, HoldsThePublishedValuesWhateverTheEngineTablesHold) {
    // An override of the engine's own tables reaches no table of an owner.
    const EngineRecordKept kept(7, 2);
    CompParms changed(7, 2);
    changed.threshold = 0.3;
    CompParms::overrideDefaultParms(changed);
    // Built after the engine's override, and still holding 0.4899 for surnames of culture 7.
    const DefaultParmsTable table;
    for (int ft = 1; ft <= 3; ++ft) {
        for (int c = 0; c <= 60; ++c) {
            const std::string where = "field type " + std::to_string(ft) + ", culture " + std::to_string(c);
            expectSame(table.record(c, ft), expected(c, ft), where);
            EXPECT_TRUE(table.record(c, ft).message.empty()) << where;
        }
    }
    // The owner's table maps unassigned and custom cultures the same way the engine's tables do.
    EXPECT_EQ(table.record(25, 1).culture, 20);
    EXPECT_EQ(table.record(45, 2).culture, 45);
    // The engine's override is still in force; only the owner's table ignored it.
    EXPECT_EQ(CompParms(7, 2).threshold, 0.3);
}

TEST(DefaultParmsTable, SetReplacesOneRecordOfItsOwnTableOnly) {
    DefaultParmsTable mine;
    const DefaultParmsTable other;
    CompParms p = mine.record(7, 2);
    p.threshold = 0.3;
    p.message = "not kept";
    // set copies every field of the record into the owner's own table but not its message.
    mine.set(p);
    EXPECT_EQ(mine.record(7, 2).threshold, 0.3);
    EXPECT_TRUE(mine.record(7, 2).message.empty());
    // The culture's other fields, the field's other cultures, another table
    // and the engine's tables keep their values.
    expectSame(mine.record(7, 1), expected(7, 1), "given names of culture 7");
    expectSame(mine.record(8, 2), expected(8, 2), "surnames of culture 8");
    expectSame(other.record(7, 2), expected(7, 2), "the other table");
    expectSame(CompParms(7, 2), expected(7, 2), "the engine's table");

    // An unassigned culture's record is replaced on its own.
    CompParms unassigned = mine.record(30, 1);
    // The record read for culture 30 carries 20, so its culture is set back to 30 to aim set at
    // culture 30's entry.
    unassigned.culture = 30;
    unassigned.weight = 0.5;
    mine.set(unassigned);
    EXPECT_EQ(mine.record(30, 1).culture, 30);
    EXPECT_EQ(mine.record(30, 1).weight, 0.5);
    // Culture 31 still reads culture 20, and culture 20 keeps its 0.8 weight, so only culture 30's
    // entry changed.
    EXPECT_EQ(mine.record(31, 1).culture, 20);
    EXPECT_EQ(mine.record(20, 1).weight, 0.8);

    // A field type other than 1-3 changes nothing.
    CompParms stray = mine.record(4, 1);
    // A field type outside 1-3 makes set do nothing and raise no error.
    stray.fieldType = 5;
    stray.threshold = 0.1;
    mine.set(stray);
    for (int ft = 1; ft <= 3; ++ft) expectSame(mine.record(4, ft), expected(4, ft), "after a record of type 5");
}

TEST(DefaultParmsTable, RefusesFieldTypesAndCulturesOutsideItsRecords) {
    DefaultParmsTable table;
    int code = 0, detail = 0;
    // The owner's table refuses field types outside 1-3 with the same text as the engine, and
    // reports detail 0.
    EXPECT_EQ(reftest::errorOf([&] { table.record(3, 0); }, &code, &detail), "QLMH014E 0");
    EXPECT_EQ(detail, 0);
    EXPECT_EQ(reftest::errorOf([&] { table.record(3, 4); }), "QLMH014E 4");
    // Cultures outside 0-60 are refused both when reading and when setting, with the culture in
    // the text.
    for (int c : {-1, 61, 1000000, std::numeric_limits<int>::min()}) {
        SCOPED_TRACE(c);
        EXPECT_EQ(reftest::errorOf([&] { table.record(c, 1); }, &code), "QLMH015E " + std::to_string(c));
        EXPECT_EQ(code, 15);
        CompParms p = table.record(0, 3);
        p.culture = c;
        EXPECT_EQ(reftest::errorOf([&] { table.set(p); }), "QLMH015E " + std::to_string(c));
    }
    // None of the refused sets reached the table.
    expectSame(table.record(0, 3), expected(0, 3), "after the refusals");
}
