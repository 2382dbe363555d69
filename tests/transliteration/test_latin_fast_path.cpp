// The Latin table (LatinFastPath) against the transliteration it stands in
// for: "AutoDetect-ASCII" with the built-in module, through ICU. For every
// text the table reads, its result (from UTF-16 and from UTF-8) must be
// ICU's, and ICU must not refuse the text; the table must read exactly the
// texts made only of characters it holds; and a text is its own
// transliteration by the table exactly when ICU leaves it as it is.
//
// The texts: every string of up to 4 characters over an alphabet of
// letters with and without marks, blanks, separators, symbols and
// characters the table leaves to ICU; and 1,000,000 random strings (in 8
// cases of 125,000) drawn mostly from the table's characters, delimiters
// and symbols. Under the sanitizers, which slow ICU down many times, the
// short strings use the first 12 characters of the alphabet and each random
// case 2,000 strings; the full counts run in the ordinary build. The corpus
// and sample texts are the service tests' (LatinTable.*).

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "support/latin_table_check.h"
#include "transliteration/LatinFastPath.h"
#include "support/sanitized.h"

using latintable::Checker;
using latintable::shown;
using onomix::xlit::LatinFastPath;

namespace {

using testsupport::Sanitized;

// Letters with and without marks, a letter the rules map alone, ligatures,
// a letter that decomposes into two, a no-break space, a fraction, blanks,
// separators, symbols; then characters ICU reads by their neighbours or
// that another module handles, which the table leaves to ICU.
const std::wstring Alphabet = L"Az ,-\u00E9+\t.\u00DF@\u01C5"
                              L"0'\u0141\u0149\u00C6\u00A0\u00BD\u1EBF!\u00A8\u00B7\u0301\u0416\n";

TEST(LatinTable, EveryShortStringAsIcuReadsIt) {
    const std::wstring alphabet = Sanitized ? Alphabet.substr(0, 12) : Alphabet;
    Checker checker;
    std::wstring text;
    // Every string of length 0 to 4: the counter's digits in base |alphabet|.
    for (size_t length = 0; length <= 4; ++length) {
        std::vector<size_t> digits(length, 0);
        for (;;) {
            text.clear();
            for (size_t d : digits) text += alphabet[d];
            checker.check(text);
            size_t k = 0;
            while (k < length && ++digits[k] == alphabet.size()) digits[k++] = 0;
            if (k == length) break;
        }
    }
    const size_t n = alphabet.size();
    EXPECT_EQ(checker.checked, 1 + n + n * n + n * n * n + n * n * n * n);
    EXPECT_GT(checker.read, checker.checked / 2);
    checker.expectClean();
}

// A random character: mostly ASCII letters and digits, delimiters and
// symbols, and the table's other characters; some ASCII controls and
// punctuation; now and then one the table leaves to ICU.
wchar_t randomCharacter(std::mt19937_64& random) {
    static const wchar_t delimiters[] = L" ,-+\t.@#'&/=%$\n\r\v\f";
    static const wchar_t others[] = {0x00B7, 0x0301, 0x0416, 0x4E00, 0x2019, 0x02BC, 0xFF21, 0x0300, 0xE111, 0x200B};
    const uint64_t r = random() % 100;
    if (r < 35) {
        static const wchar_t plain[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
        return plain[random() % 62];
    }
    if (r < 55) return delimiters[random() % (sizeof delimiters / sizeof delimiters[0] - 1)];
    if (r < 85) {
        const uint64_t k = random() % (0x1D0 + 0x100);
        return static_cast<wchar_t>(k < 0x1D0 ? 0x80 + k : 0x1E00 + (k - 0x1D0));
    }
    if (r < 95) return static_cast<wchar_t>(random() % 0x80);
    return others[random() % (sizeof others / sizeof others[0])];
}

const int RandomCases = 8;
const size_t RandomPerCase = 125000;

class LatinTableRandom : public ::testing::TestWithParam<int> {};

TEST_P(LatinTableRandom, RandomStringsAsIcuReadsThem) {
    std::mt19937_64 random(4141 + static_cast<uint64_t>(GetParam()));
    const size_t count = Sanitized ? 2000 : RandomPerCase;
    Checker checker;
    std::wstring text;
    for (size_t i = 0; i < count; ++i) {
        text.clear();
        const size_t length = random() % 17;
        for (size_t k = 0; k < length; ++k) text += randomCharacter(random);
        checker.check(text);
    }
    EXPECT_EQ(checker.checked, count);
    EXPECT_GT(checker.read, count / 4);
    checker.expectClean();
}

INSTANTIATE_TEST_SUITE_P(Million, LatinTableRandom, ::testing::Range(0, RandomCases));

// The table holds what the rules make of its characters: a few by hand.
TEST(LatinTable, KnownResults) {
    const LatinFastPath& table = LatinFastPath::instance();
    struct Case {
        const wchar_t* text;
        const char* latin;
    } cases[] = {
        {L"M\u00FCller-L\u00FCdenscheid", "MULLER-LUDENSCHEID"},
        {L"  john   smith ", "JOHN SMITH"},
        {L"SMITH ,  JOHN", "SMITH,JOHN"},
        {L"Stra\u00DFe", "STRASSE"},
        {L"@.", ""},
        {L"- ,Jos\u00E9+, -", "JOSE,"},
        {L"\u01C4ERD\u017D", "DZERDZ"},
        {L"", ""},
    };
    for (const Case& c : cases) {
        std::string latin;
        ASSERT_TRUE(table.transliterate(std::wstring(c.text), latin)) << shown(c.text);
        EXPECT_EQ(c.latin, latin) << shown(c.text);
    }
    std::string latin;
    // Read by its neighbours (COL·LELL): left to ICU.
    EXPECT_FALSE(table.transliterate(std::wstring(L"COL\u00B7LELL"), latin));
    EXPECT_FALSE(table.transliterate(std::wstring(L"\u0418\u0432\u0430\u043D"), latin));
    EXPECT_FALSE(table.transliterate(std::string("A\xC3("), latin));  // malformed UTF-8
    EXPECT_TRUE(table.isOwnTransliteration(L"SMITH,JOHN"));
    EXPECT_FALSE(table.isOwnTransliteration(L"SMITH, JOHN"));
    EXPECT_FALSE(table.isOwnTransliteration(L"Smith"));
}

// The second part's shortcut: a text it tells is left as it is must be what
// the rules, read one by one, make of it, and so what ICU makes of it. It
// tells every text the rules leave as they are but those with a plus sign
// next to a delimiter, which it leaves to the rules. The texts are
// upper-case ASCII, as the first part leaves them.
TEST(LatinTable, TextsLeftAsTheyAre) {
    struct Case {
        const char* text;
        bool told;       // by the shortcut
        bool unchanged;  // by the rules
    } cases[] = {
        {"", true, true},
        {"A", true, true},
        {"1", true, true},
        {"JOHN SMITH", true, true},
        {"SMITH,JOHN", true, true},
        {"MULLER-LUDENSCHEID", true, true},
        {"A B C-D,E", true, true},
        {"O'NEIL", true, true},
        {"J.R. SMITH", true, true},
        {"@A", true, true},
        {"A+B", true, true},
        {"A.", true, true},
        {".", false, false},
        {"'", false, false},
        {"@ .", false, false},
        {"-", false, false},
        {",", false, false},
        {" ", false, false},
        {" A", false, false},
        {"A ", false, false},
        {"A,", false, false},
        {"-A", false, false},
        {"A  B", false, false},
        {"A - B", false, false},
        {"A -B", false, false},
        {"A- B", false, false},
        {"A--B", false, false},
        {"A,,B", false, false},
        {"A, B", false, false},
        {"A ,B", false, false},
        {"A-,B", false, false},
        {"A,-B", false, false},
        {"A+,B", false, false},
        {"A,+B", false, false},
        {"A+-B", false, true},
        {"A+ B", false, true},
        {"A\tB", false, false},
        {"A\nB", false, false},
    };
    for (const Case& c : cases) {
        const std::string text(c.text);
        const std::string shownText = shown(onomix::toWstring(text));
        EXPECT_EQ(c.told, LatinFastPath::leftAsIs(text)) << shownText;
        std::string byRules;
        LatinFastPath::tidy(text, byRules);
        EXPECT_EQ(c.unchanged, byRules == text) << shownText << " made " << byRules;
        std::string latin;
        ASSERT_TRUE(LatinFastPath::instance().transliterate(text, latin)) << shownText;
        EXPECT_EQ(byRules, latin) << shownText;
        EXPECT_EQ("= " + byRules, latintable::byIcu(text)) << shownText;
    }
}

// Whole texts as the table reads them, against ICU: letters with marks,
// one-letter and longer results, characters that make no letter, blanks,
// hyphens and commas where the first part's result is left as it is and
// where it is tidied; a text given as its own result (UTF-8 in place) and
// as UTF-16 units gives the same.
TEST(LatinTable, ResultsOfTheFirstPartTidiedOrTakenWhole) {
    const wchar_t* const texts[] = {
        L"Jos\u00E9",
        L"\u00C9",
        L"\u00E6sir",
        L"Stra\u00DFe",
        L"\u01C4ERD\u017D",
        L"M\u00FCller-L\u00FCdenscheid",
        L"Garc\u00EDa, Jos\u00E9",
        L"Garc\u00EDa,Jos\u00E9",
        L"\u00E9-",
        L"-\u00E9",
        L"\u00E9 - \u00E8",
        L"\u00C5 \u00C5",
        L"\u00A0",
        L"A\u00A0B",
        L"\u00A8",
        L"A\u00A8B",
        L"\u00BD",
        L"1\u00BD",
        L"\u1E9E",
        L"\u0141\u00F3d\u017A",
        L"",
    };
    Checker checker;
    for (const wchar_t* t : texts) {
        const std::wstring text(t);
        checker.check(text);
        // The result written over its own text gives what a result apart does.
        std::string apart, inPlace = latintable::utf8(text);
        ASSERT_TRUE(LatinFastPath::instance().transliterate(inPlace, apart)) << shown(text);
        ASSERT_TRUE(LatinFastPath::instance().transliterate(inPlace, inPlace)) << shown(text);
        EXPECT_EQ(apart, inPlace) << shown(text);
        // From UTF-16 units (the texts are of the first plane: a unit each).
        const std::u16string units(text.begin(), text.end());
        std::string fromUnits = "left over";
        ASSERT_TRUE(LatinFastPath::instance().transliterate(units.data(), static_cast<int32_t>(units.size()), fromUnits))
            << shown(text);
        EXPECT_EQ(apart, fromUnits) << shown(text);
    }
    EXPECT_EQ(checker.read, checker.checked);
    checker.expectClean();
}

}  // namespace
