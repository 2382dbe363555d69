#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/OrigFullnameScore.h"
#include "engine/OrigVariants.h"
#include "runtime/ustring.h"

using onomix::ustring;
using onomix::questor::escapeCharacters;
using onomix::questor::nextMatrixPattern;
using onomix::questor::origFullnameScore;
using onomix::questor::OrigScoreEnumerationMax;
using onomix::questor::OrigVariants;

namespace {

std::string digits(const std::vector<int>& p) {
    std::string s;
    for (int v : p) s += std::to_string(v) + (p.size() > 9 ? "," : "");
    return s;
}

std::vector<int> identity(int n) {
    std::vector<int> p(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) p[static_cast<size_t>(i)] = i;
    return p;
}

// UTF-8 of one code point.
std::string utf8(unsigned cp) {
    std::string s;
    if (cp < 0x80) {
        s += static_cast<char>(cp);
    } else if (cp < 0x800) {
        s += static_cast<char>(0xC0 | (cp >> 6));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        s += static_cast<char>(0xE0 | (cp >> 12));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | (cp >> 18));
        s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return s;
}

// Query characters start at U+4E00, data characters at U+5E00: no query
// character equals a data character, so only the groups below relate them.
std::string qChar(int i) { return utf8(0x4E00 + static_cast<unsigned>(i)); }
std::string dChar(int j) { return utf8(0x5E00 + static_cast<unsigned>(j)); }

struct Texts {
    std::string q, d;
};

// n query and n data characters; each listed (row, column) pair is a group
// of score 0.5 for culture 3.
Texts relate(OrigVariants& v, int n, const std::vector<std::pair<int, int>>& pairs) {
    for (const auto& p : pairs) v.add({qChar(p.first), dChar(p.second)}, {3}, 0.5);
    Texts t;
    for (int i = 0; i < n; ++i) {
        t.q += qChar(i);
        t.d += dChar(i);
    }
    return t;
}

}  // namespace

TEST(NextMatrixPatternTest, VisitsThreeInCyclicOrder) {
    std::vector<int> p = identity(3);
    std::vector<std::string> seen{digits(p)};
    while (nextMatrixPattern(p)) seen.push_back(digits(p));
    EXPECT_EQ(seen, (std::vector<std::string>{"012", "021", "120", "102", "201", "210"}));
    EXPECT_EQ(digits(p), "210");  // false leaves the last one in place
}

TEST(NextMatrixPatternTest, FourBeginsInCyclicOrder) {
    std::vector<int> p = identity(4);
    std::vector<std::string> seen{digits(p)};
    for (int k = 0; k < 7; ++k) {
        ASSERT_TRUE(nextMatrixPattern(p));
        seen.push_back(digits(p));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"0123", "0132", "0231", "0213", "0312", "0321", "1230", "1203"}));
}

TEST(NextMatrixPatternTest, VisitsEveryArrangementOnce) {
    for (int n = 2; n <= 7; ++n) {
        std::vector<int> p = identity(n);
        std::set<std::vector<int>> seen{p};
        size_t calls = 0;
        while (nextMatrixPattern(p)) {
            ++calls;
            std::vector<int> sorted = p;
            std::sort(sorted.begin(), sorted.end());
            ASSERT_EQ(sorted, identity(n)) << "not an arrangement: " << digits(p);
            ASSERT_TRUE(seen.insert(p).second) << "visited twice: " << digits(p);
        }
        size_t factorial = 1;
        for (int k = 2; k <= n; ++k) factorial *= static_cast<size_t>(k);
        EXPECT_EQ(seen.size(), factorial) << n;
        EXPECT_EQ(calls + 1, factorial) << n;
    }
}

TEST(NextMatrixPatternTest, RefusesWhatIsNoArrangement) {
    const std::vector<std::vector<int>> cases{{}, {0}, {0, 0}, {0, 2}, {1, -1}, {2, 1, 1}};
    for (const auto& c : cases) {
        std::vector<int> p = c;
        EXPECT_FALSE(nextMatrixPattern(p)) << digits(c);
        EXPECT_EQ(p, c);
    }
}

TEST(NextMatrixPatternTest, LongPatternsKeepDistinctValues) {
    // Beyond 32 values a 32-bit set of used values would confuse 1 and 33.
    std::vector<int> p = identity(40);
    ASSERT_TRUE(nextMatrixPattern(p));
    std::vector<int> expected = identity(40);
    std::swap(expected[38], expected[39]);
    EXPECT_EQ(p, expected);
    ASSERT_TRUE(nextMatrixPattern(p));
    // Position 37 takes 38, then 39 and 37 follow in cyclic order after 38.
    expected = identity(40);
    expected[37] = 38;
    expected[38] = 39;
    expected[39] = 37;
    EXPECT_EQ(p, expected);
}

TEST(EscapeCharactersTest, OneEntryPerCodePoint) {
    std::vector<std::string> out{"stale"};
    escapeCharacters("a\xC3\xA9\xE5\x9B\xBD\xF0\xA0\x80\x80", out);  // a, é, 国, U+20000
    EXPECT_EQ(out, (std::vector<std::string>{"a", "\xE9", "\\u56fd", "\\ud840\\udc00"}));
    // Each entry is the escaped form the variant table keys the character by.
    EXPECT_EQ(out[3], ustring("\xF0\xA0\x80\x80").uhex());
    escapeCharacters("", out);
    EXPECT_TRUE(out.empty());
}

class OrigScoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        v.add({"国", "國"}, {3}, 0.8);
        v.add({"华", "華"}, {3}, 0.9);
        v.add({"\xF0\xA0\x80\x80", "\xF0\xA0\x80\x81"}, {3}, 0.7);  // U+20000, U+20001
    }
    double score(const std::string& q, const std::string& d, bool& oops, int culture = 3) {
        oops = true;  // must be reset by every call
        return origFullnameScore(v, culture, q, d, oops);
    }
    OrigVariants v;
};

TEST_F(OrigScoreTest, ScoresOfSmallTexts) {
    struct Case {
        const char* what;
        std::string q, d;
        int culture;
        double score;
        bool oops;
    };
    const std::vector<Case> cases{
        {"in place, 1.0 and 0.8", "王国", "王國", 3, 0.9, false},
        {"equal texts", "王国华", "王国华", 3, 1.0, false},
        {"variants in place", "国华", "國華", 3, 0.85, false},
        {"swapped", "王国", "國王", 3, 0.86, true},
        {"swapped equal characters", "李王", "王李", 3, 0.86, true},
        {"nothing in common", "王国", "李明", 3, 0.0, false},
        {"variant outside its culture", "王国", "王國", 5, 0.0, false},
        {"swapped outside its culture", "王国", "國王", 5, 0.0, false},
        {"one character has no partner", "王国华", "國王李", 3, 0.0, false},
        {"empty query", "", "王", 3, 0.0, false},
        {"both empty", "", "", 3, 0.0, false},
        {"data shorter", "王国", "王", 3, 0.0, false},
        {"data longer", "王", "王国", 3, 0.0, false},
        // Same byte length, different numbers of characters: no match, no
        // out-of-range failure.
        {"a+e-acute against one CJK character", "a\xC3\xA9", "国", 3, 0.0, false},
        {"supplementary characters in place", "王\xF0\xA0\x80\x80", "王\xF0\xA0\x80\x81", 3, 0.85, false},
        {"supplementary characters swapped", "王\xF0\xA0\x80\x80", "\xF0\xA0\x80\x81王", 3, 0.86, true},
    };
    for (const Case& c : cases) {
        bool oops;
        EXPECT_DOUBLE_EQ(score(c.q, c.d, oops, c.culture), c.score) << c.what;
        EXPECT_EQ(oops, c.oops) << c.what;
    }
}

TEST_F(OrigScoreTest, OnlyTheFirstFiftyCharactersCount) {
    std::string q, d;
    for (int i = 0; i < 60; ++i) {
        q += qChar(i);
        d += i < 50 ? qChar(i) : dChar(i);  // the last ten differ and relate to nothing
    }
    bool oops;
    EXPECT_DOUBLE_EQ(score(q, d, oops), 1.0);
    EXPECT_FALSE(oops);
    // A difference within the first fifty does count.
    std::string d2 = dChar(0) + d.substr(qChar(0).size());
    EXPECT_DOUBLE_EQ(score(q, d2, oops), 0.0);
}

// The same relations decide the same way whether the other orders are tried
// one by one (short texts) or by matching (long texts).
TEST(OrigScoreSearchTest, AnotherOrderIsFoundOrRuledOut) {
    struct Case {
        const char* what;
        int n;
        std::vector<std::pair<int, int>> pairs;
        bool arranged;
    };
    std::vector<Case> cases;
    for (int n : {3, OrigScoreEnumerationMax, OrigScoreEnumerationMax + 1, 12, 40}) {
        // A rotation: row i pairs with column i+1.
        std::vector<std::pair<int, int>> rotation, chain, crowded;
        for (int i = 0; i < n; ++i) rotation.push_back({i, (i + 1) % n});
        cases.push_back({"rotation", n, rotation, true});
        // Every row relates to something, but rows 0 and 1 relate only to
        // column 0: no order serves both.
        for (int i = 2; i < n; ++i) crowded.push_back({i, i});
        crowded.push_back({0, 0});
        crowded.push_back({1, 0});
        for (int j = 1; j < n; ++j) crowded.push_back({2, j});
        cases.push_back({"two rows on one column", n, crowded, false});
        // Row i relates to columns i and i+1 except that the diagonal misses
        // its last cell: only the shifted order serves, and a greedy choice
        // of the first column would fail.
        for (int i = 0; i < n; ++i) {
            if (i < n - 1) chain.push_back({i, i});
            chain.push_back({i, (i + 1) % n});
        }
        cases.push_back({"chain", n, chain, true});
    }
    for (const Case& c : cases) {
        OrigVariants v;
        Texts t = relate(v, c.n, c.pairs);
        bool oops = !c.arranged;
        const double s = origFullnameScore(v, 3, t.q, t.d, oops);
        EXPECT_DOUBLE_EQ(s, c.arranged ? 0.86 : 0.0) << c.what << " n=" << c.n;
        EXPECT_EQ(oops, c.arranged) << c.what << " n=" << c.n;
    }
}
