// The merge of a search's raw matches: duplicates reduced to the best, the
// final order, and the stability of both sorts.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "service/searcher.h"

using namespace onomix;

namespace {

MatchedName match(const char* id, const char* datalist, const char* code, const char* surname, const char* given,
                  int score, const char* full = "") {
    MatchedName m;
    m.nameId = id;
    m.datalist = datalist;
    m.category = code;
    m.surname = surname;
    m.givenName = given;
    m.fullName = full;
    m.score = score;
    return m;
}

std::vector<std::string> describe(const std::vector<MatchedName>& v) {
    std::vector<std::string> out;
    for (const MatchedName& m : v)
        out.push_back(std::string(m.datalist) + "/" + std::string(m.nameId) + "/" + std::to_string(m.score));
    return out;
}

}  // namespace

TEST(SearchMerge, DuplicatesKeepTheirBestScore) {
    std::vector<MatchedName> v = {
        match("1", "dl", "P", "SMITH", "JOHN", 80),
        match("1", "dl", "P", "SMITH", "JOHN", 90),   // same name, id and datalist
        match("1", "dl2", "P", "SMITH", "JOHN", 85),  // another datalist: kept
        match("1", "dl", "P", "SMITH", "JON", 70),    // another reading of the id: kept
        match("1", "dl", "O", "", "", 75, "SMITH LTD"),
        match("1", "dl", "O", "", "", 60, "SMITH LTD"),
        match("2", "dl", "P", "SMITH", "JOHN", 80),  // another id: kept
    };
    MatchedNameSet::merge(v);
    EXPECT_EQ(describe(v), (std::vector<std::string>{"dl/1/90", "dl2/1/85", "dl/2/80", "dl/1/75", "dl/1/70"}));
}

TEST(SearchMerge, DuplicateRules) {
    const MatchedName p = match("1", "dl", "P", "SMITH", "JOHN", 80, "A");
    struct Case {
        MatchedName b;
        bool duplicate;
        const char* why;
    } cases[] = {
        {match("1", "dl", "P", "SMITH", "JOHN", 10, "B"), true, "persons: the full name plays no part"},
        {match("1", "dl", "p", "SMITH", "JOHN", 80, "A"), false, "codes compare as bytes"},
        {match("1", "dl", "P", "SMITH", "JON", 80, "A"), false, "given name differs"},
        {match("1", "dl", "P", "SMYTH", "JOHN", 80, "A"), false, "surname differs"},
        {match("1", "DL", "P", "SMITH", "JOHN", 80, "A"), false, "datalist differs"},
        {match("01", "dl", "P", "SMITH", "JOHN", 80, "A"), false, "id differs"},
    };
    for (const Case& c : cases) EXPECT_EQ(MatchedNameSet::isDuplicate(p, c.b), c.duplicate) << c.why;
    // Lower-case codes follow the same rules.
    EXPECT_TRUE(MatchedNameSet::isDuplicate(match("1", "dl", "p", "S", "G", 1), match("1", "dl", "p", "S", "G", 2)));
    EXPECT_TRUE(
        MatchedNameSet::isDuplicate(match("1", "dl", "o", "S", "", 1, "X"), match("1", "dl", "o", "T", "", 2, "X")));
    EXPECT_FALSE(
        MatchedNameSet::isDuplicate(match("1", "dl", "O", "", "", 1, "X"), match("1", "dl", "O", "", "", 2, "Y")));
    // Any other code is never a duplicate.
    EXPECT_FALSE(
        MatchedNameSet::isDuplicate(match("1", "dl", "B", "S", "G", 1, "X"), match("1", "dl", "B", "S", "G", 1, "X")));
}

TEST(SearchMerge, FinalOrder) {
    std::vector<MatchedName> v = {
        match("9", "b", "P", "SMITH", "JOHN", 90), match("1", "a", "P", "JONES", "MARY", 90),
        match("5", "a", "P", "JONES", "ANNE", 90), match("7", "a", "P", "ADAMS", "ZOE", 95),
        match("3", "a", "P", "SMITH", "JOHN", 90), match("2", "a", "P", "Smith", "JOHN", 90),
        match("4", "a", "O", "", "", 90, "ACME"),  // empty surname sorts first
    };
    MatchedNameSet::merge(v);
    // Score descending, then surname, given name, full name, datalist, id,
    // as bytes ("S" before "m" is upper case before lower).
    EXPECT_EQ(describe(v),
              (std::vector<std::string>{"a/7/95", "a/4/90", "a/5/90", "a/1/90", "a/3/90", "b/9/90", "a/2/90"}));
}

TEST(SearchMerge, TextsCompareAsUnsignedBytesUpToTheirFirstNul) {
    // A byte above 127 sorts after ASCII.
    EXPECT_TRUE(
        MatchedNameSet::finalSort(match("1", "a", "P", "ZED", "", 50), match("1", "a", "P", "\xc3\x89MILE", "", 50)));
    // Text after a NUL plays no part.
    const MatchedName a = match("1", "a", "P", std::string("AB\0X", 4).c_str(), "", 50);
    MatchedName b = a;
    b.surname = std::string("AB\0Y", 4);
    EXPECT_FALSE(MatchedNameSet::finalSort(a, b));
    EXPECT_FALSE(MatchedNameSet::finalSort(b, a));
    EXPECT_TRUE(MatchedNameSet::isDuplicate(a, b));
}

TEST(SearchMerge, MatchesEqualUnderTheSortsKeepTheirOrder) {
    // Two hundred matches that only their category codes (none of them P or
    // O, so never duplicates) tell apart: the final order does not look at
    // codes, so it must keep the order the duplicate sort gave them.
    std::vector<MatchedName> v;
    std::vector<std::string> expected;
    for (int i = 199; i >= 0; --i) {
        char code[8];
        std::snprintf(code, sizeof code, "Q%03d", i);
        v.push_back(match("1", "dl", code, "SMITH", "JOHN", 80));
    }
    for (int i = 0; i < 200; ++i) {
        char code[8];
        std::snprintf(code, sizeof code, "Q%03d", i);
        expected.push_back(code);
    }
    MatchedNameSet::merge(v);
    std::vector<std::string> codes;
    for (const MatchedName& m : v) codes.push_back(m.category);
    EXPECT_EQ(codes, expected);

    // And the same input gives the same output every time.
    std::vector<MatchedName> w = {match("2", "dl", "X", "A", "B", 70), match("1", "dl", "X", "A", "B", 70)};
    std::vector<MatchedName> w2 = w;
    MatchedNameSet::merge(w);
    MatchedNameSet::merge(w2);
    EXPECT_EQ(describe(w), describe(w2));
}

TEST(SearchMerge, EmptyAndSingle) {
    std::vector<MatchedName> none;
    MatchedNameSet::merge(none);
    EXPECT_TRUE(none.empty());
    std::vector<MatchedName> one = {match("1", "dl", "P", "A", "B", 1)};
    MatchedNameSet::merge(one);
    EXPECT_EQ(describe(one), std::vector<std::string>{"dl/1/1"});
}
