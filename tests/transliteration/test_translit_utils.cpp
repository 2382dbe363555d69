/*
 * Checks the UTF-8 validator and the TranslitUtils helpers that convert between byte strings and
 * ICU strings, build transliterators from rules, IDs, aliases and lookup lists, and build Unicode
 * sets. Each test calls a helper directly and compares its output with the expected text or ICU
 * values. Failures are read through errorOf as the text of the thrown onomix::Exception.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <unicode/translit.h>
#include <unicode/unistr.h>

#include "transliteration/LookupListTransliterator.h"
#include "transliteration/TranslitUtils.h"
#include "xlit_test_util.h"

using onomix::xlit::isValidUTF8;
using onomix::xlit::TranslitUtils;
using xlit_test::errorOf;

namespace {

// Converts to UTF-8 so that a failed EXPECT_EQ prints readable text.
std::string utf8(const icu::UnicodeString& s) {
    std::string out;
    s.toUTF8String(out);
    return out;
}

// Holds one table row: the expected return of isValidUTF8 and the two flags it should write. For
// valid input the return equals the byte count, for example 5 for "Smith".
struct Utf8Case {
    std::string bytes;
    int result;
    bool valid;
    bool ascii;
};

TEST(IsValidUtf8, Table) {
    const Utf8Case cases[] = {
        {"", 0, true, true},
        {"Smith", 5, true, true},
        {std::string("a\0b", 3), 3, true, true},
        {"\xc3\xa9", 2, true, false},
        {"\xc0\x80", 1, false, false},          // overlong form
        {"\xc1\xbf", 1, false, false},          // overlong form
        {"\xe2\x82", 2, false, false},          // cut sequence
        {"\xed\xa0\x80", 2, false, false},      // surrogate
        {"\xed\x9f\xbf", 3, true, false},       // U+D7FF
        {"\xe0\x9f\xbf", 2, false, false},      // overlong three-byte form
        {"\xef\xbf\xbf", 3, true, false},       // U+FFFF
        {"\xf0\x9f\x98\x80", 4, true, false},   // U+1F600
        {"\xf0\x8f\xbf\xbf", 2, false, false},  // overlong four-byte form
        {"\xf4\x8f\xbf\xbf", 4, true, false},   // U+10FFFF
        {"\xf4\x90\x80\x80", 2, false, false},  // above U+10FFFF
        {"\xf5\x80\x80\x80", 1, false, false},
        {"ab\x80", 3, false, false},  // stray continuation byte
        {"A\xc3(", 3, false, false},
        {"\xff", 1, false, false},
    };
    for (const Utf8Case& c : cases) {
        // Each flag starts as the opposite of the expected value, so the test fails if isValidUTF8
        // leaves a flag unwritten.
        bool valid = !c.valid;
        bool ascii = !c.ascii;
        int r = isValidUTF8(c.bytes.data(), c.bytes.size(), valid, ascii);
        EXPECT_EQ(c.result, r) << testing::PrintToString(c.bytes);
        EXPECT_EQ(c.valid, valid) << testing::PrintToString(c.bytes);
        EXPECT_EQ(c.ascii, ascii) << testing::PrintToString(c.bytes);
    }
}

TEST(TranslitUtils, ByteStringConversions) {
    std::string out = "old";
    // Each UTF-16 unit keeps only its low byte, so U+0130 becomes 0x30 and out's old text is
    // replaced.
    TranslitUtils::uStringToStdString(icu::UnicodeString(u"I\u0130d"), out);
    EXPECT_EQ(std::string("I\x30"
                          "d"),
              out);

    // Bytes stand for U+0000-U+00FF: no code-page or UTF-8 decoding.
    icu::UnicodeString wide = TranslitUtils::stdStringToUString("caf\xe9\x80");
    // Each input byte becomes one unit, so the five bytes give five units and the round trip below
    // returns the same bytes.
    ASSERT_EQ(5, wide.length());
    EXPECT_EQ(0xE9, wide.charAt(3));
    EXPECT_EQ(0x80, wide.charAt(4));
    TranslitUtils::uStringToStdString(wide, out);
    EXPECT_EQ("caf\xe9\x80", out);
}

TEST(TranslitUtils, RulesCompileWithLatin1Characters) {
    std::unique_ptr<icu::Transliterator> t(
        TranslitUtils::createTransliteratorFromRules("Test-Utils-E", "\xe9 > E; \\u0416 > ZH;"));
    EXPECT_EQ(icu::UnicodeString(u"Test-Utils-E"), t->getID());
    icu::UnicodeString s = icu::UnicodeString::fromUTF8("caf\xc3\xa9 \xd0\x96");
    t->transliterate(s);
    EXPECT_EQ("cafE ZH", utf8(s));
}

// Every ICU failure is reported as "QLMT044E " followed by the numeric UErrorCode.
TEST(TranslitUtils, IcuFailuresRaiseT044WithTheStatus) {
    std::string e =
        errorOf([] { delete TranslitUtils::createTransliteratorFromRules("Test-Bad", "a > ;;; [z-a] > b;"); });
    EXPECT_EQ(0u, e.find("QLMT044E ")) << e;
    EXPECT_NE("QLMT044E ", e);  // the ICU error code follows

    // An ID that nobody registered fails with U_INVALID_ID.
    EXPECT_EQ("QLMT044E " + std::to_string(U_INVALID_ID),
              errorOf([] { delete TranslitUtils::createTransliteratorFromID("Nobody-Registered-This"); }));

    e = errorOf([] { TranslitUtils::makeUnicodeSet("[a-"); });
    EXPECT_EQ(0u, e.find("QLMT044E ")) << e;

    // A $$Fallback line naming an unknown ID fails the same way as an unknown ID.
    EXPECT_EQ("QLMT044E " + std::to_string(U_INVALID_ID), errorOf([] {
                  delete TranslitUtils::createTransliteratorFromLookupList("Test-L", "a > b\n$$Fallback > Nope-Nope\n",
                                                                           false);
              }));
}

TEST(TranslitUtils, MakeUnicodeSet) {
    icu::UnicodeSet set = TranslitUtils::makeUnicodeSet("[[a-c][\\u0416]\xe9]");
    EXPECT_TRUE(set.contains('b'));
    EXPECT_TRUE(set.contains(0x0416));
    EXPECT_TRUE(set.contains(0x00E9));
    EXPECT_FALSE(set.contains('d'));
}

TEST(TranslitUtils, InstalledAndAliases) {
    EXPECT_TRUE(TranslitUtils::isTransliteratorInstalled("Latin-ASCII"));
    EXPECT_FALSE(TranslitUtils::isTransliteratorInstalled("Test-UtilsAlias"));
    // After registration the alias counts as installed and resolves to Any-Upper, as the
    // uppercased "abc" shows.
    TranslitUtils::registerTransliteratorAlias("Test-UtilsAlias", "Any-Upper\n");
    EXPECT_TRUE(TranslitUtils::isTransliteratorInstalled("Test-UtilsAlias"));
    std::unique_ptr<icu::Transliterator> t(TranslitUtils::createTransliteratorFromID("Test-UtilsAlias"));
    icu::UnicodeString s(u"abc");
    t->transliterate(s);
    EXPECT_EQ(icu::UnicodeString(u"ABC"), s);
}

TEST(TranslitUtils, LookupListFromText) {
    std::unique_ptr<icu::Transliterator> t(TranslitUtils::createTransliteratorFromLookupList(
        "Test-Utils-Lookup", "Amy > AMY\n$$Fallback > Any-Upper\n", true));
    ASSERT_NE(nullptr, t);
    EXPECT_EQ(icu::UnicodeString(u"Test-Utils-Lookup"), t->getID());
    auto* lookup = dynamic_cast<onomix::xlit::LookupListTransliterator*>(t.get());
    ASSERT_NE(nullptr, lookup);
    EXPECT_EQ(3u, lookup->getLookupTable().size());  // Amy, >my, <my
    EXPECT_EQ(icu::UnicodeString(u"Any-Upper"), lookup->getFallback()->getID());

    // A lookup list with no "a > b" entry gives QLMT043E with nothing after the prefix, unlike the
    // ICU errors above.
    EXPECT_EQ("QLMT043E ",
              errorOf([] { TranslitUtils::createTransliteratorFromLookupList("Test-L2", "nothing\n", false); }));
}

}  // namespace
