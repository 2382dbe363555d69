// The aligned reading of a person pair: the words of both names paired
// whatever field they stand in (WordAlignment finds the pairing), each pair
// scored as the data word's field scores it and held to that field's
// threshold, the mean times the missing-word factors and the alignedFactor;
// tried only where the straight and crossed readings stay under the name
// threshold, and kept only where it beats them.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/CompParms.h"
#include "engine/FieldScorer.h"
#include "engine/PackedName.h"
#include "engine/PnFields.h"
#include "engine/PnScorer.h"
#include "engine/Questor.h"
#include "engine/QuestorImpl.h"
#include "engine/ScoreLog.h"
#include "engine/WordAlignment.h"
#include "pn_scorer_fixture.h"
#include "support/reference_data.h"

using namespace onomix::questor;

namespace {

// Culture 0: given names weigh 0.8, surnames 1; a given name left without a
// partner costs 0.99, a surname 0.98.
const double Factor = 0.85;
// One word read in the other field, every other pair where it stands.
const double MovedFactor = (1.0 + Factor) / 2;
const double GnMissing = 0.99;
const double SnMissing = 0.98;

class AlignedReading : public pntest::PnScorerFixture {
protected:
    // The same pair with the aligned reading off.
    ScoreInfo withoutAligned(const PackedName& q, const PackedName& d) {
        const double g = gn.alignedFactor, s = sn.alignedFactor;
        gn.alignedFactor = sn.alignedFactor = 0.0;
        const ScoreInfo out = score(q, d);
        gn.alignedFactor = g;
        sn.alignedFactor = s;
        return out;
    }
};

}  // namespace

TEST(WordAlignmentTest, FindsThePairingWithTheHighestSumWhereTheBestPairFirstWouldNot) {
    WordAlignment a;
    a.reset(2, 2);
    a.set(0, 0, 0.9, 1.0);
    a.set(0, 1, 0.85, 1.0);
    a.set(1, 0, 0.8, 1.0);
    a.set(1, 1, 0.1, 1.0);
    // The best pair first (0.9) would leave 0.1 to the other word.
    EXPECT_DOUBLE_EQ(a.align(), (0.85 + 0.8) / 2);
    EXPECT_EQ(a.partnerOfRow(0), 1);
    EXPECT_EQ(a.partnerOfRow(1), 0);
    EXPECT_EQ(a.pairs(), 2u);
}

TEST(WordAlignmentTest, EveryWordOfTheShorterSideIsPairedInBothOrientations) {
    // Three rows, two columns: one row stays alone.
    WordAlignment a;
    a.reset(3, 2);
    a.set(0, 1, 1.0, 1.0);
    a.set(2, 0, 0.6, 1.0);
    EXPECT_DOUBLE_EQ(a.align(), 0.8);
    EXPECT_EQ(a.partnerOfRow(0), 1);
    EXPECT_EQ(a.partnerOfRow(1), -1);
    EXPECT_EQ(a.partnerOfRow(2), 0);
    // Two rows, three columns: every row is paired, even at 0.
    a.reset(2, 3);
    a.set(0, 2, 1.0, 1.0);
    EXPECT_DOUBLE_EQ(a.align(), 0.5);
    EXPECT_EQ(a.partnerOfRow(0), 2);
    EXPECT_GE(a.partnerOfRow(1), 0);
    EXPECT_NE(a.partnerOfRow(1), 2);
    EXPECT_EQ(a.pairs(), 2u);
}

TEST(WordAlignmentTest, WeightsDivideAsTheFieldScorersDo) {
    WordAlignment a;
    a.reset(2, 2);
    // A term weight of 0.5 already applied to the first pair's score.
    a.set(0, 0, 0.5, 0.5);
    a.set(1, 1, 0.9, 1.0);
    EXPECT_DOUBLE_EQ(a.align(), (0.5 + 0.9) / 1.5);
    // Nothing to pair.
    a.reset(0, 3);
    EXPECT_EQ(a.align(), 0.0);
    EXPECT_EQ(a.pairs(), 0u);
}

TEST(WordAlignmentTest, LongNamesArePairedBestPairFirstAndWordsPastTheLimitLeftOut) {
    // Past ExactWords on the shorter side: each word's own partner (a
    // reversed diagonal) is still found.
    const unsigned n = WordAlignment::ExactWords + 2;
    WordAlignment a;
    a.reset(n, n);
    for (unsigned r = 0; r < n; ++r)
        for (unsigned c = 0; c < n; ++c) a.set(r, c, r + c == n - 1 ? 1.0 : 0.3, 1.0);
    EXPECT_DOUBLE_EQ(a.align(), 1.0);
    for (unsigned r = 0; r < n; ++r) EXPECT_EQ(a.partnerOfRow(r), static_cast<int>(n - 1 - r));
    // A matrix is at most MaxWords square; cells beyond it are not kept.
    a.reset(WordAlignment::MaxWords + 3, 2);
    EXPECT_EQ(a.rows(), WordAlignment::MaxWords);
    a.set(WordAlignment::MaxWords, 0, 1.0, 1.0);
    EXPECT_EQ(a.align(), 0.0);
}

