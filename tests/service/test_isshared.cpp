// The shared analysis engines: transliteration with the Chinese-script split,
// parsing, categorisation, culture decisions, custom tokens, custom-culture
// files and the debug log.

#include "service/isshared.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "culture/NC_COA.h"
#include "runtime/pxexcept.h"
#include "service/service_fixture.h"
#include "support/fresh_process.h"
#include "support/scratch_files.h"

using namespace onomix;

namespace {

using svcfix::errorText;
using svcfix::readFile;

struct Split {
    std::string first, second;
    bool split = false;
};

// Calls the one-text form: the transliteration, split into its first and second parts when it is
// split at all.
Split core(ISShared& s, const std::wstring& text) {
    Split r;
    r.split = true;  // so that a call leaving it alone shows
    s.transliterateCore(text, r.first, r.second, r.split);
    return r;
}

// The two-text form, taking a surname and a given name.
Split core(ISShared& s, const std::wstring& surname, const std::wstring& givenName) {
    Split r;
    r.split = true;
    s.transliterateCore(surname, givenName, r.first, r.second, r.split);
    return r;
}

}  // namespace

// Term types 0 to 7 map to a token type and to surname and given-name counts. Only the two name
// types carry counts; types 8 and -1 are refused.
TEST(CustomTokens, TableOfTypesAndCounts) {
    struct Row {
        int termType;
        parser::TokenType type;
        int sn, gn;
    } rows[] = {{0, parser::TT_NAME, 10000, 350000}, {1, parser::TT_NAME, 95000, 100000}, {2, parser::TT_INITIAL, 0, 0},
                {3, parser::TT_TITLE, 0, 0},         {4, parser::TT_PREFIX, 0, 0},        {5, parser::TT_SUFFIX, 0, 0},
                {6, parser::TT_QUALIFIER, 0, 0},     {7, parser::TT_CONJUNCTION, 0, 0}};
    for (const Row& r : rows) {
        // Starts from values no row expects, so a field that the call leaves unset shows up as a
        // mismatch.
        parser::TokenCounts c{parser::TT_UNKNOWN, -1, -1};
        ASSERT_TRUE(customTokenCounts(r.termType, c)) << r.termType;
        EXPECT_EQ(c.type, r.type) << r.termType;
        EXPECT_EQ(c.snCount, r.sn) << r.termType;
        EXPECT_EQ(c.gnCount, r.gn) << r.termType;
    }
    parser::TokenCounts c{};
    EXPECT_FALSE(customTokenCounts(8, c));
    EXPECT_FALSE(customTokenCounts(-1, c));
}

TEST(HanText, OnlyBlanksCommasAndHanCharacters) {
    EXPECT_TRUE(isHanText(L"张伟"));
    EXPECT_TRUE(isHanText(L"张, 伟"));
    // These are the first characters of CJK Extension A and of the CJK Compatibility Ideographs,
    // so the check reaches beyond the main block.
    EXPECT_TRUE(isHanText(L"\x3400"));
    EXPECT_TRUE(isHanText(L"\xF900"));
    // U+20000 travels as a surrogate pair.
    EXPECT_TRUE(isHanText(std::wstring{0xD840, 0xDC00}));
    EXPECT_TRUE(isHanText(L" "));  // blanks alone qualify; only the empty text does not
    EXPECT_FALSE(isHanText(L""));
    EXPECT_FALSE(isHanText(L"张A"));
    EXPECT_FALSE(isHanText(L"张`伟"));
    EXPECT_FALSE(isHanText(L"\x9FA6"));             // just past the main block
    EXPECT_FALSE(isHanText(std::wstring{0xD840}));  // a lone high surrogate
    EXPECT_FALSE(isHanText(L"\x3042"));             // kana
}

