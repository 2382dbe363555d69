// The pairs of single words that the straight and crossed readings of a
// person pair found to fail their gates: the aligned reading scores such a
// pair only where its words find partners elsewhere, and is not scored at
// all where a word of either name has no pair left that can pass. Whatever
// it is told, a compare must score as one whose aligned reading is told
// nothing: the explained compare, and a fresh scorer's readings.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "engine/CompParms.h"
#include "engine/FieldScorer.h"
#include "engine/PackedName.h"
#include "engine/PnFields.h"
#include "engine/PnScorer.h"
#include "engine/ScoreLog.h"
#include "pn_scorer_fixture.h"

using namespace onomix::questor;

namespace {

const NameFieldType Given = pnfields::GivenName;
const NameFieldType Family = pnfields::Surname;

NameFieldType other(NameFieldType f) { return f == Given ? Family : Given; }

class KnownFailingPairs : public pntest::PnScorerFixture {
protected:
    // A pair and its regularized forms, written out: the fixture's engine
    // regularizes nothing.
    struct Names {
        PackedName q, d, qReg, dReg;
    };
    struct Case {
        const char *qGn, *qSn, *dGn, *dSn;
        // The regularized forms; null where they are the plain ones.
        const char *qRegGn = nullptr, *qRegSn = nullptr, *dRegGn = nullptr, *dRegSn = nullptr;
    };
    Names names(const Case& c, Culture qGn = 0, Culture qSn = 0) {
        Names n{pack(c.qGn, c.qSn, qGn, qSn), pack(c.dGn, c.dSn), PackedName(), PackedName()};
        n.qReg = c.qRegGn ? pack(c.qRegGn, c.qRegSn, qGn, qSn) : n.q;
        n.dReg = c.dRegGn ? pack(c.dRegGn, c.dRegSn) : n.d;
        return n;
    }

    // A field score (before any factor) as the readings read it: the better
    // of the plain and, with hasReg, the regularized forms.
    double fieldScore(NameFieldType f, const PackedName& q, const PackedName& d, const PackedName& qReg,
                      const PackedName& dReg, bool hasReg) {
        FieldScorer fs(f, engine, f == Given ? gn : sn, quiet);
        const double plain = fs.fieldScore(q, d, false);
        return hasReg ? std::max(plain, fs.fieldScore(qReg, dReg, true)) : plain;
    }
    // The bits of every pair the straight fields (FailingStraight) and the
    // crossed ones, the query's given name and surname exchanged
    // (FailingCrossed), say fail, of the kinds asked for: found here with
    // field scorers of their own.
    unsigned failingPairs(const Names& n, bool hasReg, unsigned kinds) {
        PackedName crossed, crossedReg;
        crossed.packCrossed(n.q);
        crossedReg.packCrossed(n.qReg);
        unsigned bits = 0;
        for (NameFieldType f : {Given, Family}) {
            const CompParms& parms = f == Given ? gn : sn;
            const auto fails = [&](double score) {
                return score < parms.threshold && !(parms.threshold > parms.regularizeScoreMax);
            };
            if ((kinds & PnScorer::FailingStraight) && fails(fieldScore(f, n.q, n.d, n.qReg, n.dReg, hasReg)))
                bits |= PnScorer::FailingStraight << f;
            if ((kinds & PnScorer::FailingCrossed) && fails(fieldScore(f, crossed, n.d, crossedReg, n.dReg, hasReg)))
                bits |= PnScorer::FailingCrossed << f;
        }
        return bits;
    }
    // Whether the bits leave a word of names of one word a field without a
    // pair that may pass: its straight and its crossed pair fail.
    static bool leavesAWordAlone(const Names& n, unsigned bits) {
        for (const PackedName* name : {&n.q, &n.d})
            for (NameFieldType f : {Given, Family})
                if (name->numTokens(f) != 1) return false;
        const auto fails = [bits](NameFieldType qf, NameFieldType df) {
            return (bits & ((qf == df ? PnScorer::FailingStraight : PnScorer::FailingCrossed) << df)) != 0;
        };
        for (NameFieldType f : {Given, Family})
            if ((fails(f, f) && fails(f, other(f))) || (fails(f, f) && fails(other(f), f))) return true;
        return false;
    }

