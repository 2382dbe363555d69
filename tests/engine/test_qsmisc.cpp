/*
 * Pins down the text helpers that names and table rows pass through. clean and cleanKeepingHyphens
 * turn raw text into upper-case tokens for a category. getToken, getRest and allTrim split and
 * trim rows. The is* checks accept or refuse field values, and parseCultureField expands a culture
 * field into a list. BufString holds either borrowed or owned bytes. Most tests compare fixed
 * inputs with expected outputs. The byte-by-byte test instead derives its expectation from the
 * exported character sets, so clean and those sets must agree on every byte.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/BufString.h"
#include "engine/qsMisc.h"
#include "test_ref_util.h"

using namespace onomix::questor;

// Each case gives the raw text, the category passed to clean and the exact result. Runs of
// delimiters collapse to one blank, with none at either end: " ,.-\n\t\r" leaves nothing, and
// "..a..b.." gives "A B".
TEST(QsMiscClean, PersonalAndOrganisationTexts) {
    struct Case {
        const char* text;
        int category;
        const char* cleaned;
    };
    const Case cases[] = {
        {" mary-ann  o neil ", 1, "MARY ANN O NEIL"},
        {"acme & co.", 2, "ACME & CO"},
        {"j.r.r.", 1, "J R R"},
        {" ,.-\n\t\r", 1, ""},
        {" ,.-\n\t\r", 2, ""},
        {"", 1, ""},
        {"O'Neil", 1, "ONEIL"},     // apostrophe is not kept in personal names
        {"O'Neil", 2, "O'NEIL"},    // but is in organisation names
        {"Agent 007", 1, "AGENT"},  // digits vanish from personal names
        {"Agent 007", 2, "AGENT 007"},
        {"A&B 2", 0, "AB"},                 // any other category takes the personal set
        {"caf\xc3\xa9 bar", 1, "CAF BAR"},  // bytes above 127 are dropped without a blank
        {"x;y", 1, "XY"},                   // a dropped non-delimiter leaves no blank
        {"..a..b..", 2, "A B"},
        {"a\nb\tc\rd", 1, "A B C D"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(clean(c.text, c.category), c.cleaned);
    }
}

// The character sets by search, as clean read them before its byte table:
// every byte value, alone and between two letters, in both categories.
TEST(QsMiscClean, EveryByteAsTheCharacterSetsSay) {
    // Category 2 is checked against the organisation sets and 1 against the personal sets; other
    // category values are covered by the category-0 row of the first test.
    for (int category : {1, 2}) {
        const char* charSet = category == 2 ? OnTokenCharSet : PnTokenCharSet;
        const char* delims = category == 2 ? OnTokenDelimiters : PnTokenDelimiters;
        for (int b = 0; b < 256; ++b) {
            const char c = static_cast<char>(b);
            // Only ASCII a to z are folded to upper case before the set lookup; every other byte,
            // including those above 127, is looked up as it is.
            const char u = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
            // NUL is excluded by hand because strchr finds the terminator when asked for '\0',
            // which would make NUL a member of every set.
            const bool kept = u != '\0' && std::strchr(charSet, u) != nullptr;
            // Delimiters are looked up with the byte as given, not the folded one.
            const bool delimits = c != '\0' && std::strchr(delims, c) != nullptr;
            // Between two letters a kept byte appears itself, a delimiter becomes one blank and
            // any other byte vanishes, so a dropped non-delimiter gives "AB".
            const std::string middle = kept ? std::string(1, u) : (delimits ? " " : "");
            SCOPED_TRACE(std::to_string(category) + "/" + std::to_string(b));
            // Alone, a delimiter yields empty text, because clean leaves no blank at either end.
            EXPECT_EQ(clean(std::string(1, c), category), kept ? std::string(1, u) : std::string());
            EXPECT_EQ(clean(std::string("a") + c + "b", category), "A" + middle + "B");
        }
    }
}

// What organisation rules are handed: clean's organisation text with the
// hyphens that join two kept characters; every other hyphen is a blank as
// clean makes it, and without hyphens the two agree.
TEST(QsMiscClean, OrganisationTextKeepsHyphensInsideWords) {
    const struct {
        const char* text;
        const char* cleaned;
    } cases[] = {
        {"as-salam bank", "AS-SALAM BANK"},
        {"harakat-ul-islah", "HARAKAT-UL-ISLAH"},
        {"AS--SALAM", "AS-SALAM"},   // a run of hyphens is one
        {"AS - SALAM", "AS SALAM"},  // a hyphen between blanks parts words
        {"AS- SALAM", "AS SALAM"},
        {"AS -SALAM", "AS SALAM"},
        {"-AS-", "AS"},  // at either end it goes
        {"E-TRADE.", "E-TRADE"},
        {"A.-B", "A B"},   // after a delimiter the hyphen is one too
        {"A-(B)", "A-B"},  // a dropped character between joins nothing
        {"A-\xc3\xa9-B", "A-B"},
        {"  ", ""},
        {"-", ""},
    };
    // out starts non-empty to show that cleanKeepingHyphens replaces its output rather than
    // appending to it.
    std::string out = "left over";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        cleanKeepingHyphens(c.text, out);
        EXPECT_EQ(out, c.cleaned);
        // Turning every hyphen into a blank builds a second check: with no hyphens left, the
        // result must equal clean in category 2. For example, "AS--SALAM" becomes "AS  SALAM", and
        // both functions give "AS SALAM".
        std::string noHyphens = c.text;
        for (char& ch : noHyphens)
            if (ch == '-') ch = ' ';
        std::string without;
        cleanKeepingHyphens(noHyphens, without);
        EXPECT_EQ(without, clean(noHyphens, 2));
    }
}

TEST(QsMiscGetToken, SplitsAtTheDelimiterWithoutEmptyLastToken) {
    // Two adjacent delimiters give an empty middle token. After the last token, pos equals the
    // text size and tok is left empty.
    std::string text = "A,,B";
    size_t pos = 0;
    std::string tok;
    std::vector<std::string> got;
    while (getToken(text, pos, tok, ',')) got.push_back(tok);
    EXPECT_EQ(got, (std::vector<std::string>{"A", "", "B"}));
    EXPECT_EQ(pos, text.size());
    EXPECT_TRUE(tok.empty());

    // A trailing delimiter yields no empty last token: "A," gives only "A".
    text = "A,";
    pos = 0;
    got.clear();
    while (getToken(text, pos, tok, ',')) got.push_back(tok);
    EXPECT_EQ(got, (std::vector<std::string>{"A"}));

    // Past the end: false and the position stays.
    pos = 10;
    // tok is set beforehand to show it is cleared even when getToken returns false.
    tok = "x";
    EXPECT_FALSE(getToken(text, pos, tok, ','));
    EXPECT_EQ(pos, 10u);
    EXPECT_EQ(tok, "");

    // The value-returning overload moves pos past the delimiter (to 3 after "ab:") and returns
    // empty text once the text is used up.
    pos = 0;
    EXPECT_EQ(getToken(std::string("ab:cd"), pos, ':'), "ab");
    EXPECT_EQ(pos, 3u);
    EXPECT_EQ(getToken(std::string("ab:cd"), pos, ':'), "cd");
    EXPECT_EQ(getToken(std::string("ab:cd"), pos, ':'), "");
}

TEST(QsMiscGetToken, GetRestAndAllTrim) {
    // rest starts with junk to show getRest overwrites it; a start at or past the end gives empty
    // text.
    std::string rest = "junk";
    getRest("abc,def", 4, rest);
    EXPECT_EQ(rest, "def");
    getRest("abc", 3, rest);
    EXPECT_EQ(rest, "");
    getRest("abc", 99, rest);
    EXPECT_EQ(rest, "");

    // All six whitespace characters are stripped from both ends, while the inner blank stays.
    std::string t = " \t\v\f\r\n a b \r\n";
    allTrim(t);
    EXPECT_EQ(t, "a b");
    t = " \t ";
    allTrim(t);
    EXPECT_EQ(t, "");
}

TEST(QsMiscChecks, IsNumber) {
    struct Case {
        const char* text;
        bool ok;
    };
    // Accepted are digits with at most one dot and one leading minus; a lone minus or dot also
    // passes. Empty text, a plus sign, a blank, a trailing or doubled minus, a second dot or an
    // exponent fails.
    const Case cases[] = {{"", false},   {"-", true},  {".", true},   {"1.2.3", false}, {"-0.5", true}, {"+1", false},
                          {" 1", false}, {"12", true}, {"1-", false}, {"--1", false},   {"1e3", false}, {"0.", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(isNumber(c.text), c.ok);
    }
}

TEST(QsMiscChecks, IsFactor) {
    struct Case {
        const char* text;
        bool ok;
    };
    // A factor must lie between 0 and 1 inclusive, with blanks around allowed. Exceeding 1 by as
    // little as 1e-7 fails, while a lone minus or dot passes as in isNumber.
    const Case cases[] = {{"0", true},    {"1", true},          {"0.75", true}, {" 1.0 ", true},
                          {"1.5", false}, {"-0.1", false},      {"abc", false}, {"-", true},
                          {".", true},    {"1.0000001", false}, {"", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(isFactor(c.text), c.ok);
    }
}

TEST(QsMiscChecks, IsCulture) {
    struct Case {
        const char* text;
        bool ok;
    };
    // Accepted are A and the ranges 0 to 20 and 41 to 60, blanks around allowed; 21 to 40,
    // negatives, letters and empty text are refused. 4294967297 is 2^32 + 1 and
    // 18446744073709551617 is 2^64 + 1, so either would read as culture 1 if cut to 32 or 64 bits.
    const Case cases[] = {
        {"A", true},
        {"0", true},
        {"20", true},
        {"41", true},
        {"60", true},
        {" 7 ", true},
        {"21", false},
        {"40", false},
        {"61", false},
        {"-1", false},
        {"a", false},
        {"", false},
        // an oversized number must not wrap around into a valid culture
        {"4294967297", false},
        {"18446744073709551617", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(isCulture(c.text), c.ok);
    }
}

TEST(QsMiscChecks, IsTaqTypeAndTokenPosition) {
    // Accepted taq types are 0, 3 to 7 and 9 to 12, blanks around allowed. 4294967299 is 2^32 + 3
    // and must not pass as 3.
    for (const char* ok : {"0", " 3 ", "4", "5", "6", "7", "9", "10", "11", "12 "}) EXPECT_TRUE(isTaqType(ok)) << ok;
    for (const char* bad : {"1", "2", "8", "13", "-3", "x", "", "4294967299"}) EXPECT_FALSE(isTaqType(bad)) << bad;

    // p starts as Q so the test can see that a refused position leaves it untouched. Upper-case L
    // and F are accepted; lower-case e is refused.
    TokenPosition p = 'Q';
    EXPECT_TRUE(isTokenPosition(" L ", p));
    EXPECT_EQ(p, 'L');
    EXPECT_TRUE(isTokenPosition("F", p));
    EXPECT_EQ(p, 'F');
    p = 'Q';
    EXPECT_FALSE(isTokenPosition("X", p));
    EXPECT_FALSE(isTokenPosition("", p));
    EXPECT_FALSE(isTokenPosition("e", p));
    EXPECT_EQ(p, 'Q');
}

TEST(QsMiscChecks, IsHeaderAndSmallConversions) {
    // A header needs at least one character between the brackets and must start in the first
    // column.
    EXPECT_TRUE(isHeader("[a]"));
    EXPECT_FALSE(isHeader("[]"));
    EXPECT_FALSE(isHeader(" [taqs]"));
    EXPECT_FALSE(isHeader("[taqs"));

    // The extension is the text after the last dot, so the dot in the directory is ignored and a
    // trailing dot gives empty text.
    EXPECT_EQ(fileExt("dir.v2/file.txt"), "txt");
    EXPECT_EQ(fileExt("noext"), "");
    EXPECT_EQ(fileExt("trailing."), "");
    // An empty path becomes ./, and a slash is appended only where one is missing.
    EXPECT_EQ(slashPath(""), "./");
    EXPECT_EQ(slashPath("a/"), "a/");
    EXPECT_EQ(slashPath("a"), "a/");
    EXPECT_EQ(btoa(true), 'T');
    EXPECT_EQ(btoa(false), 'F');
    EXPECT_EQ(uintToString(0), "0");
    EXPECT_EQ(uintToString(4294967295u), "4294967295");
}

TEST(QsMiscConstants, HeaderConstantsHoldTheirValues) {
    // VALID must be the bitwise union of STANDARD and CUSTOM. The three group masks take bits 18
    // to 20, and each culture mask is the union of single bits for its member cultures.
    EXPECT_EQ(onomix::common::VALID, static_cast<int64_t>(onomix::common::STANDARD | onomix::common::CUSTOM));
    EXPECT_EQ(SouthwestAsianGroup, 1ULL << 18);
    EXPECT_EQ(EuropeanGroup, 1ULL << 19);
    EXPECT_EQ(HanGroup, 1ULL << 20);
    EXPECT_EQ(SouthwestAsianCultures, (1ULL << 2) | (1ULL << 12) | (1ULL << 13) | (1ULL << 16));
    EXPECT_EQ(EuropeanCultures, (1ULL << 1) | (1ULL << 4) | (1ULL << 7) | (1ULL << 8));
    EXPECT_EQ(HanCultures, (1ULL << 3) | (1ULL << 5) | (1ULL << 17));
    EXPECT_STREQ(OnTokenCharSet, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789&@%+$#=/'");
    EXPECT_STREQ(BlankNameCode, "zylqs-001");
    EXPECT_STREQ(TaqFactorsHeader, "[taqFactors]");
    EXPECT_STREQ(AllCultures, "A");
}

TEST(QsMiscCultureField, AllCulturesListsAndRefusals) {
    // The whole-field A expands to 41 cultures in ascending order. 0 to 20 fill indexes 0 to 20,
    // then 41 to 60 fill indexes 21 to 40, so cultures[21] is 41.
    std::vector<Culture> cultures;
    parseCultureField("A", "line", cultures);
    ASSERT_EQ(cultures.size(), 41u);
    EXPECT_EQ(cultures.front(), 0);
    EXPECT_EQ(cultures[20], 20);
    EXPECT_EQ(cultures[21], 41);
    EXPECT_EQ(cultures.back(), 60);

    // A colon list keeps its given order unsorted, and each call replaces the earlier contents. An
    // empty field gives an empty list, and a trailing colon adds nothing.
    parseCultureField("1:45:2", "line", cultures);
    EXPECT_EQ(cultures, (std::vector<Culture>{1, 45, 2}));
    parseCultureField("", "line", cultures);
    EXPECT_TRUE(cultures.empty());
    parseCultureField("3:", "line", cultures);
    EXPECT_EQ(cultures, (std::vector<Culture>{3}));

    // "A" only means every culture as the whole field.
    for (const char* bad : {"3:A", "A:3", " A", "3::4", "21", "x", "3:61"}) {
        // Every bad field raises the same text, QLMH015E followed by the line passed in: an empty
        // part between colons, an out-of-range culture or a misplaced A.
        SCOPED_TRACE(bad);
        int code = 0;
        EXPECT_EQ(reftest::errorOf([&] { parseCultureField(bad, "the line", cultures); }, &code), "QLMH015E the line");
    }
}

TEST(QsMiscBufString, ViewsOwnedCopiesAndOrdering) {
    // Built from a string, BufString only borrows: begin() is the string's own data pointer.
    // copyOf, and copying an owning value, give bytes at a different address.
    std::string s = "ABC";
    BufString view(s);
    EXPECT_FALSE(view.owns());
    EXPECT_EQ(view.begin(), s.data());
    BufString owned = BufString::copyOf(s);
    EXPECT_TRUE(owned.owns());
    EXPECT_NE(owned.begin(), s.data());
    EXPECT_TRUE(owned == view);
    s[0] = 'Z';  // the copy does not follow the original
    EXPECT_EQ(owned.str(), "ABC");
    BufString copy(owned);
    EXPECT_NE(copy.begin(), owned.begin());
    EXPECT_EQ(copy.str(), "ABC");

    // Unsigned byte order, proper prefix first.
    EXPECT_TRUE(BufString(std::string("AB")) < BufString(std::string("ABC")));
    // 0xC3 must sort after z, which holds only if bytes compare as unsigned; as a signed char it
    // would be negative.
    std::string hi = "\xc3";
    EXPECT_TRUE(BufString(std::string("z")) < BufString(hi));
    // A NUL ends the bytes a string view covers.
    std::string withNul("AB\0C", 4);
    // The size stops at the first NUL, so the four-byte string reads as two bytes.
    EXPECT_EQ(BufString(withNul).size(), 2u);
}
