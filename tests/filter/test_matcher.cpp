/*
 * Tests the basic filter matchers: the one-token attribute matchers of the Catalogue, literal and
 * prefix/suffix matchers, the wildcard, the repeating and optional wrappers, and
 * Matcher::createFromString, which turns a rule-file token into a matcher. The helper text renders
 * a matcher as writeToOstream writes it. The helper onToken tries a matcher on a sequence made of
 * one token. Beyond acceptance, the tests check length bounds, sharing, interest in delimiter
 * tokens, and which children deleteChildren frees.
 */
#include "filter/Matcher.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "filter/RuleList.h"
#include "filter/TokenIndex.h"
#include "filter/TokenSequence.h"
#include "filter/filter_test_util.h"
#include "runtime/pxexcept.h"

using namespace onomix::sievra;

namespace {

std::string text(const Matcher& m) {
    std::ostringstream out;
    m.writeToOstream(out);
    return out.str();
}

// Passed as the callback to every matches call; no test reads what it records.
filtertest::Recorder noEvents;

// Whether the matcher accepts the one name token.
bool onToken(const Matcher& m, const char* token) {
    // The sequence has no token index. The count check catches a token text that splits into
    // several tokens, where [0,1) would test only its first part.
    BasicTokenSequence s(token, false, nullptr);
    EXPECT_EQ(1, s.tokenCount()) << token;
    return m.matches(s, 0, 1, noEvents);
}

struct AttributeCase {
    const char* matcher;
    const char* token;
    bool expected;
};

// gtest prints parameters with this, so a failing instance names its matcher and token.
void PrintTo(const AttributeCase& c, std::ostream* out) { *out << c.matcher << " on " << c.token; }

class AttributeMatchers : public ::testing::TestWithParam<AttributeCase> {};

// Each instance builds its own Catalogue and adds two attribute matchers that are not in the
// default set. The catalogue's destructor deletes them with the rest.
TEST_P(AttributeMatchers, OneTokenTests) {
    filtertest::Catalogue c;
    c.map["<has-digit>"] = new DigitsMatcher;
    c.map["<all-consonants>"] = new ConsonantsMatcher(3);
    const AttributeCase& a = GetParam();
    EXPECT_EQ(a.expected, onToken(c[a.matcher], a.token)) << a.matcher << " on " << a.token;
}

// '<word>' takes digits and ',' but not one letter or '&'. '<all-consonants>' with 3 refuses the
// two-letter 'mc'. '<number>' needs only digits, while '<has-digit>' needs one digit. '-' is a
// delimiter and not punctuation, and '&' is the reverse.
INSTANTIATE_TEST_SUITE_P(
    Cases, AttributeMatchers,
    ::testing::Values(AttributeCase{"<word>", "12", true}, AttributeCase{"<word>", ",", true},
                      AttributeCase{"<word>", "smith", true}, AttributeCase{"<word>", "j", false},
                      AttributeCase{"<word>", "&", false}, AttributeCase{"<all-consonants>", "mcd", true},
                      AttributeCase{"<all-consonants>", "str", true}, AttributeCase{"<all-consonants>", "mc", false},
                      AttributeCase{"<all-consonants>", "xyz", false}, AttributeCase{"<number>", "2020", true},
                      AttributeCase{"<number>", "3m", false}, AttributeCase{"<has-digit>", "2020", true},
                      AttributeCase{"<has-digit>", "3m", true}, AttributeCase{"<has-digit>", "mm", false},
                      AttributeCase{"<punctuation>", "&", true}, AttributeCase{"<punctuation>", "+", true},
                      AttributeCase{"<punctuation>", "-", false}, AttributeCase{"<delimiter>", "-", true},
                      AttributeCase{"<delimiter>", "&", false}, AttributeCase{"<initial>", "j", true},
                      AttributeCase{"<initial>", "jr", false}, AttributeCase{"<any>", ",", true},
                      AttributeCase{"<any>", "&", true}, AttributeCase{"<any>", "smith", true}));

// Empty and two-token ranges are refused. Each of these matchers reports lengths of 1 to 1, is
// shared and dynamic, and writes its catalogue name.
TEST(AttributeMatcherRanges, OnlyOneTokenRangesMatch) {
    filtertest::Catalogue c;
    BasicTokenSequence s("j smith", false, nullptr);
    for (const char* name : {"<initial>", "<word>", "<any>"}) {
        const Matcher& m = c[name];
        EXPECT_FALSE(m.matches(s, 0, 0, noEvents)) << name;
        EXPECT_FALSE(m.matches(s, 0, 2, noEvents)) << name;
        EXPECT_EQ(1, m.getMinMatchLength());
        EXPECT_EQ(1, m.getMaxMatchLength());
        EXPECT_TRUE(m.isShared());
        EXPECT_TRUE(m.isDynamic());
        EXPECT_EQ(name, text(m));
    }
    // Of the two asked, only the delimiter matcher wants delimiter tokens passed to it.
    EXPECT_TRUE(c["<delimiter>"].caresAboutDelimiters());
    EXPECT_FALSE(c["<word>"].caresAboutDelimiters());
    std::ostringstream dump;
    // An attribute matcher dumps its class name indented by four spaces.
    c["<word>"].dumpContents(dump);
    EXPECT_EQ("    AttributeMatcher", dump.str());
}

// Matching ignores case ('Co' matches 'co') but needs the whole token, so 'corp' and 'c' fail.
TEST(StringMatcherTest, MatchesItsTextAndLearnsItsId) {
    StringMatcher co("co");
    EXPECT_TRUE(onToken(co, "Co"));
    EXPECT_FALSE(onToken(co, "corp"));
    EXPECT_FALSE(onToken(co, "c"));
    EXPECT_FALSE(co.isDynamic());
    EXPECT_FALSE(co.isShared());
    EXPECT_FALSE(co.caresAboutDelimiters());
    // The id stays -1 until calcCachedValues looks the text up in an index.
    EXPECT_EQ(-1, co.getTokenID());
    TokenIndex index;
    index.initializeFromSet({"and", "co", "inc"});
    co.calcCachedValues(index);
    // 'co' gets id 1 in this index, after 'and'.
    EXPECT_EQ(1, co.getTokenID());
    StringMatcher unknown("ltd");
    unknown.calcCachedValues(index);
    // A text missing from the index keeps -1.
    EXPECT_EQ(-1, unknown.getTokenID());
    // A delimiter literal must see delimiter tokens.
    EXPECT_TRUE(StringMatcher("-").caresAboutDelimiters());
    EXPECT_EQ("co", text(co));
}

// The prefix and suffix may share letters: 'aba' matches 'ab*ba' with its middle 'b' counted in
// both. 'ab' fails because it does not end in 'ba'. An empty side is written as the bare star.
TEST(PrefixSuffixMatcherTest, PrefixAndSuffixMayOverlap) {
    PrefixSuffixMatcher mc("mc", "");
    PrefixSuffixMatcher son("", "son");
    PrefixSuffixMatcher abba("ab", "ba");
    EXPECT_TRUE(onToken(mc, "mc"));
    EXPECT_TRUE(onToken(mc, "McDonald"));
    EXPECT_FALSE(onToken(mc, "mac"));
    EXPECT_TRUE(onToken(son, "son"));
    EXPECT_TRUE(onToken(son, "johnson"));
    EXPECT_FALSE(onToken(son, "sony"));
    EXPECT_TRUE(onToken(abba, "aba"));
    EXPECT_FALSE(onToken(abba, "ab"));
    EXPECT_EQ("mc*", text(mc));
    EXPECT_EQ("*son", text(son));
    EXPECT_EQ("ab*ba", text(abba));
}

// Any range matches, including an empty one, and there is no upper length.
TEST(WildcardMatcherTest, AnyRange) {
    WildcardMatcher star;
    BasicTokenSequence s("a b c", false, nullptr);
    EXPECT_TRUE(star.matches(s, 0, 0, noEvents));
    EXPECT_TRUE(star.matches(s, 0, 3, noEvents));
    EXPECT_EQ(0, star.getMinMatchLength());
    EXPECT_EQ(NO_LIMIT, star.getMaxMatchLength());
    EXPECT_EQ("*", text(star));
}

// A repeat of '<word>' accepts a range only if every token in it is a word, so '&' breaks it. The
// empty range is still accepted even though the minimum length is 1.
TEST(RepeatingMatcherTest, OneTokenChildCoversEveryToken) {
    filtertest::Catalogue c;
    RepeatingMatcher words(&c["<word>"]);
    BasicTokenSequence three("smith jones brown", false, nullptr);
    BasicTokenSequence amp("smith & jones", false, nullptr);
    EXPECT_TRUE(words.matches(three, 0, 3, noEvents));
    EXPECT_FALSE(words.matches(amp, 0, 3, noEvents));
    EXPECT_TRUE(words.matches(amp, 0, 0, noEvents));
    EXPECT_EQ(1, words.getMinMatchLength());
    EXPECT_EQ(NO_LIMIT, words.getMaxMatchLength());
    EXPECT_EQ("<word>+", text(words));
    // deleteChildren leaves a shared child alone, so the catalogue's '<word>' stays valid until
    // the catalogue's destructor frees it.
    words.deleteChildren();  // a shared child stays
    EXPECT_EQ("<word>", text(c["<word>"]));
}

TEST(RepeatingMatcherTest, LongerChildSplitsLongestFirst) {
    // Accepts [0,2), [0,1), [1,2), [2,4) and [3,4); asked about longest
    // first pieces before shorter ones.
    filtertest::Probe probe(1, 2, {{0, 2}, {0, 1}, {1, 2}, {2, 4}, {3, 4}});
    // The probe is shared, so the repeat never frees it.
    RepeatingMatcher rep(&probe);
    BasicTokenSequence s("a b c d", false, nullptr);
    EXPECT_TRUE(rep.matches(s, 0, 4, noEvents));
    ASSERT_GE(probe.asked.size(), 2u);
    // The longest first piece, [0,2), is tried first; once [2,4) covers the rest, no shorter split
    // is asked.
    EXPECT_EQ(std::make_pair(0, 2), probe.asked[0]);
    EXPECT_EQ(std::make_pair(2, 4), probe.asked[1]);

    // [1,2) then [2,3) fails; a range no split covers is refused.
    probe.asked.clear();
    EXPECT_FALSE(rep.matches(s, 1, 3, noEvents));
    // For [1,3) the probe refuses the whole range, accepts [1,2) and then refuses [2,3). No other
    // split is asked after that.
    EXPECT_EQ((std::vector<std::pair<int, int>>{{1, 3}, {1, 2}, {2, 3}}), probe.asked);
}

// The optional wrapper accepts the empty range or whatever its child accepts; its length bounds
// are 0 to the child's maximum.
TEST(OptionalMatcherTest, EmptyRangeOrTheChild) {
    filtertest::Catalogue c;
    OptionalMatcher opt(&c["<initial>"]);
    BasicTokenSequence s("j smith", false, nullptr);
    EXPECT_TRUE(opt.matches(s, 1, 1, noEvents));
    EXPECT_TRUE(opt.matches(s, 0, 1, noEvents));
    EXPECT_FALSE(opt.matches(s, 1, 2, noEvents));
    EXPECT_EQ(0, opt.getMinMatchLength());
    EXPECT_EQ(1, opt.getMaxMatchLength());
    EXPECT_EQ("[<initial>]", text(opt));
    // An owned child is released with it.
    OptionalMatcher owned(new StringMatcher("mc"));
    EXPECT_TRUE(onToken(owned, "mc"));
    // A literal is not shared, so deleteChildren frees the StringMatcher passed in with new.
    owned.deleteChildren();
}

// A bracketed name returns the catalogue's own matcher, and '+' wraps that same entry in a
// RepeatingMatcher. The caller owns any matcher that is made new, hence the unique_ptr.
TEST(CreateFromString, EveryTokenForm) {
    filtertest::Catalogue c;
    MatcherMap& map = c.map;

    Matcher* word = Matcher::createFromString("<word>", map);
    EXPECT_EQ(&c["<word>"], word);

    std::unique_ptr<Matcher> rep(Matcher::createFromString("<word>+", map));
    ASSERT_NE(nullptr, dynamic_cast<RepeatingMatcher*>(rep.get()));
    EXPECT_EQ(&c["<word>"], static_cast<RepeatingMatcher*>(rep.get())->child());

    // A list referred to before it exists is made, empty, in the catalogue.
    Matcher* x = Matcher::createFromString("<x>", map);
    ASSERT_NE(nullptr, dynamic_cast<RuleList*>(x));
    EXPECT_TRUE(static_cast<RuleList*>(x)->isEmpty());
    EXPECT_EQ(x, map.at("<x>"));
    // A second request returns the same list; the catalogue owns it, so it is not put in a
    // unique_ptr.
    EXPECT_EQ(x, Matcher::createFromString("<x>", map));

    std::unique_ptr<Matcher> ps(Matcher::createFromString("ab*cd", map));
    ASSERT_NE(nullptr, dynamic_cast<PrefixSuffixMatcher*>(ps.get()));
    EXPECT_EQ("ab*cd", text(*ps));
    std::unique_ptr<Matcher> star(Matcher::createFromString("*", map));
    EXPECT_NE(nullptr, dynamic_cast<WildcardMatcher*>(star.get()));
    std::unique_ptr<Matcher> lit(Matcher::createFromString("smith", map));
    EXPECT_NE(nullptr, dynamic_cast<StringMatcher*>(lit.get()));

    // A token with two stars throws onomix::Exception; its text carries a message code, and its
    // level is 1.
    try {
        Matcher::createFromString("a*b*c", map);
        FAIL() << "two stars accepted";
    } catch (const onomix::Exception& e) {
        EXPECT_STREQ("QLMS052E two *s in same token: a*b*c", e.what());
        EXPECT_EQ(1, e.level());
    }
}

}  // namespace