    // The compare as its readings give it, each read by a fresh scorer whose
    // aligned reading is told nothing: the straight and crossed readings
    // (the aligned one off), and the aligned one where those stay under the
    // name threshold (no word moves between the fields in these pairs) and
    // it beats them with more than shared namesakes' words.
    ScoreInfo readings(const Names& n, bool hasReg, bool& alignedWon) {
        CompParms gnOff = gn, snOff = sn;
        gnOff.alignedFactor = snOff.alignedFactor = 0.0;
        PnScorer others(engine, gnOff, snOff, quiet);
        const ScoreInfo base = others.nameScore(n.q, n.d, n.qReg, n.dReg, hasReg);
        alignedWon = false;
        EXPECT_FALSE(PnScorer::contradicts(n.q, n.d));
        if (!(base.nmScore < std::min(gn.nameThreshold, sn.nameThreshold))) return base;
        PnScorer fresh(engine, gn, sn, quiet);
        ScoreInfo aligned;
        bool usedReg = false;
        if (!fresh.alignedReading(n.q, n.d, n.qReg, n.dReg, hasReg, aligned, usedReg, base.nmScore, 0)) return base;
        alignedWon =
            aligned.nmScore > base.nmScore && !fresh.namesakesOnly(usedReg ? n.qReg : n.q, usedReg ? n.dReg : n.d);
        return alignedWon ? aligned : base;
    }

    // Scores the pair with the scorer reused, quiet and explained, and with
    // a fresh one: all must give what the readings give.
    void expectReadingsScore(const Names& n, bool hasReg, bool& alignedWon) {
        const ScoreInfo want = readings(n, hasReg, alignedWon);
        const ScoreInfo got = scorer.nameScore(n.q, n.d, n.qReg, n.dReg, hasReg);
        log.enable();
        const ScoreInfo explained = scorer.nameScore(n.q, n.d, n.qReg, n.dReg, hasReg);
        log.disable();
        log.clear();
        PnScorer fresh(engine, gn, sn, quiet);
        const ScoreInfo first = fresh.nameScore(n.q, n.d, n.qReg, n.dReg, hasReg);
        for (const ScoreInfo* s : {&got, &explained, &first}) {
            const char* which = s == &got ? "reused" : s == &explained ? "explained" : "fresh";
            EXPECT_EQ(s->nmScore, want.nmScore) << which;
            EXPECT_EQ(s->gnScore, want.gnScore) << which;
            EXPECT_EQ(s->snScore, want.snScore) << which;
        }
    }

    ScoreLog quiet;
};

}  // namespace

