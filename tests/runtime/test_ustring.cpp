/*
 * Checks ustring, which converts to std::string and adds wide-text conversion, search, trimming,
 * case changes, XML escaping, splitting, number parsing and printf-style formatting. Each test
 * builds ustrings from literals or raw bytes, calls one group of members and compares the stored
 * bytes through the std::string conversion. Table-driven tests loop over a Case array and tag each
 * failure with its input. The locale test changes the process locale and sets it back to "C" at
 * its end.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

#include "runtime/ustring.h"

using namespace onomix;

namespace {
// Casts each integer to char, so values above 127 stay as raw bytes and a 0 stays inside the
// string instead of ending a literal.
std::string bytes(std::initializer_list<int> b) {
    std::string s;
    for (int c : b) s += static_cast<char>(c);
    return s;
}
}  // namespace

// Wide input is read as UTF-16 units: a matched surrogate pair becomes one four-byte sequence, an
// unmatched surrogate is dropped with no replacement, and a unit wider than 16 bits is encoded
// directly.
TEST(UstringConvert, WideToUtf8) {
    struct Case {
        std::wstring wide;
        std::string utf8;
    } cases[] = {
        {L"A", "A"},
        {std::wstring{0xE9}, bytes({0xC3, 0xA9})},
        {std::wstring{0x416}, bytes({0xD0, 0x96})},
        {std::wstring{0x4E2D}, bytes({0xE4, 0xB8, 0xAD})},
        {std::wstring{0xD83D, 0xDE00}, bytes({0xF0, 0x9F, 0x98, 0x80})},
        {std::wstring{0xDBFF, 0xDFFF}, bytes({0xF4, 0x8F, 0xBF, 0xBF})},
        {std::wstring{0xD800, L'A'}, "A"},                         // unpaired high surrogate dropped
        {std::wstring{0xDC00, L'B'}, "B"},                         // lone low surrogate dropped
        {std::wstring{L'C', 0xD800}, "C"},                         // high surrogate as last unit
        {std::wstring{0x1F600}, bytes({0xF0, 0x9F, 0x98, 0x80})},  // four-byte form for wide values
    };
    for (const Case& c : cases) {
        ustring u(c.wide);
        EXPECT_EQ(c.utf8, static_cast<const std::string&>(u));
    }
    // A count lets embedded NULs through, so three bytes are stored; a null pointer with a nonzero
    // count gives an empty string.
    ustring counted;
    const wchar_t text[] = {L'a', 0, L'b'};
    counted.assign(text, 3);
    EXPECT_EQ(std::string("a\0b", 3), static_cast<const std::string&>(counted));
    counted.assign(nullptr, 3);
    EXPECT_TRUE(counted.empty());
}

// Unlike the encoder, the decoder puts '?' for each sequence it rejects and stops at the first NUL
// byte, so anything after it is lost.
TEST(UstringConvert, Utf8ToWide) {
    struct Case {
        std::string utf8;
        std::wstring wide;
    } cases[] = {
        {bytes({0xC3, 0xA9}), std::wstring{0xE9}},
        {bytes({0xC3}), L"?"},
        {bytes({0xC3, 0xC3, 0xA9}), std::wstring{0xC3, 0xE9}},
        {bytes({0xF0, 0x80, 0x80, 0x80}), L"?"},
        {bytes({0xF0, 0x9F, 0x98, 0x80}), std::wstring{0xD83D, 0xDE00}},
        {bytes({0xF4, 0x8F, 0xBF, 0xBF}), L"?"},            // above U+3FFFF
        {bytes({0xED, 0xA0, 0x80}), std::wstring{0xD800}},  // surrogates pass through
        {bytes({0xEF, 0xBF, 0xBD}), L"?"},                  // U+FFFD
        {bytes({0x80, 0x41}), L"?A"},
        {bytes({0xFF, 0xFE}), L"??"},
        {bytes({0xF8, 0x88, 0x80, 0x41}), L"?A"},
        {bytes({0x41, 0x00, 0x42}), L"A"},
        {"Smith, J. 3", L"Smith, J. 3"},
        {bytes({0x41, 0xC3, 0xA9, 0x00, 0x42}), std::wstring{0x41, 0xE9}},
        {std::string(), L""},
    };
    // Indexing lets the failure message name the case, because the inputs are raw bytes that print
    // poorly.
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        EXPECT_EQ(cases[i].wide, toWstring(cases[i].utf8)) << "case " << i;
    }
}

TEST(UstringConvert, LeadFollowedByLeadKeepsSecond) {
    // C3 then C3 A9: the second C3 has its high bit set, so it completes the
    // first character (U+00C3) but, not being a continuation byte, is not
    // consumed and starts the next one.
    std::wstring w = ustring(bytes({0xC3, 0xC3, 0xA9}));
    ASSERT_EQ(2u, w.size());
    EXPECT_EQ(0xC3u, static_cast<unsigned>(w[0]));
    EXPECT_EQ(0xE9u, static_cast<unsigned>(w[1]));
    // A lead byte followed by ASCII gives '?' and the ASCII byte survives.
    EXPECT_EQ(L"?A", toWstring(bytes({0xC3, 0x41})));
    // A three-byte lead cut short by the end of the text.
    EXPECT_EQ(L"?", toWstring(bytes({0xE4, 0xB8})));
}

// The expected text shows ASCII kept as is, the 0xE9 character stored as one byte, and the wider
// character written as a backslash-u escape with four hex digits.
TEST(UstringConvert, Uhex) {
    ustring u(std::wstring{L'a', 0xE9, 0x416});
    EXPECT_EQ(std::string("a\xE9\\u0416"), u.uhex());
}

// Results are signed byte offsets, with -1 meaning not found. A negative start is clipped to 0 and
// a start at the end finds nothing. find never matches NUL or a null pointer, yet reverseFind of
// NUL returns the length, 6. With a second argument of 2, "abx" matches at 3, so only its first
// two characters are compared.
TEST(UstringSearch, Find) {
    ustring s("abcabc");
    EXPECT_EQ(1, s.find('b', 0));
    EXPECT_EQ(4, s.find('b', 2));
    EXPECT_EQ(1, s.find('b', -5));
    EXPECT_EQ(-1, s.find('b', 6));
    EXPECT_EQ(-1, s.find('\0', 0));
    EXPECT_EQ(3, s.find("abc", 1));
    EXPECT_EQ(-1, s.find("abc", 4));
    EXPECT_EQ(-1, s.find(static_cast<const char*>(nullptr), 0));
    EXPECT_EQ(4, s.reverseFind('b'));
    EXPECT_EQ(6, s.reverseFind('\0'));
    EXPECT_EQ(-1, s.reverseFind('z'));
    EXPECT_EQ(3, s.reverseFind("abc"));
    EXPECT_EQ(3, s.reverseFind("abx", 2));
    EXPECT_EQ(-1, s.reverseFind("abcabcabc"));
    EXPECT_EQ(1, ustring("abc").findOne("ba", 0));  // set order decides
    EXPECT_EQ(-1, ustring("abc").findOne("", 0));
    EXPECT_EQ(-1, ustring("abc").findOne("a", 10));  // start clipped, no overrun
    EXPECT_EQ(0, ustring("abc").findOne("a", -3));
    EXPECT_EQ(0, ustring("Abc").compareNocase("aBC"));
    EXPECT_GT(ustring("b").compare("a"), 0);
    // Against nullptr, a non-null string compares greater and returns exactly 1, with or without
    // case.
    EXPECT_EQ(1, ustring("a").compare(nullptr));
    EXPECT_EQ(1, ustring("a").compareNocase(nullptr));
}

// A null trim set covers space, tab, CR and LF. fromXml decodes each entity once, so a doubly
// escaped entity comes back singly escaped, and an ampersand that starts no known entity stays as
// text.
TEST(UstringEdit, TrimCaseXml) {
    EXPECT_EQ("x y", std::string(ustring("  x y\t\r\n").trimTrailing(nullptr).trimLeading(nullptr)));
    EXPECT_EQ("", std::string(ustring(" \t ").trimTrailing(nullptr)));
    EXPECT_EQ("bc", std::string(ustring("aabc").trimLeading("a")));
    EXPECT_EQ("ABC", std::string(ustring("abc").toUpper(0, -1)));
    EXPECT_EQ("aBCd", std::string(ustring("abcd").toUpper(1, 2)));  // bytes outside the range stay
    EXPECT_EQ("AbcD", std::string(ustring("ABCD").toLower(1, 2)));
    EXPECT_EQ("&amp;&lt;&gt;&quot;&apos;x", std::string(ustring("&<>\"'x").toXml()));
    EXPECT_EQ("&<>\"'x", std::string(ustring("&amp;&lt;&gt;&quot;&apos;x").fromXml()));
    EXPECT_EQ("&lt;", std::string(ustring("&amp;lt;").fromXml()));
    EXPECT_EQ("&amp;", std::string(ustring("&amp;amp;").fromXml()));
    EXPECT_EQ("a & b &x;", std::string(ustring("a & b &x;").fromXml()));
}

// A negative length gives nothing, an overlong one is cut at the end, and a negative start counts
// from 0. A start past the end gives nothing. The result also ends at an embedded NUL, so only
// "ab" is left.
TEST(UstringEdit, Mid) {
    ustring s("hello");
    EXPECT_EQ("", std::string(s.mid(2, -1)));
    EXPECT_EQ("llo", std::string(s.mid(2, 100)));
    EXPECT_EQ("he", std::string(s.mid(-4, 2)));
    EXPECT_EQ("", std::string(s.mid(9, 2)));
    ustring nul(std::string("ab\0cd", 5));
    EXPECT_EQ("ab", std::string(nul.mid(0, 5)));
}

// split returns the number of pieces. An empty text returns 0 but still leaves one empty piece.
// With both merge and skip set, ",,a" gives only "a". A null separator set splits on whitespace.
TEST(UstringSplit, Cases) {
    struct Case {
        const char* text;
        bool merge;
        bool skip;
        int result;
        std::vector<std::string> pieces;
    } cases[] = {
        {"a,,b", false, false, 3, {"a", "", "b"}}, {"a,,b", true, false, 2, {"a", "b"}},
        {"a,", false, false, 2, {"a", ""}},        {",,a", true, true, 1, {"a"}},
        {",,a", false, false, 3, {"", "", "a"}},   {"", false, false, 0, {""}},
    };
    for (const Case& c : cases) {
        // The stale entry never appears in the results, so split replaces the vector's contents
        // rather than appending to them.
        std::vector<ustring> out{ustring("stale")};
        EXPECT_EQ(c.result, ustring(c.text).split(out, ",", c.merge, c.skip)) << c.text;
        std::vector<std::string> got(out.begin(), out.end());
        EXPECT_EQ(c.pieces, got) << c.text;
    }
    std::vector<ustring> ws;
    EXPECT_EQ(3, ustring("a b\tc").split(ws, nullptr, false, false));
}

// Unlike split, an empty text leaves the output empty. With true as the fourth argument, the two
// spaces count as one separator.
TEST(UstringSplit, Wide) {
    std::vector<std::wstring> out{L"stale"};
    EXPECT_EQ(0, ustring::wsplit(L"", out, L","));
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(3, ustring::wsplit(L"a^^b", out, L"^"));
    EXPECT_EQ((std::vector<std::wstring>{L"a", L"", L"b"}), out);
    EXPECT_EQ(2, ustring::wsplit(L"a  b", out, nullptr, true));
}

// Values may be single-quoted, double-quoted or bare. A bare value ends at '/' or '>', and an
// unclosed quote runs to the end. From offset 2 the first v=1 is passed over, giving "2".
TEST(UstringXml, AttributeValue) {
    EXPECT_EQ("7", std::string(ustring("id='7'").xmlAttributeValue("id", 0)));
    EXPECT_EQ("a", std::string(ustring("x=a/b").xmlAttributeValue("x", 0)));
    EXPECT_EQ("two words", std::string(ustring("<m v=\"two words\"/>").xmlAttributeValue("v", 0)));
    EXPECT_EQ("open", std::string(ustring("v='open").xmlAttributeValue("v", 0)));
    EXPECT_EQ("2", std::string(ustring("v=1 v=2>").xmlAttributeValue("v", 2)));
    EXPECT_EQ("", std::string(ustring("v=1").xmlAttributeValue("w", 0)));
}

// Leading spaces and a sign are accepted and reading stops at the first non-digit. uValue gives 0
// for negative text, and xValue takes no 0x prefix, so "0x1F" reads only the 0.
TEST(UstringNumbers, Readers) {
    EXPECT_EQ(-42, ustring("  -42x").iValue());
    EXPECT_EQ(7, ustring("+7").iValue());
    EXPECT_EQ(0, ustring("x").iValue());
    EXPECT_EQ(12u, ustring(" 12").uValue());
    EXPECT_EQ(0u, ustring("-12").uValue());
    EXPECT_EQ(0x1Fu, ustring("1f").xValue());
    EXPECT_EQ(0u, ustring("0x1F").xValue());
    EXPECT_DOUBLE_EQ(2.5, ustring(" 2.5").dValue());
}

// Blank text fails all four checks. The validators are looser than the readers: "-" passes as an
// int, "1e" and "abc" pass as hex, and "." and "1e+" pass as doubles, while "-1.5" fails.
TEST(UstringNumbers, Validators) {
    struct Case {
        const char* text;
        bool isUnsigned, isInt, isHex, isDouble;
    } cases[] = {
        {"42", true, true, true, true},        {" 42 ", true, true, true, true},
        {"-", false, true, false, false},      {"", false, false, false, false},
        {"   ", false, false, false, false},   {"-1.5", false, false, false, false},
        {"1.5e-3", false, false, false, true}, {"1e", false, false, true, false},
        {"1.2.3", false, false, false, false}, {"1e+", false, false, false, true},
        {".", false, false, false, true},      {"1e5.2", false, false, false, false},
        {"abc", false, false, true, false},    {"+5", false, true, false, false},
    };
    for (const Case& c : cases) {
        ustring u(c.text);
        EXPECT_EQ(c.isUnsigned, u.isValidUnsigned()) << c.text;
        EXPECT_EQ(c.isInt, u.isValidInt()) << c.text;
        EXPECT_EQ(c.isHex, u.isValidHex()) << c.text;
        EXPECT_EQ(c.isDouble, u.isValidDouble()) << c.text;
    }
}

// format writes 1.50 with a point while the process locale uses a comma, and the snprintf after it
// still gives 2,5, so the process locale itself was not changed. The test skips when the locale is
// not installed.
TEST(UstringFormat, CNumericLocaleForThisThreadOnly) {
    const char* de = std::setlocale(LC_ALL, "de_DE.UTF-8");
    if (!de) GTEST_SKIP() << "de_DE.UTF-8 locale not installed";
    ustring s;
    s.format("%.2f|%d|%s", 1.5, 7, "x");
    EXPECT_EQ("1.50|7|x", std::string(s));
    // The process locale is left as the caller set it.
    char buf[16];
    std::snprintf(buf, sizeof buf, "%.1f", 2.5);
    EXPECT_STREQ("2,5", buf);
    std::setlocale(LC_ALL, "C");
}

// format cuts its output at 32767 bytes. A null format leaves the old contents in place.
TEST(UstringFormat, LongOutputIsCut) {
    std::string big(40000, 'x');
    ustring s;
    s.format("%s", big.c_str());
    EXPECT_EQ(32767u, s.size());
    ustring keep("same");
    keep.format(nullptr);
    EXPECT_EQ("same", std::string(keep));
}

// A null pointer adds nothing, and an operand with an embedded NUL contributes only the bytes
// before it.
TEST(UstringOps, Concatenation) {
    ustring a("ab");
    EXPECT_EQ("abcd", std::string(a + "cd"));
    EXPECT_EQ("ab", std::string(a + static_cast<const char*>(nullptr)));
    EXPECT_EQ("abx", std::string(a + ustring(std::string("x\0y", 3))));
}
