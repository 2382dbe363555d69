// The characters a text from outside may hold, and how an error quotes a
// text: cut at whole characters, controls and what is no character shown.

#include <gtest/gtest.h>

#include <string>

#include "runtime/TextCharacters.h"
#include "runtime/pxexcept.h"

using namespace onomix;

// Invalid values are NUL, unpaired or reversed surrogates, U+FDD0 to U+FDEF, the last two values
// of each plane, and anything past U+10FFFF. Tab and U+FFFD are allowed. A surrogate pair is
// combined first, so U+1FFFF is reported at its high half's index, 1. The cases use 32-bit wchar_t
// values such as 0x10FFFE.
TEST(TextCharacters, CharactersOfATextAndTheFirstValueThatIsNone) {
    struct Case {
        const char* kind;
        std::wstring text;
        size_t at;  // npos: none
        char32_t value;
    } cases[] = {
        {"letters, a tab and U+FFFD", L"AB\tC\uFFFD", std::wstring::npos, 0},
        {"a pair: U+1F600", std::wstring{L'A', wchar_t(0xD83D), wchar_t(0xDE00)}, std::wstring::npos, 0},
        {"the last character of the planes: U+10FFFD", std::wstring{wchar_t(0xDBFF), wchar_t(0xDFFD)},
         std::wstring::npos, 0},
        {"NUL", std::wstring(L"A\0B", 3), 1, 0},
        {"high surrogate last", std::wstring{L'A', wchar_t(0xD800)}, 1, 0xD800},
        {"high surrogate before a letter", std::wstring{wchar_t(0xD800), L'A'}, 0, 0xD800},
        {"two high surrogates", std::wstring{wchar_t(0xD800), wchar_t(0xD800), wchar_t(0xDC00)}, 0, 0xD800},
        {"low surrogate alone", std::wstring{L'A', wchar_t(0xDC00)}, 1, 0xDC00},
        {"reversed pair", std::wstring{wchar_t(0xDC00), wchar_t(0xD800)}, 0, 0xDC00},
        {"U+FDD0", std::wstring{L'A', wchar_t(0xFDD0)}, 1, 0xFDD0},
        {"U+FDEF", std::wstring{wchar_t(0xFDEF)}, 0, 0xFDEF},
        {"U+FDF0 is a character", std::wstring{wchar_t(0xFDF0)}, std::wstring::npos, 0},
        {"U+FFFE", std::wstring{wchar_t(0xFFFE)}, 0, 0xFFFE},
        {"U+1FFFF as a pair", std::wstring{L'A', wchar_t(0xD83F), wchar_t(0xDFFF)}, 1, 0x1FFFF},
        {"U+10FFFE as one value", std::wstring{wchar_t(0x10FFFE)}, 0, 0x10FFFE},
        {"beyond U+10FFFF", std::wstring{wchar_t(0x110000)}, 0, 0x110000},
        {"negative", std::wstring{wchar_t(-1)}, 0, 0xFFFFFFFF},
    };
    for (const Case& c : cases) {
        char32_t value = 0;
        // The result is the index of the first bad unit, or npos. value is checked only when
        // something was found.
        EXPECT_EQ(findInvalidCharacter(c.text, value), c.at) << c.kind;
        if (c.at != std::wstring::npos) {
            EXPECT_EQ(value, c.value) << c.kind;
        }
    }
    try {
        // The refusal is a PxException with the W031 code and the invalidCharacterText wording.
        requireTextCharacters(std::wstring{L'A', wchar_t(0xDFFF)});
        ADD_FAILURE();
    } catch (const PxException& e) {
        EXPECT_STREQ(e.what(), "QLMW031E: invalid character in name: U+DFFF");
    }
    // Values past Unicode are written as 0x with eight hex digits rather than U+.
    EXPECT_EQ(invalidCharacterText(0x80000041), "invalid character in name: 0x80000041");
}

TEST(TextCharacters, FaultsOfUtf8Bytes) {
    const struct {
        std::string bytes;
        const char* fault;
    } cases[] = {
        {"SMITH \xC3\xA9\xF0\x9F\x98\x80", ""},
        {std::string("A\0B", 3), "invalid character U+0000"},
        {"\xED\xA0\x80", "invalid character U+D800"},
        {"\xEF\xBF\xBE", "invalid character U+FFFE"},
        {"\xF4\x8F\xBF\xBF", "invalid character U+10FFFF"},
        {"A\xC3", "not UTF-8 text: byte 0xC3"},
        {"\xC0\x80", "not UTF-8 text: byte 0xC0"},          // an overlong NUL
        {"\xE0\x80\x80", "not UTF-8 text: byte 0xE0"},      // overlong
        {"\xF4\x90\x80\x80", "not UTF-8 text: byte 0xF4"},  // beyond U+10FFFF
        {"\xF5\x80\x80\x80", "not UTF-8 text: byte 0xF5"},
        {"\x80", "not UTF-8 text: byte 0x80"},
    };
    // Correct UTF-8 gives "". Characters that decode but are not allowed are named as U+. Broken
    // sequences name the byte that starts them: a truncated or overlong lead byte, a lead byte
    // past U+10FFFF, or a stray continuation byte.
    for (const auto& c : cases) EXPECT_EQ(textFault(c.bytes), c.fault) << c.bytes;
}