TEST_F(KnownFailingPairs, CompareScoresAsItsReadingsToldNothing) {
    // Pairs of one word a field whose fields fail straight and crossed, so
    // that a word is left without a pair that may pass (the aligned reading
    // is then not scored), or pair across the fields; a crossed field that
    // fails only for its factor (its raw score passes, and its words pair);
    // fields of several words, titles and initials, which tell the aligned
    // reading nothing; regularized forms of another shape or that pair where
    // the plain ones fail.
    const std::vector<Case> cases{
        // Unrelated: every field fails straight and crossed.
        {"TAVIN", "ORLEK", "MURO", "PESCAL"},
        {"SEORIN", "PAK", "DAHUN", "KWEN"},
        // The given names pair; the data's surname meets nothing.
        {"TAVIN", "ORLEK", "TAVEN", "MURO"},
        {"SEORIN", "PAK", "SEORUN", "NAM"},
        // One word shared across the fields, the other words apart.
        {"TAVIN", "ORLEK", "ORLEK", "MURO"},
        {"TAVIN", "ORLEK", "PESCAL", "TAVIN"},
        // The fields exchanged, spelled alike or near.
        {"TAVIN", "ORLEK", "ORLEK", "TAVIN"},
        {"TAVIN", "ORLEK", "ORLEC", "TAVEN"},
        {"SEORIN", "PAK", "PAK", "SEOIRN"},
        {"DAHUN", "KWEN", "KWEN", "DHAUN"},
        // The crossed surname fails only for its factor: TAVIN and TAVNI
        // pass the gate, and the aligned reading pairs them.
        {"TAVIN", "ORLEK", "ORLEK", "TAVNI"},
        {"TAVIN", "ORLEK", "ORLEC", "TAVNI"},
        // Both straight fields pass, the whole name does not.
        {"TAVIN", "ORLEK", "TVAIN", "ORELK"},
        // An initial stands for a given name.
        {"T", "ORLEK", "ORLEK", "TAVIN"},
        {"TAVIN", "ORLEK", "O", "MURO"},
        // Fields of several words, a title, a qualifier.
        {"TAVIN SELDA", "ORLEK", "ORLEK", "TAVIN"},
        {"TAVIN", "ORLEK", "MURO SELDA", "PESCAL"},
        {"DR TAVIN", "ORLEK", "ORLEK", "MURO"},
        {"TAVIN", "ORLEK JR", "MURO", "PESCAL"},
        // Regularized forms that pair what the plain ones leave apart, or
        // that hold more words.
        {"TAVIN", "ORLEK", "ORLEK", "TEVUN", "TAVIN", "ORLEK", "ORLEK", "TAVIN"},
        {"TAVIN", "ORLEK", "MURO", "PESCAL", "TAVIN", "ORLEK", "MURO", "TAVIN"},
        {"TAVIN", "ORLEK", "MURO", "PESCAL", "TAVIN MURO", "ORLEK", "MURO", "PESCAL"},
        {"TAVIN", "ORLEK", "ORLEK", "MURO", "TAVIN", "ORLEK", "ORLEK MURO", "TAVIN"},
    };
    unsigned alone = 0, alignedWins = 0, factorOnly = 0;
    for (const Case& c : cases) {
        const Names n = names(c);
        for (const bool hasReg : {false, true}) {
            SCOPED_TRACE(std::string(c.qGn) + "/" + c.qSn + " against " + c.dGn + "/" + c.dSn +
                         (hasReg ? " with regularized forms" : ""));
            bool alignedWon = false;
            expectReadingsScore(n, hasReg, alignedWon);
            alignedWins += alignedWon;
            alone += leavesAWordAlone(n, failingPairs(n, hasReg, PnScorer::FailingStraight | PnScorer::FailingCrossed));
            // A crossed surname raw at its gate or over it, under it times
            // the factor.
            PackedName crossed;
            crossed.packCrossed(n.q);
            const double raw = fieldScore(Family, crossed, n.d, crossed, n.d, false);
            factorOnly += alignedWon && !(raw < sn.threshold) && raw * sn.crossFactor < sn.threshold;
        }
    }
    // The table reaches words left alone, aligned readings that win, and
    // among them one that pairs the words of a crossed field that failed
    // only for its factor.
    EXPECT_GE(alone, 16u);
    EXPECT_GE(alignedWins, 5u);
    EXPECT_GE(factorOnly, 4u);
}