// The wide form removes Cf characters wherever they stand and treats a surrogate pair as one
// character. A lone surrogate is left in the text.
TEST(CallerTexts, FormatCharactersLettersAndWords) {
    // Format characters (Unicode Cf) of several blocks go, a pair of
    // surrogates as one; letters, marks that combine, spaces and a lone
    // surrogate stay.
    struct Case {
        std::wstring in, out;
    } cases[] = {
        {L"\u200FJohn\u00AD Smith\uFEFF", L"John Smith"},
        {L"\u202B\u0639\u0644\u064A\u202C\u061C", L"\u0639\u0644\u064A"},
        {L"a\u200B\u200C\u200D\u2060\u2066\u2069b", L"ab"},
        {std::wstring(L"x") + wchar_t(0xDB40) + wchar_t(0xDC41) + L"y", L"xy"},                      // U+E0041
        {std::wstring(L"x") + wchar_t(0xDB40) + L"y", std::wstring(L"x") + wchar_t(0xDB40) + L"y"},  // alone
        {L"e\u0301 \u00A0\u3000", L"e\u0301 \u00A0\u3000"},
        {L"", L""},
    };
    for (const Case& c : cases) {
        std::wstring wide = c.in;
        ISShared::removeFormatCharacters(wide);
        EXPECT_EQ(wide, c.out);
    }
    // The UTF-8 form: the same, with a malformed byte kept as it is.
    std::string utf8 = "\xE2\x80\x8FJo\xC2\xADhn \xF3\xA0\x81\x81\xFF Smith\xEF\xBB\xBF";
    // The same kinds of character are removed from the UTF-8 form. The invalid byte 0xFF is kept,
    // and the blanks on each side of it stay.
    ISShared::removeFormatCharacters(utf8);
    EXPECT_EQ(utf8, "John \xFF Smith");

    // Punctuation, blanks, combining marks and the ideographic space do not count as letters or
    // digits.
    EXPECT_TRUE(ISShared::hasLetterOrDigit(std::string("..7")));
    EXPECT_TRUE(ISShared::hasLetterOrDigit(L"\u5F20"));
    EXPECT_FALSE(ISShared::hasLetterOrDigit(std::string(" .,'-\t")));
    EXPECT_FALSE(ISShared::hasLetterOrDigit(L"\u0301\u3000"));  // a combining mark, an ideographic space

    // Words are runs of letters and digits, whatever stands between them.
    std::string words = "A";
    // "A" followed by 63 runs of "-'" and a digit makes 64 words. That is accepted, and ".B" adds
    // a 65th word, which is refused. Without separators, 1,024 characters pass and 1,025 fail.
    for (int i = 1; i < 64; ++i) words += "-'" + std::to_string(i % 10);
    EXPECT_EQ(errorText([&] { ISShared::checkLength(words); }), "(no PxException)");
    EXPECT_EQ(errorText([&] { ISShared::checkLength(words + ".B"); }), "QLMW031E: name too long");
    EXPECT_EQ(errorText([&] { ISShared::checkLength(std::string(1024, 'A')); }), "(no PxException)");
    EXPECT_EQ(errorText([&] { ISShared::checkLength(std::string(1025, 'A')); }), "QLMW031E: name too long");

    // A raw text is measured in UTF-8 bytes: 2,048 Cyrillic letters are
    // 4,096 of them, one more is too many.
    std::wstring cyrillic(2048, L'\u0416');
    // Each Cyrillic letter takes 2 UTF-8 bytes, so 2,048 of them take 4,096. In the next case,
    // 2,046 letters (4,092 bytes) plus a 3-byte U+200F make 4,095 bytes, and the mark is removed.
    // With all 2,048 letters the mark makes 4,099 bytes, which is refused: the length is measured
    // before format characters go.
    EXPECT_EQ(ISShared::admit(cyrillic), cyrillic);
    EXPECT_EQ(ISShared::admit(cyrillic.substr(2) + L"\u200F"), cyrillic.substr(2));  // 4,095 bytes
    EXPECT_EQ(errorText([&] { ISShared::admit(cyrillic + L"\u200F"); }), "QLMW031E: name too long");
}

// Without rule files, every text gets category 1, label "no rules" and score 100. This includes
// the empty text.
TEST(ISShared, WithoutRuleFilesEveryTextIsAPerson) {
    ISShared s{Configuration()};
    EXPECT_FALSE(s.hasFilter());
    for (const char* text : {"ACME TRADING LTD", "JOHN SMITH", ""}) {
        // The fields start at values the result never has, so each one that is filled in shows.
        sievra::CategoryData d{-1, nullptr, -1};
        s.categorize(std::string(text), d);
        EXPECT_EQ(d.category, 1) << text;
        EXPECT_STREQ(d.label, "no rules") << text;
        EXPECT_EQ(d.score, 100) << text;
    }
}

// With the sample rules, the company text gets category 2 and the person text category 1. The
// person's label comes from the rules, not from the no-rules answer.
TEST(ISShared, FilterDecidesWithRuleFiles) {
    Configuration c;
    c.sievraRules = svcfix::sampleRules();
    ISShared s(c);
    ASSERT_TRUE(s.hasFilter());
    sievra::CategoryData org{-1, nullptr, -1}, person{-1, nullptr, -1};
    s.categorize(std::wstring(L"Acme Trading Ltd"), org);
    EXPECT_EQ(org.category, 2);
    s.categorize(std::string("JOHN SMITH"), person);
    EXPECT_EQ(person.category, 1);
    EXPECT_STRNE(person.label, "no rules");
}

// PxException is caught first, so a filter error wrapped into one fails the test. Only the
// filter's own Exception, with module 'S', passes.
TEST(ISShared, MissingRuleFileFailsWithTheFiltersError) {
    Configuration c;
    c.sievraRules = svcfix::wdata("no_such.rules");
    try {
        ISShared s(c);
        FAIL();
    } catch (const PxException&) {
        FAIL() << "the filter's own error passes unchanged";
    } catch (const Exception& e) {
        EXPECT_EQ(e.module(), 'S');
    }
}

