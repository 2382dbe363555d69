// Marking the tokens, deciding the name and ranking the cultures, on token
// records made by hand (scores and dictionary flags chosen per case).

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "culture/BiTrigramClassifier.h"
#include "culture/test_classifier_fixture.h"

using namespace onomix::classifier;
using classifier_fixture::FixtureModel;
using data::TokenRecord;

namespace {

// Culture rows.
const int ANGLO = 0, HISPANIC = 1, ARABIC = 2, CHINESE = 3, FRENCH = 4, GERMAN = 5, RUSSIAN = 6, KOREAN = 7, THAI = 8,
          FARSI = 9, PAKISTANI = 12;
// Confidence slots.
const int SWASIAN = 0, HAN = 1, EUROPEAN = 2, TOKEN = 3;

struct Token {
    int field;
    std::vector<std::pair<int, double>> scores;  // row, model score
    std::vector<int> hits;                       // rows with a dictionary flag
};

TokenRecord record(const Token& t) {
    TokenRecord r;
    std::memset(&r, 0, sizeof r);
    r.field = t.field;
    for (const auto& s : t.scores) r.score[s.first] = s.second;
    for (int h : t.hits) r.lookup[h] = 1;
    // Stale pipeline state that marking must clear.
    std::memset(r.marked, 1, sizeof r.marked);
    r.groupConfidence[TOKEN] = 7.0;
    return r;
}

class ClassifierDecision : public ::testing::Test {
protected:
    ClassifierDecision() : classifier(model.view), results(model.view) {}

    void conclude(const std::vector<Token>& tokens, bool skipRanking = true, bool ignoreLookup = false) {
        results.reset();
        for (const Token& t : tokens) results.tokenRecords.push_back(record(t));
        results.conclude(skipRanking, ignoreLookup);
    }

    std::vector<int> markedRows(int token) const {
        std::vector<int> rows;
        for (int r = 0; r < data::CULTURE_ROWS; ++r) {
            if (results.tokenRecords[token].marked[r]) rows.push_back(r);
        }
        return rows;
    }

    FixtureModel model;
    BiTrigramClassifier classifier;
    BiTrigramResults results;
};

// A token won by one culture with the given confidence: 0.95 a dictionary
// hit, 0.9 the only culture with a score, 0.6 to below 0.9 against Thai
// (outside every group) at the ratio the ladder needs.
Token won(int row, double confidence) {
    if (confidence == 0.95) return {2, {}, {row}};
    if (confidence == 0.9) return {2, {{row, 0.5}}, {}};
    const double ratio = 2 + (confidence - 0.6) / 0.1;
    return {2, {{row, 0.5}, {THAI, 0.5 / ratio}}, {}};
}

}  // namespace

TEST_F(ClassifierDecision, ConfidenceLadder) {
    struct Case {
        Token token;
        std::vector<int> marked;
        double confidence;
    };
    const Case cases[] = {
        {{2, {{ANGLO, 0.4}}, {}}, {ANGLO}, 0.9},                        // no runner-up
        {{2, {{ANGLO, 0.4}, {THAI, 0.00009}}, {}}, {ANGLO}, 0.9},       // runner-up below 0.0001
        {{2, {{ANGLO, 0.5}, {THAI, 0.1}}, {}}, {ANGLO}, 0.9},           // ratio 5
        {{2, {{ANGLO, 0.3}, {THAI, 0.1}}, {}}, {ANGLO}, 0.7},           // ratio 3
        {{2, {{ANGLO, 0.2}, {THAI, 0.1}}, {}}, {ANGLO}, 0.6},           // ratio 2
        {{2, {{ANGLO, 0.15}, {THAI, 0.1}}, {}}, {ANGLO}, 0.3},          // ratio 1.5
        {{2, {{ANGLO, 0.5025}, {THAI, 0.5}}, {}}, {ANGLO}, 0.0},        // ratio below 1.01
        {{2, {{ANGLO, 0.3}, {THAI, 0.2995}}, {}}, {ANGLO, THAI}, 0.9},  // within 0.001: both win
        // Top below 0.001: every culture is within 0.001 of it, none counts.
        {{2, {{ANGLO, 0.0005}}, {}}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}, 0.0},
        {{2, {{ANGLO, 0.3}}, {ANGLO, RUSSIAN}}, {ANGLO, RUSSIAN}, 0.95},  // dictionary hits
        {{2, {{ANGLO, 0.3}}, {RUSSIAN}}, {RUSSIAN}, 0.95},                // a hit outweighs a score
        {{2, {}, {}}, {}, 0.0},                                           // nothing to mark
    };
    for (const Case& c : cases) {
        conclude({c.token});
        EXPECT_EQ(markedRows(0), c.marked);
        EXPECT_NEAR(results.tokenRecords[0].groupConfidence[TOKEN], c.confidence, 1e-12);
    }
}

