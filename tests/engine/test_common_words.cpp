#include <gtest/gtest.h>

#include <cstring>

#include "engine/CommonWords.h"

using namespace onomix::questor;

namespace {

struct Case {
    const char* text;
    bool common;
};

}  // namespace

// Words the dictionary holds in small letters at each length it has, and the
// texts it must not hold: abbreviations it writes in capitals or with dots,
// symbols without a vowel, a proper noun, made-up words, a word in other
// letters and the first and last words of a length (the ends of the search).
TEST(CommonWords, DictionaryWordsAndAbbreviations) {
    const Case cases[] = {
        {"OX", true},      {"FAN", true},       {"FARM", true},       {"SOLID", true}, {"ARMOR", true},
        {"TANNERY", true}, {"WAREHOUSE", true}, {"ACCOUNTING", true}, {"AIDS", false}, {"NASA", false},
        {"CAD", false},    {"RAM", false},      {"AD", false},        {"KG", false},   {"CM", false},
        {"PARIS", false},  {"ARMEK", false},    {"ZORVANTIQ", false}, {"A", false},    {"", false},
        {"farm", false},   {"FARMS", false},    {"AT", true},         {"YR", true},    {"AAH", true},
        {"ZOO", true},     {"ZZZ", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(commonWord(c.text, std::strlen(c.text)), c.common);
    }
    // Only the given length counts: a word's prefix or a text running on
    // past it is no word.
    EXPECT_TRUE(commonWord("FARMHAND", 4));
    EXPECT_FALSE(commonWord("FARMHAND", 5));
}
