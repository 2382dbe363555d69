/*
 * Checks the two kinds of transliterator module against fixed answers. For the built-in Latin
 * module it checks the name, flags, rules prefix, handled and tolerated sets and the output of its
 * rules. For modules read from rules files it checks the header values, the alias form,
 * sub-sections, lookup sections and the errors raised by bad files or rules. The run helper
 * converts UTF-8 to UTF-16, lets an ICU transliterator rewrite it in place and converts the result
 * back, so every case is written as UTF-8 in and UTF-8 out. Module objects are built directly
 * here, and only installSubTransliterators touches ICU's registry.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>

#include <unicode/translit.h>
#include <unicode/unistr.h>

#include "transliteration/FileBasedTransliteratorModule.h"
#include "transliteration/LatinTransliteratorModule.h"
#include "transliteration/TranslitUtils.h"
#include "xlit_test_util.h"

using namespace onomix::xlit;
using xlit_test::errorOf;
using xlit_test::fixture;
using xlit_test::tempFile;

namespace {

// transliterate rewrites the UnicodeString in place, so the result is read from s after the call;
// an empty input comes back empty.
std::string run(const icu::Transliterator& t, const std::string& text) {
    icu::UnicodeString s = icu::UnicodeString::fromUTF8(text);
    t.transliterate(s);
    std::string out;
    s.toUTF8String(out);
    return out;
}

TEST(LatinModule, FixedAnswers) {
    LatinTransliteratorModule m;
    EXPECT_EQ("Latin-VRX", m.getName());
    EXPECT_TRUE(m.allowsAutoDetect());
    EXPECT_FALSE(m.isAlias());
    EXPECT_EQ("", m.getLongID());
    // Only the length and the first 75 characters of the rules text are fixed here, so an edit to
    // the rules that changes their length fails this test even when the prefix still matches.
    EXPECT_EQ(2051u, std::strlen(LATIN_VRX));
    EXPECT_EQ(0, std::strncmp(LATIN_VRX,
                              "\\ue111 >;[lL] { \\u00B7 } [lL] >;[\\u00B7 \\u2027 \\u30FB \\uFF65] > ' ';::NFKD;", 75));

    // makeUnicodeSet turns the module's pattern strings into ICU sets, so membership can be tested
    // one code point at a time.
    icu::UnicodeSet handled = TranslitUtils::makeUnicodeSet(m.getCharactersHandled());
    icu::UnicodeSet tolerated = TranslitUtils::makeUnicodeSet(m.getCharactersTolerated());
    // U+02AF is handled and U+02B0, the next code point, is not; U+E111 and the two Greek capitals
    // are tolerated (checked below) but not handled.
    for (UChar32 c : {0x0000, 0x0041, 0x00E9, 0x02AF, 0x1E00, 0xA7FF, 0xFF21}) EXPECT_TRUE(handled.contains(c)) << c;
    for (UChar32 c : {0x02B0, 0x0416, 0x0399, 0xE111}) EXPECT_FALSE(handled.contains(c)) << c;
    // Tolerated beyond handled: U+E111, two Greek capitals, marks, common and
    // inherited characters.
    for (UChar32 c : {0xE111, 0x0399, 0x039C, 0x0301, 0x3000, 0x02B9}) EXPECT_TRUE(tolerated.contains(c)) << c;
    // Lowercase Greek is outside the tolerated set even though two Greek capitals are inside it.
    for (UChar32 c : {0x0416, 0x03B1, 0x05D0}) EXPECT_FALSE(tolerated.contains(c)) << c;
}

TEST(LatinModule, RegistersUnderItsOwnNameWhateverIdIsGiven) {
    // The id passed in does not reach the created transliterator; it carries the module's own
    // name.
    std::unique_ptr<icu::Transliterator> t(LatinTransliteratorModule().createMainTransliterator("Something-Else"));
    EXPECT_EQ(icu::UnicodeString(u"Latin-VRX"), t->getID());
}

struct LatinCase {
    const char* in;
    const char* out;
};

TEST(LatinModule, Rules) {
    std::unique_ptr<icu::Transliterator> t(LatinTransliteratorModule().createMainTransliterator(""));
    // The hex escapes are split into adjacent literals because a C++ hex escape would otherwise
    // take the letters that follow it as further hex digits.
    const LatinCase cases[] = {
        {"M\xc3\xbcller-L\xc3\xbc"
         "denscheid",
         "MULLER-LUDENSCHEID"},
        {"\xee\x84\x91"
         "abc",
         "ABC"},                             // U+E111 is dropped
        {" ,-John Smith-, ", "JOHN SMITH"},  // delimiters at both ends go
        {"Smith , John", "SMITH,JOHN"},
        {"Smith ,- John", "SMITH,JOHN"},
        {"Jean - Paul", "JEAN-PAUL"},
        {"A    B", "A B"},
        {"A\tB\nC", "A B C"},
        {"@.", ""},  // only symbols
        {"O'Brien & Co. 3rd", "O'BRIEN & CO. 3RD"},
        {"stra\xc3\x9f"
         "e",
         "STRASSE"},
        {"\xc3\x98"
         "deg\xc3\xa5rd",
         "ODEGARD"},
        {"\xc4\xb2sselmeer", "IJSSELMEER"},  // compatibility decomposition
        {"\xef\xbc\xa1\xef\xbc\xa2", "AB"},  // full-width letters
        {"\xea\x9c\xb2", "AA"},              // U+A732
        {"A\xc7\x80"
         "B",
         "AB"},                                               // U+01C0 is removed
        {"\xd0\x98\xd0\xb2\xd0\xb0\xd0\xbd Smith", "SMITH"},  // other scripts are removed
        {"", ""},
        // The middle dots that part the pieces of a name (U+00B7, U+2027,
        // U+30FB, U+FF65) are word breaks; the Catalan dot between two Ls
        // is not.
        {"John\xc2\xb7Smith", "JOHN SMITH"},
        {"John\xe2\x80\xa7Smith", "JOHN SMITH"},
        {"John\xe3\x83\xbbSmith", "JOHN SMITH"},
        {"John\xef\xbd\xa5Smith", "JOHN SMITH"},
        {"John \xc2\xb7 Smith", "JOHN SMITH"},
        {"\xc2\xb7John\xc2\xb7", "JOHN"},
        {"Col\xc2\xb7lell", "COLLELL"},
        {"PARAL\xc2\xb7LEL", "PARALLEL"},
    };
    // The input is streamed into the failure message so that a broken case names itself.
    for (const LatinCase& c : cases) EXPECT_EQ(c.out, run(*t, c.in)) << "input: " << c.in;
}

TEST(FileModule, AnswersFromTheRulesFile) {
    // The header of the fixture fixes the name, the auto-detect flag and both sets; the tolerated
    // set is the handled range plus ICU's Common and Inherited scripts.
    FileBasedTransliteratorModule m(fixture("greek_autodetect.txt"));
    EXPECT_EQ("Test-Greek", m.getName());
    EXPECT_TRUE(m.allowsAutoDetect());
    EXPECT_EQ("[\\u0391-\\u03C9]", m.getCharactersHandled());
    EXPECT_EQ("[[\\u0391-\\u03C9][:Common:][:Inherited:]]", m.getCharactersTolerated());
    EXPECT_FALSE(m.isAlias());
    // A module that is not an alias refuses getLongID with a logic_error; the try block repeats
    // the call only so that the message text can be checked.
    EXPECT_THROW(m.getLongID(), std::logic_error);
    try {
        m.getLongID();
    } catch (const std::logic_error& e) {
        EXPECT_STREQ("getLongID() called on rule set that isn't an alias", e.what());
    }
    std::unique_ptr<icu::Transliterator> t(m.createMainTransliterator("Test-Greek-Main"));
    // Unlike the Latin module, a file module's main transliterator takes the id it is given.
    EXPECT_EQ(icu::UnicodeString(u"Test-Greek-Main"), t->getID());
    EXPECT_EQ("ALPHA", run(*t, "\xce\xb1\xce\xbb\xcf\x86\xce\xb1"));
}

TEST(FileModule, ReaderErrorsPassThrough) {
    // An empty rules file fails in the constructor, and the reader's exception reaches the caller
    // with its code unchanged.
    EXPECT_EQ("QLMT033E 1", errorOf([] { FileBasedTransliteratorModule m(tempFile("empty_module.txt", "")); }));
}

TEST(FileModule, AliasModule) {
    FileBasedTransliteratorModule m(fixture("cyrillic_alias.txt"));
    EXPECT_TRUE(m.isAlias());  // written in lower case in the file
    // The long id keeps the trailing newline of its line, and an alias module does not allow
    // auto-detection.
    EXPECT_EQ("Cyrillic-Latin\n", m.getLongID());
    EXPECT_FALSE(m.allowsAutoDetect());
    // The alias hands the text to the ICU transliterator it names, which turns the Cyrillic name
    // into Latin letters.
    std::unique_ptr<icu::Transliterator> t(m.createMainTransliterator("ignored"));
    EXPECT_EQ("Ivan", run(*t, "\xd0\x98\xd0\xb2\xd0\xb0\xd0\xbd"));
}

// The fixture's module under ids of this test's own: another test of the
// process installs the fixture itself.
std::string threeSectionsAs(const std::string& id) {
    std::ifstream in(fixture("three_sections.txt"), std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // After each replacement the search resumes at + id.size(), past the new id. This matters
    // because Test-SubsThree itself contains Test-Three and would otherwise match again. 10 is the
    // length of Test-Three.
    for (size_t at = text.find("Test-Three"); at != std::string::npos; at = text.find("Test-Three", at + id.size()))
        text.replace(at, 10, id);
    return tempFile(id + ".txt", text);
}

TEST(FileModule, SubTransliteratorsAreRegisteredUnderTheirSectionNames) {
    // Building the module registers nothing with ICU; only installSubTransliterators registers the
    // non-main sections.
    FileBasedTransliteratorModule m(threeSectionsAs("Test-SubsThree"));
    EXPECT_EQ("Test-SubsThree", m.getName());
    EXPECT_FALSE(TranslitUtils::isTransliteratorInstalled("Test-SubsThreeA"));
    m.installSubTransliterators();
    EXPECT_TRUE(TranslitUtils::isTransliteratorInstalled("Test-SubsThreeA"));
    EXPECT_TRUE(TranslitUtils::isTransliteratorInstalled("Test-SubsThreeB"));
    // The main section is only created, not registered.
    EXPECT_FALSE(TranslitUtils::isTransliteratorInstalled("Test-SubsThree"));
    std::unique_ptr<icu::Transliterator> main(m.createMainTransliterator(m.getName()));
    // The main rules call the registered sections by name, so this output shows that they were
    // found under their section names.
    EXPECT_EQ("y ALPHA DELTA y", run(*main, "x ABC DEF x"));
}

TEST(FileModule, MainLookupSection) {
    FileBasedTransliteratorModule m(fixture("lookup_main.txt"));
    std::unique_ptr<icu::Transliterator> t(m.createMainTransliterator(m.getName()));
    // The expected output differs from a plain upper-casing of the input, which shows that the
    // lookup section's entries are in effect.
    EXPECT_EQ("ITS Jos\xc3\xa9 SMITH", run(*t, "it's Jose smith"));
}

TEST(FileModule, BadRulesRaiseT044WhenInstalled) {
    FileBasedTransliteratorModule m(tempFile("bad_rules.txt", "Transliterator-ID: Test-Bad-Rules\n\n[z-a] > b;\n"));
    // The file parses, but its reversed range fails only when the main transliterator is created.
    // The message starts with the code and goes on with ICU's details, so only the prefix is
    // checked. delete frees the result if creation succeeds after all.
    std::string e = errorOf([&] { delete m.createMainTransliterator(m.getName()); });
    EXPECT_EQ(0u, e.find("QLMT044E ")) << e;
    FileBasedTransliteratorModule l(tempFile("bad_lookup.txt", "Transliterator-ID: Test-Bad-Lookup\n\n"
                                                               "%%Test-Bad-Lookup: Lookup\nno separator\n"));
    // A lookup line without a separator fails at the same point, with a different code and nothing
    // after it.
    EXPECT_EQ("QLMT043E ", errorOf([&] { delete l.createMainTransliterator(l.getName()); }));
}

}  // namespace
