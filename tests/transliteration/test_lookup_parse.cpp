/*
 * Checks how lookup-list text is parsed into ordered key and value pairs and a fallback
 * transliterator ID. Each test goes through parse, which calls parseLookupListDescription and
 * returns the entries and, when asked, the fallback it wrote. A line reads as key > value with
 * blanks trimmed, and single quotes quote text, a doubled quote standing for one. A malformed line
 * throws QLMT043E even after good lines. The last $$Fallback line wins, no such line leaves Null,
 * and with the fuzzy flag extra spellings follow each key.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "transliteration/TransliteratorRulesFile.h"
#include "xlit_test_util.h"

using onomix::xlit::TransliteratorRulesFile;
using Entries = std::vector<std::pair<std::string, std::string>>;
using xlit_test::errorOf;

namespace {

// The fallback starts as a marker other than Null, so the tests show that the parser itself writes
// Null when the text names no fallback.
Entries parse(const std::string& text, bool fuzzy, std::string* fallback = nullptr) {
    Entries entries;
    std::string fb = "unset";
    TransliteratorRulesFile::parseLookupListDescription(text, fuzzy, entries, fb);
    if (fallback != nullptr) *fallback = fb;
    return entries;
}

struct GoodLine {
    const char* line;
    const char* key;
    const char* value;
};

TEST(LookupParse, EntryLines) {
    const GoodLine cases[] = {
        {"abc > xyz", "abc", "xyz"},     {"  a b   >   c d  ", "a b", "c d"},
        {"'a b' > ' x '", "a b", " x "}, {"'>' > GT", ">", "GT"},
        {"it''s > ITS", "it's", "ITS"},  {"a''''b > X", "a'''b", "X"},
        {"x > y >>", "x", "y"},          {"x >> y", "x", "y"},
        {"x > a>b", "x", "a>b"},         {"x > '>'", "x", ">"},
        {"'a''b' > c", "a'b", "c"},      {"\xe9t\xe9 > ETE", "\xe9t\xe9", "ETE"},
    };
    for (const GoodLine& c : cases) {
        Entries e = parse(std::string(c.line) + "\n", false);
        ASSERT_EQ(1u, e.size()) << c.line;
        EXPECT_EQ(c.key, e[0].first) << c.line;
        EXPECT_EQ(c.value, e[0].second) << c.line;
    }
}

TEST(LookupParse, BadLinesRaiseT043) {
    // The empty case makes "ok > OK" followed by a blank line, so a blank line after an entry is
    // refused, while an empty text alone parses to nothing, as FallbackLines shows.
    const char* cases[] = {"abc", "> X", "X >", "'' > X", "' > X", "a > '", "a > ''", ""};
    for (const char* line : cases) {
        // Each line alone, and also after a good line: nothing is kept silently.
        EXPECT_EQ("QLMT043E ", errorOf([&] { parse(std::string("ok > OK\n") + line + "\n", false); }))
            << "line: [" << line << "]";
    }
}

TEST(LookupParse, FallbackLines) {
    std::string fallback;
    Entries e = parse("A > B\n$$Fallback > Latin-ASCII\nC > D", false, &fallback);
    EXPECT_EQ("Latin-ASCII", fallback);
    EXPECT_EQ((Entries{{"A", "B"}, {"C", "D"}}), e);

    // With two fallback lines, the later one replaces the earlier.
    parse("$$Fallback > Any-Upper\n$$Fallback > Any-Lower\n", false, &fallback);
    EXPECT_EQ("Any-Lower", fallback);

    // Only the exact spelling is the fallback key.
    e = parse("$$fallback > X\n", false, &fallback);
    EXPECT_EQ("Null", fallback);
    EXPECT_EQ((Entries{{"$$fallback", "X"}}), e);

    e = parse("", false, &fallback);
    EXPECT_TRUE(e.empty());
    EXPECT_EQ("Null", fallback);
}

TEST(LookupParse, DuplicatesKeptInOrder) {
    EXPECT_EQ((Entries{{"A", "1"}, {"B", "2"}, {"A", "3"}}), parse("A > 1\nB > 2\nA > 3\n", false));
}

TEST(LookupParse, FuzzyExpansion) {
    // As the expected lists show, a key's leading A is also tried as > and <, and a y before a
    // blank as Y, with the entry's own spelling first.
    EXPECT_EQ((Entries{{"Amy Ali", "AMY ALI"}, {">my Ali", "AMY ALI"}, {"<my Ali", "AMY ALI"}, {"<mY Ali", "AMY ALI"}}),
              parse("Amy Ali > AMY ALI\n", true));
    // The article "Al" is not varied; "y " still is.
    EXPECT_EQ((Entries{{"Aly x", "V"}, {"AlY x", "V"}}), parse("Aly x > V\n", true));
    EXPECT_EQ((Entries{{">Hmd", "AHMAD"}, {"AHmd", "AHMAD"}}), parse("'>Hmd' > AHMAD\n", true));
    EXPECT_EQ((Entries{{"<bn", "IBN"}, {"Abn", "IBN"}}), parse("'<bn' > IBN\n", true));
    EXPECT_EQ((Entries{{"A", "ALIF"}}), parse("A > ALIF\n", true));
    EXPECT_EQ((Entries{{"Hy y z", "W"}, {"HY Y z", "W"}}), parse("Hy y z > W\n", true));
    // Without the fuzzy flag nothing is added.
    EXPECT_EQ((Entries{{"Amy Ali", "AMY ALI"}}), parse("Amy Ali > AMY ALI\n", false));
}

}  // namespace
