// The field scorer's shortcuts give the scores of its plain computation: a
// field scored with the log off (which may leave the texts written together
// unscored where they cannot raise the score) scores what the same field
// scores with the log on (which scores them always, to explain them), and a
// word pair of the aligned reading scores the pair's similarity times the
// term weight the terms table gives either word.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/BufString.h"
#include "engine/CompParms.h"
#include "engine/FieldScorer.h"
#include "engine/QuestorImpl.h"
#include "engine/ScoreLog.h"
#include "engine/Terms.h"
#include "support/packed_names.h"

using namespace onomix::questor;
using namespace packtest;

namespace {

class FieldScorerPaths : public ::testing::Test {
protected:
    FieldScorerPaths() : gnParms(0, 1), snParms(0, 2) {}

    // The field's score with the log off and with it on, on one scorer.
    void bothWays(FieldScorer& scorer, const PackedName& q, const PackedName& d, bool regularized, double& off,
                  double& on) {
        log.disable();
        off = scorer.fieldScore(q, d, regularized);
        log.clear();
        log.enable();
        on = scorer.fieldScore(q, d, regularized);
        log.disable();
    }

    QuestorImpl engine;
    ScoreLog log;
    CompParms gnParms;
    CompParms snParms;
};

struct FieldPair {
    const char* q;
    const char* d;
    std::vector<Tok> qToks, dToks;
};

// Romanized Han and Hangul names and Latin ones: words one side joins and
// the other writes apart, a letter apart, words in another order, titles
// and qualifiers between the words (types 5 and 9), several given names.
const std::vector<FieldPair>& fieldPairs() {
    static const std::vector<FieldPair> pairs{
        {"XIAO MING", "XIAOMING", {}, {}},
        {"XIAO MING", "XIAO MIN", {}, {}},
        {"XIAO MING", "MING XIAO", {}, {}},
        {"WANG XIAO MING", "WANG XIAOMING", {}, {}},
        {"LI NA", "LINA", {}, {}},
        {"JIAN GUO", "JIANGUO", {}, {}},
        {"MIN JUN", "MINJUN", {}, {}},
        {"SEO YEON", "SEO YUN", {}, {}},
        {"JI HOON", "JIHUN", {}, {}},
        {"KIM MIN JUN", "KIM MINJUN", {}, {}},
        {"ANNA MARIA", "ANNAMARIA", {}, {}},
        {"JEAN PAUL", "JEANPAUL", {}, {}},
        {"JEAN PAUL", "JEAN PAULE", {}, {}},
        {"MARIA DEL CARMEN", "MARIA CARMEN", {}, {}},
        {"ABDUL RAHMAN", "ABDULRAHMAN", {}, {}},
        {"MOHAMMED ALI HASSAN", "MOHAMED ALI HASAN", {}, {}},
        {"DR XIAO MING", "XIAO MING", {5, 1, 1}, {}},
        {"XIAO DR MING", "XIAOMING", {1, 5, 1}, {}},
        {"MIN JUN JR", "MINJUN", {1, 1, 9}, {}},
        {"SEO YEON", "SEO JR YUN", {}, {1, 9, 1}},
        {"J PAUL", "JEAN PAUL", {}, {}},
        {"X MING", "XIAO MING", {}, {}},
    };
    return pairs;
}

TEST_F(FieldScorerPaths, AFieldScoresAlikeWithTheLogOffAndOn) {
    FieldScorer given(1, engine, gnParms, log);
    FieldScorer family(2, engine, snParms, log);
    // Scores above the most the joined texts give (which they cannot have
    // raised, so the log-off run left them unscored), under an exact match.
    unsigned aboveCap = 0;
    for (const FieldPair& c : fieldPairs()) {
        for (bool regularized : {false, true}) {
            for (bool swap : {false, true}) {
                const std::string qText = swap ? c.d : c.q, dText = swap ? c.q : c.d;
                const std::vector<Tok>& qToks = swap ? c.dToks : c.qToks;
                const std::vector<Tok>& dToks = swap ? c.qToks : c.dToks;
                SCOPED_TRACE(qText + " against " + dText + (regularized ? " (regularized)" : ""));
                double off = -1.0, on = -1.0;
                bothWays(given, givenName(field(1, 0, qText, qToks)), givenName(field(1, 0, dText, dToks)),
                         regularized, off, on);
                EXPECT_EQ(off, on);
                if (on > gnParms.compressedScoreMax && on < 1.0) ++aboveCap;
                bothWays(family, surname(field(2, 0, qText, qToks)), surname(field(2, 0, dText, dToks)), regularized,
                         off, on);
                EXPECT_EQ(off, on);
            }
        }
    }
    // The table reaches the scores that leave the joined texts unscored.
    EXPECT_GE(aboveCap, 1u);
}

TEST_F(FieldScorerPaths, TwoWordsAgainstTwoPairAsInALargerMatrix) {
    // A third word that meets neither word of the other side (no digraph,
    // no first or last letter in common: every pair of it scores 0) makes
    // the matrix larger without changing which pairs the greedy pairing
    // takes: the field scores what its two words against two score, with
    // no factor for the word left over and no joined texts.
    ASSERT_TRUE(engine.addTerm("ABDUL", 1, 0, 0.4));
    const Tok term = stem(false, true);
    struct Case {
        const char *q, *d;
        std::vector<Tok> qToks, dToks;
    };
    const std::vector<Case> cases{
        {"WEI MING", "WEI MIN", {}, {}},
        {"MING WEI", "WEI MIN", {}, {}},
        {"MIN JUN", "JUN MIN", {}, {}},
        {"SEO YEON", "SEO YUN", {}, {}},
        {"JI HOON", "HOON JI", {}, {}},
        {"ANNA MARIA", "MARIA ANNA", {}, {}},
        {"ANNA ANNA", "ANNA BELLA", {}, {}},
        {"ANNA BELLA", "ANNA ANNA", {}, {}},
        {"ABDUL OMAR", "OMAR ABDUL", {term, 1}, {1, term}},
        {"ABDUL OMAR", "ABDUL OMER", {term, 1}, {term, 1}},
        {"OMAR ABDUL", "ABDUL ABDUL", {1, term}, {term, term}},
        {"AAA BBB", "CCC DDD", {}, {}},
        {"ABDUL BBB", "CCC DDD", {term, 1}, {}},
    };
    CompParms parms = gnParms;
    parms.doCompressedScore = false;
    parms.missingStemFactor = 1.0;
    FieldScorer scorer(1, engine, parms, log);
    const std::string extra = " QQQ";
    unsigned scored = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.q) + " against " + c.d);
        std::vector<Tok> qWider = c.qToks, dWider = c.dToks;
        if (!qWider.empty()) qWider.push_back(Tok());
        if (!dWider.empty()) dWider.push_back(Tok());
        const PackedName q = givenName(field(1, 0, c.q, c.qToks));
        const PackedName d = givenName(field(1, 0, c.d, c.dToks));
        const double two = scorer.fieldScore(q, d, false);
        EXPECT_EQ(two, scorer.fieldScore(givenName(field(1, 0, c.q + extra, qWider)), d, false));
        EXPECT_EQ(two, scorer.fieldScore(q, givenName(field(1, 0, c.d + extra, dWider)), false));
        scored += two > 0.0;
    }
    EXPECT_GE(scored, 8u);
}