TEST_F(KnownFailingPairs, AVariantOfAnotherCultureTellsNothingOfItsPair) {
    // A field scores a variant of its names' other cultures, which the
    // aligned reading's pair does not read: a low variant score fails the
    // field while the pair's letters pass. Such a field, straight or
    // crossed, tells the aligned reading nothing of its pair.
    ASSERT_TRUE(engine.addVariant("TAVIN", "TAVEN", Given, 3, 0.3));
    ASSERT_TRUE(engine.addVariant("TAVIN", "TAVEN", Family, 3, 0.3));
    const std::vector<Case> cases{
        {"TAVIN", "ORLEK", "ORLEK", "TAVEN"},
        {"ORLEK", "TAVIN", "TAVEN", "ORLEK"},
        {"TAVIN", "ORLEK", "TAVEN", "MURO"},
        {"TAVIN", "ORLEK", "TAVEN", "ORLAK"},
        {"ORLEK", "TAVIN", "ORLAK", "TAVEN"},
    };
    unsigned variantFails = 0, alignedWins = 0;
    for (const Case& c : cases) {
        const Names n = names(c, 3, 3);
        for (const bool hasReg : {false, true}) {
            SCOPED_TRACE(std::string(c.qGn) + "/" + c.qSn + " against " + c.dGn + "/" + c.dSn +
                         (hasReg ? " with regularized forms" : ""));
            bool alignedWon = false;
            expectReadingsScore(n, hasReg, alignedWon);
            alignedWins += alignedWon;
            // The field of TAVIN and TAVEN, straight or crossed, fails while
            // the pair passes its gate.
            PackedName crossed;
            crossed.packCrossed(n.q);
            for (NameFieldType f : {Given, Family}) {
                for (const bool across : {false, true}) {
                    const PackedName& q = across ? crossed : n.q;
                    const NameFieldType qf = across ? other(f) : f;
                    if (n.q.tokenText(qf, 0) != "TAVIN" || n.d.tokenText(f, 0) != "TAVEN") continue;
                    FieldScorer fs(f, engine, f == Given ? gn : sn, quiet);
                    double weight = 1.0;
                    const bool fieldFails = fs.fieldScore(q, n.d, false) < (f == Given ? gn : sn).threshold;
                    const bool pairPasses =
                        !(fs.wordScore(n.q, qf, 0, n.d, f, 0, weight) < (f == Given ? gn : sn).threshold);
                    variantFails += fieldFails && pairPasses;
                }
            }
        }
    }
    EXPECT_GE(variantFails, 8u);
    EXPECT_GE(alignedWins, 8u);
}

TEST_F(KnownFailingPairs, AFieldThatReadsNoOtherCultureTellsOfItsPairOfVariants) {
    // Words that both carry variants of the field's own culture, of groups
    // apart, scored under their letters' measure: the field reads them as
    // the pair does, so a field of one word a side that fails, straight or
    // crossed, tells the aligned reading that its pair fails as well: the
    // reading gives up where a word has no pair left, and pairs across the
    // fields without scoring the pairs where they stand; the compare scores
    // as its readings told nothing.
    ASSERT_TRUE(engine.addVariant("TAVIN", "SELDO", Given, 3, 0.9));
    ASSERT_TRUE(engine.addVariant("MURAN", "PESCO", Given, 3, 0.9));
    ASSERT_TRUE(engine.addVariant("TAVIN", "SELDO", Family, 3, 0.9));
    ASSERT_TRUE(engine.addVariant("MURAN", "PESCO", Family, 3, 0.9));
    const std::vector<Case> cases{
        {"TAVIN", "ORLEK", "MURAN", "ORLEK"}, {"TAVIN", "ORLEK", "ORLEK", "MURAN"}, {"TAVIN", "ORLEK", "MURAN", "TAVIN"},
        {"TAVIN", "MURAN", "MURAN", "TAVIN"}, {"MURAN", "TAVIN", "TAVIN", "MURAN"}, {"TAVIN", "MURAN", "MURAN", "TEVIN"},
    };
    unsigned ownFails = 0;
    for (const Case& c : cases) {
        const Names n = names(c, 3, 3);
        for (const bool hasReg : {false, true}) {
            SCOPED_TRACE(std::string(c.qGn) + "/" + c.qSn + " against " + c.dGn + "/" + c.dSn +
                         (hasReg ? " with regularized forms" : ""));
            bool alignedWon = false;
            expectReadingsScore(n, hasReg, alignedWon);
            // The fields of two words with variants that fail reading no
            // variant of another culture, straight or crossed.
            PackedName crossed;
            crossed.packCrossed(n.q);
            for (NameFieldType f : {Given, Family}) {
                for (const PackedName* q : {static_cast<const PackedName*>(&n.q), static_cast<const PackedName*>(&crossed)}) {
                    if (!PackedName::hasVariants(q->token(f, 0)) || !PackedName::hasVariants(n.d.token(f, 0))) continue;
                    FieldScorer fs(f, engine, f == Given ? gn : sn, quiet);
                    const std::uint64_t before = fs.otherCultureReads();
                    ownFails += fs.fieldScore(*q, n.d, false) < (f == Given ? gn : sn).threshold &&
                                fs.otherCultureReads() == before;
                }
            }
        }
    }
    EXPECT_GE(ownFails, 12u);
}