// The threshold may be anything from 0 to 100 inclusive. Both end values are accepted, and one
// step outside either end is refused.
TEST(ISShared, ParseThresholdOutsideZeroToHundred) {
    ISShared s{Configuration()};
    NPData d;
    for (int t : {-1, 101})
        EXPECT_EQ(errorText([&] { s.parse(std::string("JOHN SMITH"), t, d); }), "QLMW031E: Parse threshold range") << t;
    s.parse(std::string("JOHN SMITH"), 0, d);
    s.parse(std::string("JOHN SMITH"), 100, d);
    ASSERT_EQ(d.count(), 1u);
}

// Two names in one text leave one reading slot per name. reading(i) gives the slot's own reading
// when there is one and the parsed name otherwise. An index past the last name gives null.
TEST(ISShared, ParseKeepsOneReadingSlotPerName) {
    ISShared s{Configuration()};
    NPData d;
    s.parse(std::wstring(L"Mr John Smith and Mary Jones"), 100, d);
    ASSERT_EQ(d.count(), 2u);
    EXPECT_EQ(d.readings.size(), 2u);
    EXPECT_EQ(d.names->names[1].field(parser::FT_SURNAME).getTransformedText(), "JONES");
    EXPECT_EQ(d.names->names[0].field(parser::FT_TITLE).getTransformedText(), "MR");
    EXPECT_EQ(d.reading(2), nullptr);
    for (size_t i = 0; i < 2; ++i) {
        const parser::ParsedName* expected = d.readings[i] ? d.readings[i].get() : &d.names->names[i];
        EXPECT_EQ(d.reading(i), expected);
    }
    // A second parse into the same record replaces the first.
    s.parse(std::string("SMITH"), 0, d);
    EXPECT_EQ(d.count(), 1u);
    EXPECT_EQ(d.readings.size(), 1u);
}

// Scripts with a module become upper-case Latin, and accents are dropped. The narrow in-place form
// changes only the case.
TEST(ISShared, TransliteratesEveryInstalledScriptToUpperLatin) {
    ISShared s(svcfix::scriptConfiguration());
    std::string out;
    s.transliterate(std::wstring(L"Владимир Путин"), out);
    EXPECT_EQ(out, "VLADIMIR PUTIN");
    s.transliterate(std::wstring(L"José Müller"), out);
    EXPECT_EQ(out, "JOSE MULLER");
    std::string inPlace = "smith";
    s.transliterate(inPlace);
    EXPECT_EQ(inPlace, "SMITH");
}

// The script configuration has no Greek module. The error wraps the transliterator's QLMT049E code
// inside QLMW004E.
TEST(ISShared, ScriptWithoutModuleIsATransliterationError) {
    ISShared s(svcfix::scriptConfiguration());
    std::string out = "kept";
    const std::string text = errorText([&] { s.transliterate(std::wstring(L"Αλέξης"), out); });
    EXPECT_EQ(text.rfind("QLMW004E: QLMT049E", 0), 0u) << text;
    // The parse of such a text fails the same way, before the parser runs.
    NPData d;
    EXPECT_EQ(errorText([&] { s.parse(std::wstring(L"Αλέξης"), 50, d); }).rfind("QLMW004E: ", 0), 0u);
}

// A Han text is split into a first and second part only when its transliteration has a grave
// accent. Latin and Cyrillic texts stay in the first part, with no split.
TEST(ISShared, TransliterateCoreSplitsChineseScriptOnly) {
    ISShared s(svcfix::scriptConfiguration());
    struct Case {
        const wchar_t* text;
        const char* first;
        const char* second;
        bool split;
    } cases[] = {
        {L"张伟", "ZHANG", "WEI", true},
        {L"王小明", "WANG", "XIAOMING", true},
        {L"张", "ZHANG", "", false},  // no grave accent in the transliteration
        {L"", "", "", false},
        {L"Smith", "SMITH", "", false},
        {L"Путин", "PUTIN", "", false},
    };
    for (const Case& c : cases) {
        Split r = core(s, c.text);
        EXPECT_EQ(r.first, c.first) << r.first;
        EXPECT_EQ(r.second, c.second) << r.first;
        EXPECT_EQ(r.split, c.split) << r.first;
    }
}

