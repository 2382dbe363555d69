/*
 * Tests for Rule: the category-and-score text, rules written back as rule-file text, cleanup when
 * construction fails, cached length sums, and the matching search. Rules come either from the
 * filtertest Catalogue, which groups them into named lists and finishes them, or straight from a
 * BasicTokenSequence body and a MatcherMap. In the second case calcCachedValues runs before
 * matches, and deleteChildren runs before the rule goes away. Probe matchers record each range
 * they are asked about, and a Recorder collects begin, match and phrase events as strings, so
 * tests check the search order as well as the result.
 */
#include "filter/Rule.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "filter/RuleCatInfo.h"
#include "filter/RuleList.h"
#include "filter/TokenSequence.h"
#include "filter/filter_test_util.h"
#include "runtime/pxexcept.h"

using namespace onomix::sievra;
using filtertest::Catalogue;
using filtertest::Probe;
using filtertest::Recorder;

namespace {

// Returns exactly what writeCategoryAndScore emits, so whole tails can be compared as strings.
std::string written(const RuleCatInfo& info) {
    std::ostringstream out;
    writeCategoryAndScore(info, out);
    return out.str();
}

TEST(CategoryText, WordsAndTails) {
    std::string word = "x";
    strFromCat(PERSON, word);
    EXPECT_EQ("PERSON", word);
    strFromCat(ORGANIZATION, word);
    EXPECT_EQ("ORGANIZATION", word);
    strFromCat(BOTH, word);
    EXPECT_EQ("BOTH", word);
    strFromCat(UNKNOWN, word);
    EXPECT_EQ("UNKNOWN", word);
    // A value outside the four named categories overwrites the previous word with an empty string.
    strFromCat(static_cast<Category>(7), word);
    EXPECT_EQ("", word);

    // The tail is empty only when both category and score are -1. The label never appears in it,
    // and a score of 0 still counts as set.
    EXPECT_EQ("", written(RuleCatInfo(-1, "", -1)));
    EXPECT_EQ(" == PERSON", written(RuleCatInfo(PERSON, "", -1)));
    EXPECT_EQ(" == 75", written(RuleCatInfo(-1, "", 75)));
    EXPECT_EQ(" == BOTH,0", written(RuleCatInfo(BOTH, "x", 0)));
}

TEST(RuleText, WrittenAsInARuleFile) {
    Catalogue c;
    c.add("<l>", "corp", RuleCatInfo(ORGANIZATION, "org", 90));
    c.add("<l>", "<initial> <word>+ *son mc* *", RuleCatInfo());
    const std::vector<Rule>& rules = c.list("<l>").rules();
    std::ostringstream first, second, dump;
    rules[0].writeToOstream(first);
    rules[1].writeToOstream(second);
    // A labelled rule is written as "label: body" followed by its tail, and an unlabelled rule
    // without category or score is written as its bare body.
    EXPECT_EQ("org: corp == ORGANIZATION,90", first.str());
    EXPECT_EQ("<initial> <word>+ *son mc* *", second.str());
    EXPECT_EQ("<initial> <word>+ *son mc* *", rules[1].getBodyText());
    // dumpContents writes the same text indented by four spaces and ending in a newline.
    rules[0].dumpContents(dump);
    EXPECT_EQ("    org: corp == ORGANIZATION,90\n", dump.str());
}

TEST(RuleConstruction, FailingTokenReleasesWhatWasMade) {
    Catalogue c;
    // "<x>" names a list the catalogue creates on reference. The last token has two stars, so
    // construction throws after earlier tokens have already been made.
    BasicTokenSequence body("mr <word>+ <x> a*b*c", true, nullptr);
    try {
        Rule rule(body, RuleCatInfo(), c.map);
        FAIL() << "accepted";
    } catch (const onomix::Exception& e) {
        EXPECT_STREQ("QLMS052E two *s in same token: a*b*c", e.what());
    }
    // The list it referred to stays in the catalogue (and is released with
    // it); the literal and the repetition were released by the rule.
    EXPECT_EQ(1u, c.map.count("<x>"));
}

TEST(RuleLengths, CachedSumsSaturate) {
    Catalogue c;
    c.add("<l>", "<initial> * <word>", RuleCatInfo());
    c.add("<l>", "a - b", RuleCatInfo());
    // finish computes the cached values that the length and delimiter queries below read.
    c.finish();
    const std::vector<Rule>& rules = c.list("<l>").rules();
    // The wildcard may be empty, so the minimum is 1 + 0 + 1 = 2. Its unlimited maximum makes the
    // whole sum NO_LIMIT instead of overflowing.
    EXPECT_EQ(2, rules[0].getMinMatchLength());
    EXPECT_EQ(NO_LIMIT, rules[0].getMaxMatchLength());
    EXPECT_TRUE(rules[0].isDynamic());
    EXPECT_FALSE(rules[0].caresAboutDelimiters());
    // The "-" counts as a token, giving 3, and it makes this the only rule of the two that cares
    // about delimiters.
    EXPECT_EQ(3, rules[1].getMinMatchLength());
    EXPECT_FALSE(rules[1].isDynamic());
    EXPECT_TRUE(rules[1].caresAboutDelimiters());
    // The list takes the smaller minimum and the larger maximum of its rules.
    EXPECT_EQ(2, c.list("<l>").getMinMatchLength());
    EXPECT_EQ(NO_LIMIT, c.list("<l>").getMaxMatchLength());
}

// A rule built around probes: "<probe> <probe> ..." with given probes.
class ProbeRule {
public:
    // Probe i is named "<pi>", so three probes give the body "<p0> <p1> <p2>". Cached values are
    // computed against an empty TokenIndex.
    explicit ProbeRule(std::vector<Probe*> probes) {
        for (size_t i = 0; i < probes.size(); ++i) {
            map["<p" + std::to_string(i) + ">"] = probes[i];
            body += (i ? " <p" : "<p") + std::to_string(i) + ">";
        }
        BasicTokenSequence tokens(body.c_str(), true, nullptr);
        rule = new Rule(tokens, RuleCatInfo(), map);
        TokenIndex index;
        rule->calcCachedValues(index);
    }
    // Children are released before the rule itself, as the tests that build rules by hand do.
    ~ProbeRule() {
        rule->deleteChildren();
        delete rule;
    }
    MatcherMap map;
    std::string body;
    Rule* rule;
};

TEST(RuleSearch, LongestPieceFirstBoundedByWhatTheRestNeeds) {
    // '<title> *' over four tokens with titles of one or two tokens: the
    // title is asked about two tokens before one; the wildcard takes the rest.
    Probe title(1, 2, {{0, 1}});
    MatcherMap map{{"<title>", &title}};
    BasicTokenSequence body("<title> *", true, nullptr);
    Rule rule(body, RuleCatInfo(), map);
    TokenIndex index;
    rule.calcCachedValues(index);
    BasicTokenSequence name("dr john a smith", false, nullptr);
    Recorder events;
    // The title refuses [0,2) and accepts [0,1), and the wildcard then takes [1,4).
    EXPECT_TRUE(rule.matches(name, 0, 4, events));
    EXPECT_EQ((std::vector<std::pair<int, int>>{{0, 2}, {0, 1}}), title.asked);
    EXPECT_EQ((std::vector<std::string>{"begin <probe> * [0,4)", "match <probe> * [0,4)"}), events.events);
    rule.deleteChildren();

    // The later matchers' least lengths bound the first piece: with two more
    // one-token matchers behind it, a piece of at most two of four tokens.
    Probe a(1, NO_LIMIT, {});
    Probe b(1, 1, {});
    Probe d(1, 1, {});
    ProbeRule three({&a, &b, &d});
    // a may take at most 4 - 1 - 1 = 2 tokens. It refuses both [0,2) and [0,1), so the search ends
    // before b is asked.
    EXPECT_FALSE(three.rule->matches(name, 0, 4, events));
    EXPECT_EQ((std::vector<std::pair<int, int>>{{0, 2}, {0, 1}}), a.asked);
    EXPECT_TRUE(b.asked.empty());
}

TEST(RuleSearch, TrailingMatchersThatMayBeEmptyAreNotAsked) {
    Probe word(1, 1, {{0, 1}});
    Probe tail(0, NO_LIMIT, {});  // would refuse everything if asked
    ProbeRule r({&word, &tail});
    BasicTokenSequence name("smith", false, nullptr);
    Recorder events;
    // After word takes [0,1), no tokens remain and tail's least length is 0, so the rule matches
    // without asking it.
    EXPECT_TRUE(r.rule->matches(name, 0, 1, events));
    EXPECT_TRUE(tail.asked.empty());

    // '* <word>' never matches an empty name.
    Catalogue c;
    c.add("<l>", "* <word>", RuleCatInfo());
    c.finish();
    BasicTokenSequence empty("", false, nullptr);
    // The rule needs at least one token, so a zero-length range fails.
    EXPECT_FALSE(c.list("<l>").rules()[0].matches(empty, 0, 0, events));
}

TEST(RuleSearch, RulesThatIgnoreDelimitersSeeTheNameWithoutThem) {
    Catalogue c;
    // "J. Smith" is three tokens with the dot, but this rule ignores delimiters and sees only two
    // tokens. Three words cannot fit.
    c.add("<l>", "<initial> <word> <word>", RuleCatInfo(-1, "three", -1));  // too long: skipped
    c.add("<l>", "<initial> <word>", RuleCatInfo(-1, "view", -1));
    c.add("<m>", "<initial> <delimiter> <word>", RuleCatInfo(-1, "all", -1));
    c.finish();
    BasicTokenSequence name("J. Smith", false, nullptr);
    ASSERT_EQ(3, name.tokenCount());
    Recorder events;
    EXPECT_TRUE(c.list("<l>").matches(name, 0, 3, events));
    // The skipped rule makes no event; the outer events carry the name's own
    // range.
    EXPECT_EQ((std::vector<std::string>{"begin view: <initial> <word> [0,3)", "match view: <initial> <word> [0,3)"}),
              events.events);
    events.reset();
    EXPECT_TRUE(c.list("<m>").matches(name, 0, 3, events));
    // With no delimiter token in the name, <delimiter> has nothing to take.
    BasicTokenSequence noDot("j smith", false, nullptr);
    EXPECT_FALSE(c.list("<m>").matches(noDot, 0, 2, events));
}

TEST(RuleSearch, NestedEventsCarryTheViewPositions) {
    Catalogue c;
    c.add("<main>", "<in> <word>", RuleCatInfo());
    c.add("<in>", "<initial>", RuleCatInfo());
    c.finish();
    BasicTokenSequence name("- j , smith", false, nullptr);
    Recorder events;
    // The inner events use positions in the view without delimiters: j is at 0 there, though it is
    // at 1 in the name.
    EXPECT_TRUE(c.list("<main>").matches(name, 0, 4, events));
    EXPECT_EQ((std::vector<std::string>{"begin <in> <word> [0,4)", "begin <initial> [0,1)", "match <initial> [0,1)",
                                        "match <in> <word> [0,4)"}),
              events.events);
}

TEST(RuleSearch, RangesNoMatcherCanCover) {
    // A rule without a body covers only an empty range; a phrase table only
    // ranges of its own width.
    Catalogue c;
    c.add("<l>", "", RuleCatInfo(PERSON, "empty", 1));
    c.add("<t>", "mr");
    c.add("<t>", "dr");
    c.finish();
    const Rule& empty = c.list("<l>").rules()[0];
    // The name is built with the catalogue's index so the phrase table can look up its words.
    BasicTokenSequence name("mr smith", false, &c.index);
    Recorder events;
    // The body is empty, so only an empty range such as [1,1) matches.
    EXPECT_FALSE(empty.matches(name, 0, 2, events));
    EXPECT_TRUE(empty.matches(name, 1, 1, events));
    const Matcher& table = *c.list("<t>").rules()[0].getMatcher(0);
    ASSERT_TRUE(table.isSortedPhraseList());
    // The table holds one-token phrases, so only a one-token range can match; [0,2) and the empty
    // [1,1) fail.
    EXPECT_TRUE(table.matches(name, 0, 1, events));
    EXPECT_FALSE(table.matches(name, 0, 2, events));
    EXPECT_FALSE(table.matches(name, 1, 1, events));
}

}  // namespace