TEST_F(ClassifierDecision, GroupsCompeteWithTheBestCultureOutsideThem) {
    // Anglo wins; French (same group) is the token's runner-up but not the
    // European group's, whose runner-up is Russian.
    conclude({{2, {{ANGLO, 0.5}, {FRENCH, 0.4}, {RUSSIAN, 0.1}}, {}}});
    const TokenRecord& r = results.tokenRecords[0];
    EXPECT_EQ(markedRows(0), std::vector<int>{ANGLO});
    EXPECT_EQ(r.groupMarked[EUROPEAN], 1);
    EXPECT_EQ(r.groupMarked[TOKEN], 1);
    EXPECT_EQ(r.groupMarked[SWASIAN], 0);
    EXPECT_EQ(r.groupMarked[HAN], 0);
    EXPECT_NEAR(r.groupConfidence[EUROPEAN], 0.9, 1e-12);      // 0.5 / 0.1
    EXPECT_NEAR(r.groupConfidence[TOKEN], 0.6 * 0.25, 1e-12);  // 0.5 / 0.4
    EXPECT_EQ(r.groupConfidence[SWASIAN], 0.0);

    // Chinese and Arabic tie: Han's runner-up is the best of the rest (Korean
    // is in Han and does not count), SouthwestAsian's likewise.
    conclude({{2, {{CHINESE, 0.6}, {ARABIC, 0.6}, {KOREAN, 0.3}, {FARSI, 0.2}}, {}}});
    const TokenRecord& t = results.tokenRecords[0];
    EXPECT_EQ(markedRows(0), (std::vector<int>{ARABIC, CHINESE}));
    EXPECT_NEAR(t.groupConfidence[HAN], 0.6 + 0.1 * (3 - 2), 1e-12);      // 0.6 / 0.2 (Farsi)
    EXPECT_NEAR(t.groupConfidence[SWASIAN], 0.6 + 0.1 * (2 - 2), 1e-12);  // 0.6 / 0.3 (Korean)
    EXPECT_NEAR(t.groupConfidence[TOKEN], 0.6, 1e-12);                    // 0.6 / 0.3
    EXPECT_EQ(t.groupConfidence[EUROPEAN], 0.0);
}