// When either text is Han, the pair counts as Chinese and is split. Other pairs are simply
// transliterated into surname and given name, and split stays false.
TEST(ISShared, TransliterateCoreOfTwoTexts) {
    ISShared s(svcfix::scriptConfiguration());
    struct Case {
        const wchar_t *surname, *givenName;
        const char* first;
        const char* second;
        bool split;
    } cases[] = {
        {L"张", L"伟", "ZHANG", "WEI", true},
        {L"张", L"Wei", "ZHANG", "WEI", true},  // one Han text is enough
        {L"", L"伟", "", "WEI", true},
        // Ends in its first grave accent: no given name, still split.
        {L"张", L"", "ZHANG", "", true},
        // A trailing grave accent is dropped, and only that: WEI stays whole.
        {L"张伟", L"", "ZHANG", "WEI", true},
        {L"Smith", L"John", "SMITH", "JOHN", false},
        {L"Путин", L"Владимир", "PUTIN", "VLADIMIR", false},
        {L"", L"", "", "", false},
    };
    for (const Case& c : cases) {
        Split r = core(s, c.surname, c.givenName);
        EXPECT_EQ(r.first, c.first) << c.first << "/" << c.second;
        EXPECT_EQ(r.second, c.second) << c.first << "/" << c.second;
        EXPECT_EQ(r.split, c.split) << c.first << "/" << c.second;
    }
}

// Han text is decided as a person with score 100 before the sample rules are asked, and the label
// gives that reason.
TEST(ISShared, ChineseScriptIsAPersonWhateverTheFilterSays) {
    Configuration c = svcfix::scriptConfiguration();
    c.sievraRules = svcfix::sampleRules();
    ISShared s(c);
    sievra::CategoryData d{-1, nullptr, -1};
    s.categorize(std::wstring(L"张伟"), d);
    EXPECT_EQ(d.category, 1);
    EXPECT_STREQ(d.label, "Chinese transliteration");
    EXPECT_EQ(d.score, 100);
}

// The classify result is checked against a direct call of the culture decision on the same two
// texts.
TEST(ISShared, ClassifyFillsCulturesAndSetsFromTheDecision) {
    ISShared s{Configuration()};
    NCData d;
    s.classify(std::string("SMITH"), std::string("JOHN"), d);

    // What the culture decision itself says, field by field: the lists
    // become the sets, the single decision the cultures.
    cc::NC_COA decision;
    cc::Decision one;
    cc::DecisionVector lists;
    decision.decide("SMITH", "JOHN", one);
    decision.decide("SMITH", "JOHN", lists);
    // Turns culture numbers into a 64-bit mask, one bit per culture. The shift is done in 64 bits
    // so that custom cultures 41 to 60 fit.
    auto bits = [](const std::vector<Culture>& v) {
        int64_t b = 0;
        for (Culture c : v) b |= int64_t(1) << c;
        return b;
    };
    ASSERT_NE(one.surname, one.givenName);  // so that a swap of the fields shows
    EXPECT_EQ(d.surnameCulture, one.surname);
    EXPECT_EQ(d.givenNameCulture, one.givenName);
    EXPECT_EQ(d.nameCulture, one.wholeName);
    EXPECT_EQ(d.surnameCultureSet.value(), bits(lists.surname));
    EXPECT_EQ(d.givenNameCultureSet.value(), bits(lists.givenName));
    EXPECT_EQ(d.nameCultureSet.value(), bits(lists.wholeName));

    // The wide forms transliterate first and reach the same decision.
    NCData wide, full;
    // The full-name form is compared on the three cultures and on the surname set.
    s.classify(std::wstring(L"Smith"), std::wstring(L"John"), wide);
    s.classify(std::wstring(L"John Smith"), full);
    for (const NCData* other : {&wide, &full}) {
        EXPECT_EQ(other->surnameCulture, d.surnameCulture);
        EXPECT_EQ(other->givenNameCulture, d.givenNameCulture);
        EXPECT_EQ(other->nameCulture, d.nameCulture);
        EXPECT_EQ(other->surnameCultureSet.value(), d.surnameCultureSet.value());
    }
}

TEST(ISShared, FullNameWithoutReadingStaysAmbiguous) {
    ISShared s{Configuration()};
    NCData d;
    // All fields start at 7 and 0x80, so the reset to culture 0 and set 1 (bit 0 only) shows for
    // each field.
    d.nameCulture = d.surnameCulture = d.givenNameCulture = 7;
    d.nameCultureSet = d.surnameCultureSet = d.givenNameCultureSet = CultureSet(0x80);
    s.classify(std::wstring(L""), d);
    EXPECT_EQ(d.nameCulture, 0);
    EXPECT_EQ(d.surnameCulture, 0);
    EXPECT_EQ(d.givenNameCulture, 0);
    EXPECT_EQ(d.nameCultureSet.value(), 1);
    EXPECT_EQ(d.surnameCultureSet.value(), 1);
    EXPECT_EQ(d.givenNameCultureSet.value(), 1);
}

