/*
 * Tests of name tokenising and token lookup. BasicTokenSequence splits UTF-8 or wide text into
 * lowercased tokens, in name mode or rule mode, and can look each token's id up in a TokenIndex.
 * TokenSubsequence is a view over a range of a parent sequence that drops delimiters unless asked
 * to keep them. TokenIndex gives each text of a set the id of its place in byte order, and the
 * string helpers supply comparison, prefix, delimiter and trimming tests. Each test builds its own
 * sequences and indexes, so no state passes between tests.
 */
#include "filter/TokenSequence.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "filter/TokenIndex.h"
#include "filter/filter_test_util.h"
#include "runtime/ustring.h"

using namespace onomix::sievra;
using filtertest::texts;

namespace {

// One parameter of the Tokenising suite: the input text, the mode, the tokens expected and the
// hasDelimiters() result expected.
struct TokenCase {
    const char* text;  // UTF-8
    bool ruleMode;
    std::vector<std::string> tokens;
    // True in these cases when a "-", "," or "." token is produced; "&" and "+" alone leave it
    // false.
    bool delimiters;
};

// Test names show the text with control characters and bytes above 127 as
// hexadecimal escapes.
void PrintTo(const TokenCase& c, std::ostream* out) {
    *out << (c.ruleMode ? "rule mode: " : "name mode: ");
    for (const char* p = c.text; *p; ++p) {
        // The cast makes bytes above 127 compare as 128 to 255 rather than as negative chars, so
        // the b > 126 test catches them.
        const unsigned char b = static_cast<unsigned char>(*p);
        if (b < 32 || b > 126) {
            // The high and low four bits each pick a digit, so the byte 0xc3 prints as \xc3.
            static const char hex[] = "0123456789abcdef";
            *out << "\\x" << hex[b >> 4] << hex[b & 15];
        } else {
            *out << *p;
        }
    }
}

class Tokenising : public ::testing::TestWithParam<TokenCase> {};

// Each case is tokenised from UTF-8 and again from the wide text made by ustring, and both must
// give the same tokens and delimiter flag.
TEST_P(Tokenising, Utf8AndWideTextGiveTheSameTokens) {
    const TokenCase& c = GetParam();
    // Without an index every token id is zero, as TokenSequenceIds shows; only the token texts are
    // checked here.
    BasicTokenSequence utf8(c.text, c.ruleMode, nullptr);
    EXPECT_EQ(c.tokens, texts(utf8));
    EXPECT_EQ(c.delimiters, utf8.hasDelimiters());
    const std::wstring wide = onomix::ustring(c.text).toWstring();
    BasicTokenSequence fromWide(wide.c_str(), c.ruleMode, nullptr);
    EXPECT_EQ(c.tokens, texts(fromWide));
    EXPECT_EQ(c.delimiters, fromWide.hasDelimiters());
}

// Name mode drops '<', '>', '*', quotes and brackets inside a word. Rule mode keeps a group such
// as <gn> or <sn>+ and a '*' pattern as one token, and joins "< main >" into "<main>".
INSTANTIATE_TEST_SUITE_P(
    Cases, Tokenising,
    ::testing::Values(TokenCase{"Mary-Ann O'Brien, Jr.", false, {"mary", "-", "ann", "o'brien", ",", "jr", "."}, true},
                      TokenCase{"ACME Corp. & Sons", false, {"acme", "corp", ".", "&", "sons"}, true},
                      // Characters above 127 vanish without ending the word.
                      TokenCase{"Jos\xc3\xa9 M\xc3\xbcller", false, {"jos", "mller"}, false},
                      TokenCase{"Jos\xc3\xa9 M\xc3\xbcller", true, {"jos", "mller"}, false},
                      TokenCase{"x>y", false, {"xy"}, false}, TokenCase{"<gn>", false, {"gn"}, false},
                      TokenCase{"x>y", true, {"x", ">y"}, false}, TokenCase{"a > b", true, {"a", ">", "b"}, false},
                      TokenCase{"<gn> <sn>+ *son ab*cd", true, {"<gn>", "<sn>+", "*son", "ab*cd"}, false},
                      TokenCase{"<gn> <sn>+ *son ab*cd", false, {"gn", "sn", "+", "son", "abcd"}, false},
                      TokenCase{"< main >", true, {"<main>"}, false},
                      // An unterminated group yields no token.
                      TokenCase{"x <abc", true, {"x"}, false},
                      TokenCase{"<has-digit> x", true, {"<has-digit>", "x"}, true},
                      // Ignored characters inside a word do not end it; punctuation is a
                      // token of its own; '+' after a word is a token in both modes.
                      TokenCase{"O\"Neil [Ltd] a+b", false, {"oneil", "ltd", "a", "+", "b"}, false},
                      TokenCase{"a+b <x>+y", true, {"a", "+", "b", "<x>+", "y"}, false},
                      TokenCase{"1st-2nd", false, {"1st", "-", "2nd"}, true}, TokenCase{"", false, {}, false},
                      TokenCase{" \t\r\n ", true, {}, false}));

// The object holds up to 10 tokens and 100 units of text length plus token count; beyond either it
// moves to the heap.
TEST(TokenSequenceStorage, LongTextsAndManyTokensMoveToTheHeapUnchanged) {
    // 11 tokens: one more than the object holds.
    BasicTokenSequence eleven("a b c d e f g h i j k", false, nullptr);
    EXPECT_TRUE(eleven.usesHeap());
    EXPECT_EQ((std::vector<std::string>{"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k"}), texts(eleven));

    // Text length plus token count: 100 stays inside, 101 does not.
    const std::string word99(99, 'W');
    // 99 letters plus one token make 100, which fits; 100 letters plus one token make 101, which
    // does not.
    BasicTokenSequence inside(word99.c_str(), false, nullptr);
    EXPECT_FALSE(inside.usesHeap());
    EXPECT_EQ(std::string(99, 'w'), inside.getToken(0));
    const std::string word100(100, 'W');
    BasicTokenSequence outside(word100.c_str(), false, nullptr);
    EXPECT_TRUE(outside.usesHeap());
    EXPECT_EQ(std::string(100, 'w'), outside.getToken(0));

    // Many short tokens filling the heap buffer exactly.
    std::string many;
    // Sixty copies of "ab," give 120 tokens, alternating "ab" and ",", so 118 is the last word and
    // 119 the last comma.
    for (int i = 0; i < 60; ++i) many += "ab,";
    BasicTokenSequence full(many.c_str(), false, nullptr);
    ASSERT_EQ(120, full.tokenCount());
    EXPECT_STREQ("ab", full.getToken(118));
    EXPECT_STREQ(",", full.getToken(119));
}

TEST(TokenSequenceIds, IdsComeFromTheIndexOrAreZeroWithoutOne) {
    TokenIndex index;
    // The set sorts to and, co, inc, which take ids 0, 1 and 2. "AND" is lowercased and finds 0,
    // while "smith" and "ltd" are absent and give -1.
    index.initializeFromSet({"and", "co", "inc"});
    BasicTokenSequence withIndex("Smith AND Co Ltd", false, &index);
    EXPECT_EQ(-1, withIndex.getTokenID(0));
    EXPECT_EQ(0, withIndex.getTokenID(1));
    EXPECT_EQ(1, withIndex.getTokenID(2));
    EXPECT_EQ(-1, withIndex.getTokenID(3));
    BasicTokenSequence without("Smith AND Co", false, nullptr);
    for (int i = 0; i < without.tokenCount(); ++i) EXPECT_EQ(0, without.getTokenID(i));
}

// matchLength counts the tokens from the start up to, but not including, the end, skipping
// delimiters unless the last argument is true. In "j . r" from 0 to 3 the "." is skipped, giving
// 2, or counted, giving 3; from 1 only "r" counts.
TEST(TokenSequenceLength, DelimitersCountOnlyForCallersThatCare) {
    BasicTokenSequence jr("j . r", false, nullptr);
    ASSERT_EQ(3, jr.tokenCount());
    EXPECT_EQ(2, jr.matchLength(0, 3, false));
    EXPECT_EQ(3, jr.matchLength(0, 3, true));
    EXPECT_EQ(1, jr.matchLength(1, 3, false));
    BasicTokenSequence plain("john ronald smith", false, nullptr);
    EXPECT_EQ(3, plain.matchLength(0, 3, false));
    EXPECT_EQ(2, plain.matchLength(1, 3, false));

    // The view skips the "." at 1, so its second token maps back to parent position 2.
    TokenSubsequence view(jr, 0, 3, false);
    ASSERT_EQ(2, view.tokenCount());
    EXPECT_FALSE(view.hasDelimiters());
    EXPECT_EQ(0, view.parentPosition(0));
    EXPECT_EQ(2, view.parentPosition(1));
    EXPECT_STREQ("r", view.getToken(1));
    // Kept delimiters make "." the view's first token and set hasDelimiters.
    TokenSubsequence kept(jr, 1, 3, true);
    EXPECT_EQ(2, kept.tokenCount());
    EXPECT_TRUE(kept.hasDelimiters());
    EXPECT_STREQ(".", kept.getToken(0));

    // A view longer than the object holds.
    BasicTokenSequence longName("a , b , c , d , e , f , g", false, nullptr);
    TokenSubsequence longView(longName, 0, longName.tokenCount(), false);
    EXPECT_EQ((std::vector<std::string>{"a", "b", "c", "d", "e", "f", "g"}), texts(longView));
}

TEST(TokenSequenceAttributes, TestsOfOneToken) {
    BasicTokenSequence s("mcd xy mc 12 1a j jr 1 , & + bcdfghjklmnpqrstvwxz", false, nullptr);
    //                    0   1  2  3  4  5 6  7 8 9 10 11
    EXPECT_TRUE(s.isAllConsonants(0, 3));
    EXPECT_FALSE(s.isAllConsonants(1, 1));  // 'y' is no consonant
    EXPECT_FALSE(s.isAllConsonants(2, 3));
    EXPECT_TRUE(s.isAllConsonants(2, 2));
    EXPECT_TRUE(s.isAllConsonants(11, 20));
    EXPECT_TRUE(s.isAllDigits(3));
    EXPECT_FALSE(s.isAllDigits(4));
    EXPECT_TRUE(s.containsDigit(4));
    EXPECT_FALSE(s.containsDigit(0));
    EXPECT_TRUE(s.isInitial(5));
    EXPECT_FALSE(s.isInitial(6));
    EXPECT_FALSE(s.isInitial(7));  // a digit is no initial
    // "," counts as a delimiter but not as punctuation, while "&" and "+" count as punctuation but
    // not as delimiters.
    EXPECT_TRUE(s.isDelimiter(8));
    EXPECT_FALSE(s.isDelimiter(9));
    EXPECT_TRUE(s.isPunctuation(9));
    EXPECT_TRUE(s.isPunctuation(10));  // '+' in a name
    EXPECT_FALSE(s.isPunctuation(8));
}

TEST(TokenSequenceOutput, TokensSeparatedByBlanks) {
    BasicTokenSequence s("Smith, John A", false, nullptr);
    std::ostringstream all, part, none;
    s.writeToOstream(all);
    // The range is half-open, so 1 to 3 writes ", john", and 2 to 2 writes nothing.
    s.writeSubseq(part, 1, 3);
    s.writeSubseq(none, 2, 2);
    EXPECT_EQ("smith , john a", all.str());
    EXPECT_EQ(", john", part.str());
    EXPECT_EQ("", none.str());
}

TEST(TokenIndexTest, IdsArePositionsInByteOrder) {
    TokenIndex empty;
    EXPECT_EQ(-1, empty["and"]);
    EXPECT_EQ(-1, empty[""]);

    TokenIndex index;
    index.initializeFromSet({"inc", "co", "and", "&", "co."});
    EXPECT_EQ(5, index.size());
    // "&" is byte 0x26 and sorts before letters, and "co" comes before "co." as its prefix, so ids
    // follow that order.
    EXPECT_EQ(0, index["&"]);
    EXPECT_EQ(1, index["and"]);
    EXPECT_EQ(2, index["co"]);
    EXPECT_EQ(3, index["co."]);
    EXPECT_EQ(4, index["inc"]);
    EXPECT_EQ(-1, index["ltd"]);
    EXPECT_EQ(-1, index["c"]);
    EXPECT_EQ(-1, index["zzz"]);
    // Indexing by number returns the text stored at that id.
    EXPECT_STREQ("co.", index[3]);

    std::ostringstream out;
    index.writeToOstream(out);
    // The listing has a header, then each text indented two spaces in id order.
    EXPECT_EQ("Token index:\n  &\n  and\n  co\n  co.\n  inc\n", out.str());
}

// Lists of thousands of words: every text is found at its id and no other
// text is, a text with a mark among them included.
TEST(TokenIndexTest, LargeListsFindEveryTextAtItsId) {
    struct Case {
        const char* what;
        std::vector<std::string> extra;
    } cases[] = {
        {"plain letters", {}},
        {"a text with a mark", {"caf\xc3\xa9"}},
        // A mark's byte at the first byte that differs: sorted as unsigned,
        // these stand after the letters, where a search reading bytes as
        // signed values would not look for them.
        {"texts that open with a mark", {"\xc3\xa9cole", "\xc3\xa9t\xc3\xa9", "\xc3\x81lamo", "a", "zeta"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::set<std::string> texts(c.extra.begin(), c.extra.end());
        // Texts are "w" plus multiples of 7 up to 34993, with "x" added when i is a multiple of 3.
        // So "w7" exists but "w7x" does not, and neither do "w1" or "w34999".
        for (int i = 0; i < 5000; ++i) texts.insert("w" + std::to_string(i * 7) + (i % 3 ? "" : "x"));
        TokenIndex index;
        index.initializeFromSet(texts);
        ASSERT_EQ(static_cast<std::int64_t>(texts.size()), index.size());
        int id = 0;
        // std::set orders std::string by unsigned byte values, so walking it gives the ids the
        // index should assign.
        for (const std::string& t : texts) {
            EXPECT_EQ(id, index[t.c_str()]) << t;
            EXPECT_STREQ(t.c_str(), index[id]);
            ++id;
        }
        for (const char* absent : {"w1", "w7x", "w", "", "zz", "w34999", "\xc3\xa9"})
            EXPECT_EQ(-1, index[absent]) << absent;
    }
}

TEST(StringHelpers, ComparisonsPrefixesAndTrimming) {
    EXPECT_TRUE(stringsEqual("abc", "abc"));
    EXPECT_FALSE(stringsEqual("abc", "abd"));
    EXPECT_TRUE(stringLess("ab", "abc"));
    EXPECT_FALSE(stringLess("abc", "ab"));
    EXPECT_FALSE(stringLess("ab", "ab"));
    EXPECT_TRUE(stringLess("abc", "abd"));
    EXPECT_TRUE(stringLess("", "a"));
    // Bytes compare as signed values, but a prefix still comes first.
    EXPECT_TRUE(stringLess("\xc3", "a"));
    EXPECT_TRUE(stringLess("a", "a\xc3"));

    EXPECT_TRUE(stringStartsWith("mcdonald", "mc"));
    EXPECT_TRUE(stringStartsWith("mc", ""));
    EXPECT_FALSE(stringStartsWith("m", "mc"));
    EXPECT_TRUE(stringEndsWith("johnson", "son"));
    EXPECT_TRUE(stringEndsWith("son", "son"));
    EXPECT_TRUE(stringEndsWith("son", ""));
    EXPECT_FALSE(stringEndsWith("on", "son"));

    // Only one-character texts such as "-" or "/" are delimiters; "--", "&" and the empty text are
    // not.
    EXPECT_TRUE(isDelimiter("-"));
    EXPECT_TRUE(isDelimiter("/"));
    EXPECT_FALSE(isDelimiter("--"));
    EXPECT_FALSE(isDelimiter("&"));
    EXPECT_FALSE(isDelimiter(""));

    std::string s = "  a b \t";
    // trimString changes its argument in place and also returns the result; tab, CR, LF, VT and FF
    // are trimmed like blanks.
    EXPECT_EQ("a b", trimString(s));
    EXPECT_EQ("a b", s);
    std::string blanks = " \t\r\n\v\f";
    EXPECT_EQ("", trimString(blanks));
}

}  // namespace
