/*
 * Checks the parser's character folding, UTF-8 decoding and tokenising against fixed tables of
 * input and expected output. CharMapper::mapString folds UTF-8 text into upper-case letters,
 * digits, a few punctuation marks and single blanks. The single-code-point mappers and
 * getCharClass cover the steps beneath it and beneath the tokeniser. UTF8Converter is checked
 * through the text of the exception it throws, and its decoding is compared with ICU's strict
 * UTF-8 conversion over a large set of short byte sequences. Tokenizer::tokenize is checked for
 * where it cuts, the token types it assigns, that it appends, and that it stops at the first NUL.
 */
#include <gtest/gtest.h>
#include <unicode/ustring.h>

#include <string>

#include "parser/CharMapper.h"
#include "parser/Tokenizer.h"
#include "runtime/pxexcept.h"

using namespace onomix;
using namespace onomix::parser;

namespace {

std::string fold(const std::string& in) {
    // Seeding the output shows mapString replaces the string instead of appending to it: any
    // leftover "stale" would fail the comparison.
    std::string out = "stale";
    CharMapper::mapString(in, out);
    return out;
}

// Returns the exception message, or "accepted" when folding throws nothing, so a table can list
// good and bad input side by side.
std::string errorText(const std::string& in) {
    try {
        fold(in);
    } catch (const Exception& e) {
        // Malformed input must raise a level-0 Exception.
        EXPECT_EQ(0, e.level());
        return e.what();
    }
    return "accepted";
}

}  // namespace

// Each row pairs raw UTF-8 with its folded form. Blank runs shrink to one blank and edge blanks
// are trimmed, so "  M\xC3\xBCller,   Hans  " becomes "MULLER, HANS".
TEST(CharMapper, FoldsNamesToTheParserAlphabet) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"Jean-Pierre O'Neil", "JEAN-PIERRE ONEIL"},
        {"J.R.R. Miller", "J R R MILLER"},
        {"  M\xC3\xBCller,   Hans  ", "MULLER, HANS"},
        {"Stra\xC3\x9F"
         "e",
         "STRASSE"},
        {"\xC3\x86sir", "AESIR"},
        {"\xC3\x9E\xC3\xB3r", "THOR"},
        {"\xC5\x92uvre", "OEUVRE"},
        {"\xC4\xB3", "IJ"},
        {"\xC6\x92", "F"},  // hooked f, no decomposition of its own
        {"\xC4\x8C"
         "ap\xC4\x8D\x65k",
         "CAPCEK"},  // table letters
        {"\xC5\x81\xC3\xB3\x64\xC5\xBA", "LODZ"},
        {"\xC4\xB1\xC4\xB8\xC5\xBF", "IKS"},  // dotless i, kra, long s
        {"\xC7\x8E", "A"},                    // above the table: decomposed
        {"\xEF\xAC\x81nn", "FINN"},           // ligature fi
        {"\xEF\xBC\xA1\xEF\xBC\xA2", "AB"},   // full-width letters
        {"A\xE2\x80\x83"
         "B",
         "A B"},                     // em space decomposes to a blank
        {"A\xC2\xA0\t\n.B", "A B"},  // every blank-like character collapses
        {"$%&+,-/0123456789=@", "$%&+,-/0123456789=@"},
        {"!\"#'()*:;<>?[\\]^_`{|}~", ""},
        {"A\xC2\xAD"
         "B",
         "A-B"},  // soft hyphen
        {"A\xC3\x97"
         "B\xC3\xB7\xC2\xBF",
         "AB"},                                    // times, divide, inverted question mark
        {"\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD", ""},  // Cyrillic vanishes
        {"\xE5\xBC\xA0\xE4\xBC\x9F", ""},          // so does Chinese
        {"A\xF0\x9F\x98\x80", "A"},                // and a symbol outside the BMP
        {"", ""},
        {"   ", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(c.out, fold(c.in)) << c.in;
}

TEST(CharMapper, VanishedCharactersStillCountAsNonBlank) {
    // The blanks around a word that folds to nothing stay: the rule looks
    // only at what was appended last.
    EXPECT_EQ("JOHN  SMITH", fold("JOHN \xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD SMITH"));
    // A word that folds to nothing at the start or end still keeps the blank beside it from being
    // trimmed.
    EXPECT_EQ(" SMITH", fold("\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD SMITH"));
    EXPECT_EQ("SMITH ", fold("SMITH \xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD"));
}