TEST_F(AlignedReading, WordsInOtherFieldsScoreTheirMeanTimesTheMissingWordsAndTheFactor) {
    struct Case {
        const char *qGn, *qSn, *dGn, *dSn;
        double nm;
    };
    const std::vector<Case> cases{
        // The short form's second given name read as its surname; the long
        // form's surname finds no partner.
        {"ABDUL WAHID", "NOORI", "ABDUL", "WAHID", Factor * SnMissing},
        // The long form's first surname word stands as the short form's
        // given name; its given name finds no partner.
        {"JAN", "AGHA POPAL", "AGHA", "POPAL", Factor * GnMissing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.qGn) + "/" + c.qSn + " against " + c.dGn + "/" + c.dSn);
        const PackedName q = pack(c.qGn, c.qSn), d = pack(c.dGn, c.dSn);
        const ScoreInfo before = withoutAligned(q, d);
        ASSERT_LT(before.nmScore, std::min(gn.nameThreshold, sn.nameThreshold));
        log.clear();
        log.enable();
        const ScoreInfo got = score(q, d);
        log.disable();
        EXPECT_DOUBLE_EQ(got.nmScore, c.nm);
        // The reading stands for both fields.
        EXPECT_EQ(got.gnScore, got.nmScore);
        EXPECT_EQ(got.snScore, got.nmScore);
        ASSERT_NE(entry(WhyAlignedWordsId), nullptr);
        // nameMatch agrees.
        ScoreInfo m;
        bool usedReg = true;
        EXPECT_TRUE(scorer.nameMatch(q, d, q, d, false, 1.0, false, m, usedReg));
        EXPECT_DOUBLE_EQ(m.nmScore, c.nm);
        EXPECT_FALSE(usedReg);
    }
}

TEST_F(AlignedReading, PairsThatShareOneWordOrScoreWellStraightKeepTheirScoresExactly) {
    struct Case {
        const char *qGn, *qSn, *dGn, *dSn;
    };
    const std::vector<Case> cases{
        // Straight pairs at or above the threshold: no aligned reading.
        {"JOHN", "SMITH", "JON", "SMITH"},
        {"JOHN PAUL", "SMITH", "PAUL JOHN", "SMITH"},
        // Different persons sharing one word, in the same or another field:
        // the other pairs fail their gates.
        {"ABDUL WAHID", "NOORI", "ABDUL", "SAMAD"},
        {"ABDUL WAHID", "NOORI", "WAHID", "SULTANI"},
        {"JAN", "AGHA POPAL", "GUL", "AGHA"},
        {"JAN", "AGHA POPAL", "POPAL", "ZADRAN"},
        // A name of one word meets the other through the crossed reading
        // alone, even where it is the other's word.
        {"", "NOORI", "ABDUL WAHID", "NOORI"},
        {"ABDUL", "", "ABDUL", "WAHID NOORI"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.qGn) + "/" + c.qSn + " against " + c.dGn + "/" + c.dSn);
        const PackedName q = pack(c.qGn, c.qSn), d = pack(c.dGn, c.dSn);
        const ScoreInfo before = withoutAligned(q, d);
        log.clear();
        log.enable();
        const ScoreInfo got = score(q, d);
        log.disable();
        EXPECT_EQ(got.nmScore, before.nmScore);
        EXPECT_EQ(got.gnScore, before.gnScore);
        EXPECT_EQ(got.snScore, before.snScore);
        EXPECT_EQ(entry(WhyAlignedWordsId), nullptr);
    }
}

TEST_F(AlignedReading, EachPairIsHeldToTheGateOfTheDataWordsField) {
    // A gate above the pair's score: a pair of two different words fails it
    // and the reading with it.
    const PackedName q = pack("ABDUL WAHID", "NOORI"), d = pack("ABDUL", "WAHED");
    const ScoreInfo open = score(q, d);
    EXPECT_GT(open.nmScore, withoutAligned(q, d).nmScore);
    sn.threshold = 0.99;  // WAHED stands in the data's surname
    EXPECT_EQ(score(q, d).nmScore, withoutAligned(q, d).nmScore);
    sn.threshold = gn.threshold;
    gn.threshold = 0.99;  // the given names agree exactly: still passes
    EXPECT_EQ(score(q, d).nmScore, open.nmScore);
}

TEST_F(AlignedReading, AnInitialCountsWhereTheDataWordsFieldTakesInitials) {
    // The reading on its own (the straight one would take these pairs).
    const auto aligned = [&](const PackedName& q, const PackedName& d) {
        ScoreInfo info;
        bool usedReg = true;
        EXPECT_TRUE(scorer.alignedReading(q, d, q, d, false, info, usedReg));
        EXPECT_FALSE(usedReg);
        return info.nmScore;
    };
    // The query's initial faces a word of the data's surname, whose record
    // takes no initials in culture 0: that pair fails its gate.
    const PackedName q = pack("ABDUL WAHID", "N"), d = pack("ABDUL", "WAHID NOORI");
    ASSERT_FALSE(sn.matchInitials);
    EXPECT_EQ(aligned(q, d), 0.0);
    sn.matchInitials = true;
    sn.initialOnTokenScore = 0.9;
    // WAHID is the one word read in the other field.
    EXPECT_DOUBLE_EQ(aligned(q, d), MovedFactor * (1.0 + 1.0 + 0.9) / 3);
    // Facing a given name, the given names' rules count.
    const PackedName q2 = pack("A", "WAHID NOORI"), d2 = pack("ABDUL WAHID", "NOORI");
    EXPECT_DOUBLE_EQ(aligned(q2, d2), MovedFactor * (gn.initialOnTokenScore + 1.0 + 1.0) / 3);
    // A name of one word is not read aligned at all.
    ScoreInfo info;
    bool usedReg = false;
    EXPECT_FALSE(scorer.alignedReading(pack("", "NOORI"), d2, q, d, false, info, usedReg));
}