TEST_F(KnownFailingPairs, PairsFoundToFailScoreAsWhereNoneIsSaid) {
    // A contradiction's search for its weakest words scores pairs of words
    // as the aligned reading does; the ones that fail their gates are told
    // to the aligned reading, which spares them until their words find
    // partners elsewhere and gives up where a word has none left. The
    // regularized forms take those of the word the plain ones left alone
    // where both its words stand there unchanged. Told all the pairs that
    // fail, those of one word or of the first two, the aligned reading
    // scores as a fresh one told nothing, at every target.
    const std::vector<Case> cases{
        {"TAVIN SELDA", "ORLEK", "MURO", "PESCAL"},
        {"TAVIN SELDA", "ORLEK", "SELDA", "ORLEK TAVIN"},
        {"TAVIN SELDA", "ORLEK", "SELDO", "ORLAK TEVIN"},
        {"TAVIN", "ORLEK SELDA", "ORLEK MURO", "TAVIN"},
        {"TAVIN", "ORLEK", "ORLEK", "TAVIN"},
        {"TAVIN", "ORLEK", "ORLEC", "TAVEN"},
        {"TAVIN SELDA MURO", "ORLEK", "MURO SELDA", "TAVIN ORLEK"},
        // Regularized forms that pair what the plain ones leave apart: the
        // plain pairs that fail tell nothing of the words respelled.
        {"TAVIN", "ORLEK", "QUARD", "MURO", "TAVIN", "ORLEK", "ORLEK", "TAVIN"},
        {"TAVIN SELDA", "ORLEK", "QUARD", "MURO SELDA", "TAVIN SELDA", "ORLEK", "TAVIN", "ORLEK SELDA"},
        {"QUARD SELDA", "ORLEK", "TAVIN", "MURO SELDA", "TAVIN SELDA", "ORLEK", "TAVIN", "ORLEK SELDA"},
        {"TAVIN", "ORLEK MURO", "PESCAL", "TAVIN", "TAVIN", "ORLEK MURO", "ORLEK", "TAVIN"},
    };
    // The words of a name in the aligned order: the stems of its given
    // names, then of its surname.
    const auto words = [](const PackedName& name) {
        std::vector<std::pair<NameFieldType, unsigned>> out;
        for (NameFieldType f : {Given, Family})
            for (unsigned t = 0; t < name.numTokens(f); ++t)
                if (name.token(f, t)[PackedName::tokenType] == 1) out.emplace_back(f, t);
        return out;
    };
    unsigned told = 0, wins = 0, regWins = 0;
    for (const Case& c : cases) {
        const Names n = names(c);
        const auto qw = words(n.q), dw = words(n.d);
        // Every plain pair that fails its gate, as the aligned reading
        // scores and gates it (in the data word's field).
        PnScorer::FailingPairs all;
        std::fill(std::begin(all.rows), std::end(all.rows), 0u);
        for (unsigned r = 0; r < qw.size(); ++r)
            for (unsigned k = 0; k < dw.size(); ++k) {
                const NameFieldType f = dw[k].first;
                FieldScorer fs(f, engine, f == Given ? gn : sn, quiet);
                double weight = 1.0;
                if (fs.wordScore(n.q, qw[r].first, qw[r].second, n.d, f, dw[k].second, weight) <
                    (f == Given ? gn : sn).threshold)
                    all.rows[r] |= 1u << k;
            }
        all.any = true;
        std::vector<PnScorer::FailingPairs> sets{all};
        for (unsigned r = 0; r < qw.size(); ++r) {
            PnScorer::FailingPairs one = all;
            for (unsigned o = 0; o < qw.size(); ++o)
                if (o != r) one.rows[o] = 0;
            sets.push_back(one);
        }
        PnScorer::FailingPairs firstTwo = all;
        for (unsigned r = 0; r < qw.size(); ++r) firstTwo.rows[r] &= 3u;
        sets.push_back(firstTwo);
        for (const bool hasReg : {false, true}) {
            for (const double target : {0.0, 0.5, 0.8}) {
                SCOPED_TRACE(std::string(c.qGn) + "/" + c.qSn + " against " + c.dGn + "/" + c.dSn + " hasReg " +
                             std::to_string(hasReg) + " target " + std::to_string(target));
                PnScorer fresh(engine, gn, sn, quiet);
                ScoreInfo want;
                bool wantReg = false;
                ASSERT_TRUE(fresh.alignedReading(n.q, n.d, n.qReg, n.dReg, hasReg, want, wantReg, target, 0));
                wins += target == 0.0 && want.nmScore > 0.0;
                regWins += target == 0.0 && wantReg;
                for (const PnScorer::FailingPairs& pairs : sets) {
                    ScoreInfo got;
                    bool gotReg = false;
                    ASSERT_TRUE(scorer.alignedReading(n.q, n.d, n.qReg, n.dReg, hasReg, got, gotReg, target, 0, &pairs));
                    EXPECT_EQ(got.nmScore, want.nmScore);
                    EXPECT_EQ(gotReg, wantReg);
                    told += pairs.rows[0] != 0;
                }
            }
        }
    }
    // Readings told of pairs, aligned readings that pair whole, and among
    // them regularized ones that pair words the plain forms leave apart.
    EXPECT_GE(told, 100u);
    EXPECT_GE(wins, 8u);
    EXPECT_GE(regWins, 3u);
}

