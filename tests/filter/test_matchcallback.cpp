#include "filter/MatchCallback.h"

#include <gtest/gtest.h>

#include <string>

#include "filter/RuleList.h"
#include "filter/TokenSequence.h"
#include "filter/filter_test_util.h"

using namespace onomix::sievra;
using filtertest::Catalogue;

namespace {

struct Answer {
    bool matched;
    int category;
    std::string label;
    int score;
};

Answer categorize(Catalogue& c, const char* name) {
    BasicTokenSequence tokens(name, false, &c.index);
    ScoringCallback scoring;
    CategoryData data{-1, "", -1};
    const bool matched = c.list("<main>").matches(tokens, 0, tokens.tokenCount(), scoring);
    if (matched) scoring.copyCategoryInfo(data);
    return Answer{matched, data.category, data.label, data.score};
}

TEST(ScoringCallbackTest, InnermostMatchedRuleFillsFirst) {
    for (bool innerLabel : {true, false}) {
        Catalogue c;
        c.add("<main>", "<g> *", RuleCatInfo(PERSON, "main", 50));
        c.add("<g>", "mary", RuleCatInfo(ORGANIZATION, innerLabel ? "g1" : "", 90));
        c.finish();
        const Answer a = categorize(c, "mary ann");
        ASSERT_TRUE(a.matched);
        EXPECT_EQ(ORGANIZATION, a.category);
        EXPECT_EQ(innerLabel ? "g1" : "main", a.label);
        EXPECT_EQ(90, a.score);
    }
}

TEST(ScoringCallbackTest, ValuesOfAFailedRuleAreDropped) {
    // '<g> x' matches <g> on 'mary' and then fails on 'ann': its values go,
    // and the next main rule decides alone.
    Catalogue c;
    c.add("<main>", "<g> x", RuleCatInfo(-1, "first", -1));
    c.add("<main>", "<word> <word>", RuleCatInfo(PERSON, "second", 20));
    c.add("<g>", "mary", RuleCatInfo(ORGANIZATION, "g1", 90));
    c.finish();
    const Answer a = categorize(c, "mary ann");
    ASSERT_TRUE(a.matched);
    EXPECT_EQ(PERSON, a.category);
    EXPECT_EQ("second", a.label);
    EXPECT_EQ(20, a.score);
}

TEST(ScoringCallbackTest, ValuesOfAnAbandonedSplitStay) {
    // <g> first takes 'mary ann' (matching with its values), but <rest>
    // cannot cover 'lee'; then <g> takes 'mary' and <rest> 'ann lee'. The
    // values of the abandoned split passed to the outer rule, which matched,
    // so they stay.
    Catalogue c;
    c.add("<main>", "<g> <rest>", RuleCatInfo(PERSON, "outer", 10));
    c.add("<g>", "mary ann", RuleCatInfo(ORGANIZATION, "long", 70));
    c.add("<g>", "mary", RuleCatInfo(BOTH, "short", 30));
    c.add("<rest>", "x");
    c.add("<rest>", "ann lee");
    c.finish();
    const Answer a = categorize(c, "mary ann lee");
    ASSERT_TRUE(a.matched);
    EXPECT_EQ(ORGANIZATION, a.category);
    EXPECT_EQ("long", a.label);
    EXPECT_EQ(70, a.score);
}

TEST(ScoringCallbackTest, PhraseRowsFillValuesLikeRules) {
    Catalogue c;
    c.add("<main>", "<t> <word>", RuleCatInfo(PERSON, "main", 50));
    c.add("<t>", "mr", RuleCatInfo(-1, "", 80));
    c.add("<t>", "dr", RuleCatInfo());
    c.finish();
    const Answer mr = categorize(c, "mr smith");
    EXPECT_EQ(PERSON, mr.category);
    EXPECT_EQ("main", mr.label);
    EXPECT_EQ(80, mr.score);
    const Answer dr = categorize(c, "dr smith");
    EXPECT_EQ(PERSON, dr.category);
    EXPECT_EQ("main", dr.label);
    EXPECT_EQ(50, dr.score);
}

TEST(ScoringCallbackTest, NothingKeptGivesEmptyValues) {
    ScoringCallback s;
    CategoryData d{7, "x", 7};
    s.copyCategoryInfo(d);
    EXPECT_EQ(-1, d.category);
    EXPECT_STREQ("", d.label);
    EXPECT_EQ(-1, d.score);
}

}  // namespace