TEST_F(AlignedReading, OneWordReadInTheOtherFieldAmongPairsWhereTheyStandCostsHalfTheFactor) {
    // The reading on its own, both ways round.
    const auto aligned = [&](const PackedName& q, const PackedName& d) {
        ScoreInfo info;
        bool usedReg = true;
        EXPECT_TRUE(scorer.alignedReading(q, d, q, d, false, info, usedReg));
        return info.nmScore;
    };
    struct Case {
        const char *qGn, *qSn, *dGn, *dSn;
        double nm;
    };
    const std::vector<Case> cases{
        // A family word among the given names of one and as the surname of
        // the other, the other words where they stand.
        {"MIRVAN TALIB OSMAR KHAN", "ZUBEK", "MIRVAN TALIB OSMAR", "KHAN", MovedFactor * SnMissing},
        {"MIRVAN TALIB KHAN", "ZUBEK", "MIRVAN TALIB", "KHAN", MovedFactor * SnMissing},
        // Two words read in the other field: the factor in full.
        {"MIRVAN TALIB", "OSMAR KHAN", "MIRVAN TALIB OSMAR KHAN", "ZUBEK", Factor * SnMissing},
        // One moved word and a single pair where it stands: too little of
        // the fields is held to, the factor in full.
        {"MIRVAN KHAN", "ZUBEK", "MIRVAN", "KHAN", Factor * SnMissing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.qGn) + "/" + c.qSn + " against " + c.dGn + "/" + c.dSn);
        const PackedName q = pack(c.qGn, c.qSn), d = pack(c.dGn, c.dSn);
        EXPECT_DOUBLE_EQ(aligned(q, d), c.nm);
        EXPECT_DOUBLE_EQ(aligned(d, q), c.nm);
    }
}

TEST_F(AlignedReading, TheFactorIsTheWeightedMeanOfTheTwoRecordsAndCanTurnTheReadingOff) {
    const PackedName q = pack("ABDUL WAHID", "NOORI"), d = pack("ABDUL", "WAHID");
    gn.alignedFactor = 0.9;
    sn.alignedFactor = 0.6;
    const double factor = (gn.weight * 0.9 + sn.weight * 0.6) / (gn.weight + sn.weight);
    EXPECT_DOUBLE_EQ(score(q, d).nmScore, factor * SnMissing);
    gn.nameThreshold = sn.nameThreshold = 0.6;
    // The index's bounds hold for the highest factor a reading takes, that
    // of one word moved.
    const double highest = (1.0 + factor) / 2;
    EXPECT_DOUBLE_EQ(scorer.alignedPairThreshold(), 0.6 / highest);
    EXPECT_DOUBLE_EQ(scorer.alignedSecondPairThreshold(), 2 * 0.6 / highest - 1);
    EXPECT_TRUE(scorer.alignedCanMatch());
    gn.alignedFactor = sn.alignedFactor = 0.0;
    EXPECT_FALSE(scorer.alignedCanMatch());
    EXPECT_LT(score(q, d).nmScore, 0.6);
    ScoreInfo info;
    bool usedReg = false;
    EXPECT_FALSE(scorer.nameMatch(q, d, q, d, false, 1.0, false, info, usedReg));
}

TEST_F(AlignedReading, NameMatchAppliesTheAlternativeFactorAndScoresOnlyTheReadingsAsked) {
    const PackedName q = pack("ABDUL WAHID", "NOORI"), d = pack("ABDUL", "WAHID");
    PackedName qx;
    qx.packCrossed(q);
    const double aligned = Factor * SnMissing;
    struct Case {
        int readings;
        bool useFactor;
        double factor;
        bool match;
        double nm;
    };
    const std::vector<Case> cases{
        {PnScorer::AllReadings, false, 0.97, true, aligned},
        {PnScorer::AllReadings, true, 0.97, true, aligned * 0.97},
        {PnScorer::Aligned, false, 1.0, true, aligned},
        {PnScorer::BothReadings, false, 1.0, false, 0},
        // The alternative factor takes the reading under the threshold.
        {PnScorer::AllReadings, true, 0.5, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.readings) + " " + std::to_string(c.factor));
        ScoreInfo info;
        info.nmScore = -1;
        bool usedReg = true;
        int kept = -1;
        EXPECT_EQ(scorer.personMatch(q, qx, d, q, qx, d, c.useFactor, c.factor, false, c.readings, info, usedReg, kept),
                  c.match);
        if (c.match) {
            EXPECT_EQ(kept, PnScorer::Aligned);
            EXPECT_DOUBLE_EQ(info.nmScore, c.nm);
            EXPECT_FALSE(usedReg);
        } else {
            EXPECT_NE(kept, PnScorer::Aligned);
        }
    }
}

TEST_F(AlignedReading, ATargetTheReadingReachesKeepsItsScoreWhicheverWordIsScoredFirst) {
    // The words of the shorter name are scored one at a time and the reading
    // given up once the best partners so far cannot reach the target: a
    // target at or under the full score must keep it exactly, whether the
    // word that pairs weakly is a given name or a family word, and one above
    // it gives at most the full score.
    struct Case {
        const char *qGn, *qSn, *dGn, *dSn;
    };
    const std::vector<Case> cases{
        // Every word paired exactly, across the fields.
        {"ABDUL WAHID", "NOORI", "NOORI", "ABDUL WAHID"},
        // The family word pairs weakly, the given names exactly.
        {"ABDUL WAHID", "NOORI", "WAHID", "ABDUL NURI"},
        // A given name pairs weakly, the family word exactly.
        {"ABDUL WAHID", "NOORI", "NOORI", "ABDEL WAHID"},
        // Three words against two: one left without a partner.
        {"ABDUL WAHID", "NOORI", "ABDUL", "WAHID"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.qGn) + "/" + c.qSn + " against " + c.dGn + "/" + c.dSn);
        const PackedName q = pack(c.qGn, c.qSn), d = pack(c.dGn, c.dSn);
        ScoreInfo full;
        bool usedReg = true;
        ASSERT_TRUE(scorer.alignedReading(q, d, q, d, false, full, usedReg, 0.0));
        ASSERT_GT(full.nmScore, 0.0);
        for (const double target : {full.nmScore * 0.5, full.nmScore * 0.99, full.nmScore}) {
            ScoreInfo got;
            ASSERT_TRUE(scorer.alignedReading(q, d, q, d, false, got, usedReg, target));
            EXPECT_EQ(got.nmScore, full.nmScore) << "target " << target;
        }
        ScoreInfo above;
        ASSERT_TRUE(scorer.alignedReading(q, d, q, d, false, above, usedReg, full.nmScore * 1.5));
        EXPECT_LE(above.nmScore, full.nmScore);
    }
}