TEST_F(FieldScorerPaths, AWordPairScoresItsSimilarityTimesEitherWordsTermWeight) {
    ASSERT_TRUE(engine.addTerm("ABDUL", 1, 0, 0.4));
    ASSERT_TRUE(engine.addTerm("RAHMAN", 1, 0, 0.6));
    const Tok term = stem(false, true);
    // The query's words: terms and not, a TAQ between them, read against
    // the data's given names and surname.
    const PackedName q = person(field(1, 0, "ABDUL DR RAHMAN XIAO", {term, 5, term, 1}), field(2, 0, "MING JR", {1, 9}));
    const PackedName d = person(field(1, 0, "ABDUL RAHMAN XIAOMING", {term, 1, term}), field(2, 0, "MIN", {}));
    FieldScorer given(1, engine, gnParms, log);
    FieldScorer family(2, engine, snParms, log);
    unsigned weighed = 0;
    for (FieldScorer* scorer : {&given, &family}) {
        for (NameFieldType qField : {1, 2}) {
            for (NameFieldType dField : {1, 2}) {
                for (unsigned qi = 0; qi < q.numTokens(qField); ++qi) {
                    if (q.token(qField, qi)[PackedName::tokenType] != 1) continue;
                    for (unsigned di = 0; di < d.numTokens(dField); ++di) {
                        if (d.token(dField, di)[PackedName::tokenType] != 1) continue;
                        const std::string qWord = q.tokenText(qField, qi), dWord = d.tokenText(dField, di);
                        SCOPED_TRACE(qWord + " against " + dWord + " in field " +
                                     std::to_string(scorer->fieldType()));
                        // The plain computation: the similarity, then the
                        // smaller weight of either word marked a term and
                        // found in the scorer's field.
                        const double similarity = scorer->wordSimilarity(q, qField, qi, d, dField, di);
                        double qWeight = 1.0, dWeight = 1.0;
                        bool found = false;
                        if (q.token(qField, qi)[PackedName::tokenIsTerm] == 1)
                            found = engine.terms().weight(qWord, scorer->fieldType(), gnParms.culture, qWeight) ||
                                    found;
                        if (d.token(dField, di)[PackedName::tokenIsTerm] == 1)
                            found = engine.terms().weight(dWord, scorer->fieldType(), gnParms.culture, dWeight) ||
                                    found;
                        const double expectedWeight = found ? std::min(qWeight, dWeight) : 1.0;
                        double weight = -1.0;
                        EXPECT_EQ(scorer->wordScore(q, qField, qi, d, dField, di, weight),
                                  found ? similarity * expectedWeight : similarity);
                        EXPECT_EQ(weight, expectedWeight);
                        weighed += expectedWeight != 1.0;
                    }
                }
            }
        }
    }
    // The terms weigh where the given names' scorer reads them.
    EXPECT_GE(weighed, 4u);
}

}  // namespace