// The input is read as a C string: everything from the first NUL on is ignored, even though
// std::string holds it.
TEST(CharMapper, TheTextEndsAtItsFirstNul) {
    EXPECT_EQ("", fold(std::string("\0ABC", 4)));
    EXPECT_EQ("AB", fold(std::string("AB\0CD", 5)));
    // Even a malformed byte after the NUL is never read.
    EXPECT_EQ("AB", fold(std::string("AB. \0\x80", 6)));
}

// mapChar gives either a folded letter or one of the markers EXP, DEL and UNI. The expanding and
// Unicode mappers return strings, and an empty string means nothing is written.
TEST(CharMapper, SingleCodePoints) {
    EXPECT_EQ('A', CharMapper::mapChar('a'));
    EXPECT_EQ(CharMapper::EXP, CharMapper::mapChar(0xDF));
    EXPECT_EQ(CharMapper::DEL, CharMapper::mapChar(0xD7));
    EXPECT_EQ(CharMapper::UNI, CharMapper::mapChar(0x180));
    EXPECT_EQ('S', CharMapper::mapChar(0x17F));
    EXPECT_STREQ("TH", CharMapper::mapExpandingChar(0xFE));
    EXPECT_STREQ("", CharMapper::mapExpandingChar('A'));
    EXPECT_EQ("", CharMapper::mapUnicodeChar(0x0301));   // a combining mark alone
    EXPECT_EQ("E", CharMapper::mapUnicodeChar(0x1EBD));  // e with tilde
}

// The apostrophe counts as a letter, which keeps "O'BRIEN" one token below. The period has its own
// class, which lets "J." form a token.
TEST(CharMapper, ClassesOfTheTokeniser) {
    struct Case {
        int cp;
        int cls;
    } cases[] = {
        {0, CC_OTHER},          {'\t', CC_SPACE},      {' ', CC_SPACE},        {'!', CC_PUNCTUATION},
        {'\'', CC_LETTER},      {',', CC_PUNCTUATION}, {'-', CC_PUNCTUATION},  {'.', CC_PERIOD},
        {'7', CC_DIGIT},        {'@', CC_PUNCTUATION}, {'z', CC_LETTER},       {'~', CC_PUNCTUATION},
        {0x7F, CC_OTHER},       {0xA0, CC_SPACE},      {0xAD, CC_PUNCTUATION}, {0xD7, CC_PUNCTUATION},
        {0xF7, CC_PUNCTUATION}, {0xFF, CC_LETTER},     {0x17F, CC_LETTER},     {0x418, CC_LETTER},
        {0x0663, CC_DIGIT},     {0x2003, CC_OTHER},    {0x0301, CC_OTHER},     {0x3002, CC_OTHER},
    };
    for (const Case& c : cases) EXPECT_EQ(c.cls, getCharClass(c.cp)) << std::hex << c.cp;
}

