/*
 * Tests PnScorer through a fixture that supplies pack, score, scorer, the given-name and surname
 * parameter sets gn and sn, an engine and a ScoreLog. The local helpers read the log by event key,
 * so many checks pin both the scores and the order in which the scorer writes its events. Cases
 * cover exact matching, whole-name scores from field states and weights, and nameMatch's early
 * stops at each field's threshold. They also cover regularized forms that replace a field score
 * only below a cap, FieldScorer::readsAlike and bitmapMatch. The derived class tests origScore's
 * adjustment of the whole-name score for names in native script.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/FieldScorer.h"
#include "engine/PackedName.h"
#include "engine/PnScorer.h"
#include "engine/ScoreLog.h"
#include "pn_scorer_fixture.h"

using namespace onomix::questor;

namespace {

// Joins the test data root with engine/heart/ and the file name. The variant files loaded below
// come from there.
std::string heartFixture(const std::string& name) { return std::string(ONOMIX_TEST_DATA) + "/engine/heart/" + name; }

// Event keys of a log, in order.
std::vector<std::string> keys(const ScoreLog& log) {
    // Keeps the log's order, so tests can compare the whole event sequence or index into it.
    std::vector<std::string> out;
    for (const ScoreLog::Entry& e : log.entries()) out.push_back(e.key());
    return out;
}

// True if any entry has the key. It says nothing about how often the key occurs or where.
bool logged(const ScoreLog& log, const std::string& key) {
    for (const ScoreLog::Entry& e : log.entries())
        if (e.key() == key) return true;
    return false;
}

// Takes the first entry with this key that also has the member. When none has it, the result is
// NaN, which never compares equal, so a missing event fails the caller's check.
double loggedDouble(const ScoreLog& log, const std::string& key, const std::string& member) {
    for (const ScoreLog::Entry& e : log.entries()) {
        if (e.key() != key) continue;
        auto it = e.values().find(member);
        if (it != e.values().end()) return it->second.doubleValue();
    }
    return std::nan("");
}

class PnScorerTest : public pntest::PnScorerFixture {};

}  // namespace

// exactMatch is true only when both names are equal and every field qualifies. Equal names with a
// one-byte text ("J"), a one-byte token ("P", "E"), the unknown marker FNU or an empty given name
// are all false.
TEST_F(PnScorerTest, ExactMatchNeedsKnownEqualFieldsWithoutInitials) {
    struct Case {
        const char *qGn, *qSn, *dGn, *dSn;
        bool exact;
    };
    const std::vector<Case> cases{
        {"JOHN", "SMITH", "JOHN", "SMITH", true},
        {"JOHN PAUL", "SMITH JONES", "JOHN PAUL", "SMITH JONES", true},
        {"JOHN", "SMITH", "JON", "SMITH", false},
        {"JOHN", "SMITH", "JOHN", "SMYTH", false},
        {"J", "SMITH", "J", "SMITH", false},            // one-byte text
        {"JOHN P", "SMITH", "JOHN P", "SMITH", false},  // one-byte token
        {"JOHN", "SMITH E", "JOHN", "SMITH E", false},
        {"FNU", "SMITH", "FNU", "SMITH", false},  // unknown given names
        {"", "SMITH", "", "SMITH", false},        // no given names
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PnScorer::exactMatch(pack(c.qGn, c.qSn), pack(c.dGn, c.dSn)), c.exact)
            << c.qGn << "/" << c.qSn << " against " << c.dGn << "/" << c.dSn;
    }
}

// Identical names short-circuit: the log holds exactly these three events, with no field scorer
// event between them.
TEST_F(PnScorerTest, IdenticalNamesScoreOneWithoutFieldScoring) {
    log.enable();
    const ScoreInfo s = score(pack("JOHN", "SMITH"), pack("JOHN", "SMITH"));
    EXPECT_EQ(s.gnScore, 1.0);
    EXPECT_EQ(s.snScore, 1.0);
    EXPECT_EQ(s.nmScore, 1.0);
    EXPECT_EQ(keys(log), (std::vector<std::string>{"comparing_names", "exact_string_match", "scores"}));
}

// The fixture weights the given name 0.8 and the surname 1.0. Here nm = (0.8 × 0.9 + 1.0) / 1.8 =
// 1.72 / 1.8 ≈ 0.956.
TEST_F(PnScorerTest, EqualNamesWithAnInitialGoThroughTheFieldScorers) {
    // J against J is an initial on an initial (0.9 for generic given names),
    // not an exact match.
    const ScoreInfo s = score(pack("J", "SMITH"), pack("J", "SMITH"));
    EXPECT_DOUBLE_EQ(s.gnScore, 0.9);
    EXPECT_DOUBLE_EQ(s.snScore, 1.0);
    EXPECT_DOUBLE_EQ(s.nmScore, (0.8 * 0.9 + 1.0) / 1.8);
}

TEST_F(PnScorerTest, WholeNameScoreFromFieldStates) {
    struct Case {
        const char *qGn, *qSn, *dGn, *dSn;
        double nm;
        const char* key;
    };
    const std::vector<Case> cases{
        // All four fields none: 1 whatever the field scores.
        {"", "", "NFN", "NLN", 1.0, "blank_names"},
        // Query given name unknown, data surname none: 0 although the query
        // surname and the data given name are known.
        {"FNU", "SMITH", "JOHN", "", 0.0, "unknown_query_gn_and_unknown_data_sn"},
        {"", "SMITH", "JOHN", "LNU", 0.0, "unknown_query_gn_and_unknown_data_sn"},
        {"JOHN", "LNU", "", "SMITH", 0.0, "unknown_query_sn_and_unknown_data_gn"},
    };
    for (const Case& c : cases) {
        // The log is cleared before each case, so logged() sees only that case's events.
        log.clear();
        log.enable();
        const ScoreInfo s = score(pack(c.qGn, c.qSn), pack(c.dGn, c.dSn));
        EXPECT_EQ(s.nmScore, c.nm) << c.qGn << "/" << c.qSn << " against " << c.dGn << "/" << c.dSn;
        EXPECT_TRUE(logged(log, c.key)) << c.key;
    }
}

// scoreFullName computes (gnWeight × gnScore + snWeight × snScore) / (gnWeight + snWeight) from
// the scores already in info. For example, (0.4 + 0.8) / 2 = 0.6. A zero weight drops its field
// entirely.
TEST_F(PnScorerTest, WholeNameScoreIsTheWeightedMean) {
    const PackedName q = pack("JOHN", "SMITH"), d = pack("JANE", "SMITH");
    struct Case {
        double gnWeight, snWeight, gnScore, snScore, nm;
    };
    const std::vector<Case> cases{
        {0.8, 1.0, 0.5, 1.0, (0.8 * 0.5 + 1.0) / 1.8},
        {1.0, 1.0, 0.4, 0.8, 0.6},
        {0.0, 1.0, 0.2, 0.9, 0.9},
        {1.0, 0.0, 0.2, 0.9, 0.2},
        // Both weights 0: no score rather than a division by zero.
        {0.0, 0.0, 0.7, 0.9, 0.0},
    };
    for (const Case& c : cases) {
        // The scorer reads gn and sn as the fixture holds them, so editing a weight here changes
        // the next result without building a new scorer.
        gn.weight = c.gnWeight;
        sn.weight = c.snWeight;
        ScoreInfo info;
        info.gnScore = c.gnScore;
        info.snScore = c.snScore;
        scorer.scoreFullName(q, d, info);
        EXPECT_DOUBLE_EQ(info.nmScore, c.nm) << c.gnWeight << " " << c.snWeight;
        // The field scores come back untouched: scoreFullName writes only nmScore.
        EXPECT_EQ(info.gnScore, c.gnScore);
        EXPECT_EQ(info.snScore, c.snScore);
    }
}

// The -1 markers show which members nameMatch writes. SMITH against WOLFF fails sn.threshold, and
// the call returns false before it touches gnScore or nmScore. It still clears usedReg, which
// started true.
TEST_F(PnScorerTest, NameMatchStopsAtAFailingSurname) {
    ScoreInfo info;
    info.nmScore = -1;
    info.gnScore = -1;
    bool usedReg = true;
    const PackedName q = pack("JOHN", "SMITH"), d = pack("JOHN", "WOLFF");
    EXPECT_FALSE(scorer.nameMatch(q, d, q, d, false, 1.0, false, info, usedReg));
    EXPECT_LT(info.snScore, sn.threshold);
    // Neither the given name nor the whole name was scored.
    EXPECT_EQ(info.gnScore, -1);
    EXPECT_EQ(info.nmScore, -1);
    EXPECT_FALSE(usedReg);
}

// The surname passes with 1.0, so the given name is scored next. MARY against JOHN falls below
// gn.threshold, and the whole name is still not scored.
TEST_F(PnScorerTest, NameMatchStopsAtAFailingGivenName) {
    ScoreInfo info;
    info.nmScore = -1;
    bool usedReg = true;
    const PackedName q = pack("JOHN", "SMITH"), d = pack("MARY", "SMITH");
    EXPECT_FALSE(scorer.nameMatch(q, d, q, d, false, 1.0, false, info, usedReg));
    EXPECT_EQ(info.snScore, 1.0);
    EXPECT_LT(info.gnScore, gn.threshold);
    EXPECT_EQ(info.nmScore, -1);
}

TEST_F(PnScorerTest, NameMatchFactorAndEitherNameThreshold) {
    // With the given-name variants loaded, JON scores 0.95 against JOHN, as checked on every case
    // below.
    engine.loadVariants(heartFixture("given_names.txt"), 1);
    const PackedName q = pack("JOHN", "SMITH"), d = pack("JON", "SMITH");
    // (0.8 × 0.95 + 1.0) / 1.8 = 1.76 / 1.8 ≈ 0.978. This is the whole-name score before any
    // factor.
    const double plain = (0.8 * 0.95 + 1.0) / 1.8;
    struct Case {
        bool useFactor;
        double factor, gnNameThreshold, snNameThreshold;
        double nm;
        bool match;
    };
    // The factor multiplies nmScore only when useFactor is set, and a match needs nmScore to meet
    // either field's nameThreshold. In the last case, 0.978 × 0.5 ≈ 0.489 falls below both 0.6
    // thresholds, so the call fails.
    const std::vector<Case> cases{
        {false, 0.97, 0.5999, 0.5999, plain, true},
        {true, 0.97, 0.5999, 0.5999, plain * 0.97, true},
        {true, 1.0, 0.5999, 0.5999, plain, true},
        // Either whole-name threshold suffices.
        {false, 1.0, 0.99, 0.5, plain, true},
        {false, 1.0, 0.5, 0.99, plain, true},
        {false, 1.0, 0.99, 0.99, plain, false},
        // The factor is applied before the thresholds.
        {true, 0.5, 0.6, 0.6, plain * 0.5, false},
    };
    for (const Case& c : cases) {
        gn.nameThreshold = c.gnNameThreshold;
        sn.nameThreshold = c.snNameThreshold;
        ScoreInfo info;
        bool usedReg = true;
        // Here the regularized forms are the plain ones with the flag off, so usedReg must end
        // false.
        EXPECT_EQ(scorer.nameMatch(q, d, q, d, c.useFactor, c.factor, false, info, usedReg), c.match)
            << c.factor << " " << c.gnNameThreshold << " " << c.snNameThreshold;
        EXPECT_DOUBLE_EQ(info.nmScore, c.nm);
        EXPECT_DOUBLE_EQ(info.gnScore, 0.95);
        EXPECT_FALSE(usedReg);
    }
}

TEST_F(PnScorerTest, RegularizedScoresReplaceOnlyWhenGreater) {
    const PackedName q = pack("JOHN", "SMITH"), d = pack("JON", "SMYTH");
    ScoreInfo plainInfo;
    bool usedReg = true;
    // This baseline uses the plain names as regularized forms with the regularized flag off.
    scorer.nameMatch(q, d, q, d, false, 1.0, false, plainInfo, usedReg);

    // Regularized forms equal to the plain ones score the same: not used.
    ScoreInfo info;
    // The regularized forms equal the plain forms, so their scores are no higher and the plain
    // scores stand.
    scorer.nameMatch(q, d, q, d, false, 1.0, true, info, usedReg);
    EXPECT_FALSE(usedReg);
    EXPECT_EQ(info.snScore, plainInfo.snScore);
    EXPECT_EQ(info.gnScore, plainInfo.gnScore);

    // Regularized forms that agree score 1, capped at regularizeScoreMax.
    const PackedName reg = pack("JON", "SMYTH");
    // The same regularized name serves both sides, so each field agrees fully. The raw score of 1
    // is cut down to each set's regularizeScoreMax.
    scorer.nameMatch(q, d, reg, reg, false, 1.0, true, info, usedReg);
    EXPECT_TRUE(usedReg);
    EXPECT_DOUBLE_EQ(info.snScore, sn.regularizeScoreMax);
    EXPECT_DOUBLE_EQ(info.gnScore, gn.regularizeScoreMax);

    // On the regularized path the log opens with comparing_names, regularized_names and cultures,
    // records a using_regularized event for each field, and ends with scores.
    log.enable();
    const ScoreInfo s = scorer.nameScore(q, d, reg, reg, true);
    EXPECT_DOUBLE_EQ(s.snScore, sn.regularizeScoreMax);
    const std::vector<std::string> k = keys(log);
    ASSERT_GE(k.size(), 3u);
    EXPECT_EQ(k[0], "comparing_names");
    EXPECT_EQ(k[1], "regularized_names");
    EXPECT_EQ(k[2], "cultures");
    EXPECT_TRUE(logged(log, "using_regularized_sn_score"));
    EXPECT_TRUE(logged(log, "using_regularized_gn_score"));
    EXPECT_EQ(k.back(), "scores");

    log.clear();
    // The log stays enabled from above. With plain forms as regularized, both fields report
    // using_original.
    scorer.nameScore(q, d, q, d, true);
    EXPECT_TRUE(logged(log, "using_original_sn_score"));
    EXPECT_TRUE(logged(log, "using_original_gn_score"));
}

// A field whose plain forms score the regularized forms' cap or more keeps
// its plain score, and the regularized forms still raise a field under the
// cap; with the log on both fields' regularized forms are compared and
// explained whatever the plain ones scored.
TEST_F(PnScorerTest, RegularizedFormsCountOnlyUnderTheirCap) {
    struct Case {
        const char *qGn, *qSn, *dGn, *dSn, *regGn, *regSn;
        bool gnRaised, snRaised;
    };
    // In the first row JOHN against JOHN already reaches the cap, so only SMITH against SMYTH is
    // raised. The second row mirrors that, and the third raises both.
    const Case cases[] = {
        {"JOHN", "SMITH", "JOHN", "SMYTH", "JOHN", "SMYTH", false, true},
        {"JON", "SMITH", "JOHN", "SMITH", "JOHN", "SMITH", true, false},
        {"JON", "SMITH", "JOHN", "SMYTH", "JOHN", "SMYTH", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.qGn) + " " + c.qSn + " / " + c.dGn + " " + c.dSn);
        const PackedName q = pack(c.qGn, c.qSn), d = pack(c.dGn, c.dSn), reg = pack(c.regGn, c.regSn);
        const ScoreInfo plain = scorer.nameScore(q, d, q, d, false);
        const ScoreInfo s = scorer.nameScore(q, d, reg, reg, true);
        // A raised field reads exactly the cap, not the raw score of 1 that its agreeing
        // regularized forms give.
        EXPECT_DOUBLE_EQ(s.gnScore, c.gnRaised ? gn.regularizeScoreMax : plain.gnScore);
        EXPECT_DOUBLE_EQ(s.snScore, c.snRaised ? sn.regularizeScoreMax : plain.snScore);
        if (!c.gnRaised) {
            EXPECT_GE(plain.gnScore, gn.regularizeScoreMax);
        }
        if (!c.snRaised) {
            EXPECT_GE(plain.snScore, sn.regularizeScoreMax);
        }

        // nameMatch makes the same choice as nameScore. usedReg turns true when either field took
        // its regularized score.
        ScoreInfo matched;
        bool usedReg = false;
        scorer.nameMatch(q, d, reg, reg, false, 1.0, true, matched, usedReg);
        EXPECT_EQ(usedReg, c.gnRaised || c.snRaised);
        EXPECT_DOUBLE_EQ(matched.snScore, s.snScore);

        log.enable();
        scorer.nameScore(q, d, reg, reg, true);
        unsigned compared = 0;
        // The log run compares both fields' regularized forms, one event each, even where the
        // plain score already reached the cap.
        for (const ScoreLog::Entry& e : log.entries()) compared += e.key() == "comparing_regularized_fields";
        EXPECT_EQ(compared, 2u);
        EXPECT_EQ(logged(log, "using_regularized_gn_score"), c.gnRaised);
        EXPECT_EQ(logged(log, "using_original_gn_score"), !c.gnRaised);
        // Clearing and disabling the log leaves the next case's first calls unlogged.
        log.clear();
        log.disable();
    }
}

// A field the regularized forms leave as it was is read alike in both
// forms, wherever it stands in the name's text; a difference in anything
// the field scorer reads of it (text, cultures, a token's type or flags)
// makes the fields differ, and so do the regularized scores.
TEST_F(PnScorerTest, FieldsReadAlikeOnlyWhereTheScorerSeesNoDifference) {
    // Field 1 is the given names and field 2 the surnames, as the token reads below show. Both
    // scorers use the fixture's engine, parameter sets and log.
    FieldScorer gnScorer(1, engine, gn, log), snScorer(2, engine, sn, log);
    // A copy of a record with one byte of a token entry changed.
    const auto withTokenByte = [](const PackedName& name, NameFieldType field, unsigned token, unsigned which,
                                  unsigned char value, std::vector<unsigned char>& bytes) {
        bytes.assign(name.store(), name.store() + name.size());
        bytes[static_cast<size_t>(name.token(field, token) - name.store()) + which] = value;
        PackedName copy;
        copy.pack(bytes.data(), bytes.size());
        return copy;
    };
    struct Case {
        const char *aGn, *aSn;
        Culture aGnCulture, aSnCulture;
        const char *bGn, *bSn;
        Culture bGnCulture, bSnCulture;
        bool gnAlike, snAlike;
    };
    const Case cases[] = {
        {"JOHN", "SMITH", 0, 0, "JOHN", "SMITH", 0, 0, true, true},
        {"JOHN", "SMITH", 0, 0, "JON", "SMITH", 0, 0, false, true},     // the surname stands a byte earlier
        {"JOHN", "SMITH", 0, 0, "JOHNNY", "SMITH", 0, 0, false, true},  // and two bytes later
        {"JOHN", "SMITH", 0, 0, "JOHN", "SMYTH", 0, 0, true, false},
        {"JOHN PAUL", "SMITH", 0, 0, "JOHN", "SMITH", 0, 0, false, true},
        {"JOHN", "SMITH JONES", 0, 0, "JOHN", "SMITH", 0, 0, true, false},
        {"JOHN", "SMITH", 0, 0, "JOHN", "SMITH", 1, 0, false, true},
        // The given names' variants of other cultures read the surname's.
        {"JOHN", "SMITH", 0, 0, "JOHN", "SMITH", 0, 1, false, false},
    };
    // The other names mix variant spellings, two-token fields, an initial and culture 1. Equal
    // scores against all of them give readsAlike's answer weight.
    const PackedName others[] = {pack("JON", "SMYTH"), pack("JOHN PAUL", "SMITH JONES"), pack("J", "SMITHE"),
                                 pack("IVAN", "SMIRNOV", 1, 1)};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.aGn) + " " + c.aSn + " / " + c.bGn + " " + c.bSn);
        const PackedName a = pack(c.aGn, c.aSn, c.aGnCulture, c.aSnCulture);
        const PackedName b = pack(c.bGn, c.bSn, c.bGnCulture, c.bSnCulture);
        // readsAlike must be symmetric, so each pair is checked in both orders.
        EXPECT_EQ(gnScorer.readsAlike(a, b), c.gnAlike);
        EXPECT_EQ(gnScorer.readsAlike(b, a), c.gnAlike);
        EXPECT_EQ(snScorer.readsAlike(a, b), c.snAlike);
        EXPECT_EQ(snScorer.readsAlike(b, a), c.snAlike);
        // What the skipped scoring would have given: the same score against
        // every other name, either side.
        for (const PackedName& o : others) {
            if (c.gnAlike) {
                // The third argument picks which side the compared name stands on. Alike fields
                // must score the same from both sides.
                EXPECT_EQ(gnScorer.fieldScore(a, o, false), gnScorer.fieldScore(b, o, false));
                EXPECT_EQ(gnScorer.fieldScore(o, a, true), gnScorer.fieldScore(o, b, true));
            }
            if (c.snAlike) {
                EXPECT_EQ(snScorer.fieldScore(a, o, false), snScorer.fieldScore(b, o, false));
                EXPECT_EQ(snScorer.fieldScore(o, a, true), snScorer.fieldScore(o, b, true));
            }
        }
    }
    // A token's type, variant flags or term flag changed: only its field
    // differs.
    const PackedName a = pack("JOHN", "SMITH");
    // Each pass flips the low bit of one byte of the first token's entry: its type, its variant
    // flag or its term flag.
    for (unsigned which :
         {unsigned(PackedName::tokenType), unsigned(PackedName::tokenHasVars), unsigned(PackedName::tokenIsTerm)}) {
        SCOPED_TRACE(which);
        std::vector<unsigned char> gnBytes, snBytes;
        // token(field, 0) points at the first token's packed entry, and the byte offsets index
        // into it.
        const unsigned char gnByte = a.token(1, 0)[which], snByte = a.token(2, 0)[which];
        const PackedName gnChanged = withTokenByte(a, 1, 0, which, static_cast<unsigned char>(gnByte ^ 1), gnBytes);
        const PackedName snChanged = withTokenByte(a, 2, 0, which, static_cast<unsigned char>(snByte ^ 1), snBytes);
        EXPECT_FALSE(gnScorer.readsAlike(a, gnChanged));
        EXPECT_TRUE(snScorer.readsAlike(a, gnChanged));
        EXPECT_TRUE(gnScorer.readsAlike(a, snChanged));
        EXPECT_FALSE(snScorer.readsAlike(a, snChanged));
    }
}

// Regularized forms that leave a field as it was are not scored for it
// without the log, and the scores are those of the log, which scores and
// explains every regularized form.
TEST_F(PnScorerTest, RegularizedFormsThatChangeNothingScoreAsTheLogSays) {
    struct Case {
        const char *qGn, *qSn, *qRegGn, *qRegSn, *dGn, *dSn, *dRegGn, *dRegSn;
    };
    // In every row, at least one name's regularized form leaves a field as it was. That is the
    // case the scorer may skip without the log.
    const Case cases[] = {
        {"JON", "SMITH", "JOHN", "SMITH", "JOHN", "SMYTH", "JOHN", "SMYTH"},
        {"JOHN", "SMYTHE", "JOHN", "SMITH", "JOHNNY", "SMITH", "JOHNNY", "SMITH"},
        {"JON", "SMITH", "JOHN", "SMITH", "JOAN", "SMYTH", "JOAN", "SMITH"},
        {"JON", "SMYTHE", "JON", "SMYTHE", "JOHAN", "SMITH", "JOHAN", "SMITH"},
        {"MARIA", "SCHMIDT", "MARIA", "SMITH", "MARIE", "SCHMITT", "MARIA", "SMITH"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.qGn) + " " + c.qSn + " / " + c.dGn + " " + c.dSn);
        const PackedName q = pack(c.qGn, c.qSn), qReg = pack(c.qRegGn, c.qRegSn);
        const PackedName d = pack(c.dGn, c.dSn), dReg = pack(c.dRegGn, c.dRegSn);
        // s is computed with the log off, where unchanged fields may go unscored. explained is
        // computed with it on, where every regularized form is scored. The two must agree exactly.
        const ScoreInfo s = scorer.nameScore(q, d, qReg, dReg, true);
        ScoreInfo matched, matchedLogged;
        bool usedReg = false, usedRegLogged = false;
        const bool match = scorer.nameMatch(q, d, qReg, dReg, false, 1.0, true, matched, usedReg);
        log.enable();
        const ScoreInfo explained = scorer.nameScore(q, d, qReg, dReg, true);
        unsigned compared = 0;
        for (const ScoreLog::Entry& e : log.entries()) compared += e.key() == "comparing_regularized_fields";
        EXPECT_EQ(compared, 2u);
        // nameMatch also runs with the log on. Its verdict, usedReg and, on a match, its
        // whole-name score must equal those of the unlogged run.
        const bool matchLogged = scorer.nameMatch(q, d, qReg, dReg, false, 1.0, true, matchedLogged, usedRegLogged);
        log.clear();
        log.disable();
        EXPECT_EQ(s.gnScore, explained.gnScore);
        EXPECT_EQ(s.snScore, explained.snScore);
        EXPECT_EQ(s.nmScore, explained.nmScore);
        EXPECT_EQ(match, matchLogged);
        EXPECT_EQ(usedReg, usedRegLogged);
        if (match) {
            EXPECT_EQ(matched.nmScore, matchedLogged.nmScore);
        }
    }
}

TEST_F(PnScorerTest, NameScoreExplainsItself) {
    log.enable();
    // The query fields have culture 1 and the data fields culture 4. The cultures event records
    // both sides' values.
    const ScoreInfo s = score(pack("JOHN", "SMITH", 1, 1), pack("JON", "SMITH", 4, 4));
    const std::vector<std::string> k = keys(log);
    // On the plain path the log opens with comparing_names, cultures and bitmap_keys and ends with
    // scores. No regularized or using_original event is written.
    ASSERT_GE(k.size(), 4u);
    EXPECT_EQ(k[0], "comparing_names");
    EXPECT_EQ(k[1], "cultures");
    EXPECT_EQ(k[2], "bitmap_keys");
    EXPECT_EQ(k.back(), "scores");
    EXPECT_FALSE(logged(log, "regularized_names"));
    EXPECT_FALSE(logged(log, "using_original_sn_score"));
    const ScoreLog::Entry& cultures = log.entries()[1];
    EXPECT_EQ(cultures.values().at("query_sn_culture").intValue(), 1);
    EXPECT_EQ(cultures.values().at("data_gn_culture").intValue(), 4);
    const ScoreLog::Entry& names = log.entries()[0];
    EXPECT_EQ(names.values().at("query_gn").textValue(), "JOHN");
    EXPECT_EQ(names.values().at("data_gn").textValue(), "JON");
    // The scores event carries the returned whole-name score and the fixture's given-name weight,
    // 0.8.
    EXPECT_DOUBLE_EQ(loggedDouble(log, "scores", "name_score"), s.nmScore);
    EXPECT_DOUBLE_EQ(loggedDouble(log, "scores", "gn_weight"), 0.8);
    EXPECT_DOUBLE_EQ(loggedDouble(log, "scores", "sn_score"), 1.0);
}

TEST_F(PnScorerTest, NameScoreWithoutLogWritesNothing) {
    score(pack("JOHN", "SMITH"), pack("JON", "SMITH"));
    // The log was never enabled, so scoring writes no entry and the log stays null.
    EXPECT_TRUE(log.entries().empty());
    EXPECT_TRUE(log.isNull());
}

TEST_F(PnScorerTest, BitmapMatchAnswersForTheLatestDataName) {
    const PackedName q = pack("JOHN", "SMITH");
    const PackedName same = pack("JOHN", "SMITH");
    const PackedName other = pack("MARIA", "GARCIA");
    // Repeating the first call after a mismatch must give true again. The answer depends on the
    // current data name, not on what the previous call left behind.
    EXPECT_TRUE(scorer.bitmapMatch(q, same, q, same, false));
    EXPECT_FALSE(scorer.bitmapMatch(q, other, q, other, false));
    EXPECT_TRUE(scorer.bitmapMatch(q, same, q, same, false));
}

class OrigScoreOfPnScorerTest : public PnScorerTest {
protected:
    // Loads the native-script variant groups from the heart fixture before every test in this
    // class.
    void SetUp() override { engine.loadNativeVariants(heartFixture("native.txt"), 1); }

    // origScore from a starting whole-name score; gn and sn scores are
    // markers that must come back unchanged.
    bool run(const std::string& qGn, const std::string& qSn, const std::string& dGn, const std::string& dSn, double nm,
             ScoreInfo& info) {
        // Seeds the whole-name score that origScore adjusts. The 0.25 and 0.75 markers must come
        // back unchanged, since origScore writes only nmScore.
        info.nmScore = nm;
        info.gnScore = 0.25;
        info.snScore = 0.75;
        const bool ok = scorer.origScore(qGn, qSn, dGn, dSn, info);
        EXPECT_EQ(info.gnScore, 0.25);
        EXPECT_EQ(info.snScore, 0.75);
        return ok;
    }
};

TEST_F(OrigScoreOfPnScorerTest, AdjustsTheWholeNameScore) {
    // sn.nameThreshold is 0.6999 here, so the swapped case below, which drops to 0.86, still
    // passes.
    sn = CompParms(3, 2);  // the surname record's culture selects the groups
    ASSERT_DOUBLE_EQ(sn.nameThreshold, 0.6999);
    struct Case {
        const char* what;
        std::string qGn, qSn, dGn, dSn;
        double nm;
        bool ok;
        double result;
        const char* key;
    };
    // Tracing three rows: variant characters on a perfect 1.0 become 0.98; the same variants on
    // 0.95 leave 0.95 and log nothing; swapped fields give 0.86, which is at least 0.6999, so the
    // call succeeds.
    const std::vector<Case> cases{
        {"both empty", "", "", " ", "\t", 1.0, true, 1.0, nullptr},
        {"one empty", "伟", "张", "", "", 1.0, false, 0.0, "han_script_do_not_match"},
        {"byte lengths differ", "伟", "张", "伟", "张三", 1.0, false, 0.0, "han_script_do_not_match"},
        {"equal", "伟", "张", "伟", "张", 0.93, true, 0.93, "native_script_exact_match"},
        {"equal after trimming", " 伟\n", "张\r", "伟", "张", 0.93, true, 0.93, "native_script_exact_match"},
        {"surname joined first", "伟", "张", "张伟", "", 0.93, true, 0.93, "native_script_exact_match"},
        {"variants on a perfect score", "伟", "张", "偉", "張", 1.0, true, 0.98, "applying_non_exact_script_factor"},
        {"variants on a lower score", "伟", "张", "偉", "張", 0.95, true, 0.95, nullptr},
        {"swapped", "伟", "张", "张", "伟", 1.0, true, 0.86, "applying_oops_script_score"},
        {"different characters", "伟", "张", "国", "张", 1.0, false, 0.0, "han_script_do_not_match"},
        // Same byte length, different character counts: no match, no failure.
        {"character counts differ", "a\xC3\xA9", "", "国", "", 1.0, false, 0.0, "han_script_do_not_match"},
    };
    for (const Case& c : cases) {
        log.clear();
        log.enable();
        ScoreInfo info;
        EXPECT_EQ(run(c.qGn, c.qSn, c.dGn, c.dSn, c.nm, info), c.ok) << c.what;
        EXPECT_DOUBLE_EQ(info.nmScore, c.result) << c.what;
        // When a key is expected, the log holds exactly that one event, and its name_score equals
        // the adjusted score. Otherwise the log stays empty.
        if (c.key) {
            EXPECT_EQ(keys(log), std::vector<std::string>{c.key}) << c.what;
            EXPECT_DOUBLE_EQ(loggedDouble(log, c.key, "name_score"), c.result) << c.what;
        } else {
            EXPECT_TRUE(log.entries().empty()) << c.what;
        }
    }
}

TEST_F(OrigScoreOfPnScorerTest, OopsBelowTheSurnameNameThresholdFails) {
    sn = CompParms(3, 2);
    // Raising the surname's whole-name threshold to 0.9 puts the swapped score of 0.86 below it.
    sn.nameThreshold = 0.9;
    ScoreInfo info;
    EXPECT_FALSE(run("伟", "张", "张", "伟", 1.0, info));
    // The call fails, but nmScore still holds the adjusted 0.86 rather than 0.
    EXPECT_DOUBLE_EQ(info.nmScore, 0.86);
}

TEST_F(OrigScoreOfPnScorerTest, GroupsOfAnotherCultureDoNotHold) {
    // The fixture's groups hold for culture 3; the surname record is generic.
    ScoreInfo info;
    // Under the default surname parameters the variant characters count as different, so the call
    // fails and the score falls to 0.
    EXPECT_FALSE(run("伟", "张", "偉", "張", 1.0, info));
    EXPECT_EQ(info.nmScore, 0.0);
}