TEST_F(KnownFailingPairs, PairsSaidToFailStraightOrCrossedScoreAsWhereNoneIsSaid) {
    // The aligned reading told of pairs that fail, straight, crossed or
    // both, spares them until their words find partners elsewhere, and
    // gives up where a word finds none. Whatever it is told, the target and
    // the pairs read before, the score and the form kept must be those of a
    // fresh scorer told nothing, with the log on and off. Under gates that
    // differ by field, a pair known to fail may score above its word's pair
    // that passes, which a target's give-up reads.
    gn.regularizeScoreMax = sn.regularizeScoreMax = 1.0;
    const std::vector<Case> cases{
        {"TAVIN", "ORLEK", "MURO", "PESCAL"},
        {"TAVIN", "ORLEK", "TAVEN", "MURO"},
        {"TAVIN", "ORLEK", "ORLEK", "MURO"},
        {"TAVIN", "ORLEK", "PESCAL", "TAVIN"},
        {"TAVIN", "ORLEK", "ORLEK", "TAVIN"},
        {"TAVIN", "ORLEK", "ORLEC", "TAVEN"},
        {"TAVIN", "ORLEK", "ORLEK", "TAVNI"},
        {"TAVIN", "ORLEK", "ORLEK", "MURO", "TAVIN", "ORLEK", "ORLEK", "TAVIN"},
        {"TAVIN", "ORLEK", "ORLAK", "TEVUN", "TAVIN", "ORLEK", "ORLEK", "TAVIN"},
        {"TAVIN SELDA", "ORLEK", "ORLEK", "TAVIN"},
        {"TAVIN", "ORLEK", "SELDA ORLEK", "TAVIN"},
        {"TAVIN", "ORLEK", "ORLEK", "MURO", "TAVIN MURO", "ORLEK", "ORLEK", "MURO"},
        {"TAVIN", "ORLEK", "ORLEKAVIN", "TAMUS"},
    };
    const double gnGate = gn.threshold, snGate = sn.threshold;
    unsigned alone = 0, kept = 0, sparedAbove = 0;
    for (const Case& c : cases) {
        for (const std::pair<double, double>& gates : {std::make_pair(gnGate, snGate), std::make_pair(0.6, 0.3)}) {
            gn.threshold = gates.first;
            sn.threshold = gates.second;
            const Names n = names(c);
            {
                // The given names' pair, spared, against the given name's pair
                // across (the data's surname).
                FieldScorer given(Given, engine, gn, quiet), family(Family, engine, sn, quiet);
                double weight = 1.0;
                const double straight = given.wordScore(n.q, Given, 0, n.d, Given, 0, weight);
                const double across = family.wordScore(n.q, Given, 0, n.d, Family, 0, weight);
                sparedAbove += straight < gn.threshold && !(across < sn.threshold) && straight > across;
            }
            for (const bool hasReg : {false, true}) {
                for (const unsigned kinds : {0u + PnScorer::FailingStraight, 0u + PnScorer::FailingCrossed,
                                             0u + PnScorer::FailingStraight + PnScorer::FailingCrossed}) {
                    const unsigned failing = failingPairs(n, hasReg, kinds);
                    alone += leavesAWordAlone(n, failing);
                    for (const double target : {0.0, 0.5, 0.8}) {
                        SCOPED_TRACE(std::string(c.qGn) + "/" + c.qSn + " against " + c.dGn + "/" + c.dSn + " gates " +
                                     std::to_string(gates.first) + "/" + std::to_string(gates.second) + " hasReg " +
                                     std::to_string(hasReg) + " failing " + std::to_string(failing) + " target " +
                                     std::to_string(target));
                        PnScorer fresh(engine, gn, sn, quiet);
                        ScoreInfo wide;
                        bool wideReg = false;
                        ASSERT_TRUE(fresh.alignedReading(n.q, n.d, n.qReg, n.dReg, hasReg, wide, wideReg, target, 0));
                        kept += target == 0.0 && wide.nmScore > 0.0 && failing != 0;
                        for (const bool logged : {false, true}) {
                            // The reused scorer read the pair the other way
                            // round before.
                            ScoreInfo before, got;
                            bool beforeReg = false, gotReg = false;
                            ASSERT_TRUE(scorer.alignedReading(n.d, n.q, n.dReg, n.qReg, true, before, beforeReg, 0.0));
                            if (logged) log.enable();
                            ASSERT_TRUE(
                                scorer.alignedReading(n.q, n.d, n.qReg, n.dReg, hasReg, got, gotReg, target, failing));
                            log.disable();
                            log.clear();
                            EXPECT_EQ(got.nmScore, wide.nmScore) << "logged " << logged;
                            EXPECT_EQ(got.gnScore, wide.gnScore) << "logged " << logged;
                            EXPECT_EQ(got.snScore, wide.snScore) << "logged " << logged;
                            EXPECT_EQ(gotReg, wideReg) << "logged " << logged;
                        }
                    }
                }
            }
        }
    }
    // The table reaches words left alone, readings that pair whole with
    // pairs said to fail, and a pair said to fail above its word's pair
    // that passes.
    EXPECT_GE(alone, 8u);
    EXPECT_GE(kept, 16u);
    EXPECT_GE(sparedAbove, 1u);
}