// The message is the code, the byte offset where the bad sequence starts, a colon, then the whole
// input. Example: in "ABC\x80" the stray byte sits at offset 3, giving "QLMP026E 3:ABC\x80". Bytes
// after the fault, as in "AB\xC3 CD", stay in the message.
TEST(UTF8Converter, MalformedTextIsRejectedAtTheStartOfTheSequence) {
    struct Case {
        std::string in;
        std::string text;
    } cases[] = {
        {"\xC0\x80", std::string("QLMP026E 0:") + "\xC0\x80"},
        {"ABC\x80", std::string("QLMP026E 3:ABC") + "\x80"},
        {"\xED\xA0\x80", std::string("QLMP026E 0:") + "\xED\xA0\x80"},          // surrogate
        {"\xF4\x90\x80\x80", std::string("QLMP026E 0:") + "\xF4\x90\x80\x80"},  // above U+10FFFF
        {"\xE0\x80\x80", std::string("QLMP026E 0:") + "\xE0\x80\x80"},          // overlong
        {"AB\xC3", std::string("QLMP026E 2:AB") + "\xC3"},                      // cut short by the end
        {"X\xE2\x82", std::string("QLMP026E 1:X") + "\xE2\x82"},
        {"OK \xF0\x9F\x98", std::string("QLMP026E 3:OK ") + "\xF0\x9F\x98"},
        {"\xC3\xA9\xFF", std::string("QLMP026E 2:") + "\xC3\xA9\xFF"},
        {"AB\xC3 CD", std::string("QLMP026E 2:AB") + "\xC3 CD"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.text, errorText(c.in)) << c.text;
    // A combining mark after a letter is valid input and must not throw.
    EXPECT_EQ("accepted", errorText("JOSE\xCC\x81"));
    EXPECT_EQ("accepted", errorText("\xF4\x8F\xBF\xBF"));
}

// Every one- and two-byte sequence and the interesting three- and four-byte
// ones decode exactly as ICU's strict converter reads them.
TEST(UTF8Converter, AgreesWithIcuOnEveryShortSequence) {
    // Sixteen UTF-16 units are more than any sample of at most four bytes can produce. Any failure
    // status counts as a rejection.
    auto icuDecode = [](const std::string& s, std::u16string& out) {
        UChar buf[16];
        int32_t length = 0;
        UErrorCode status = U_ZERO_ERROR;
        u_strFromUTF8(buf, 16, &length, s.data(), static_cast<int32_t>(s.size()), &status);
        if (U_FAILURE(status)) return false;
        out.assign(reinterpret_cast<const char16_t*>(buf), length);
        return true;
    };
    // Code points are read until the converter returns 0. Code points above 0xFFFF are split into
    // a UTF-16 surrogate pair so the result compares directly with ICU's output.
    auto ownDecode = [](const std::string& s, std::u16string& out) {
        UTF8Converter c(s.c_str());
        out.clear();
        try {
            for (int cp = c.getNextUChar(); cp != 0; cp = c.getNextUChar()) {
                if (cp > 0xFFFF) {
                    // 0xD7C0 folds in both the 0xD800 base and the subtraction of 0x10000, since
                    // 0xD800 - (0x10000 >> 10) = 0xD7C0. For cp 0x10000 this gives 0xD800, and the
                    // low unit is 0xDC00.
                    out += static_cast<char16_t>(0xD7C0 + (cp >> 10));
                    out += static_cast<char16_t>(0xDC00 | (cp & 0x3FF));
                } else {
                    out += static_cast<char16_t>(cp);
                }
            }
        } catch (const Exception&) {
            return false;
        }
        return true;
    };
    std::vector<std::string> samples;
    // Byte 0 is skipped because it would end the text early. This loop yields 255 single bytes and
    // 255 * 255 two-byte samples.
    for (int a = 1; a < 256; ++a) {
        samples.push_back(std::string(1, char(a)));
        for (int b = 1; b < 256; ++b) samples.push_back(std::string{char(a), char(b)});
    }
    // The tails sit on and just outside both edges of the continuation-byte range 0x80..0xBF.
    const int tails[] = {0x41, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0};
    // Lead bytes 0xE0..0xFF with second bytes 0x70..0xCF, each tail, and three lengths make 32 *
    // 96 * 8 * 3 = 73728 longer samples.
    for (int a = 0xE0; a < 0x100; ++a)
        for (int b = 0x70; b < 0xD0; ++b)
            for (int c : tails) {
                samples.push_back(std::string{char(a), char(b), char(c)});
                samples.push_back(std::string{char(a), char(b), char(c), char(0x80)});
                samples.push_back(std::string{char(a), char(b), char(c), char(0xBF)});
            }
    int mismatches = 0;
    for (const std::string& s : samples) {
        std::u16string mine, theirs;
        bool ok = ownDecode(s, mine);
        bool icuOk = icuDecode(s, theirs);
        if (ok != icuOk || (ok && mine != theirs)) {
            // Only the first nine mismatches are printed, but all of them are counted for the
            // final check.
            if (++mismatches < 10)
                ADD_FAILURE() << "bytes " << std::hex << int((unsigned char)s[0]) << " length " << s.size();
        }
    }
    EXPECT_EQ(0, mismatches);
}

// A period stays on the word before it, so "J.R.R." gives three tokens. Leading periods and a
// leading em space are dropped. An em space or control byte inside a word does not split it.
TEST(Tokenizer, CutsWordsNumbersPunctuationAndWhitespace) {
    struct Case {
        std::string in;
        std::vector<std::pair<std::string, TokenType>> tokens;
    } cases[] = {
        {"J.R.R. Miller",
         {{"J.", TT_UNKNOWN}, {"R.", TT_UNKNOWN}, {"R.", TT_UNKNOWN}, {" ", TT_WHITESPACE}, {"Miller", TT_UNKNOWN}}},
        {"12.5", {{"12.", TT_NUMBER}, {"5", TT_NUMBER}}},
        {"1ST", {{"1ST", TT_UNKNOWN}}},
        {"...SMITH", {{"SMITH", TT_UNKNOWN}}},
        {"SMITH, JOHN", {{"SMITH", TT_UNKNOWN}, {",", TT_PUNCTUATION}, {" ", TT_WHITESPACE}, {"JOHN", TT_UNKNOWN}}},
        {"O'BRIEN-SMITH & CO",
         {{"O'BRIEN", TT_UNKNOWN},
          {"-", TT_PUNCTUATION},
          {"SMITH", TT_UNKNOWN},
          {" ", TT_WHITESPACE},
          {"&", TT_PUNCTUATION},
          {" ", TT_WHITESPACE},
          {"CO", TT_UNKNOWN}}},
        {"A\xC2\xA0"
         "B",
         {{"A", TT_UNKNOWN}, {"\xC2\xA0", TT_WHITESPACE}, {"B", TT_UNKNOWN}}},
        {"A\xE2\x80\x83"
         "B",
         {{"A\xE2\x80\x83"
           "B",
           TT_UNKNOWN}}},  // em space is no space here
        {"\xE2\x80\x83"
         "B",
         {{"B", TT_UNKNOWN}}},
        {"JOSE\xCC\x81 X", {{"JOSE\xCC\x81", TT_UNKNOWN}, {" ", TT_WHITESPACE}, {"X", TT_UNKNOWN}}},
        {"\xC2\xBFQUE?", {{"\xC2\xBF", TT_PUNCTUATION}, {"QUE", TT_UNKNOWN}, {"?", TT_PUNCTUATION}}},
        {"A\xC2\xAD"
         "B",
         {{"A", TT_UNKNOWN}, {"\xC2\xAD", TT_PUNCTUATION}, {"B", TT_UNKNOWN}}},
        {"A \t\nB", {{"A", TT_UNKNOWN}, {" \t\n", TT_WHITESPACE}, {"B", TT_UNKNOWN}}},
        {"DR.SMITH A..B",
         {{"DR.", TT_UNKNOWN}, {"SMITH", TT_UNKNOWN}, {" ", TT_WHITESPACE}, {"A..", TT_UNKNOWN}, {"B", TT_UNKNOWN}}},
        {"X\x01Y", {{"X\x01Y", TT_UNKNOWN}}},
        {"\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD 42",
         {{"\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD", TT_UNKNOWN}, {" ", TT_WHITESPACE}, {"42", TT_NUMBER}}},
        {"", {}},
        {std::string("\0ABC", 4), {}},
        {std::string("AB.\0.CD", 7), {{"AB.", TT_UNKNOWN}}},
        {std::string("AB \0 CD", 7), {{"AB", TT_UNKNOWN}, {" ", TT_WHITESPACE}}},
    };
    for (const Case& c : cases) {
        NameTokenVector tokens;
        Tokenizer::tokenize(c.in, tokens);
        // ASSERT stops this test on a count mismatch, so the loop below never indexes past the end
        // of either vector.
        ASSERT_EQ(c.tokens.size(), tokens.size()) << c.in;
        for (size_t i = 0; i < tokens.size(); ++i) {
            EXPECT_EQ(c.tokens[i].first, tokens[i]->text) << c.in << " #" << i;
            EXPECT_EQ(c.tokens[i].second, tokens[i]->type) << c.in << " #" << i;
        }
    }
}

TEST(Tokenizer, AppendsAndRejectsMalformedText) {
    NameTokenVector tokens;
    Tokenizer::tokenize("A", tokens);
    // Tokens are appended: "A" followed by "B C" gives A, B, a blank and C, four in total.
    Tokenizer::tokenize("B C", tokens);
    ASSERT_EQ(4u, tokens.size());
    EXPECT_EQ("A", tokens[0]->text);
    EXPECT_EQ("C", tokens[3]->text);

    NameTokenVector bad;
    try {
        Tokenizer::tokenize("AB\xC3", bad);
        // Reached only if the malformed text is accepted.
        FAIL();
    } catch (const Exception& e) {
        // The cut-short sequence starts at byte offset 2.
        EXPECT_EQ(std::string("QLMP026E 2:AB\xC3"), e.what());
    }
}