TEST(ISShared, CustomTokensDifferingInCaseMakeOneEntryTheLaterWins) {
    // Keys are ordered by their wide text: upper case before lower case, so
    // the lower-case spelling comes later and decides.
    for (int titleFirst = 0; titleFirst < 2; ++titleFirst) {
        Configuration c;
        // When titleFirst is 1, the lower-case key maps to TITLE and decides, so ZZQX is parsed as
        // a title. When it is 0, the lower-case key maps to SURNAME and the title field stays
        // empty.
        c.customTokens[L"ZZQX"] = titleFirst ? Configuration::SURNAME : Configuration::TITLE;
        c.customTokens[L"zzqx"] = titleFirst ? Configuration::TITLE : Configuration::SURNAME;
        ISShared s(c);
        NPData d;
        s.parse(std::string("ZZQX JOHN SMITH"), 0, d);
        ASSERT_EQ(d.count(), 1u);
        const std::string title = d.names->names[0].field(parser::FT_TITLE).getTransformedText();
        EXPECT_EQ(title, titleFirst ? "ZZQX" : "") << titleFirst;
    }
}

// A module file that cannot be loaded fails the construction. It gives code
// PX_TRANSLITERATOR_INIT, and the text wraps the transliterator's own QLMT code in QLMW002E.
TEST(ISShared, MissingTransliterationModuleFailsWithCode2) {
    Configuration c;
    c.transliterationModules.push_back(svcfix::wdata("no_such_module.rules"));
    try {
        ISShared s(c);
        FAIL();
    } catch (const PxException& e) {
        EXPECT_EQ(e.code(), PX_TRANSLITERATOR_INIT);
        EXPECT_EQ(std::string(e.what()).rfind("QLMW002E: QLMT", 0), 0u) << e.what();
    }
}

// The message names the path it was given and the reason the file could not be read.
TEST(ISShared, ConfigurationFileThatCannotBeReadIsCode1) {
    EXPECT_EQ(errorText([] { ISShared s(svcfix::data("no_such.cfg").c_str()); }),
              "QLMW001E: " + svcfix::data("no_such.cfg") + ": cannot be read: no such file");
}

TEST(ISShared, ConfigurationFileIsReadAndCopied) {
    scratch::Files files("isshared_cfg_", ".cfg");
    const std::string path = files.write("[Transliteration Modules]\nModule=" + svcfix::data("cyrillic.rules") +
                                         "\n[Custom Tokens]\nzzqx=Title\n");
    // Built from a file path, the service reads the file into its configuration. The module listed
    // there then transliterates Cyrillic.
    ISShared s(path.c_str());
    ASSERT_EQ(s.configuration().transliterationModules.size(), 1u);
    std::string out;
    s.transliterate(std::wstring(L"Путин"), out);
    EXPECT_EQ(out, "PUTIN");
}

// ---- custom-culture files ----

namespace {

// Writes the text to a scratch file and makes it the configuration's only custom-culture file.
Configuration withCultureFile(scratch::Files& files, const std::string& text) {
    Configuration c;
    c.customCultures.push_back(onomix::toWstring(files.write(text)));
    return c;
}

}  // namespace

TEST(CustomCultures, OverrideOfBothFields) {
    scratch::Files files("cc_both_", ".ini");
    // B1 sets culture 3 for both fields, which is mask 0x8. S2 sets cultures 5 and 41 for the
    // surname only, giving 0x20 plus bit 41.
    ISShared s(withCultureFile(files, "[Overrides]\nB1=ZZLEE,3\nS2=ZZKIM,5:41\n"));
    NCData both, surnameOnly;
    s.classify(std::string("ZZLEE"), std::string("ZZLEE"), both);
    EXPECT_EQ(both.surnameCultureSet.value(), 0x8);
    EXPECT_EQ(both.givenNameCultureSet.value(), 0x8);
    EXPECT_EQ(both.surnameCulture, 3);
    s.classify(std::string("ZZKIM"), std::string("ZZKIM"), surnameOnly);
    EXPECT_EQ(surnameOnly.surnameCultureSet.value(), 0x20 | (int64_t(1) << 41));
    EXPECT_EQ(surnameOnly.givenNameCultureSet.value() & (int64_t(1) << 41), 0);
    EXPECT_NE(s.definedCultures().value() & (int64_t(1) << 41), 0);
}

TEST(CustomCultures, RuleWithFourOrFiveValues) {
    scratch::Files files("cc_rules_", ".ini");
    // Four values: no marginal percent; five: the optional one.
    ISShared s(withCultureFile(files, "[Rules]\nG1=DE:AT,42,50,10\nS1=GB,43,60,20,-1\nb3=FR,44,1,100,10000\n"));
    const int64_t defined = s.definedCultures().value();
    for (int c : {42, 43, 44}) EXPECT_NE(defined & (int64_t(1) << c), 0) << c;
}