TEST_F(ClassifierDecision, NameDecisions) {
    struct Case {
        const char* what;
        std::vector<Token> tokens;
        int decision;
        int marked;
        std::vector<int> markedCultures;
    };
    const Case cases[] = {
        {"one dictionary hit", {won(ANGLO, 0.95)}, DECISION_CULTURE, 1, {1}},
        {"a hit in two cultures", {{2, {}, {ANGLO, GERMAN}}}, DECISION_CULTURES, 0, {1, 8}},
        {"two thirds", {won(RUSSIAN, 0.7), won(RUSSIAN, 0.9), won(ANGLO, 0.9)}, DECISION_CULTURE, 6, {6}},
        {"three cultures of one group",
         {won(ANGLO, 0.9), won(GERMAN, 0.9), won(FRENCH, 0.9)},
         DECISION_GROUP,
         19,
         {19}},
        {"half, no close rival", {won(ANGLO, 0.95), won(RUSSIAN, 0.7)}, DECISION_CULTURE, 1, {1}},
        {"half, a close rival", {won(ANGLO, 0.95), won(RUSSIAN, 0.8)}, DECISION_NONE, 0, {}},
        {"half, tied best", {won(ANGLO, 0.9), won(HISPANIC, 0.9)}, DECISION_CULTURES, 0, {1, 4}},
        {"confidence below 0.6 does not count", {{2, {{ANGLO, 0.15}, {THAI, 0.1}}, {}}}, DECISION_NONE, 0, {}},
        {"unscored tokens count in N", {won(ANGLO, 0.95), {2, {}, {}}, {1, {}, {}}}, DECISION_NONE, 0, {}},
        {"one unscored token beside a hit", {won(ANGLO, 0.95), {2, {}, {}}}, DECISION_CULTURE, 1, {1}},
        {"two groups",
         {{2, {{ANGLO, 0.5}, {ARABIC, 0.5}}, {}},
          {2, {{GERMAN, 0.5}, {FARSI, 0.5}}, {}},
          {2, {{FRENCH, 0.5}, {PAKISTANI, 0.5}}, {}}},
         DECISION_GROUPS,
         0,
         {18, 19}},
    };
    for (const Case& c : cases) {
        conclude(c.tokens);
        EXPECT_EQ(results.decision(false), c.decision) << c.what;
        EXPECT_EQ(results.decision(true), c.decision) << c.what;
        EXPECT_EQ(results.marked(), c.marked) << c.what;
        std::vector<int> marked;
        for (int x = -1; x <= 61; ++x) {
            if (results.marked(x)) marked.push_back(x);
        }
        EXPECT_EQ(marked, c.markedCultures) << c.what;
    }
}

TEST_F(ClassifierDecision, FailedHalfStepLeavesNoMarks) {
    // Anglo 0.95 and Russian 0.8 each win one token of two: Anglo's marks of
    // the half step would otherwise survive the failure.
    conclude({won(ANGLO, 0.95), won(RUSSIAN, 0.8)});
    EXPECT_EQ(results.kind, KIND_UNDECIDED);
    EXPECT_FALSE(results.marked(1));
    EXPECT_FALSE(results.marked(6));
    EXPECT_EQ(results.winners, 0);
    EXPECT_NEAR(results.cultureTally[RUSSIAN].gap, 0.15, 1e-12);
    EXPECT_EQ(results.cultureTally[ANGLO].gap, 0.0);

    // When a group then wins, only the group is marked: Anglo and Russian
    // win three tokens of five each (Russian 0.05 behind), the European
    // group four.
    conclude({won(ANGLO, 0.95),
              won(ANGLO, 0.9),
              {2, {{ANGLO, 0.5}, {RUSSIAN, 0.5}}, {}},
              won(RUSSIAN, 0.8),
              {2, {{GERMAN, 0.5}, {RUSSIAN, 0.5}}, {}}});
    EXPECT_EQ(results.cultureTally[ANGLO].count, 3);
    EXPECT_EQ(results.cultureTally[RUSSIAN].count, 3);
    EXPECT_EQ(results.groupTally[EUROPEAN].count, 4);
    EXPECT_EQ(results.kind, KIND_GROUP);
    EXPECT_EQ(results.marked(), 19);
    for (int x = 1; x <= 17; ++x) EXPECT_FALSE(results.marked(x)) << x;
}

TEST_F(ClassifierDecision, TalliesAreResetWhenNoTokenIsScored) {
    conclude({won(ANGLO, 0.95)});
    ASSERT_TRUE(results.marked(1));
    conclude({});
    EXPECT_EQ(results.kind, KIND_NONE);
    EXPECT_EQ(results.decision(false), DECISION_NONE);
    EXPECT_FALSE(results.marked(1));
    EXPECT_FALSE(results.marked(19));
    EXPECT_EQ(results.cultureTally[ANGLO].count, 0);
    EXPECT_EQ(results.cultureTally[ANGLO].maxConfidence, 0.0);
    EXPECT_EQ(results.groupTally[EUROPEAN].count, 0);
}

