// Comparison of titles, affixes and qualifiers: pairing by kind (variants,
// then equal texts, then differing texts of one type), the factors of pairs
// and of TAQs left without partner, and the cultures the factors are looked
// up under.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/CompParms.h"
#include "engine/FieldScorer.h"
#include "engine/QuestorImpl.h"
#include "engine/ScoreLog.h"
#include "support/packed_names.h"

using namespace onomix::questor;
using namespace packtest;

namespace {

// Returns pointers into the log's entries with the given key, in logging order. Use them before
// the log is cleared.
std::vector<const ScoreLog::Entry*> entries(const ScoreLog& log, const std::string& key) {
    std::vector<const ScoreLog::Entry*> out;
    for (const ScoreLog::Entry& e : log.entries())
        if (e.key() == key) out.push_back(&e);
    return out;
}

// A missing name records a non-fatal failure and returns a static "<missing>" text, so the
// caller's check on that value fails instead of crashing.
const LogValue& value(const ScoreLog::Entry* e, const std::string& name) {
    static const LogValue missing(std::string("<missing>"));
    auto it = e->values().find(name);
    if (it == e->values().end()) {
        ADD_FAILURE() << "no value " << name << " in " << e->key();
        return missing;
    }
    return it->second;
}

class TaqCompareTest : public ::testing::Test {
protected:
    // The log is enabled here so every test can read what scoreTaqs writes. engine, log and parms
    // are declared before the FieldScorer, so they are constructed before it receives them.
    TaqCompareTest() : parms(0, 1), fs(1, engine, parms, log) { log.enable(); }

    // Starting from 1.0 makes the result the product of the TAQ factors alone, since scoreTaqs
    // multiplies the score it is given.
    double taqScore(const PackedName& q, const PackedName& d) {
        double score = 1.0;
        fs.scoreTaqs(q, d, score);
        return score;
    }