TEST_F(AlignedReading, RegularizedFormsScoreAsOnTheirOwnWhicheverWordThePlainFormsLeftAlone) {
    // The plain forms leave a word of the shorter name without a partner
    // (TAVIN pairs with nothing), and the regularized forms are read
    // starting from that word. Whichever word they change, the reading must
    // score as the regularized forms read on their own (the plain ones
    // score 0), with either name the shorter.
    gn.regularizeScoreMax = sn.regularizeScoreMax = 1.0;
    struct Case {
        const char* what;
        const char *qGn, *qSn, *dGn, *dSn;
        const char *qRegGn, *qRegSn, *dRegGn, *dRegSn;
    };
    const std::vector<Case> cases{
        {"the word left alone changes", "TAVIN", "ORLEK", "MURO", "PESCAL", "MURO", "PESCAL", "MURO", "PESCAL"},
        {"a word it was scored against changes", "TAVIN", "ORLEK", "MURO", "PESCAL", "TAVIN", "ORLEK", "TAVIN",
         "ORLEK"},
        {"only a word of another row changes", "TAVIN", "ORLEK", "MURO", "PESCAL", "TAVIN", "PESCAL", "MURO",
         "PESCAL"},
        {"a word is added, turning the shorter side", "TAVIN", "ORLEK", "MURO", "PESCAL", "TAVIN MURO", "PESCAL",
         "MURO", "PESCAL"},
        // The data is the shorter name: its word finds no partner.
        {"the data's word left alone changes", "TAVIN SELO", "ORLEK", "MURO", "PESCAL", "TAVIN SELO", "ORLEK",
         "TAVIN", "ORLEK"},
        {"a query word it was scored against changes", "TAVIN SELO", "ORLEK", "MURO", "PESCAL", "TAVIN MURO",
         "PESCAL", "MURO", "PESCAL"},
        {"only the query's words outside the pairs change", "TAVIN SELO", "ORLEK", "MURO", "PESCAL", "TAVIN SELO",
         "ORLEK", "MURO", "PESCAL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PackedName q = pack(c.qGn, c.qSn), d = pack(c.dGn, c.dSn);
        const PackedName qReg = pack(c.qRegGn, c.qRegSn), dReg = pack(c.dRegGn, c.dRegSn);
        ScoreInfo plain, reg, both;
        bool usedReg = false;
        ASSERT_TRUE(scorer.alignedReading(q, d, q, d, false, plain, usedReg));
        ASSERT_EQ(plain.nmScore, 0.0) << "the plain forms must leave a word alone";
        ASSERT_TRUE(scorer.alignedReading(qReg, dReg, qReg, dReg, false, reg, usedReg));
        for (const double target : {0.0, 0.5}) {
            ASSERT_TRUE(scorer.alignedReading(q, d, qReg, dReg, true, both, usedReg, target));
            EXPECT_EQ(both.nmScore, reg.nmScore) << "target " << target;
            EXPECT_EQ(usedReg, reg.nmScore > 0.0) << "target " << target;
        }
    }
}

TEST_F(AlignedReading, AStraightFieldThatFailsSparesOnlyThePairOfItsSingleWords) {
    // A field of one word on both sides whose straight score stays under its
    // threshold tells the aligned reading that this pair fails its gate, and
    // the reading then scores it last or not at all. The score must be what
    // the readings give on their own: the straight and crossed readings, or
    // the aligned one where it scores higher. Fields of several words fail
    // as a whole while a pair of their words passes; a word just under or
    // just over the gate stands beside one that pairs exactly.
    struct Case {
        const char *qGn, *qSn, *dGn, *dSn;
    };
    const std::vector<Case> cases{
        // Single words throughout, every pair across the fields.
        {"TAVIN", "ORLEK", "ORLEK", "TAVIN"},
        {"TAVIN", "ORLEK", "ORLEC", "TAVEN"},
        {"TAVIN", "ORLEK", "ORLEK", "TOVAM"},
        {"TAVIN", "ORLEK", "MURO", "PESCAL"},
        // The given names one word each, near each other.
        {"TAVIN", "ORLEK", "TAVEN", "PESCAL"},
        {"TAVIN", "ORLEK", "TAVAN", "ORLEK"},
        // Fields of several words that fail while some of their words pair.
        {"TAVIN ORLEK", "MURO", "MURO SELDA", "TAVIN"},
        {"TAVIN SELDA", "MURO", "SELDA MURO", "TAVIN"},
        {"TAVIN", "ORLEK MURO", "ORLEK", "TAVIN PESCAL"},
        {"TAVIN", "ORLEK MURO", "ORLEK", "TAVIN MURO"},
        {"SELDA TAVIN", "MURO", "TAVIN MURO", "SELDA"},
        {"SELDA TAVIN", "MURO", "PESCAL TAVIN", "SELDA MURO"},
        {"TAVIN", "SELDA MURO", "SELDA", "ORLEK MURO"},
        {"TAVIN", "ORLEK MURO", "ORLEK", "MURO TAVIN"},
        {"TAVIN", "ORLEK MURO", "ORLEC", "TAVIN MURO"},
        {"TAVIN SELDA", "MURO", "TAVIN MURO", "SELDA"},
        {"TAVIN", "MURO", "TAVIN ORLEK", "MURO"},
        {"TAVIN", "MURO", "MURO", "ORLEK TAVIN"},
        // A word of one name's surname read as the other's given name: the
        // given names, one word each, fail straight.
        {"TAVIN", "ORLEK MURO", "ORLEK", "MURO"},
        {"TAVIN", "ORLEK MURO", "ORLEC", "MURO"},
        {"TAVIN", "ORLEK MURO", "TAVEN", "MURO"},
        {"MURA", "ORLEK MURO", "ORLEK", "MURO"},
        {"TAVIN", "ORLEK MURO", "ORLEK", "MORO"},
        // The surnames, one word each, fail straight.
        {"TAVIN SELDA", "MURO", "TAVIN", "SELDA"},
        {"TAVIN SELDA", "MURO", "TAVIN", "SELDO"},
        {"TAVIN SELDA", "MURO", "TAVIN", "MURA"},
    };
    int alignedWins = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.qGn) + "/" + c.qSn + " against " + c.dGn + "/" + c.dSn);
        const PackedName q = pack(c.qGn, c.qSn), d = pack(c.dGn, c.dSn);
        const ScoreInfo others = withoutAligned(q, d);
        ScoreInfo aligned;
        bool usedReg = false;
        ASSERT_TRUE(scorer.alignedReading(q, d, q, d, false, aligned, usedReg));
        // No word moves between the fields here: the aligned reading is
        // tried where the others stay under the name threshold.
        ASSERT_FALSE(PnScorer::contradicts(q, d));
        const bool tried = others.nmScore < std::min(gn.nameThreshold, sn.nameThreshold);
        const bool wins = tried && aligned.nmScore > others.nmScore && !scorer.namesakesOnly(q, d);
        alignedWins += wins;
        EXPECT_EQ(score(q, d).nmScore, wins ? aligned.nmScore : others.nmScore);
    }
    // The table reaches pairs the aligned reading decides.
    EXPECT_GE(alignedWins, 3);
}

