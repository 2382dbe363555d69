#include "filter/RuleList.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "filter/MatchCallback.h"
#include "filter/SortedPhraseList.h"
#include "filter/TokenSequence.h"
#include "filter/filter_test_util.h"
#include "runtime/pxexcept.h"

using namespace onomix::sievra;
using filtertest::Catalogue;
using filtertest::Recorder;

namespace {

struct Answer {
    bool matched;
    int category;
    std::string label;
    int score;
};

Answer categorize(Catalogue& c, const std::string& list, const char* name) {
    BasicTokenSequence tokens(name, false, &c.index);
    ScoringCallback scoring;
    CategoryData data{-1, "", -1};
    const bool matched = c.list(list).matches(tokens, 0, tokens.tokenCount(), scoring);
    if (matched) scoring.copyCategoryInfo(data);
    return Answer{matched, data.category, data.label, data.score};
}

std::vector<std::string> written(const RuleList& list) {
    std::vector<std::string> out;
    for (const Rule& r : list.rules()) {
        std::ostringstream s;
        r.writeToOstream(s);
        out.push_back(s.str());
    }
    return out;
}

std::string finishError(Catalogue& c) {
    try {
        c.finish();
    } catch (const onomix::Exception& e) {
        return e.what();
    }
    return "";
}

TEST(Consolidation, LiteralRulesBecomeOnePhraseTable) {
    Catalogue c;
    c.add("<t>", "mr", RuleCatInfo(PERSON, "mister", 80));
    c.add("<t>", "mrs", RuleCatInfo(PERSON, "missus", 81));
    c.add("<t>", "dr", RuleCatInfo(BOTH, "doctor", 60));
    c.finish();
    const RuleList& t = c.list("<t>");
    ASSERT_EQ(1u, t.rules().size());
    ASSERT_TRUE(t.rules()[0].getMatcher(0)->isSortedPhraseList());
    EXPECT_EQ(3u, static_cast<const SortedPhraseList*>(t.rules()[0].getMatcher(0))->phraseCount());
    EXPECT_EQ((std::vector<std::string>{"(SortedPhraseList: 1 tokens, 3 entries)\n"}), written(t));

    for (const auto& probe : {std::make_tuple("mrs", "missus", 81, PERSON), std::make_tuple("MR", "mister", 80, PERSON),
                              std::make_tuple("dr", "doctor", 60, BOTH)}) {
        const Answer a = categorize(c, "<t>", std::get<0>(probe));
        EXPECT_TRUE(a.matched) << std::get<0>(probe);
        EXPECT_EQ(std::get<1>(probe), a.label);
        EXPECT_EQ(std::get<2>(probe), a.score);
        EXPECT_EQ(std::get<3>(probe), a.category);
    }
    EXPECT_FALSE(categorize(c, "<t>", "ms").matched);
    EXPECT_FALSE(categorize(c, "<t>", "mr mr").matched);

    // The phrase is reported inside the events of the table's rule.
    BasicTokenSequence mrs("mrs", false, &c.index);
    Recorder events;
    ASSERT_TRUE(c.list("<t>").matches(mrs, 0, 1, events));
    ASSERT_EQ(3u, events.events.size());
    EXPECT_EQ("phrase mrs [0,1)", events.events[1]);

    std::ostringstream dump;
    t.dumpContents(dump);
    EXPECT_EQ("    (SortedPhraseList: 1 tokens, 3 entries)\n"
              "      doctor: dr  == BOTH,60\n"
              "      mister: mr  == PERSON,80\n"
              "      missus: mrs  == PERSON,81\n",
              dump.str());
}

TEST(Consolidation, RunsAreReorderedByDelimiterCareAndLength) {
    Catalogue c;
    c.add("<p>", "st . john", RuleCatInfo(-1, "a", -1));
    c.add("<p>", "de la", RuleCatInfo(-1, "b", -1));
    c.add("<p>", "van", RuleCatInfo(-1, "c", -1));
    c.add("<q>", "de la", RuleCatInfo(-1, "1", -1));
    c.add("<q>", "van", RuleCatInfo(-1, "2", -1));
    c.add("<q>", "<initial>", RuleCatInfo(-1, "3", -1));
    c.add("<q>", "von", RuleCatInfo(-1, "4", -1));
    c.add("<q>", "du", RuleCatInfo(-1, "5", -1));
    c.add("<q>", "da la", RuleCatInfo(-1, "6", -1));
    c.finish();
    // Single rules of their length stay rules, in the new order.
    EXPECT_EQ((std::vector<std::string>{"a: st . john", "c: van", "b: de la"}), written(c.list("<p>")));
    // A dynamic rule splits the literal rules into two runs.
    EXPECT_EQ((std::vector<std::string>{"2: van", "1: de la", "3: <initial>",
                                        "(SortedPhraseList: 1 tokens, 2 entries)\n", "6: da la"}),
              written(c.list("<q>")));
    EXPECT_EQ("5", categorize(c, "<q>", "du").label);
    EXPECT_EQ("4", categorize(c, "<q>", "von").label);
    EXPECT_EQ("6", categorize(c, "<q>", "da la").label);
    EXPECT_EQ("a", categorize(c, "<p>", "St. John").label);
    EXPECT_FALSE(categorize(c, "<p>", "St John").matched);
}

TEST(Consolidation, TwoTokenPhrasesIgnoringDelimiters) {
    Catalogue c;
    c.add("<org>", "de la", RuleCatInfo(ORGANIZATION, "dl", 1));
    c.add("<org>", "van der", RuleCatInfo(ORGANIZATION, "vd", 2));
    c.add("<org>", "al bin", RuleCatInfo(ORGANIZATION, "ab", 3));
    c.finish();
    EXPECT_EQ("vd", categorize(c, "<org>", "Van-Der").label);
    EXPECT_EQ("ab", categorize(c, "<org>", "al bin").label);
    EXPECT_FALSE(categorize(c, "<org>", "la de").matched);
    EXPECT_FALSE(categorize(c, "<org>", "unknown der").matched);
}

// A table answers from its own rows whatever else the index holds: words of
// other lists below and between its own, and rows whose least id stands in a
// later row and column than the first.
TEST(Consolidation, PhraseTableAnswersOnlyFromItsRows) {
    Catalogue c;
    // Index order: aaron, ben, mr, zed.
    c.add("<other>", "aaron", RuleCatInfo(PERSON, "other", 1));
    c.add("<p>", "mr zed", RuleCatInfo(ORGANIZATION, "mz", 2));
    c.add("<p>", "zed ben", RuleCatInfo(ORGANIZATION, "zb", 3));
    c.finish();
    ASSERT_TRUE(c.list("<p>").rules()[0].getMatcher(0)->isSortedPhraseList());
    EXPECT_EQ("mz", categorize(c, "<p>", "mr zed").label);
    EXPECT_EQ("zb", categorize(c, "<p>", "zed ben").label);
    struct Miss {
        const char* name;
        const char* why;
    } misses[] = {{"aaron zed", "a word of the index below every row"},
                  {"mr aaron", "the same in the second place"},
                  {"ben zed", "a word of the rows in another place"},
                  {"smith ben", "a word the index lacks"},
                  {"zed smith", "the same in the second place"}};
    for (const Miss& m : misses) EXPECT_FALSE(categorize(c, "<p>", m.name).matched) << m.why;
}

// The same phrase twice among others: whichever row the bisection lands on,
// the answer is the first occurrence's, with or without category info.
TEST(Consolidation, RepeatedPhraseAnswersAsItsFirstOccurrence) {
    const char* others[] = {"aa", "bb", "cc", "dd", "ee", "ff", "gg"};
    // "ab" sorts after "aa", "dz" after "dd", "zz" last: the bisection lands
    // on the second row of "ab" and on the first of the others.
    for (const char* dup : {"ab", "dz", "zz"}) {
        for (bool othersHaveInfo : {true, false}) {
            for (bool firstHasInfo : {true, false}) {
                Catalogue c;
                for (int i = 0; i < 7; ++i) {
                    c.add("<l>", others[i], othersHaveInfo ? RuleCatInfo(PERSON, others[i], i) : RuleCatInfo());
                }
                c.add("<l>", dup, firstHasInfo ? RuleCatInfo(PERSON, "first", 1) : RuleCatInfo());
                c.add("<l>", dup, RuleCatInfo(ORGANIZATION, "second", 2));
                c.finish();
                const Answer a = categorize(c, "<l>", dup);
                ASSERT_TRUE(a.matched);
                EXPECT_EQ(firstHasInfo ? "first" : "", a.label) << dup << othersHaveInfo;
                EXPECT_EQ(firstHasInfo ? PERSON : -1, a.category);
                EXPECT_EQ(firstHasInfo ? 1 : -1, a.score);
                EXPECT_EQ(othersHaveInfo ? "cc" : "", categorize(c, "<l>", "cc").label);
            }
        }
    }
}

TEST(RuleListEdits, RemoveByLabelOrBodyAndClear) {
    Catalogue c;
    c.add("<l>", "smith", RuleCatInfo(PERSON, "x", 1));
    c.add("<l>", "jones", RuleCatInfo(PERSON, "x", 2));
    c.add("<l>", "smith", RuleCatInfo(PERSON, "y", 3));
    c.add("<l>", "smith <word>+", RuleCatInfo(PERSON, "", 4));
    c.add("<l>", "brown", RuleCatInfo());
    RuleList& l = c.list("<l>");

    // A labelled rule removes every rule of its label, whatever the body.
    BasicTokenSequence body("anything", true, nullptr);
    Rule byLabel(body, RuleCatInfo(-1, "x", -1), c.map);
    l.removeRule(byLabel);
    byLabel.deleteChildren();
    EXPECT_EQ((std::vector<std::string>{"y: smith == PERSON,3", "smith <word>+ == PERSON,4", "brown"}), written(l));

    // An unlabelled rule removes every rule of its body, labelled or not.
    BasicTokenSequence smith("smith", true, nullptr);
    Rule byBody(smith, RuleCatInfo(BOTH, "", 9), c.map);
    l.removeRule(byBody);
    byBody.deleteChildren();
    EXPECT_EQ((std::vector<std::string>{"smith <word>+ == PERSON,4", "brown"}), written(l));

    // Removing with a copy of a rule of the list leaves its matchers to the copy.
    const Rule copy = l.rules()[1];
    l.removeRule(copy);
    EXPECT_EQ((std::vector<std::string>{"smith <word>+ == PERSON,4"}), written(l));
    EXPECT_EQ("brown", copy.getBodyText());
    Rule(copy).deleteChildren();

    l.clear();
    EXPECT_TRUE(l.isEmpty());
}

TEST(RuleListResults, EveryRuleOrEveryRowMustAnswer) {
    struct Case {
        std::vector<std::pair<std::string, RuleCatInfo>> rules;
        bool expected;
    };
    const RuleCatInfo full(PERSON, "l", 5);
    const std::vector<Case> cases = {
        {{{"mr", full}, {"mrs", RuleCatInfo(ORGANIZATION, "m", 0)}}, true},  // consolidated, every row complete
        {{{"mr", full}, {"mrs", RuleCatInfo(PERSON, "", 5)}}, false},        // a row without label
        {{{"mr", full}, {"mrs", RuleCatInfo(PERSON, "l", -1)}}, false},      // a row without score
        {{{"mr", full}, {"<word> <word>", RuleCatInfo(-1, "w", 3)}}, false},
        {{{"mr", full}, {"<word> <word>", full}}, true},
    };
    for (const Case& k : cases) {
        Catalogue c;
        for (const auto& r : k.rules) c.add("<main>", r.first, r.second);
        c.finish();
        EXPECT_EQ(k.expected, c.list("<main>").alwaysReturnsResults()) << k.rules[1].first;
    }
}

TEST(RuleListCompletion, EmptyListsAreRefused) {
    Catalogue c;
    c.add("<main>", "<other> smith", RuleCatInfo());
    EXPECT_EQ("QLMS052E <other>", finishError(c));
}

TEST(RuleListCompletion, ListsThatAskThemselvesForTheSameRangeAreRefused) {
    struct Case {
        std::vector<std::pair<std::string, std::string>> rules;  // list, body
        std::string error;
    };
    const std::vector<Case> cases = {
        {{{"<loop>", "<loop> *"}}, "QLMS052E <loop>"},
        {{{"<loop>", "x"}, {"<loop>", "* <loop>+"}}, "QLMS052E <loop>"},
        {{{"<a>", "x"}, {"<a>", "<b>"}, {"<b>", "y"}, {"<b>", "<a>"}}, "QLMS052E <a>"},
        // Through a list that may match nothing.
        {{{"<a>", "x"}, {"<a>", "<opt> <b>"}, {"<opt>", "*"}, {"<b>", "y"}, {"<b>", "<a>"}}, "QLMS052E <a>"},
        // Every list of the cycle refers on from its first rule: computing
        // the lengths would never end.
        {{{"<a>", "<b> x"}, {"<b>", "<a> y"}}, "QLMS052E <a>"},
        {{{"<a>", "<a> x"}}, "QLMS052E <a>"},
        // Recurring after taking a token is fine.
        {{{"<l>", "a a"}, {"<l>", "<l> b"}}, ""},
        {{{"<a>", "<b> x"}, {"<b>", "y"}, {"<b>", "z <a>"}}, ""},
        {{{"<a>", "x"}, {"<a>", "x <a>+"}}, ""},
    };
    for (const Case& k : cases) {
        Catalogue c;
        for (const auto& r : k.rules) c.add(r.first, r.second);
        EXPECT_EQ(k.error, finishError(c)) << k.rules[0].second;
    }
}

TEST(RuleListCompletion, ListsReachedAgainKeepUsableLengths) {
    // '<l>': 'a a' then '<l> b'. The second rule reads <l> as its first rule
    // left it, so 'a a b' matches and nothing recurses without end.
    Catalogue c;
    c.add("<l>", "a a");
    c.add("<l>", "<l> b");
    c.finish();
    EXPECT_TRUE(categorize(c, "<l>", "a a b").matched);
    EXPECT_TRUE(categorize(c, "<l>", "a a").matched);
    EXPECT_FALSE(categorize(c, "<l>", "a b").matched);

    // '<a>' reaches itself through the second rule of '<b>' while its own
    // first rule is being computed; its lengths are then computed afresh, so
    // '<b>' learns that 'z <a>' takes two to four tokens.
    Catalogue d;
    d.add("<a>", "<b> x");
    d.add("<b>", "y");
    d.add("<b>", "z <a>");
    d.finish();
    EXPECT_EQ(3, d.list("<b>").rules()[1].getMinMatchLength());
    EXPECT_TRUE(categorize(d, "<a>", "y x").matched);
    EXPECT_TRUE(categorize(d, "<a>", "z y x x").matched);
    EXPECT_FALSE(categorize(d, "<a>", "z y x").matched);
}

TEST(CompareRulesTest, DelimiterCareThenLengthThenIds) {
    Catalogue c;
    c.add("<l>", "b", RuleCatInfo());
    c.add("<l>", "a", RuleCatInfo());
    c.add("<l>", "a b", RuleCatInfo());
    c.add("<l>", "- a", RuleCatInfo());
    c.index.initializeFromSet({"-", "a", "b"});
    const std::vector<Rule>& r = c.list("<l>").rules();
    for (const Rule& rule : r) const_cast<Rule&>(rule).calcCachedValues(c.index);
    EXPECT_TRUE(compareRules(r[3], r[1]));  // cares about delimiters first
    EXPECT_FALSE(compareRules(r[1], r[3]));
    EXPECT_TRUE(compareRules(r[1], r[2]));  // shorter first
    EXPECT_TRUE(compareRules(r[1], r[0]));  // then by ids
    EXPECT_FALSE(compareRules(r[0], r[1]));
    EXPECT_FALSE(compareRules(r[1], r[1]));
}

}  // namespace
