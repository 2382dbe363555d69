// Modules whose rules close with the built-in module's step run the step
// through the Latin table where it reads the text. Every sample module must
// give what its rules compiled whole by ICU give: on the native names of
// every script (each module reads them all, its own script and the others),
// on random strings of its own characters with marks, blanks and
// separators, and on texts transliterated in runs around characters a
// filter keeps out (where the table does not serve). Which rules are cut
// and which stay whole is a table of its own.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <unicode/translit.h>
#include <unicode/uniset.h>
#include <unicode/unistr.h>

#include "support/sample_modules.h"
#include "support/sanitized.h"
#include "transliteration/LatinFastPath.h"
#include "transliteration/NameTransliterator.h"
#include "transliteration/TranslitUtils.h"
#include "transliteration/TransliteratorRulesFile.h"

using namespace onomix::xlit;

namespace {

const size_t RandomTexts = testsupport::Sanitized ? 150 : 3000;
// Under the sanitizers every 4th native name.
const size_t NativeStride = testsupport::Sanitized ? 4 : 1;

using testsupport::utf8;

std::vector<std::string> moduleFiles() { return testsupport::sampleModuleFiles(); }

std::vector<icu::UnicodeString> nativeNames() { return testsupport::sampleNativeNames(NativeStride); }

// Random texts: letters of the module's own set, Latin letters with and
// without marks, combining marks, blanks, hyphens, commas, apostrophes,
// middle dots and digits.
std::vector<icu::UnicodeString> randomTexts(const icu::UnicodeSet& own, unsigned seed) {
    std::vector<UChar32> pool;
    for (int32_t i = 0, n = own.size(); i < n; i += std::max<int32_t>(1, n / 200)) pool.push_back(own.charAt(i));
    const UChar32 extra[] = {'A', 'e', 'Z', 0xE9, 0xC5, 0x142, 0x1E63, 0x301, 0x323,
                             ' ', ' ', '-', ',',  '\'', 0xB7,  0x2019, '1',   0x2BC};
    pool.insert(pool.end(), std::begin(extra), std::end(extra));
    std::mt19937 rng(seed);
    std::vector<icu::UnicodeString> out;
    for (size_t i = 0; i < RandomTexts; ++i) {
        icu::UnicodeString s;
        for (int k = 1 + int(rng() % 14); k > 0; --k) s.append(pool[rng() % pool.size()]);
        out.push_back(s);
    }
    return out;
}

TEST(LatinTail, EveryModuleGivesWhatItsRulesGiveWhole) {
    NameTransliterator::startUp();
    const std::vector<std::string> files = moduleFiles();
    ASSERT_GT(files.size(), 20u);
    const std::vector<icu::UnicodeString> natives = nativeNames();
    ASSERT_GT(natives.size(), 1000u / NativeStride);
    // A filter that keeps digits and hyphens out: the rest is transliterated
    // in runs with text around them.
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeSet runs(icu::UnicodeString(u"[^0-9\\-]"), status);
    ASSERT_TRUE(U_SUCCESS(status));

    size_t cut = 0, compared = 0, tableRead = 0;
    for (size_t m = 0; m < files.size(); ++m) {
        const std::string& file = files[m];
        const std::string id = NameTransliterator::installModule(file);
        TransliteratorRulesFile rules(file, false);
        const std::string& type = rules.getSectionTypes().back();
        if (!TransliteratorRulesFile::isType(type, "Rules")) continue;
        const std::string& text = rules.getSectionTexts().back();
        std::unique_ptr<icu::Transliterator> tail(LatinTailTransliterator::create(id + "-check", text));
        std::string head;
        EXPECT_EQ(tail != nullptr, LatinTailTransliterator::splitTail(text, head)) << file;
        if (!tail) continue;
        ++cut;
        std::unique_ptr<icu::Transliterator> whole(TranslitUtils::createTransliteratorFromRules(id + "-whole", text));
        std::unique_ptr<icu::Transliterator> before(TranslitUtils::createTransliteratorFromRules(id + "-head", head));
        ASSERT_TRUE(whole && before) << file;

        std::vector<icu::UnicodeString> texts = natives;
        const std::vector<icu::UnicodeString> random =
            randomTexts(TranslitUtils::makeUnicodeSet(rules.getCharsHandled()), unsigned(m + 1));
        texts.insert(texts.end(), random.begin(), random.end());
        for (size_t i = 0; i < texts.size(); ++i) {
            icu::UnicodeString a = texts[i], b = texts[i];
            whole->transliterate(a);
            tail->transliterate(b);
            ASSERT_EQ(utf8(a), utf8(b)) << file << ": " << utf8(texts[i]);
            // Whether the table served: it reads what the rules before the
            // step made.
            icu::UnicodeString h = texts[i];
            before->transliterate(h);
            std::string unused;
            ++compared;
            tableRead += LatinFastPath::instance().transliterate(
                std::wstring(h.getBuffer(), h.getBuffer() + h.length()), unused);
            if (i % 7 != 0) continue;
            // In runs around digits and hyphens.
            icu::UnicodeString c = texts[i] + u"-12 " + texts[(i + 1) % texts.size()], d = c;
            whole->adoptFilter(new icu::UnicodeSet(runs));
            tail->adoptFilter(new icu::UnicodeSet(runs));
            whole->transliterate(c);
            tail->transliterate(d);
            whole->adoptFilter(nullptr);
            tail->adoptFilter(nullptr);
            ASSERT_EQ(utf8(c), utf8(d)) << file << " in runs: " << utf8(texts[i]);
        }
    }
    // Nearly every module closes with the step, and the table serves many
    // of their texts (not those of other scripts, which stay as they are).
    EXPECT_GT(cut, 20u);
    EXPECT_GT(tableRead, compared / 5);
}

TEST(LatinTail, WhichRulesAreCut) {
    struct Case {
        const char* rules;
        const char* head;  // null: left whole
    } cases[] = {
        {"a > b;\n::Latin-VRX;\n", "a > b;\n"},
        {"::NFC; a > b; ::Latin-VRX;", "::NFC; a > b; "},
        {"a > b;\n:: Latin-VRX ;\n# the end\n\n", "a > b;\n"},
        {"a > b;\n  ::Latin-VRX;", "a > b;\n  "},
        {"::Latin-VRX;\na > b;", nullptr},                // not the last step
        {"a > b; # ::Latin-VRX;", nullptr},               // in a comment
        {"a > b\n# x ;::Latin-VRX;", nullptr},            // after a comment on its line
        {"::[a-z];\na > b;\n::Latin-VRX;", nullptr},      // a global filter
        {"::[a-z] NFC;\na > b;\n::Latin-VRX;", nullptr},  // a step with a filter
        {"::Latin-VRX;", nullptr},                        // no rules before it
        {"# only\n::Latin-VRX;", nullptr},
        {"a > b;\n::Latin-VRXY;", nullptr},
        {"a > b;\n::XLatin-VRX;", nullptr},
        {"a > b;\n::Latin-VRX", nullptr},  // no closing ";"
        {"", nullptr},
    };
    for (const Case& c : cases) {
        std::string head = "unchanged";
        const bool split = LatinTailTransliterator::splitTail(c.rules, head);
        EXPECT_EQ(c.head != nullptr, split) << c.rules;
        if (c.head) {
            EXPECT_EQ(c.head, head) << c.rules;
        }
    }
}

TEST(LatinTail, CopiesTransliterateAlike) {
    NameTransliterator::startUp();
    std::unique_ptr<icu::Transliterator> t(
        LatinTailTransliterator::create("Tail-Copy-Check", "\\u0436 > zh; \\u00E9 > \\u00E9; ::Latin-VRX;"));
    ASSERT_TRUE(t);
    std::unique_ptr<icu::Transliterator> copy(t->clone());
    for (const char16_t* s : {u"\u0436anna  d\u00E9 -la", u"a\u00B7b", u"\u0436"}) {
        icu::UnicodeString a(s), b(s);
        t->transliterate(a);
        copy->transliterate(b);
        EXPECT_EQ(utf8(a), utf8(b));
    }
    icu::UnicodeString x(u"\u0436anna  d\u00E9 -la");
    t->transliterate(x);
    EXPECT_EQ("ZHANNA DE-LA", utf8(x));
    EXPECT_EQ(icu::UnicodeString(u"Tail-Copy-Check"), copy->getID());
}

}  // namespace