TEST(TextCharacters, AQuotedTextShowsWhatCannotBePrintedAndStopsAtWholeCharacters) {
    const struct {
        const char* kind;
        std::string bytes;
        size_t limit;
        std::string shown;
    } cases[] = {
        {"plain text", "SMITH, JOHN", 200, "SMITH, JOHN"},
        {"controls and DEL", std::string("A\0B\tC\x7F", 6), 200, "A<U+0000>B<U+0009>C<U+007F>"},
        {"a C1 control", "A\xC2\x85", 200, "A<U+0085>"},
        {"a non-character and a surrogate", "\xEF\xBF\xBF\xED\xB0\x80", 200, "<U+FFFF><U+DC00>"},
        {"bytes that are no UTF-8", "A\xC3(\xFF", 200, "A<0xC3>(<0xFF>"},
        {"exactly at the limit", "ABCDE", 5, "ABCDE"},
        {"one beyond", "ABCDEF", 5, "ABCDE...(cut)"},
        // Two bytes of é do not fit in one: the cut keeps whole characters.
        {"a character across the limit", "ABCD\xC3\xA9", 5, "ABCD...(cut)"},
        {"an escape across the limit", std::string("AB\0", 3), 5, "AB...(cut)"},
    };
    // Controls, DEL, C1 controls, non-characters and surrogates are shown as <U+XXXX>, and bytes
    // that are not UTF-8 as <0xNN>. The limit counts output bytes including escapes; "...(cut)"
    // appears only when something was dropped, and the cut never splits a character or an escape.
    for (const auto& c : cases) EXPECT_EQ(shownText(c.bytes, c.limit), c.shown) << c.kind;
    // A megabyte is quoted in its first 200 bytes.
    EXPECT_EQ(shownText(std::string(1 << 20, 'x')), std::string(200, 'x') + "...(cut)");

    const struct {
        const char* kind;
        std::wstring text;
        std::string shown;
    } wide[] = {
        {"a pair", std::wstring{L'A', wchar_t(0xD83D), wchar_t(0xDE00)}, "A\xF0\x9F\x98\x80"},
        {"a lone surrogate", std::wstring{L'A', wchar_t(0xD800), L'B'}, "A<U+D800>B"},
        {"a reversed pair", std::wstring{wchar_t(0xDE00), wchar_t(0xD83D)}, "<U+DE00><U+D83D>"},
        {"beyond Unicode", std::wstring{wchar_t(0x80000041)}, "<0x80000041>"},
        {"NUL", std::wstring(L"A\0", 2), "A<U+0000>"},
    };
    // The wide form encodes surrogate pairs as UTF-8 and escapes lone or reversed halves. Values
    // past Unicode are shown as <0x...>.
    for (const auto& c : wide) EXPECT_EQ(shownText(c.text), c.shown) << c.kind;
    // The key is cut at 40 bytes and the value at 160, each with its own marker, joined by '='.
    EXPECT_EQ(shownKeyValue(std::string(50, 'k'), std::string(300, 'v')),
              std::string(40, 'k') + "...(cut)=" + std::string(160, 'v') + "...(cut)");
}

TEST(TextCharacters, KeptUtf8LosesNothingAReaderMustRefuse) {
    // keptUtf8 encodes every unit without escaping. NUL is kept, a lone surrogate takes its
    // three-byte form, a pair becomes one four-byte character, and a value past U+10FFFF becomes
    // the byte 0xFF, which no UTF-8 reader accepts.
    EXPECT_EQ(keptUtf8(std::wstring(L"0.5\0"
                                    L"9",
                                    5)),
              std::string("0.5\0"
                          "9",
                          5));
    EXPECT_EQ(keptUtf8(std::wstring{L'0', wchar_t(0xD800), L'9'}), "0\xED\xA0\x80"
                                                                   "9");
    EXPECT_EQ(keptUtf8(std::wstring{wchar_t(0xD83D), wchar_t(0xDE00)}), "\xF0\x9F\x98\x80");
    EXPECT_EQ(keptUtf8(std::wstring{L'A', wchar_t(0x110000)}), "A\xFF");
    // What it keeps is named as it was given.
    EXPECT_EQ(textFault(keptUtf8(std::wstring{L'0', wchar_t(0xDC00)})), "invalid character U+DC00");
}