TEST_F(AlignedReading, AFieldOfOneWordScoresAtLeastItsWordPairAndOneOfSeveralNeedNot) {
    // What lets a straight field that fails stand for its pair of single
    // words: the field scores that pair, raised at most by the texts
    // written together. A field of several words may fail as a whole while
    // one of its pairs passes, so it stands for none of them.
    struct Case {
        const char *q, *d;
    };
    const std::vector<Case> singles{{"TAVIN", "TAVIN"}, {"TAVIN", "TAVEN"}, {"TAVIN", "T"},    {"T", "T"},
                                    {"TAVIN", "NIVAT"}, {"SELDA", "SELDAH"}, {"MURO", "ORLEK"}, {"HAJUN", "HJAUN"}};
    for (NameFieldType field : {pnfields::GivenName, pnfields::Surname}) {
        FieldScorer scorer(field, engine, field == pnfields::GivenName ? gn : sn, log);
        for (const Case& c : singles) {
            SCOPED_TRACE(std::string(c.q) + " against " + c.d + (field == pnfields::GivenName ? " as given names" : " as surnames"));
            const PackedName q = pack(c.q, c.q), d = pack(c.d, c.d);
            double weight = 1.0;
            EXPECT_GE(scorer.fieldScore(q, d, false), scorer.wordScore(q, field, 0, d, field, 0, weight));
        }
    }
    FieldScorer given(pnfields::GivenName, engine, gn, log);
    const PackedName q = pack("SELDA PESCAL TAVIN", "MURO"), d = pack("TAVIN ORLEK", "MURO");
    double weight = 1.0;
    EXPECT_LT(given.fieldScore(q, d, false), gn.threshold);
    EXPECT_EQ(given.wordScore(q, pnfields::GivenName, 2, d, pnfields::GivenName, 0, weight), 1.0);
}

TEST_F(AlignedReading, TheExplanationSaysWhichWordsWerePaired) {
    const PackedName q = pack("ABDUL WAHID", "NOORI"), d = pack("ABDUL", "WAHID");
    log.enable();
    score(q, d);
    const ScoreLog::Entry* e = entry(WhyAlignedWordsId);
    ASSERT_NE(e, nullptr);
    const auto& v = e->values();
    EXPECT_EQ(v.at(WhyPairs).textValue(), "ABDUL/ABDUL WAHID/WAHID");
    EXPECT_EQ(v.at(WhyUnpaired).textValue(), "NOORI");
    EXPECT_FALSE(v.at(WhyRegularized).boolValue());
    EXPECT_DOUBLE_EQ(v.at(WhyScore).doubleValue(), SnMissing);
    EXPECT_DOUBLE_EQ(v.at(WhyFactor).doubleValue(), Factor);
    EXPECT_DOUBLE_EQ(v.at(WhyScoreNm).doubleValue(), Factor * SnMissing);
    // The last event gives the scores kept; nothing of the reading's own
    // steps (its token comparisons) is explained.
    EXPECT_EQ(log.entries().back().key(), WhyScoresId);
    EXPECT_DOUBLE_EQ(log.entries().back().values().at(WhyScoreNm).doubleValue(), Factor * SnMissing);

    // Where another reading wins, the explanation is that reading's alone,
    // event for event.
    const PackedName q2 = pack("ABDUL WAHID", "NOORI"), d2 = pack("ABDUL", "SAMAD");
    log.clear();
    score(q2, d2);
    const std::string with = log.json();
    gn.alignedFactor = sn.alignedFactor = 0.0;
    log.clear();
    score(q2, d2);
    EXPECT_EQ(log.json(), with);
}

// With the sample reference data: titles, affixes and qualifiers count as in
// the straight reading, and the regularized forms are read the same way.
TEST(AlignedReadingReference, QualifiersThatDifferKeepTheirFactor) {
    Questor questor;
    refdata::load(questor, ONOMIX_SAMPLE_DIR);
    QuestorImpl& engine = questor.engine();
    CompParms gn(0, 1), sn(0, 2);
    ScoreLog log;
    PnScorer scorer(engine, gn, sn, log);
    const auto pack = [&](const std::string& given, const std::string& surname) {
        return pntest::packPerson(engine, given, surname);
    };
    const PackedName plainQ = pack("JOHN PAUL", "SMITH"), plainD = pack("JOHN", "PAUL SMITH");
    const PackedName q = pack("JOHN PAUL", "SMITH JR"), d = pack("JOHN", "PAUL SMITH SR");
    ASSERT_EQ(q.fieldByte(2, PackedName::fieldHasTaqs), 1u);
    // The reading on its own (the straight one would take these pairs).
    ScoreInfo plain, taqs;
    bool usedReg = false;
    ASSERT_TRUE(scorer.alignedReading(plainQ, plainD, plainQ, plainD, false, plain, usedReg));
    ASSERT_TRUE(scorer.alignedReading(q, d, q, d, false, taqs, usedReg));
    // JOHN, PAUL and SMITH pair up either way, PAUL read in the other
    // field; JR against SR costs the qualifiers' factor.
    EXPECT_DOUBLE_EQ(plain.nmScore, MovedFactor);
    EXPECT_LT(taqs.nmScore, plain.nmScore);
    EXPECT_GT(taqs.nmScore, 0.0);
}

