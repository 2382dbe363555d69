// The word pairs a list search keeps: a pair is found only under the key
// it was kept with (field, both texts, both words' flags), and a scorer that
// keeps pairs answers as one that scores each pair afresh.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/WordPairMemo.h"
#include "pn_scorer_fixture.h"

using onomix::questor::WordPairMemo;
using pntest::PackedName;
using pntest::PnScorer;
using pntest::ScoreInfo;

namespace {

WordPairMemo::Word word(const std::string& text, unsigned char hasVars = 0, unsigned char isTerm = 0) {
    return WordPairMemo::Word{text.data(), static_cast<unsigned>(text.size()), hasVars, isTerm};
}

}  // namespace

TEST(WordPairMemo, APairIsFoundOnlyUnderItsOwnKey) {
    const std::string omar = "OMAR", omer = "OMER", sami = "SAMI";
    // OMA/ROMER holds the same letters as OMAR/OMER, one moved across.
    const std::string oma = "OMA", romer = "ROMER";
    const std::string longWord(WordPairMemo::MaxWord + 1, 'A');
    struct Case {
        const char* what;
        int field;
        WordPairMemo::Word q, d;
        bool found;
    };
    const std::vector<Case> cases{
        {"the pair kept", 1, word(omar), word(omer), true},
        {"the other field", 2, word(omar), word(omer), false},
        {"the words the other way round", 1, word(omer), word(omar), false},
        {"another data word", 1, word(omar), word(sami), false},
        {"a letter moved from one word to the other", 1, word(oma), word(romer), false},
        {"the query word with variants", 1, word(omar, 1), word(omer), false},
        {"the query word a term", 1, word(omar, 0, 1), word(omer), false},
        {"the data word with variants", 1, word(omar), word(omer, 1), false},
        {"the data word a term", 1, word(omar), word(omer, 0, 1), false},
    };
    WordPairMemo memo;
    double score = -1.0, weight = -1.0;
    // A memo never cleared keeps nothing.
    memo.keep(1, word(omar), word(omer), 0.8, 0.9);
    EXPECT_FALSE(memo.find(1, word(omar), word(omer), score, weight));
    EXPECT_FALSE(memo.enabled());

    memo.clear();
    ASSERT_TRUE(memo.enabled());
    memo.keep(1, word(omar), word(omer), 0.8, 0.9);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        score = weight = -1.0;
        EXPECT_EQ(memo.find(c.field, c.q, c.d, score, weight), c.found);
        if (c.found) {
            EXPECT_DOUBLE_EQ(score, 0.8);
            EXPECT_DOUBLE_EQ(weight, 0.9);
        }
    }
    // Words too long for a slot are never kept.
    memo.keep(1, word(longWord), word(omer), 0.5, 1.0);
    EXPECT_FALSE(memo.find(1, word(longWord), word(omer), score, weight));
    memo.keep(1, word(omar), word(longWord), 0.5, 1.0);
    EXPECT_FALSE(memo.find(1, word(omar), word(longWord), score, weight));
    // A clear forgets every pair kept before it.
    memo.clear();
    EXPECT_FALSE(memo.find(1, word(omar), word(omer), score, weight));
    memo.keep(1, word(omar), word(omer), 0.7, 1.0);
    ASSERT_TRUE(memo.find(1, word(omar), word(omer), score, weight));
    EXPECT_DOUBLE_EQ(score, 0.7);
}

TEST(WordPairMemo, ManyPairsKeepTheirOwnScores) {
    // More pairs than slots: a pair that lost its slot to another is not
    // found, and one that is found has the score it was kept with.
    WordPairMemo memo;
    memo.clear();
    const auto text = [](int n) { return "W" + std::to_string(n); };
    const int pairs = 3 * static_cast<int>(WordPairMemo::Slots);
    for (int n = 0; n < pairs; ++n)
        memo.keep(1 + n % 2, word(text(n)), word(text(n + 1)), n / double(pairs), 1.0);
    int found = 0;
    for (int n = 0; n < pairs; ++n) {
        double score = -1.0, weight = -1.0;
        const std::string q = text(n), d = text(n + 1);
        if (!memo.find(1 + n % 2, word(q), word(d), score, weight)) continue;
        ++found;
        EXPECT_DOUBLE_EQ(score, n / double(pairs)) << q << "/" << d;
    }
    EXPECT_GT(found, 0);
    EXPECT_LE(found, static_cast<int>(WordPairMemo::Slots));
}

namespace {

class WordPairsKept : public pntest::PnScorerFixture {
protected:
    WordPairsKept() : remembering(engine, gn, sn, log) {}
    PnScorer remembering;
};

}  // namespace

TEST_F(WordPairsKept, AScorerThatKeepsPairsAnswersAsOneThatDoesNot) {
    // Names of our own, with words that recur in both fields, initials and
    // fields of one to three words, so that their pairs contradict, align
    // and cross. Each query is scored against every name twice by the
    // remembering scorer (the second time from its pairs), against a
    // scorer that keeps none; the memo is cleared for each query, as a
    // search clears it.
    const std::vector<std::string> given{"OMAR", "OMAR SAMI", "OMER SAMI ADEL", "S", "HAMIDI OMAR", "ADEL N"};
    const std::vector<std::string> surnames{"HAMIDI", "OMAR HAMIDI", "SAMI HAMEDI", "NABIL HAMIDI ZOREH", "A"};
    std::vector<PackedName> names;
    std::vector<std::string> texts;
    for (const std::string& g : given)
        for (const std::string& s : surnames) {
            names.push_back(pack(g, s));
            texts.push_back(g + "/" + s);
        }
    gn.matchInitials = true;
    sn.matchInitials = false;
    int matched = 0;
    for (double threshold : {0.7, 0.8}) {
        gn.nameThreshold = sn.nameThreshold = threshold;
        for (size_t i = 0; i < names.size(); ++i) {
            PackedName crossed;
            crossed.packCrossed(names[i]);
            const PackedName& q = names[i];
            remembering.rememberWordPairs();
            for (int round = 0; round < 2; ++round) {
                for (size_t j = 0; j < names.size(); ++j) {
                    SCOPED_TRACE(texts[i] + " against " + texts[j] + " round " + std::to_string(round));
                    const PackedName& d = names[j];
                    for (bool bounded : {false, true}) {
                        ScoreInfo fresh, kept;
                        bool freshReg = true, keptReg = true;
                        int freshReading = -1, keptReading = -1;
                        const bool freshMatch =
                            scorer.personMatch(q, crossed, d, q, crossed, d, false, 1.0, false, PnScorer::AllReadings,
                                               fresh, freshReg, freshReading, bounded);
                        const bool keptMatch =
                            remembering.personMatch(q, crossed, d, q, crossed, d, false, 1.0, false,
                                                    PnScorer::AllReadings, kept, keptReg, keptReading, bounded);
                        ASSERT_EQ(keptMatch, freshMatch);
                        matched += freshMatch;
                        if (!freshMatch) continue;
                        EXPECT_EQ(keptReading, freshReading);
                        EXPECT_DOUBLE_EQ(kept.nmScore, fresh.nmScore);
                        EXPECT_DOUBLE_EQ(kept.gnScore, fresh.gnScore);
                        EXPECT_DOUBLE_EQ(kept.snScore, fresh.snScore);
                    }
                }
            }
        }
    }
    EXPECT_GT(matched, 50);
}
