/*
 * Tests KDXMatcher, which accepts a one-token range when the name-data counts for that token are
 * above a threshold, read according to its mode. Most cases point the name-data library at the
 * small fixture image through useFixtureNameData before building a KDX, because the library reads
 * that setting once per process. The overflow case builds its own image and reads it from memory.
 * CountingSequence wraps a BasicTokenSequence and counts the count questions that reach it, which
 * shows which ranges cause a look-up at all. Every matches call passes the shared Recorder, and
 * its events are never checked.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <sstream>
#include <string>

#include "culture/KDX.h"
#include "filter/Matcher.h"
#include "filter/TokenSequence.h"
#include "filter/filter_fixture.h"
#include "filter/filter_test_util.h"
#include "kordex/ImageBuilder.h"

using namespace onomix::sievra;
using onomix::kdx::KDX;

namespace {

// Passed as the callback to every matches call; no test reads what it records.
filtertest::Recorder noEvents;

// A sequence that counts the name-data questions it passes on.
class CountingSequence : public TokenSequence {
public:
    // Only a reference to the inner sequence is held, so the inner sequence must outlive this
    // wrapper.
    explicit CountingSequence(BasicTokenSequence& inner) : TokenSequence(inner.tokenCount(), false), inner_(inner) {}
    const char* getToken(int pos) const override { return inner_.getToken(pos); }
    int getTokenID(int pos) const override { return inner_.getTokenID(pos); }
    // A question is counted before it is passed on, so questions counts calls reaching the
    // sequence, not reads of the name data.
    int getGnCount(int pos, const KDX& k) override {
        ++questions;
        return inner_.getGnCount(pos, k);
    }
    int getSnCount(int pos, const KDX& k) override {
        ++questions;
        return inner_.getSnCount(pos, k);
    }
    int questions = 0;

private:
    BasicTokenSequence& inner_;
};

// One row: the mode, the threshold the count must be above, the token text and whether the matcher
// should accept it.
struct Case {
    KDXMatcher::Mode mode;
    int threshold;
    const char* token;
    bool expected;
};

// The threshold is strict: a given count of exactly 10 fails at 10. In the dominant modes the two
// counts are added, so 'nineone' sums to 10 and fails at 10. An out-of-range mode refuses even
// 'john' at threshold 0.
TEST(KDXMatcherTest, ThresholdsAreStrict) {
    filtertest::useFixtureNameData();
    KDX nameData;
    const Case cases[] = {
        {KDXMatcher::GIVEN_NAME, 10, "giventen", false},
        {KDXMatcher::GIVEN_NAME, 10, "giveneleven", true},  // 6 + 5 over two countries
        {KDXMatcher::SURNAME, 10, "giveneleven", false},
        {KDXMatcher::EITHER_NAME, 10, "eithername", true},  // given 5, surname 11
        {KDXMatcher::EITHER_NAME, 10, "fiveten", false},    // given 5, surname 10
        {KDXMatcher::GIVEN_NAME_DOMINANT, 10, "sixfive", true},
        {KDXMatcher::GIVEN_NAME_DOMINANT, 10, "fivefive", false},
        {KDXMatcher::GIVEN_NAME_DOMINANT, 10, "nineone", false},  // 10 is not above 10
        {KDXMatcher::SURNAME_DOMINANT, 10, "sixfive", false},
        {KDXMatcher::SURNAME_DOMINANT, 10, "fiveten", true},
        {KDXMatcher::SURNAME_DOMINANT, 500, "surnamefivehundred", true},
        {KDXMatcher::SURNAME, 500, "surnamefivehundred", true},
        {KDXMatcher::SURNAME, 1000, "surnamefivehundred", false},
        {KDXMatcher::GIVEN_NAME, 100, "john", true},
        {KDXMatcher::SURNAME, 100, "john", true},
        {KDXMatcher::SURNAME, 1000, "john", false},
        {KDXMatcher::SURNAME, 1000, "O'Brien", true},  // the apostrophe is skipped in the look-up
        {KDXMatcher::GIVEN_NAME, 10, "nobody", false},
        // One-letter tokens never match, whatever their counts.
        {KDXMatcher::GIVEN_NAME, 10, "j", false},
        {static_cast<KDXMatcher::Mode>(5), 0, "john", false},
    };
    // Each row gets a fresh matcher and a fresh one-token sequence, so counts held by one row's
    // sequence cannot reach the next.
    for (const Case& c : cases) {
        KDXMatcher m(nameData, c.mode, c.threshold);
        BasicTokenSequence s(c.token, false, nullptr);
        // The range [0,1) is the whole single token.
        EXPECT_EQ(c.expected, m.matches(s, 0, 1, noEvents)) << c.token << " mode " << c.mode << " > " << c.threshold;
    }
}

// The given-name matcher refuses '&', the single letter 'j' and the two-token range 'mary ann'
// without asking any count. Only a one-token range that can be a name reaches the sequence.
TEST(KDXMatcherTest, LookUpsOnlyForOneTokenThatCanBeAName) {
    filtertest::useFixtureNameData();
    KDX nameData;
    KDXMatcher gn(nameData, KDXMatcher::GIVEN_NAME, 10);
    KDXMatcher dominant(nameData, KDXMatcher::GIVEN_NAME_DOMINANT, 10);
    BasicTokenSequence tokens("& j mary ann", false, nullptr);
    CountingSequence counting(tokens);
    EXPECT_FALSE(gn.matches(counting, 0, 1, noEvents));
    EXPECT_FALSE(gn.matches(counting, 1, 2, noEvents));
    EXPECT_FALSE(gn.matches(counting, 2, 4, noEvents));
    EXPECT_EQ(0, counting.questions);
    EXPECT_TRUE(gn.matches(counting, 2, 3, noEvents));
    EXPECT_TRUE(dominant.matches(counting, 3, 4, noEvents));
    // Two tokens are accepted, and both counts of each are asked: 2 tokens × 2 counts = 4
    // questions.
    EXPECT_EQ(4, counting.questions);  // both counts of each of the two tokens
    // Both counts of a token come from one look-up and stay with the sequence.
    EXPECT_EQ(40000, tokens.getGnCount(2, nameData));
    EXPECT_EQ(0, tokens.getSnCount(2, nameData));
    // A token absent from the name data gives 0 for both counts, whichever count is asked first.
    BasicTokenSequence absent("nobody", false, nullptr);
    EXPECT_EQ(0, absent.getSnCount(0, nameData));
    EXPECT_EQ(0, absent.getGnCount(0, nameData));
}

// Checks how each mode writes itself as a pattern text: gn, sn or pn; the threshold, which is left
// out at 10; and '!' for the dominant modes.
TEST(KDXMatcherTest, PatternTexts) {
    filtertest::useFixtureNameData();
    KDX nameData;
    const struct {
        KDXMatcher::Mode mode;
        int threshold;
        const char* text;
    } cases[] = {
        {KDXMatcher::GIVEN_NAME, 10, "<gn>"},
        {KDXMatcher::SURNAME_DOMINANT, 500, "<sn500!>"},
        {KDXMatcher::EITHER_NAME, 10, "<pn>"},
        {KDXMatcher::GIVEN_NAME_DOMINANT, 1000, "<gn1000!>"},
        {KDXMatcher::SURNAME, 100, "<sn100>"},
        {static_cast<KDXMatcher::Mode>(7), 10,
         "<??KDXMatcher??"
         ">"},
    };
    for (const auto& c : cases) {
        std::ostringstream out;
        KDXMatcher(nameData, c.mode, c.threshold).writeToOstream(out);
        EXPECT_EQ(c.text, out.str());
    }
}

// Counts near the int range: the dominant tests add the two counts, which
// would not fit an int.
TEST(KDXMatcherTest, HugeCountsDoNotOverflow) {
    // Builds an image in code that holds the one name 'HUGE', counted in 140 countries.
    onomix::kordex::ImageBuilder builder;
    for (int country = 20; country < 160; ++country) {
        onomix::kordex::Counts c;
        // 140 × 16777215 = 2,348,810,100, which is above INT_MAX, so the given-name count stops at
        // INT_MAX.
        c.un = 16777215;                      // 140 countries: the given-name sum stops at the largest int
        // Only countries 20 to 109 get a surname count: 90 × 16777215 = 1,509,949,350, which fits
        // an int.
        c.sn = country < 110 ? 16777215 : 0;  // 90 countries: about 1.5 billion
        builder.add("HUGE", country, c);
    }
    // Read in place: the process keeps the fixture image of the other cases.
    const std::string image = builder.build();
    // KDX reads the built bytes in place, so image must stay alive while nameData is used.
    KDX nameData(image.data());
    BasicTokenSequence s("huge", false, nullptr);
    EXPECT_EQ(INT_MAX, s.getGnCount(0, nameData));
    EXPECT_EQ(90 * 16777215, s.getSnCount(0, nameData));
    // INT_MAX plus about 1.5 billion does not fit an int. The given-dominant test still passes and
    // the surname-dominant test fails, so the sum has not wrapped negative.
    EXPECT_TRUE(KDXMatcher(nameData, KDXMatcher::GIVEN_NAME_DOMINANT, 1000).matches(s, 0, 1, noEvents));
    EXPECT_FALSE(KDXMatcher(nameData, KDXMatcher::SURNAME_DOMINANT, 1000).matches(s, 0, 1, noEvents));
}

}  // namespace