TEST_F(AlignedReading, RegularizedFormsThatReadAsThePlainOnesScoreNoHigher) {
    // Regularized forms made anew from the same texts read as the plain
    // forms do: they pair the same words the same way, so the reading keeps
    // the plain forms' score (the regularized ones, capped, cannot beat it).
    // Forms that differ in a word may win. The score and the form kept are
    // the same with the log on, which explains every word pair scored, as
    // with it off.
    struct Case {
        const char *qGn, *qSn, *dGn, *dSn;
        // The regularized forms' texts; null where they are the plain ones.
        const char *qRegGn, *qRegSn, *dRegGn, *dRegSn;
    };
    const std::vector<Case> cases{
        {"XIAO MING", "WANG", "WANG XIAO", "MING", nullptr, nullptr, nullptr, nullptr},
        {"XIAO MING", "WANG", "MING", "WANG XIAO", nullptr, nullptr, nullptr, nullptr},
        {"JIAN GUO", "LI", "LI", "JIAN GUO", nullptr, nullptr, nullptr, nullptr},
        {"MIN JUN", "KIM", "KIM MIN", "JUN", nullptr, nullptr, nullptr, nullptr},
        {"SEO YEON", "PARK", "PARK SEO", "YUN", nullptr, nullptr, nullptr, nullptr},
        {"ABDUL WAHID", "NOORI", "ABDUL", "WAHID", nullptr, nullptr, nullptr, nullptr},
        {"JOHN PAUL", "SMITH", "JOHN", "PAUL SMITH", nullptr, nullptr, nullptr, nullptr},
        {"TAVIN SELO", "ORLEK", "MURO", "PESCAL", nullptr, nullptr, nullptr, nullptr},
        {"ABDUL WAHID", "NOORI", "ABDUL", "WAHED", "ABDUL WAHID", "NOORI", "ABDUL", "WAHID"},
        {"XIAO MING", "WANG", "WANG SIAO", "MING", "XIAO MING", "WANG", "WANG XIAO", "MING"},
        {"MIN JUN", "KIM", "KIM MIN", "JOON", "MIN JUN", "KIM", "KIM MIN", "JUN"},
    };
    unsigned kept = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.qGn) + " " + c.qSn + " against " + c.dGn + " " + c.dSn);
        const PackedName q = pack(c.qGn, c.qSn), d = pack(c.dGn, c.dSn);
        const PackedName qReg = c.qRegGn ? pack(c.qRegGn, c.qRegSn) : pack(c.qGn, c.qSn);
        const PackedName dReg = c.dRegGn ? pack(c.dRegGn, c.dRegSn) : pack(c.dGn, c.dSn);
        for (const double target : {0.0, 0.5, 0.8}) {
            ScoreInfo off, on;
            bool offReg = false, onReg = false;
            log.disable();
            ASSERT_TRUE(scorer.alignedReading(q, d, qReg, dReg, true, off, offReg, target));
            log.enable();
            ASSERT_TRUE(scorer.alignedReading(q, d, qReg, dReg, true, on, onReg, target));
            log.disable();
            log.clear();
            EXPECT_EQ(off.nmScore, on.nmScore) << "target " << target;
            EXPECT_EQ(offReg, onReg) << "target " << target;
            // Forms that read alike never let the regularized ones win.
            if (!c.qRegGn) {
                EXPECT_FALSE(offReg) << "target " << target;
            }
            kept += target == 0.0 && on.nmScore > 0.0;
        }
    }
    // The table reaches pairs the reading pairs whole.
    EXPECT_GE(kept, 4u);
}

