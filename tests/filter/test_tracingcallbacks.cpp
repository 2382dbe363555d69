/*
 * Runs the '<main>' rule list of a filtertest Catalogue over tokenized names and checks what three
 * tracing callbacks make of the match events. MatchingRuleCallback should keep the body of the
 * innermost matched rule that is not filler. TeeCallback should pass every event to both of its
 * callbacks in the same order and reset both. DebuggingCallback should print one line per begin
 * and match event, and add 'No match' lines only when it is built with true. Each test adds its
 * rules and calls finish() before it builds a BasicTokenSequence on the catalogue's index.
 */
#include "filter/TracingCallbacks.h"

#include <gtest/gtest.h>

#include <string>

#include "filter/RuleList.h"
#include "filter/TokenSequence.h"
#include "filter/filter_test_util.h"

using namespace onomix::sievra;
using filtertest::Catalogue;
using filtertest::Recorder;

namespace {

// The body recorded for a name matched by '<main>'; "-" when no match.
std::string recorded(Catalogue& c, const char* name) {
    // Matches from token 0 over every token. A failed match returns "-", so every expectation is a
    // plain string comparison whether or not the name matched.
    BasicTokenSequence tokens(name, false, &c.index);
    MatchingRuleCallback m;
    if (!c.list("<main>").matches(tokens, 0, tokens.tokenCount(), m)) return "-";
    return m.matchingRule();
}

TEST(MatchingRuleCallbackTest, RecordsTheInnermostRuleThatIsNoFiller) {
    Catalogue c;
    c.add("<main>", "<party> <conj> <party>");
    c.add("<main>", "<who> <word>");
    c.add("<main>", "mr <word>");
    c.add("<party>", "<word> <word>");
    c.add("<conj>", "and");
    c.add("<conj>", "&");
    c.add("<who>", "<initial>");
    c.finish();
    // The innermost matched rule is the first <party>'s.
    EXPECT_EQ("<word> <word>", recorded(c, "john smith and mary jones"));
    // '<initial>' is filler: the enclosing rule's body is kept instead.
    EXPECT_EQ("<who> <word>", recorded(c, "j smith"));
    EXPECT_EQ("mr <word>", recorded(c, "mr smith"));
    // None of the three alternatives fits the single token 'smith', so the helper returns "-".
    EXPECT_EQ("-", recorded(c, "smith"));
}

TEST(MatchingRuleCallbackTest, PhrasesAndPhraseTables) {
    Catalogue c;
    c.add("<main>", "<conj> <word>");
    c.add("<main>", "<title> <word>");
    c.add("<conj>", "and");
    c.add("<conj>", "&");
    c.add("<title>", "mr");
    c.add("<title>", "dr");
    c.finish();
    // A phrase found in a table is recorded as the phrase ...
    EXPECT_EQ("dr", recorded(c, "dr who"));
    // ... but "and" and "&" are filler, and the table's own rule is no rule
    // body to record: the enclosing rule's body stands.
    EXPECT_EQ("<conj> <word>", recorded(c, "and who"));
    EXPECT_EQ("<conj> <word>", recorded(c, "& who"));
}

TEST(MatchingRuleCallbackTest, TextOfAFailedAttemptIsGone) {
    Catalogue c;
    c.add("<main>", "<party> x");
    // When the first alternative fails, matching goes on to this one, which takes all of 'john
    // smith lee'.
    c.add("<main>", "* <word>");
    c.add("<party>", "<word> <word>");
    c.finish();
    // '<party> x' matched <party> and then failed on 'lee'.
    EXPECT_EQ("* <word>", recorded(c, "john smith lee"));
}

TEST(TeeCallbackTest, EveryEventGoesToBothInOrder) {
    Catalogue c;
    c.add("<main>", "<t> <word>", RuleCatInfo(PERSON, "main", 50));
    c.add("<main>", "<word>", RuleCatInfo(ORGANIZATION, "one", 5));
    c.add("<t>", "mr", RuleCatInfo(-1, "", 80));
    // For 'dr smith' this entry gives the label 'doc' but -1 for category and score. The expected
    // answer takes 'doc' from it and takes PERSON and 50 from the enclosing '<t> <word>' rule, so
    // the entry's own label wins and its -1 values defer to the outer rule.
    c.add("<t>", "dr", RuleCatInfo(-1, "doc", -1));
    c.finish();
    BasicTokenSequence tokens("dr smith", false, &c.index);
    ScoringCallback scoring;
    MatchingRuleCallback matching;
    Recorder a, b;
    TeeCallback inner(a, b);
    // The tees are nested, so scoring sees each event once and inner splits the same events
    // between both recorders.
    TeeCallback tee(scoring, inner);
    ASSERT_TRUE(c.list("<main>").matches(tokens, 0, 2, tee));
    CategoryData answer{0, "", 0};
    scoring.copyCategoryInfo(answer);
    EXPECT_EQ(PERSON, answer.category);
    EXPECT_STREQ("doc", answer.label);
    EXPECT_EQ(50, answer.score);
    EXPECT_EQ(a.events, b.events);
    // Five events is the number of lines the debugging test prints for a title match: a begin and
    // a match for the main rule, a begin and a match for the phrase table, and one match for the
    // table entry.
    EXPECT_EQ(5u, a.events.size());
    // The extra event on a makes the two recorders differ, so reset on the tee must empty both of
    // them and not only the first.
    a.events.push_back("x");
    inner.reset();
    EXPECT_TRUE(a.events.empty());
    EXPECT_TRUE(b.events.empty());

    // Alone, the scoring callback gives the same answer.
    ScoringCallback alone;
    ASSERT_TRUE(c.list("<main>").matches(tokens, 0, 2, alone));
    CategoryData same{0, "", 0};
    alone.copyCategoryInfo(same);
    EXPECT_EQ(answer.category, same.category);
    EXPECT_STREQ(answer.label, same.label);
    EXPECT_EQ(answer.score, same.score);
}

TEST(DebuggingCallbackTest, OneLinePerEventFailuresOnRequest) {
    Catalogue c;
    c.add("<main>", "<t> <word> <word>", RuleCatInfo(BOTH, "three", 1));
    c.add("<main>", "<t> <word>", RuleCatInfo(PERSON, "main", 50));
    c.add("<t>", "mr", RuleCatInfo(PERSON, "mister", 80));
    c.add("<t>", "dr", RuleCatInfo());
    c.finish();
    // Both flag values must print exactly the same text for a successful match.
    for (bool showFailures : {false, true}) {
        BasicTokenSequence tokens("Mr. Smith", false, &c.index);
        DebuggingCallback debug(showFailures);
        ::testing::internal::CaptureStdout();
        const bool matched = c.list("<main>").matches(tokens, 0, tokens.tokenCount(), debug);
        const std::string out = ::testing::internal::GetCapturedStdout();
        EXPECT_TRUE(matched);
        // The phrase table prints its own description where a rule's text would go.
        const std::string phraseRule = "(SortedPhraseList: 1 tokens, 2 entries)\n";
        // The matched table entry prints as its label followed directly by its phrase, 'mister'
        // then 'mr', together with that entry's category and score.
        const std::string expected = "Begin match: rule = main: <t> <word> == PERSON,50, token sequence = mr . smith\n"
                                     "Begin match: rule = " +
                                     phraseRule + ", token sequence = mr\n" +
                                     "Match: rule = mistermr == PERSON,80, token sequence = mr\n" +
                                     "Match: rule = " + phraseRule + ", token sequence = mr\n" +
                                     "Match: rule = main: <t> <word> == PERSON,50, token sequence = mr . smith\n";
        EXPECT_EQ(expected, out) << showFailures;
    }
    // A failing attempt is shown only on request.
    for (bool showFailures : {false, true}) {
        // 'ms' is in no '<t>' table, so every alternative fails and the call returns false.
        BasicTokenSequence tokens("ms smith", false, &c.index);
        DebuggingCallback debug(showFailures);
        ::testing::internal::CaptureStdout();
        EXPECT_FALSE(c.list("<main>").matches(tokens, 0, tokens.tokenCount(), debug));
        const std::string out = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(showFailures,
                  out.find("No match: rule = main: <t> <word> == PERSON,50, token sequence = ms smith\n") !=
                      std::string::npos)
            << out;
        // With the flag off there is no failure line at all, for this rule or for any other.
        EXPECT_EQ(showFailures, out.find("No match:") != std::string::npos);
    }
}

}  // namespace