TEST(CustomCultures, MalformedEntriesAreRefusedWithTheirTextAndWhy) {
    const std::string field = "the key does not start with B, G or S";
    const std::string cultures = "cultures: not numbers 0-20 or 41-60 joined by ':'";
    const std::string countries = "countries: not two-letter upper-case codes joined by ':'";
    const std::string ruleForm = "not COUNTRIES,CULTURES,SIGNIFICANCE,FREQUENCY[,MARGINAL_PERCENT]";
    const std::string significance = "significance: not a number from 1 to 100";
    const std::string frequency = "frequency: not a number from 1 to 100";
    const std::string marginal = "marginal percent: not a number from -1 to 10000";
    struct Case {
        const char* text;
        std::string why;
    };
    const Case cases[] = {
        {"[Overrides]\n=ZZLEE,3\n", field},                    // empty key
        {"[Overrides]\nX1=ZZLEE,3\n", field},                  // no field letter
        {"[Overrides]\nB1=ZZLEE\n", "not NAME,CULTURES"},      // no culture list
        {"[Overrides]\nB1=ZZLEE,3,4\n", "not NAME,CULTURES"},  // three parts
        {"[Overrides]\nB1=ZZLEE,21\n", cultures},              // unassigned culture
        {"[Overrides]\nB1=ZZLEE,61\n", cultures},              // beyond the custom cultures
        {"[Overrides]\nB1=ZZLEE,3::4\n", cultures},            // empty culture
        {"[Overrides]\nB1=ZZLEE,-3\n", cultures},              // sign
        {"[Overrides]\nB1=ZZLEE,4294967299\n", cultures},      // wraps to 3 in 32 bits
        {"[Rules]\nX1=DE,42,50,10\n", field},                  // no field letter
        {"[Rules]\nG1=DE,42,50\n", ruleForm},                  // three values
        {"[Rules]\nG1=DE,42,50,10,5,6\n", ruleForm},           // six values
        {"[Rules]\nG1=DEU,42,50,10\n", countries},             // three letters
        {"[Rules]\nG1=D1,42,50,10\n", countries},              // not a letter
        {"[Rules]\nG1=de,42,50,10\n", countries},              // lower case: unknown to the decision
        {"[Rules]\nG1=DE:,42,50,10\n", countries},             // empty country
        {"[Rules]\nG1=DE,42,0,10\n", significance},            // significance 0
        {"[Rules]\nG1=DE,42,50,101\n", frequency},             // frequency 101
        {"[Rules]\nG1=DE,42,4294967346,10\n", significance},   // 50 after wrapping
        {"[Rules]\nG1=DE,42,50,10,-2\n", marginal},            // marginal percent below -1
        {"[Rules]\nG1=DE,42,50,10,10001\n", marginal},         // above 10000
        {"[Rules]\nG1=DE,42,50,10,x\n", marginal},             // not a number
        {"[Rules]\nG1=DE,25,50,10\n", cultures},               // unassigned culture
    };
    for (const Case& k : cases) {
        scratch::Files files("cc_bad_", ".ini");
        const std::string body(k.text);
        // Takes the entry from the second line without its final newline. For
        // "[Overrides]\n=ZZLEE,3\n" the first newline is at 11 and the size is 21, so substr(12,
        // 8) gives "=ZZLEE,3".
        const std::string entry = body.substr(body.find('\n') + 1, body.size() - body.find('\n') - 2);
        const Configuration c = withCultureFile(files, k.text);
        // The file and the entry's line, then the entry and why it is refused.
        EXPECT_EQ(errorText([&] { ISShared s(c); }), "QLMW031E: " + std::string(onomix::ustring(c.customCultures[0])) +
                                                         ": line 2: " + entry + ": " + k.why)
            << entry;
    }
}

TEST(CustomCultures, UnreadableFileIsCode41WithThePath) {
    Configuration c;
    c.customCultures.push_back(svcfix::wdata("no_such_cultures.ini"));
    // A custom-culture file that cannot be read gives code 41, and the text holds only its path.
    EXPECT_EQ(errorText([&] { ISShared s(c); }), "QLMW041E: " + svcfix::data("no_such_cultures.ini"));
}