TEST_F(AlignedReading, RegularizedFormsThatKeepSomeWordsScoreAsWhenEveryPairIsScoredAnew) {
    // Regularized forms that keep some of the plain forms' words, in their
    // field or the other, and change the rest: a pair of kept words is
    // scored by the rules of the field its data word stands in now. The
    // score and the form kept are the same with the log on, which scores
    // and explains every pair, as with it off, for every target and field
    // known to fail.
    struct Case {
        const char *qGn, *qSn, *dGn, *dSn;
        const char *qRegGn, *qRegSn, *dRegGn, *dRegSn;
    };
    const std::vector<Case> cases{
        // One word changed on one side, the rest kept.
        {"XIAO MING", "WANG", "WANG SIAO", "MING", "XIAO MING", "WANG", "WANG XIAO", "MING"},
        {"XIAO MIN", "WANG", "WANG XIAO", "MING", "XIAO MING", "WANG", "WANG XIAO", "MING"},
        // A word changed on each side.
        {"SEO YEON", "PARK", "PARK SEO", "YUN", "SEO YUN", "PARK", "PARK SEO", "YEON"},
        // A kept word that moves to the other field in the regularized form.
        {"MIN JUN", "KIM", "KIM MIN", "JOON", "MIN", "KIM JUN", "KIM MIN", "JUN"},
        // A kept data word in the other field, whose rules score its pair
        // (an initial stands for a given name, not a surname).
        {"J MIN", "KIM", "KIM JUN", "MIN", "J MIN", "KIM", "KIM", "JUN MIN"},
        {"J MIN", "KIM", "KIM", "JUN MIN", "J MIN", "KIM", "KIM JUN", "MIN"},
        {"KIM", "J MIN", "KIM JUN", "MIN", "KIM", "J MIN", "KIM", "JUN MIN"},
        // The regularized forms hold another number of words.
        {"ABDUL WAHID", "NOORI", "ABDUL", "WAHED", "ABDULWAHID", "NOORI", "ABDUL", "WAHID"},
        {"JIAN GUO", "LI", "LI JIAN", "GOU", "JIAN GUO HUA", "LI", "LI JIAN", "GUO"},
        // A word twice in a name.
        {"MING MING", "WANG", "WANG MING", "MIN", "MING MING", "WANG", "WANG MING", "MING"},
        // Nothing kept: every word changed.
        {"TAVIN SELO", "ORLEK", "ORLEK TAVIN", "SELLO", "TAVEN SELLO", "ORLEC", "ORLEC TAVEN", "SELO"},
        // Plain forms that give up on a word the regularized ones pair.
        {"JOHN PAUL", "SMITH", "SMYTH JON", "PAUL", "JOHN PAUL", "SMITH", "SMITH JOHN", "PAUL"},
    };
    unsigned regularizedWon = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.qGn) + " " + c.qSn + " against " + c.dGn + " " + c.dSn);
        const PackedName q = pack(c.qGn, c.qSn), d = pack(c.dGn, c.dSn);
        const PackedName qReg = pack(c.qRegGn, c.qRegSn), dReg = pack(c.dRegGn, c.dRegSn);
        for (const double target : {0.0, 0.5, 0.8}) {
            for (const unsigned failing : {0u, 1u << pnfields::GivenName, 1u << pnfields::Surname}) {
                ScoreInfo off, on;
                bool offReg = false, onReg = false;
                log.disable();
                ASSERT_TRUE(scorer.alignedReading(q, d, qReg, dReg, true, off, offReg, target, failing));
                log.enable();
                ASSERT_TRUE(scorer.alignedReading(q, d, qReg, dReg, true, on, onReg, target, failing));
                log.disable();
                log.clear();
                EXPECT_EQ(off.nmScore, on.nmScore) << "target " << target << " failing " << failing;
                EXPECT_EQ(offReg, onReg) << "target " << target << " failing " << failing;
                regularizedWon += target == 0.0 && failing == 0 && onReg;
            }
        }
        // A reading of other names right after reads none of this pair's.
        ScoreInfo next, nextLogged;
        bool nextReg = false, nextLoggedReg = false;
        ASSERT_TRUE(scorer.alignedReading(d, q, dReg, qReg, true, next, nextReg, 0.0));
        log.enable();
        ASSERT_TRUE(scorer.alignedReading(d, q, dReg, qReg, true, nextLogged, nextLoggedReg, 0.0));
        log.disable();
        log.clear();
        EXPECT_EQ(next.nmScore, nextLogged.nmScore);
        EXPECT_EQ(nextReg, nextLoggedReg);
    }
    // The table reaches the regularized run's pairing, not only its give-up.
    EXPECT_GE(regularizedWon, 2u);
}

namespace {

// The fields whose straight score, plain and regularized, stays under their
// thresholds, as the person scorer tells its aligned reading of them.
unsigned failingFields(QuestorImpl& engine, CompParms& gn, CompParms& sn, ScoreLog& log, const PackedName& q,
                       const PackedName& d, const PackedName& qReg, const PackedName& dReg) {
    unsigned failing = 0;
    for (NameFieldType field : {pnfields::GivenName, pnfields::Surname}) {
        CompParms& parms = field == pnfields::GivenName ? gn : sn;
        FieldScorer scorer(field, engine, parms, log);
        const double score = std::max(scorer.fieldScore(q, d, false), scorer.fieldScore(qReg, dReg, true));
        if (score < parms.threshold && !(parms.threshold > parms.regularizeScoreMax)) failing |= 1u << field;
    }
    return failing;
}

}  // namespace