    QuestorImpl engine;
    ScoreLog log;
    CompParms parms;
    FieldScorer fs;
};

// Neither field has TAQ tokens, so the score is untouched and nothing is logged.
TEST_F(TaqCompareTest, NoTaqsLeaveTheScore) {
    double score = 0.7;
    fs.scoreTaqs(givenName(field(1, 0, "JOHN")), givenName(field(1, 0, "JOHN PAUL")), score);
    EXPECT_DOUBLE_EQ(0.7, score);
    EXPECT_TRUE(log.entries().empty());
}

// With no factors added, a TAQ without a partner costs 0.98 whichever side holds it. The logged
// field is 1 for the query side and 2 for the data side.
TEST_F(TaqCompareTest, OneSideOnly) {
    const PackedName withTaq = givenName(field(1, 0, "DR JOHN", {taq(3), stem()}));
    const PackedName without = givenName(field(1, 0, "JOHN"));
    EXPECT_DOUBLE_EQ(0.98, taqScore(withTaq, without));
    EXPECT_DOUBLE_EQ(0.98, taqScore(without, withTaq));
    auto missing = entries(log, "applying_missing_taq_factor");
    ASSERT_EQ(2u, missing.size());
    EXPECT_EQ(1, value(missing[0], "field").intValue());
    EXPECT_EQ("DR", value(missing[0], "text").textValue());
    EXPECT_DOUBLE_EQ(0.98, value(missing[0], "factor").doubleValue());
    EXPECT_DOUBLE_EQ(0.98, value(missing[0], "score").doubleValue());
    EXPECT_EQ(2, value(missing[1], "field").intValue());

    // Two TAQs on one side: one factor each.
    EXPECT_NEAR(0.98 * 0.98, taqScore(givenName(field(1, 0, "DR JOHN JR", {taq(3), stem(), taq(4)})), without), 1e-12);
}

// The factors are added for cultures 1 and 4, the second argument of field. The hispanic DR takes
// 0.8 from its own culture 4 even though the query is in culture 1. In the last case, JR finds no
// type-4 factor in culture 4 and takes the default 0.98.
TEST_F(TaqCompareTest, MissingFactorsFollowTheCultureOfTheirOwnField) {
    ASSERT_TRUE(engine.addTaqFactor(3, TaqFactorUnpaired, 0.9, 1));
    ASSERT_TRUE(engine.addTaqFactor(3, TaqFactorUnpaired, 0.8, 4));
    const PackedName anglo = givenName(field(1, 1, "DR JOHN", {taq(3), stem()}));
    const PackedName hispanic = givenName(field(1, 4, "DR JUAN", {taq(3), stem()}));
    const PackedName plain = givenName(field(1, 1, "JOHN"));
    EXPECT_DOUBLE_EQ(0.9, taqScore(anglo, plain));
    EXPECT_DOUBLE_EQ(0.8, taqScore(plain, hispanic));
    // Types 3 and 4 never pair: each is missing in its own culture.
    const PackedName jr = givenName(field(1, 4, "JOHN JR", {stem(), taq(4)}));
    EXPECT_DOUBLE_EQ(0.9 * 0.98, taqScore(anglo, jr));
}

// The differing-text factor applies only within one type, so a type-3 TAQ against a type-4 one
// leaves both unpaired.
TEST_F(TaqCompareTest, DifferentTypesTakeTheMissingFactorTwice) {
    EXPECT_NEAR(0.98 * 0.98,
                taqScore(givenName(field(1, 0, "DR JOHN", {taq(3), stem()})),
                         givenName(field(1, 0, "JOHN JR", {stem(), taq(4)}))),
                1e-12);
    EXPECT_EQ(2u, entries(log, "applying_missing_taq_factor").size());
    EXPECT_TRUE(entries(log, "applying_different_taq_factor").empty());
}

// Equal texts pair regardless of where they sit in the field. They log one taq_exact_match entry
// and apply no factor.
TEST_F(TaqCompareTest, EqualTaqsChangeNothing) {
    EXPECT_DOUBLE_EQ(1.0, taqScore(givenName(field(1, 0, "DR JOHN", {taq(3), stem()})),
                                   givenName(field(1, 0, "JOHN DR", {stem(), taq(3)}))));
    auto exact = entries(log, "taq_exact_match");
    ASSERT_EQ(1u, exact.size());
    EXPECT_EQ("DR", value(exact[0], "data").textValue());
    EXPECT_EQ(1u, log.entries().size());
}

// The default factor for differing texts is 0.99. After a factor of 0.7 is added for culture 1,
// only a query field in culture 1 gets it; a data field in culture 1 does not.
TEST_F(TaqCompareTest, SameTypeDifferentTexts) {
    EXPECT_DOUBLE_EQ(0.99, taqScore(givenName(field(1, 0, "DR JOHN", {taq(3), stem()})),
                                    givenName(field(1, 0, "MR JOHN", {taq(3), stem()}))));
    auto differ = entries(log, "applying_different_taq_factor");
    ASSERT_EQ(1u, differ.size());
    EXPECT_EQ("DR", value(differ[0], "query").textValue());
    EXPECT_EQ("MR", value(differ[0], "data").textValue());
    EXPECT_DOUBLE_EQ(0.99, value(differ[0], "factor").doubleValue());
    EXPECT_TRUE(entries(log, "applying_missing_taq_factor").empty());

    // The factor of the query field's culture.
    ASSERT_TRUE(engine.addTaqFactor(3, TaqFactorDiffer, 0.7, 1));
    EXPECT_DOUBLE_EQ(0.7, taqScore(givenName(field(1, 1, "DR JOHN", {taq(3), stem()})),
                                   givenName(field(1, 0, "MR JOHN", {taq(3), stem()}))));
    EXPECT_DOUBLE_EQ(0.99, taqScore(givenName(field(1, 0, "DR JOHN", {taq(3), stem()})),
                                    givenName(field(1, 1, "MR JOHN", {taq(3), stem()}))));
}

// The 0.95 variant factor applies only when the TAQs on both sides carry the true flag. Otherwise
// DR and DOCTOR score as merely different texts, at 0.99.
TEST_F(TaqCompareTest, Variants) {
    ASSERT_TRUE(engine.addTaqVariant("DR", "DOCTOR", 0.95, 0));
    const PackedName dr = givenName(field(1, 0, "DR JOHN", {taq(3, true), stem()}));
    const PackedName doctor = givenName(field(1, 0, "DOCTOR JOHN", {taq(3, true), stem()}));
    EXPECT_DOUBLE_EQ(0.95, taqScore(dr, doctor));
    auto variant = entries(log, "variant_taqs");
    ASSERT_EQ(1u, variant.size());
    EXPECT_EQ("DR", value(variant[0], "query").textValue());
    EXPECT_EQ("DOCTOR", value(variant[0], "data").textValue());
    EXPECT_DOUBLE_EQ(0.95, value(variant[0], "factor").doubleValue());

    // Without the variants flag on both, the texts merely differ.
    const PackedName plainDoctor = givenName(field(1, 0, "DOCTOR JOHN", {taq(3), stem()}));
    EXPECT_DOUBLE_EQ(0.99, taqScore(dr, plainDoctor));

    // The variant pair is taken before the equal one: the data DR stays
    // alone and takes the missing factor.
    log.clear();
    const PackedName both = givenName(field(1, 0, "DOCTOR DR JOHN", {taq(3, true), taq(3, true), stem()}));
    // The query DR pairs with the data DOCTOR as a variant at 0.95. The data DR is then left over
    // and takes 0.98, giving 0.931.
    EXPECT_NEAR(0.95 * 0.98, taqScore(dr, both), 1e-12);
    ASSERT_EQ(1u, entries(log, "variant_taqs").size());
    EXPECT_TRUE(entries(log, "taq_exact_match").empty());
    auto missing = entries(log, "applying_missing_taq_factor");
    ASSERT_EQ(1u, missing.size());
    EXPECT_EQ(2, value(missing[0], "field").intValue());
    EXPECT_EQ("DR", value(missing[0], "text").textValue());
}

// JR pairs with JR first. MR and SR are then left unpaired and take 0.98 each, giving 0.9604.
TEST_F(TaqCompareTest, EqualPairsBeforeDifferingOnes) {
    // JR/JR is equal; SR could pair with the query JR, but JR is taken.
    // MR (type 3) has no partner of its type.
    const PackedName q = givenName(field(1, 0, "MR JOHN JR", {taq(3), stem(), taq(4)}));
    const PackedName d = givenName(field(1, 0, "JOHN JR SR", {stem(), taq(4), taq(4)}));
    EXPECT_NEAR(0.98 * 0.98, taqScore(q, d), 1e-12);
    EXPECT_EQ(1u, entries(log, "taq_exact_match").size());
    EXPECT_TRUE(entries(log, "applying_different_taq_factor").empty());
    auto missing = entries(log, "applying_missing_taq_factor");
    ASSERT_EQ(2u, missing.size());
    EXPECT_EQ("MR", value(missing[0], "text").textValue());
    EXPECT_EQ("SR", value(missing[1], "text").textValue());
}

// JR and SR could each pair with III, and the earlier query TAQ, JR, takes it at 0.99. SR is left
// with 0.98.
TEST_F(TaqCompareTest, EarlierQueryTaqWinsWithinOneKind) {
    const PackedName q = givenName(field(1, 0, "JOHN JR SR", {stem(), taq(4), taq(4)}));
    const PackedName d = givenName(field(1, 0, "JOHN III", {stem(), taq(4)}));
    EXPECT_NEAR(0.99 * 0.98, taqScore(q, d), 1e-12);
    auto differ = entries(log, "applying_different_taq_factor");
    ASSERT_EQ(1u, differ.size());
    EXPECT_EQ("JR", value(differ[0], "query").textValue());
    auto missing = entries(log, "applying_missing_taq_factor");
    ASSERT_EQ(1u, missing.size());
    EXPECT_EQ("SR", value(missing[0], "text").textValue());
}

// The hasTaqs flag alone, without TAQ tokens, applies no factor.
TEST_F(TaqCompareTest, TaqFlagWithoutTaqTokensChangesNothing) {
    NameFieldInfo f = field(1, 0, "JOHN");
    f.hasTaqs = true;
    EXPECT_DOUBLE_EQ(1.0, taqScore(givenName(f), givenName(f)));
    EXPECT_DOUBLE_EQ(1.0, taqScore(givenName(f), givenName(field(1, 0, "PAUL"))));
}

TEST_F(TaqCompareTest, WholeNameFieldWithMoreThanSixteenTaqs) {
    // A person's whole-name field holds the given-name and surname tokens:
    // 19 equal TAQs a side here. Sixteen pair up; the last three of each side
    // find no place among the pair records and take the missing factor.
    auto taqs = [](char first) {
        std::string text;
        // Builds ten distinct two-letter texts (AX to JX, or KX to TX), so each query TAQ's only
        // equal partner is its own copy.
        for (int i = 0; i < 10; ++i) text += std::string(i ? " " : "") + char(first + i) + "X";
        return text;
    };
    std::vector<Tok> types(10, taq(3));
    types[0] = stem();
    CompParms onParms(0, 3);
    FieldScorer whole(3, engine, onParms, log);
    // Field 1 has one stem and nine TAQs, and field 2 has ten TAQs, so each side has 19. Sixteen
    // pairs leave 3 + 3 unpaired, giving 0.98 to the power 6.
    const PackedName q = person(field(1, 0, taqs('A'), types), field(2, 0, taqs('K'), std::vector<Tok>(10, taq(3))));
    double score = 1.0;
    whole.scoreTaqs(q, q, score);
    EXPECT_EQ(16u, entries(log, "taq_exact_match").size());
    EXPECT_EQ(6u, entries(log, "applying_missing_taq_factor").size());
    EXPECT_NEAR(std::pow(0.98, 6), score, 1e-12);
}

TEST_F(TaqCompareTest, ThroughTheFieldScore) {
    // Stems equal, a title against a suffix: 1 x 0.98 x 0.98; the compressed
    // texts (10/14) give no more.
    EXPECT_NEAR(0.98 * 0.98,
                fs.fieldScore(givenName(field(1, 0, "JOHN DR", {stem(), taq(3)})),
                              givenName(field(1, 0, "JOHN JR", {stem(), taq(4)})), false),
                1e-12);
}

}  // namespace