TEST_F(ClassifierDecision, IgnoringTheDictionary) {
    // A Russian hit beside a stronger Anglo score: the hit wins unless
    // ignored; the flags themselves stay in the record.
    const Token t = {2, {{ANGLO, 0.5}, {RUSSIAN, 0.05}}, {RUSSIAN}};
    conclude({t}, false, false);
    EXPECT_EQ(results.marked(), 6);
    EXPECT_EQ(results.number(0), RUSSIAN);
    conclude({t}, false, true);
    EXPECT_EQ(results.marked(), 1);
    EXPECT_EQ(results.number(0), ANGLO);
    EXPECT_EQ(results.rankScore[RUSSIAN], 50000);
    EXPECT_EQ(results.tokenRecords[0].lookup[RUSSIAN], 1);
    EXPECT_EQ(results.tokens()->score(6, false), 1.0);
    EXPECT_EQ(results.tokens()->score(6, true), 0.05);
}

TEST_F(ClassifierDecision, Ranking) {
    // Weights: surname 6, given name 4, no field 5.
    conclude({{2, {{ANGLO, 0.5}, {GERMAN, 0.25}}, {}}, {1, {{ANGLO, 0.1}, {HISPANIC, 0.25}}, {ANGLO}}}, false);
    EXPECT_EQ(results.rankScore[ANGLO], 700000);  // (6 x 0.5 + 4 x 1.0) / 10
    EXPECT_EQ(results.rankScore[GERMAN], 150000);
    EXPECT_EQ(results.rankScore[HISPANIC], 100000);
    const int expected[] = {ANGLO, GERMAN, HISPANIC, ARABIC, CHINESE, FRENCH, RUSSIAN};  // then rows in order
    for (int i = 0; i < 7; ++i) EXPECT_EQ(results.number(i), expected[i]) << i;
    EXPECT_EQ(results.score(0), 700000);
    EXPECT_EQ(results.score(3), 0);
    EXPECT_STREQ(results.culture(1), "German");
    EXPECT_EQ(results.decide(), 0);  // Anglo is decided and first

    // A tiny sum is raised to 1; ties keep row order.
    conclude({{0, {{HISPANIC, 1e-9}, {ANGLO, 1e-9}, {RUSSIAN, 0.2}}, {}}}, false);
    EXPECT_EQ(results.rankScore[RUSSIAN], 200000);
    EXPECT_EQ(results.rankScore[HISPANIC], 1);
    EXPECT_EQ(results.rankScore[ANGLO], 1);
    EXPECT_EQ(results.number(0), RUSSIAN);
    EXPECT_EQ(results.number(1), ANGLO);
    EXPECT_EQ(results.number(2), HISPANIC);
    EXPECT_EQ(results.decide(), 0);

    // Without ranking the previous ranking stays; decide() still finds the row.
    conclude({won(HISPANIC, 0.95)}, true);
    EXPECT_EQ(results.number(0), RUSSIAN);
    EXPECT_EQ(results.decide(), 2);

    // No token: every score 0, rows in order, nothing decided.
    conclude({}, false);
    for (int i = 0; i < data::CULTURE_ROWS; ++i) {
        EXPECT_EQ(results.number(i), i);
        EXPECT_EQ(results.score(i), 0);
    }
    EXPECT_EQ(results.decide(), -1);
}

TEST_F(ClassifierDecision, WholeNamesThroughTheFixtureModel) {
    // Three dictionary hits of three European cultures through the pipeline.
    FixtureModel m;
    m.vn[22] = 4 * 3 + 2;  // JOHN: French given name
    m.vn[16] = 5 * 3 + 1;  // GARCIA: German surname
    m.bind();
    BiTrigramClassifier c(m.view);
    BiTrigramResults r(m.view);
    c.associate(&r, "Smith Garcia", "John", true, false);
    EXPECT_EQ(r.decision(false), DECISION_GROUP);
    EXPECT_EQ(r.marked(), 19);
    EXPECT_EQ(r.groupTally[EUROPEAN].count, 3);
    EXPECT_NEAR(r.groupTally[EUROPEAN].maxConfidence, 0.95, 1e-12);
}