TEST(DebugLog, StartedFromTheEnvironmentAndKept) {
    IN_A_FRESH_PROCESS();
    scratch::Files files("isshared_log_", ".log");
    const std::string logPath = files.write("");
    // debugLog is process-wide and, as this test shows, kept once it is set. The test therefore
    // needs a process in which it is still null.
    ASSERT_EQ(ISShared::debugLog, nullptr);
    unsetenv("DEBUGLOG");
    { ISShared s{Configuration()}; }
    // Building a service without DEBUGLOG starts no log.
    EXPECT_EQ(ISShared::debugLog, nullptr);

    setenv("DEBUGLOG", logPath.c_str(), 1);
    scratch::Files cultures("isshared_log_cc_", ".ini");
    Configuration c = withCultureFile(cultures, "[Overrides]\nB1=ZZLEE,3\n");
    c.transliterationModules.push_back(svcfix::wdata("cyrillic.rules"));
    c.customTokens[L"ZZQX"] = Configuration::TITLE;
    { ISShared s(c); }
    ASSERT_NE(ISShared::debugLog, nullptr);
    io::LogFile* first = ISShared::debugLog;
    const std::string text = readFile(logPath);
    // The log names each module path and each custom token with its type number. It writes a Rules
    // line even when there are no rule files, and it names each culture-override file.
    EXPECT_NE(text.find(" Xlit: " + svcfix::data("cyrillic.rules") + "\n"), std::string::npos) << text;
    EXPECT_NE(text.find(" Parse term: ZZQX=3\n"), std::string::npos) << text;
    EXPECT_NE(text.find(" Rules: \n"), std::string::npos) << text;  // also without rule files
    EXPECT_NE(text.find(" Culture overrides: " + std::string(ustring(c.customCultures[0])) + "\n"), std::string::npos)
        << text;

    // A later service keeps the first log, whatever the variable says now.
    setenv("DEBUGLOG", (logPath + ".other").c_str(), 1);
    { ISShared s{Configuration()}; }
    // The second service finds the log already there and neither reopens it nor replaces it.
    EXPECT_EQ(ISShared::debugLog, first);
    unsetenv("DEBUGLOG");
}

TEST(DebugLog, NamesCustomTokensThatFoldToNothing) {
    IN_A_FRESH_PROCESS();
    scratch::Files files("isshared_dropped_", ".log");
    const std::string logPath = files.write("");
    setenv("DEBUGLOG", logPath.c_str(), 1);
    Configuration c;
    // A token that folds to nothing is dropped, and the log names it in UTF-8. ZZQX survives.
    c.customTokens[L"\u037A"] = Configuration::TITLE;  // folds to a blank
    c.customTokens[L"(("] = Configuration::TITLE;
    c.customTokens[L"ZZQX"] = Configuration::TITLE;
    ISShared s(c);
    unsetenv("DEBUGLOG");
    const std::string text = readFile(logPath);
    EXPECT_NE(text.find(" Parse term dropped, it folds to nothing: \xCD\xBA\n"), std::string::npos) << text;
    EXPECT_NE(text.find(" Parse term dropped, it folds to nothing: ((\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("nothing: ZZQX"), std::string::npos) << text;

    // The parser never sees them; the kept token still serves.
    for (const char* name : {"\xCD\xBA JOHN SMITH", "ZZQX JOHN SMITH"}) {
        NPData d;
        s.parse(std::string(name), 0, d);
        ASSERT_EQ(d.count(), 1u) << name;
        const std::string title = d.names->names[0].field(parser::FT_TITLE).getTransformedText();
        // The dropped token, when parsed, is not taken as a title. The kept one still is.
        EXPECT_EQ(title, name[0] == 'Z' ? "ZZQX" : "") << name;
    }
}

TEST(ISShared, EnginesServeSeveralThreads) {
    ISShared s(svcfix::scriptConfiguration());
    std::vector<std::thread> threads;
    // Each thread counts only in its own slot, so the counters are never written by two threads.
    std::vector<int> failures(4, 0);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&s, &failures, t] {
            for (int i = 0; i < 20; ++i) {
                NPData d;
                NCData c;
                std::string latin;
                s.transliterate(std::wstring(L"Путин"), latin);
                s.parse(std::wstring(L"Vladimir Putin"), 50, d);
                s.classify(std::wstring(L"Vladimir Putin"), c);
                if (latin != "PUTIN" || d.count() != 1) ++failures[t];
            }
        });
    for (std::thread& t : threads) t.join();
    for (int f : failures) EXPECT_EQ(f, 0);
}

