// Jaro and Jaro-Winkler in integers on the scale 0..1000.

#include <gtest/gtest.h>

#include <string>

#include "engine/jaro.h"
#include "engine/jarowinkler.h"

namespace {

struct JaroCase {
    const char* a;
    const char* b;
    int jaro;
    int jaroWinkler;
};

int jaroOf(const std::string& a, const std::string& b) {
    Jaro j;
    return j.diff(a.data(), a.size(), b.data(), b.size());
}

int jaroWinklerOf(const std::string& a, const std::string& b) {
    JaroWinkler j;
    return j.diff(a.data(), a.size(), b.data(), b.size());
}

TEST(JaroTest, KnownPairs) {
    const JaroCase cases[] = {
        // Transposed pair found in the second pass, one transposition.
        {"MARTHA", "MARHTA", 944, 960},
        // A proper prefix: only the first pass, 333333 + 333333 + 3 x 333333 / 5.
        {"JON", "JONES", 866, 906},
        {"JONES", "JON", 866, 906},
        // Radius 0 below four bytes: B and C are never matched out of place.
        {"ABC", "ACB", 555, 599},
        {"AB", "BA", 0, 0},
        {"JOHN", "JOHN", 1000, 1000},
        {"A", "A", 1000, 1000},
        {"A", "B", 0, 0},
        // 4 x 333333 / 5 + 4 x 333333 / 8 + 333333, truncated term by term.
        {"DIXON", "DICKSONX", 766, 812},
        // Six common leading bytes, but only four raise the score.
        {"ABCDEFGH", "ABCDEFXY", 833, 899},
    };
    for (const JaroCase& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        EXPECT_EQ(c.jaro, jaroOf(c.a, c.b));
        EXPECT_EQ(c.jaroWinkler, jaroWinklerOf(c.a, c.b));
    }
}

TEST(JaroTest, StateOfTheLastDiff) {
    Jaro j;
    EXPECT_EQ(944, j.diff("MARTHA", 6, "MARHTA", 6));
    EXPECT_EQ(3, j.prefixLength());
    EXPECT_EQ(1, j.transpositions());
    EXPECT_EQ(6u, j.commonCharacters());
    EXPECT_EQ(3u, j.searchRadius());
    EXPECT_EQ(944, j.score());
}

TEST(JaroTest, RadiusFromLength) {
    // 1-3 bytes: 0; 4-5: 2; 6-7: 3.
    const struct {
        const char* s;
        unsigned radius;
    } cases[] = {{"A", 0}, {"AB", 0}, {"ABC", 0}, {"ABCD", 2}, {"ABCDE", 2}, {"ABCDEF", 3}, {"ABCDEFG", 3}};
    for (const auto& c : cases) {
        Jaro j;
        std::string s(c.s);
        std::string t = s + "XYZXYZXYZ";
        j.diff(s.data(), s.size(), t.data(), t.size());
        EXPECT_EQ(c.radius, j.searchRadius()) << c.s;
    }
}

TEST(JaroTest, EmptyOrNullGivesZeroEvenAfterAHighScore) {
    Jaro j;
    JaroWinkler jw;
    EXPECT_EQ(1000, j.diff("JOHN", 4, "JOHN", 4));
    EXPECT_EQ(1000, jw.diff("JOHN", 4, "JOHN", 4));
    EXPECT_EQ(0, j.diff("JOHN", 4, "", 0));
    EXPECT_EQ(0, j.score());
    EXPECT_EQ(0, j.prefixLength());
    EXPECT_EQ(0, jw.diff("", 0, "JOHN", 4));
    EXPECT_EQ(1000, jw.diff("JOHN", 4, "JOHN", 4));
    EXPECT_EQ(0, jw.diff(nullptr, 4, "JOHN", 4));
    EXPECT_EQ(0, jw.diff("JOHN", 4, nullptr, 4));
    EXPECT_EQ(0, jw.score());
}

TEST(JaroTest, LongStringsAreComparedByTheirFirst256Bytes) {
    // Past 256 bytes the flag arrays end: the rest is not looked at, and the
    // address checker sees no access past them.
    const std::string a(300, 'A');
    const std::string b = std::string(256, 'A') + std::string(100, 'B');
    EXPECT_EQ(1000, jaroOf(a, b));
    EXPECT_EQ(1000, jaroWinklerOf(b, a));
    const std::string c = std::string(255, 'A') + "C" + std::string(44, 'A');
    EXPECT_LT(jaroOf(a, c), 1000);
    EXPECT_GT(jaroOf(a, c), 990);
}

TEST(JaroTest, Settings) {
    Jaro j;
    EXPECT_EQ(0, j.getCommonRangeRadiusAdjustment());
    EXPECT_FALSE(j.isCommonCharacterRangeLongerString());

    // From the longer string AB against BAXX gets radius 2: both letters
    // match out of place, one transposition:
    // 333333 x 2/2 + 333333 x 2/4 + 333333 x 1/2 = 666665.
    EXPECT_EQ(0, j.diff("AB", 2, "BAXX", 4));
    EXPECT_EQ(&j, &j.setCommonCharacterRangeLongerString(true));
    EXPECT_TRUE(j.isCommonCharacterRangeLongerString());
    EXPECT_EQ(666, j.diff("AB", 2, "BAXX", 4));

    // A negative adjustment stops at radius 0 instead of wrapping: MARTHA
    // then matches only M, A, R and the last A in place.
    Jaro k;
    EXPECT_EQ(&k, &k.setCommonRangeRadiusAdjustment(-10));
    EXPECT_EQ(-10, k.getCommonRangeRadiusAdjustment());
    EXPECT_EQ(777, k.diff("MARTHA", 6, "MARHTA", 6));
    EXPECT_EQ(0u, k.searchRadius());

    // A positive one widens the search: radius 0 + 1 for ABC lets B and C
    // find each other (m = 3, t = 1).
    Jaro w;
    w.setCommonRangeRadiusAdjustment(1);
    EXPECT_EQ(888, w.diff("ABC", 3, "ACB", 3));
}

TEST(JaroTest, CopyTakesTheSettingsNotTheState) {
    Jaro j;
    j.setCommonRangeRadiusAdjustment(-10).setCommonCharacterRangeLongerString(true);
    j.diff("MARTHA", 6, "MARHTA", 6);
    Jaro copy(j);
    EXPECT_EQ(-10, copy.getCommonRangeRadiusAdjustment());
    EXPECT_TRUE(copy.isCommonCharacterRangeLongerString());
    EXPECT_EQ(0, copy.score());
    Jaro assigned;
    assigned = j;
    EXPECT_EQ(-10, assigned.getCommonRangeRadiusAdjustment());
    EXPECT_EQ(777, assigned.diff("MARTHA", 6, "MARHTA", 6));
}

TEST(JaroWinklerTest, ThroughTheBaseClass) {
    JaroWinkler jw;
    Jaro& base = jw;
    EXPECT_EQ(960, base.diff("MARTHA", 6, "MARHTA", 6));
    // No prefix, no boost, also for a high Jaro score.
    EXPECT_EQ(jaroOf("XMARTHA", "YMARTHA"), jaroWinklerOf("XMARTHA", "YMARTHA"));
}

}  // namespace