TEST_F(AlignedReading, FieldsThatFailScoreAsWhereNoFieldIsSaidToFailInAReusedOrFreshScorer) {
    // The reading spares the pair of a failing field's single words until
    // its word finds a partner elsewhere, and leaves the cells of words it
    // never scores as the pair before left them. Whatever the fields said
    // to fail, the target and the pairs read before, the score and the form
    // kept must be those of a fresh scorer told of no failing field (which
    // scores every pair), with the log on (every pair explained) and off.
    gn.regularizeScoreMax = sn.regularizeScoreMax = 1.0;
    struct Case {
        const char *qGn, *qSn, *dGn, *dSn;
        const char *qRegGn, *qRegSn, *dRegGn, *dRegSn;
    };
    const std::vector<Case> cases{
        // Two words against two, one a field: unrelated, or paired across.
        {"TAVIN", "ORLEK", "MURO", "PESCAL", "TAVIN", "ORLEK", "MURO", "PESCAL"},
        {"TAVIN", "ORLEK", "ORLEK", "TAVIN", "TAVIN", "ORLEK", "ORLEK", "TAVIN"},
        {"TAVIN", "ORLEK", "ORLEC", "TAVEN", "TAVIN", "ORLEK", "ORLEK", "TAVIN"},
        {"TAVIN", "ORLEK", "PESCAL", "TAVIN", "TAVIN", "ORLEK", "ORLEK", "TAVIN"},
        {"TAVIN", "ORLEK", "ORLEK", "MURO", "TAVEN", "ORLEK", "ORLEK", "MURO"},
        // The regularized forms pair what the plain ones leave alone.
        {"TAVIN", "ORLEK", "ORLAK", "TEVUN", "TAVIN", "ORLEK", "ORLEK", "TAVIN"},
        // Three words against two: a field of two words.
        {"TAVIN SELDA", "ORLEK", "ORLEK", "TAVIN", "TAVIN SELDA", "ORLEK", "ORLEK", "TAVIN"},
        {"TAVIN", "ORLEK MURO", "MURO", "TAVIN", "TAVIN", "ORLEK MURO", "MURO", "TAVIN"},
        {"TAVIN", "ORLEK", "SELDA ORLEK", "TAVIN", "TAVIN", "ORLEK", "SELDA ORLEK", "TAVIN"},
        {"TAVIN", "ORLEK", "SELDA MURO", "PESCAL", "TAVIN", "ORLEK", "SELDA MURO", "PESCAL"},
        // Three words against three, the data's words in the other fields.
        {"TAVIN SELDA", "ORLEK", "ORLEK", "TAVIN SELDA", "TAVIN SELDA", "ORLEK", "ORLEK", "TAVIN SELDA"},
        {"TAVIN SELDA", "ORLEK", "ORLEK SELDA", "TAVIN", "TAVIN SELDA", "ORLEK", "ORLEK SELDA", "TAVIN"},
        {"TAVIN", "SELDA ORLEK", "SELDA ORLEK", "TAVIN", "TAVIN", "SELDA ORLEK", "SELDA ORLEK", "TAVEN"},
        // Regularized forms with another number of words.
        {"TAVIN", "ORLEK", "ORLEK", "MURO", "TAVIN MURO", "ORLEK", "ORLEK", "MURO"},
    };
    ScoreLog freshLog;
    unsigned spared = 0, kept = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.qGn) + "/" + c.qSn + " against " + c.dGn + "/" + c.dSn);
        const PackedName q = pack(c.qGn, c.qSn), d = pack(c.dGn, c.dSn);
        const PackedName qReg = pack(c.qRegGn, c.qRegSn), dReg = pack(c.dRegGn, c.dRegSn);
        const unsigned failing = failingFields(engine, gn, sn, log, q, d, qReg, dReg);
        spared += failing != 0;
        for (const bool hasReg : {false, true}) {
            for (const double target : {0.0, 0.5, 0.8}) {
                SCOPED_TRACE("hasReg " + std::to_string(hasReg) + " target " + std::to_string(target));
                PnScorer fresh(engine, gn, sn, freshLog);
                ScoreInfo wide;
                bool wideReg = false;
                ASSERT_TRUE(fresh.alignedReading(q, d, qReg, dReg, hasReg, wide, wideReg, target, 0));
                // Bit 0: the log on; bit 1: which pair comes first.
                for (const int run : {0, 1, 2, 3}) {
                    // Another pair first: the reused scorer's cells hold the
                    // pair's scores the other way round, or those of the
                    // query against itself (exact where the pairs spared
                    // score low).
                    ScoreInfo before, got;
                    bool beforeReg = false, gotReg = false;
                    if (run & 2)
                        ASSERT_TRUE(scorer.alignedReading(q, q, qReg, qReg, true, before, beforeReg, 0.0, 0));
                    else
                        ASSERT_TRUE(scorer.alignedReading(d, q, dReg, qReg, true, before, beforeReg, 0.0, 0));
                    if (run & 1) log.enable();
                    ASSERT_TRUE(scorer.alignedReading(q, d, qReg, dReg, hasReg, got, gotReg, target, failing));
                    log.disable();
                    log.clear();
                    EXPECT_EQ(got.nmScore, wide.nmScore) << "run " << run;
                    EXPECT_EQ(got.gnScore, wide.gnScore) << "run " << run;
                    EXPECT_EQ(got.snScore, wide.snScore) << "run " << run;
                    EXPECT_EQ(gotReg, wideReg) << "run " << run;
                }
                kept += target == 0.0 && wide.nmScore > 0.0 && failing != 0;
            }
        }
        // The whole compare, explained and not, keeps the same scores.
        const ScoreInfo quiet = scorer.nameScore(q, d, qReg, dReg, true);
        log.enable();
        const ScoreInfo explained = scorer.nameScore(q, d, qReg, dReg, true);
        log.disable();
        log.clear();
        EXPECT_EQ(quiet.nmScore, explained.nmScore);
        EXPECT_EQ(quiet.gnScore, explained.gnScore);
        EXPECT_EQ(quiet.snScore, explained.snScore);
    }
    // The table reaches fields said to fail, and readings that pair whole
    // with such a field's pair spared first.
    EXPECT_GE(spared, 6u);
    EXPECT_GE(kept, 2u);
}

TEST(WordAlignmentTest, AResizedMatrixAlignsTheCellsSetAfterItWhateverTheyHeldBefore) {
    // resize keeps the cells' old contents for a caller that sets each one:
    // the pairing must then be that of a matrix reset and set alike, though
    // every cell held another score before.
    const double scores[3][3] = {{0.2, 0.9, 0.4}, {0.8, 0.3, 0.7}, {0.5, 0.6, 0.1}};
    for (unsigned rows = 2; rows <= 3; ++rows) {
        for (unsigned cols = 2; cols <= 3; ++cols) {
            SCOPED_TRACE(std::to_string(rows) + " by " + std::to_string(cols));
            WordAlignment reused, fresh;
            reused.reset(3, 3);
            for (unsigned r = 0; r < 3; ++r)
                for (unsigned c = 0; c < 3; ++c) reused.set(r, c, 1.0 - scores[r][c], 0.5);
            reused.align();
            reused.resize(rows, cols);
            fresh.reset(rows, cols);
            EXPECT_EQ(reused.rows(), rows);
            EXPECT_EQ(reused.cols(), cols);
            EXPECT_EQ(reused.pairs(), 0u);
            for (unsigned r = 0; r < rows; ++r) EXPECT_EQ(reused.partnerOfRow(r), -1);
            for (unsigned r = 0; r < rows; ++r)
                for (unsigned c = 0; c < cols; ++c) {
                    reused.set(r, c, scores[r][c], 1.0);
                    fresh.set(r, c, scores[r][c], 1.0);
                }
            EXPECT_EQ(reused.align(), fresh.align());
            EXPECT_EQ(reused.pairs(), fresh.pairs());
            for (unsigned r = 0; r < rows; ++r) EXPECT_EQ(reused.partnerOfRow(r), fresh.partnerOfRow(r));
        }
    }
}