// The parser and the culture decision run without a lock, each call with a
// scratch of its own or of its caller: eight threads parsing names of the
// sample list and deciding the cultures of every reading, all at once, get
// what one thread gets.
TEST(ISShared, ParsesAndDecisionsOnManyThreadsMatchOneThread) {
    ISShared s(svcfix::sampleConfiguration());
    std::vector<std::string> texts;
    {
        std::ifstream in(svcfix::sample("names_list.csv"));
        std::string line;
        // Uses the first 60 lines that have at least four fields. The text is the fourth field, a
        // blank, then the third.
        while (texts.size() < 60 && std::getline(in, line)) {
            std::vector<std::string> f;
            std::stringstream fields(line);
            for (std::string x; std::getline(fields, x, ',');) f.push_back(x);
            if (f.size() >= 4) texts.push_back(f[3] + " " + f[2]);
        }
    }
    ASSERT_EQ(60u, texts.size());
    auto cultures = [](const NCData& d) {
        return std::to_string(d.surnameCulture) + "/" + std::to_string(d.givenNameCulture) + "/" +
               std::to_string(d.nameCulture) + " " + std::to_string(d.surnameCultureSet.value()) + "/" +
               std::to_string(d.givenNameCultureSet.value()) + "/" + std::to_string(d.nameCultureSet.value());
    };
    // Run number t starts t*7 names further on, so the threads work on different names at any
    // moment. Each result is stored at its own index k, so the runs can be compared whole.
    auto run = [&](size_t shift, std::vector<std::string>& out) {
        out.assign(texts.size(), "");
        for (size_t n = 0; n < texts.size(); ++n) {
            const size_t k = (n + shift) % texts.size();
            // A parse and the decisions of its readings share a scratch, as
            // a list record's do; a decision on its own uses one of its own.
            ISShared::Scratch scratch(s);
            NPData parsed;
            // The parse and the classify with &scratch share one scratch. The classify without it
            // uses its own, so both ways are checked under load.
            s.parse(texts[k], 70, parsed, &scratch);
            std::string d;
            for (size_t i = 0; i < parsed.count(); ++i) {
                const parser::ParsedName* r = parsed.reading(i);
                const std::string sn = r->field(parser::FT_SURNAME).getTransformedText(),
                                  gn = r->field(parser::FT_GIVEN_NAMES).getTransformedText();
                NCData shared, own;
                s.classify(sn, gn, shared, &scratch);
                s.classify(sn, gn, own);
                d += sn + "," + gn + " " + cultures(shared) + " " + cultures(own) + "; ";
            }
            out[k] = d;
        }
    };
    std::vector<std::string> expected;
    // The expected results come from one run before any thread starts.
    run(0, expected);
    std::vector<std::vector<std::string>> got(8);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < got.size(); ++t) threads.emplace_back([&, t] { run(t * 7, got[t]); });
    for (std::thread& t : threads) t.join();
    for (const std::vector<std::string>& g : got) EXPECT_EQ(expected, g);
}

TEST(CustomCultures, SampleFileLoads) {
    Configuration c;
    c.customCultures.push_back(svcfix::wsample("custom_cultures.ini"));
    ISShared s(c);
    NCData d;
    s.classify(std::string("NGUYEN"), std::string("ANH"), d);
    // The sample file puts NGUYEN in culture 17 alone. Its rule section also defines custom
    // culture 41.
    EXPECT_EQ(d.surnameCultureSet.value(), int64_t(1) << 17);
    EXPECT_EQ(d.surnameCulture, 17);
    EXPECT_NE(s.definedCultures().value() & (int64_t(1) << 41), 0);  // the rule's custom culture
}

TEST(DebugLogThreads, StartedBesideRunningCallsReachesThem) {
    IN_A_FRESH_PROCESS();
    // A service runs searches on a thread of its own while another service,
    // built with DEBUGLOG set, starts the process's log: the running calls
    // see the log once it is there (and nothing half made before).
    scratch::Files files("isshared_log_threads_", ".txt");
    const std::string logPath = files.write("");
    unsetenv("DEBUGLOG");
    Configuration c;
    c.maxThreads = 0;
    Configuration::Datalist d;
    d.type = 0;
    Configuration::Datalist::List l;
    l.file = toWstring(files.write("1,P,SMITH,JOHN,1,1\n"));
    d.lists.push_back(l);
    c.datalists[L"people"] = d;
    // This service is built while DEBUGLOG is unset, so at first it has no log.
    Scoring running(c);
    ASSERT_EQ(ISShared::debugLog, nullptr);

    std::atomic<bool> logStarted{false}, stop{false};
    std::atomic<int> before{0}, after{0};
    std::thread searches([&] {
        const Name query = running.createName(L"SMITH", L"JOHN", 1, 1);
        while (!stop) {
            // The flag is read before each search starts. A search is counted in after only if the
            // log already existed when it began.
            const bool started = logStarted;
            SearchResults found;
            running.search(-1, query, {L"people"}, CompParmsOverrides(), UNKNOWNSET, 10, 0, found);
            ++(started ? after : before);
        }
    });
    while (before < 20) std::this_thread::yield();
    // Building a second service with DEBUGLOG set starts the process's log. logStarted is set only
    // after that construction has finished.
    setenv("DEBUGLOG", logPath.c_str(), 1);
    { ISShared starter{Configuration()}; }
    logStarted = true;
    while (after < 20) std::this_thread::yield();
    stop = true;
    searches.join();
    unsetenv("DEBUGLOG");
    // At least as many " CT Search:" lines as searches counted in after must be in the log. This
    // shows the running service writes to the log started by the other one.
    ASSERT_NE(ISShared::debugLog, nullptr);
    // Each search the running service began once the log was there wrote
    // its line.
    EXPECT_GE(svcfix::count(readFile(logPath), " CT Search:"), static_cast<size_t>(after.load()));
}
