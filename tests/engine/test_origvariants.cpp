#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/OrigVariants.h"
#include "runtime/ustring.h"
#include "runtime/zylio.h"
#include "test_ref_util.h"

using onomix::ustring;
using onomix::questor::OrigVariants;

namespace {

// Escaped form of a word, as the table keys and score() take it.
std::string esc(const char* word) { return ustring(word).uhex(); }

// What the fixture's lines mean, checked against a loaded table.
void expectFixtureGroups(const OrigVariants& v) {
    EXPECT_EQ(v.groupCount(), 6);
    // Two groups hold 國 and 国 for culture 3: the later one (0.7) decides.
    EXPECT_EQ(v.score(esc("國"), esc("国"), 3), 0.7);
    EXPECT_EQ(v.score(esc("国"), esc("國"), 20), 0.9);
    EXPECT_EQ(v.score(esc("國"), esc("国"), 5), 0.0);
    // "A" is culture 0 only.
    EXPECT_EQ(v.score(esc("學"), esc("学"), 0), 0.8);
    EXPECT_EQ(v.score(esc("學"), esc("学"), 3), 0.0);
    // A trailing ':' adds no culture and no word.
    EXPECT_EQ(v.score(esc("竜"), esc("龙"), 15), 0.6);
    EXPECT_EQ(v.score(esc("龍"), esc("龙"), 3), 0.6);
    EXPECT_EQ(v.group(3).cultureSet, (1ULL << 15) | (1ULL << 3));
    EXPECT_EQ(v.score(esc("甲"), esc("乙"), 17), 0.4);
    EXPECT_EQ(v.score(esc("甲"), "", 17), 0.0);
    // An empty culture field matches no culture.
    EXPECT_EQ(v.group(4).cultureSet, 0u);
    for (int c : {0, 3, 60}) EXPECT_EQ(v.score(esc("一"), esc("壹"), c), 0.0) << c;
}

}  // namespace

TEST(OrigVariantsTest, LoadsTheFixture) {
    OrigVariants v;
    v.load(reftest::fixture("orig_variants.txt"));
    expectFixtureGroups(v);
}

TEST(OrigVariantsTest, CrlfFileReadsLikeTheLfFile) {
    OrigVariants v;
    v.load(reftest::fixture("orig_variants_crlf.txt"));
    expectFixtureGroups(v);
    // The carriage return is no part of the last word of a line.
    EXPECT_EQ(v.score(esc("一"), esc("壹"), 0), 0.0);
    EXPECT_EQ(v.score(esc("壹"), esc("壹\r"), 0), 0.0);
    EXPECT_EQ(v.group(4).groupScore, 0.5);
}

TEST(OrigVariantsTest, ScrambledFileReadsLikeThePlainFile) {
    std::string path = reftest::scratch("orig.scr");
    ASSERT_TRUE(onomix::io::writeScrambledFile(path.c_str(), reftest::readFile(reftest::fixture("orig_variants.txt"))));
    OrigVariants v;
    v.load(path);
    expectFixtureGroups(v);
}

TEST(OrigVariantsTest, EqualWordsScoreOneEvenWhenUnknown) {
    OrigVariants v;
    EXPECT_EQ(v.score(esc("字"), esc("字"), 3), 1.0);
    EXPECT_EQ(v.score("", "", 3), 1.0);
    EXPECT_EQ(v.score(esc("字"), esc("子"), 3), OrigVariants::DefaultNonVariantScore);
    EXPECT_EQ(OrigVariants::DefaultOOPSFactor, 0.86);
}

TEST(OrigVariantsTest, AddFilesRepeatedWordsOnceAndCulturesModulo64) {
    OrigVariants v;
    v.add({"字", "子", "字"}, {3, 67}, 0.5);
    EXPECT_EQ(v.groupCount(), 1);
    EXPECT_EQ(v.score(esc("字"), esc("子"), 3), 0.5);
    EXPECT_EQ(v.score(esc("字"), esc("子"), 67), 0.5);  // same bit as 3
    EXPECT_EQ(v.group(0).cultureSet, 1ULL << 3);
    // A negative number maps onto a bit without undefined shifts.
    v.add({"甲", "乙"}, {-1}, 0.3);
    EXPECT_EQ(v.group(1).cultureSet, 1ULL << 63);
    EXPECT_EQ(v.score(esc("甲"), esc("乙"), -1), 0.3);
    EXPECT_EQ(v.score(esc("甲"), esc("乙"), 0), 0.0);
}

TEST(OrigVariantsTest, BadLinesFailAndKeepEarlierGroups) {
    struct Case {
        const char* line;
        const char* error;
    };
    const Case cases[] = {
        {"1.5,甲:乙,3", "QLMH012E 1.5,甲:乙,3"},
        {"x,甲:乙,3", "QLMH012E x,甲:乙,3"},
        {"0.5,甲,3", "QLMH064E 0.5,甲,3"},
        {"0.5,甲:,3", "QLMH064E 0.5,甲:,3"},
        {"0.5,甲:乙,21", "QLMH015E 0.5,甲:乙,21"},
        {"0.5,甲:乙,3::4", "QLMH015E 0.5,甲:乙,3::4"},
        {"0.5,甲:乙,3\r", ""},  // a CRLF line end is no error
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::string path = reftest::writeFile("bad.txt", std::string("0.8,國:国,3\n") + c.line + "\n0.5,學:学,3\n");
        OrigVariants v;
        int level = 0;
        EXPECT_EQ(reftest::errorOf([&] { v.load(path); }, nullptr, nullptr, &level), c.error);
        EXPECT_EQ(v.score(esc("國"), esc("国"), 3), 0.8);
        if (*c.error) {
            EXPECT_EQ(level, 2);
            EXPECT_EQ(v.groupCount(), 1);
        } else {
            EXPECT_EQ(v.groupCount(), 3);
        }
    }
    OrigVariants v;
    std::string missing = reftest::fixture("missing_orig.txt");
    int level = 0;
    EXPECT_EQ(reftest::errorOf([&] { v.load(missing); }, nullptr, nullptr, &level), "QLMH002E " + missing);
    EXPECT_EQ(level, 1);
    std::string dir = std::string(ONOMIX_TEST_DATA) + "/engine";
    EXPECT_EQ(reftest::errorOf([&] { v.load(dir); }), "QLMH002E " + dir);
    EXPECT_EQ(v.groupCount(), 0);
}
