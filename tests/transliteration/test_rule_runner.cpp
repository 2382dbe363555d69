// The rules ICU compiled, run without ICU's lock: every transliterator the
// RuleRunner and lockFree make must give what ICU gives, character for
// character. Held to it: each of ICU's own transforms the sample modules
// name, each section of rules of every sample module and regularization
// file, and a table of small rules for each construct of the rule syntax;
// on the native names of every script and on random strings. Copies run on
// several threads at once give what one thread gives.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <random>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <unicode/parseerr.h>
#include <unicode/translit.h>
#include <unicode/uniset.h>
#include <unicode/unistr.h>

#include "runtime/pxexcept.h"
#include "support/sample_modules.h"
#include "support/sanitized.h"
#include "transliteration/NameTransliterator.h"
#include "transliteration/RuleRunner.h"
#include "transliteration/TranslitUtils.h"
#include "transliteration/TransliteratorRulesFile.h"
#include "xlit_test_util.h"

using namespace onomix::xlit;

namespace {

const size_t RandomTexts = testsupport::Sanitized ? 60 : 600;
const size_t NativeStride = testsupport::Sanitized ? 5 : 1;

using testsupport::utf8;

std::vector<std::string> rulesFiles() {
    std::vector<std::string> files = testsupport::sampleModuleFiles();
    // The regularization rules of the sample configuration.
    for (const char* f : {"/arabic_spellings.rules", "/chinese_spellings.rules", "/korean_spellings.rules",
                          "/russian_spellings.rules", "/organisation_forms.rules"})
        files.push_back(std::string(ONOMIX_SAMPLE_DIR) + f);
    return files;
}

std::vector<icu::UnicodeString> nativeNames() { return testsupport::sampleNativeNames(NativeStride); }

// Random strings of characters of the set (a sample spread over it) with
// blanks, separators, Latin letters and marks among them.
std::vector<icu::UnicodeString> randomTexts(const icu::UnicodeSet& own, unsigned seed) {
    std::vector<UChar32> pool;
    for (int32_t i = 0, n = own.size(); i < n; i += std::max<int32_t>(1, n / 300)) pool.push_back(own.charAt(i));
    const UChar32 extra[] = {'a', 'E', 'Z', ' ', ' ', '-', ',', '\'', '`', 0xB7, 0x30FB, 0xE9, 0x301, 0x30FC, '1'};
    pool.insert(pool.end(), std::begin(extra), std::end(extra));
    std::mt19937 rng(seed);
    std::vector<icu::UnicodeString> out;
    for (size_t i = 0; i < RandomTexts; ++i) {
        icu::UnicodeString s;
        for (int k = 1 + int(rng() % 12); k > 0; --k) s.append(pool[rng() % pool.size()]);
        out.push_back(s);
    }
    return out;
}

// Asserts that both give the same on every text; the count compared.
size_t expectSame(const icu::Transliterator& icuMade, const icu::Transliterator& own,
                  const std::vector<icu::UnicodeString>& texts, const std::string& what) {
    size_t n = 0;
    for (const icu::UnicodeString& t : texts) {
        icu::UnicodeString a = t, b = t;
        icuMade.transliterate(a);
        own.transliterate(b);
        EXPECT_EQ(utf8(a), utf8(b)) << what << ": " << utf8(t);
        if (a != b) return n;
        ++n;
    }
    return n;
}

// The ids of ICU's transforms that the sample rules name ("::Id;" and
// "&Id(").
std::set<std::string> icuTransformsNamed(const std::vector<std::string>& files) {
    std::set<std::string> ids;
    const std::regex step("::\\s*([A-Za-z][A-Za-z/-]*-[A-Za-z/]+)\\s*;");
    for (const std::string& file : files) {
        std::ifstream in(file);
        std::string line;
        while (std::getline(in, line)) {
            line = line.substr(0, line.find('#'));
            for (std::sregex_iterator m(line.begin(), line.end(), step), end; m != end; ++m) ids.insert((*m)[1]);
        }
    }
    return ids;
}

// Counts the passes of rules in t (a compound's steps looked into) that a
// RuleRunner reads back, and fails for each it cannot read.
size_t passesReadBack(const icu::Transliterator& t, const std::string& what) {
    if (RuleRunner::isRuleBased(t)) {
        EXPECT_NO_THROW(RuleRunner runner(t)) << what << ": " << utf8(t.getID());
        return 1;
    }
    size_t n = 0;
    for (int32_t i = 0; t.countElements() > 1 && i < t.countElements(); ++i) {
        UErrorCode status = U_ZERO_ERROR;
        n += passesReadBack(t.getElement(i, status), what);
    }
    return n;
}

icu::Transliterator* fromRules(const std::string& id, const char16_t* rules) {
    UParseError error;
    UErrorCode status = U_ZERO_ERROR;
    icu::Transliterator* t =
        icu::Transliterator::createFromRules(icu::UnicodeString(id.c_str()), rules, UTRANS_FORWARD, error, status);
    EXPECT_TRUE(U_SUCCESS(status)) << id << ": " << u_errorName(status);
    return t;
}

}  // namespace

TEST(RuleRunner, IcusOwnTransformsGiveWhatIcuGives) {
    NameTransliterator::startUp();
    const std::vector<std::string> files = rulesFiles();
    const std::set<std::string> named = icuTransformsNamed(files);
    std::vector<icu::UnicodeString> texts = nativeNames();
    ASSERT_GT(texts.size(), 1000u / NativeStride);
    size_t transforms = 0;
    for (const std::string& id : named) {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Transliterator> t(
            icu::Transliterator::createInstance(icu::UnicodeString(id.c_str()), UTRANS_FORWARD, status));
        // The modules' own sections are named like transforms too.
        if (U_FAILURE(status) || !t || id.find("Names") != std::string::npos) continue;
        ++transforms;
        IcuRuleSets onIcu;
        std::unique_ptr<icu::Transliterator> own(lockFree(*t));
        ASSERT_TRUE(own);
        passesReadBack(*t, id);
        // Judged by the rules ICU's data hold under their ids: these run
        // without ICU's lock.
        EXPECT_TRUE(onIcu.collected().empty()) << id << ": " << onIcu.collected().front().form;
        icu::UnicodeSet source;
        t->getSourceSet(source);
        std::vector<icu::UnicodeString> all = texts;
        const std::vector<icu::UnicodeString> random = randomTexts(source, unsigned(transforms));
        all.insert(all.end(), random.begin(), random.end());
        EXPECT_EQ(all.size(), expectSame(*t, *own, all, id));
    }
    // Russian, Greek, Han, kana, Hangul, the Indic scripts, Latin-ASCII ...
    EXPECT_GT(transforms, 25u);
}

TEST(RuleRunner, EverySectionOfTheSampleRulesGivesWhatIcuGives) {
    NameTransliterator::startUp();
    const std::vector<std::string> files = rulesFiles();
    ASSERT_GT(files.size(), 25u);
    const std::vector<icu::UnicodeString> natives = nativeNames();
    size_t sections = 0, runners = 0;
    for (size_t f = 0; f < files.size(); ++f) {
        // Sections call the ones before them by id: installed first.
        NameTransliterator::installModule(files[f]);
        TransliteratorRulesFile rules(files[f], false);
        // Regularization rules read Latin text and name no script.
        const std::string script = rules.getCharsHandled().empty() ? "[A-Z\\ \\-]" : rules.getCharsHandled();
        const icu::UnicodeSet handled = TranslitUtils::makeUnicodeSet(script);
        std::vector<icu::UnicodeString> texts = natives;
        const std::vector<icu::UnicodeString> random = randomTexts(handled, unsigned(100 + f));
        texts.insert(texts.end(), random.begin(), random.end());
        for (size_t k = 0; k < rules.getSectionTexts().size(); ++k) {
            if (!TransliteratorRulesFile::isType(rules.getSectionTypes()[k], "Rules")) continue;
            const std::string what = files[f] + ": " + rules.getSectionNames()[k];
            std::unique_ptr<icu::Transliterator> t(TranslitUtils::createTransliteratorFromRules(
                "RuleRunnerCheck-" + std::to_string(f) + "-" + std::to_string(k), rules.getSectionTexts()[k]));
            ++sections;
            IcuRuleSets onIcu;
            std::unique_ptr<icu::Transliterator> own(
                lockFree(*t, TranslitUtils::stdStringToUString(rules.getSectionTexts()[k])));
            EXPECT_EQ(texts.size(), expectSame(*t, *own, texts, what));
            // Every pass of rules is read back: none stays with ICU.
            runners += passesReadBack(*t, what);
            EXPECT_TRUE(onIcu.collected().empty()) << what << ": " << onIcu.collected().front().form;
        }
    }
    EXPECT_GT(sections, 60u);
    EXPECT_GT(runners, 80u);
}

TEST(RuleRunner, EachConstructOfTheRulesGivesWhatIcuGives) {
    NameTransliterator::startUp();
    struct Case {
        const char16_t* rules;
        std::vector<const char16_t*> texts;
    } cases[] = {
        {u"a > b; b > c;", {u"aab", u"bca", u""}},
        // Contexts and anchors at the ends of the text.
        {u"x { a } y > Q; ^ a > S; a $ > E; [\\ $] { b > B;", {u"xay a", u"ab ba b", u"a", u"xaya"}},
        // Segments, copied in another order; a segment that matched nothing.
        {u"([aeiou]) ([^aeiou ]) > $2 $1; (c)* x > '<' $1 '>';", {u"abeco", u"ccx x", u"ix"}},
        // Quantifiers take as much as they can and never give back.
        {u"a+ b > X; [bc]* d > Y; e? f > Z;", {u"aaab ab aa bccbd d ef f eef", u"aa"}},
        // The cursor inside, before and after the output.
        {u"a > b | c; c > d; x > y @@|;", {u"aa cx xyz qq", u"xa", u"q"}},
        {u"h { ([aeiou]) > x | $1; i > I;", {u"hahi hi", u"hhi"}},
        // A set with strings, and the longest of them.
        {u"[{ab}{abc}d] > X;", {u"abcd abd ab", u"ba"}},
        // Variables, and a quoted text with quotes and blanks in it.
        {u"$v = [aeiou]; $c = [^aeiou\\ ]; $c { $v > '' ;  ' ' > '_'; \\' > \\'\\'; x > 'x''y';",
         {u"papa mama", u"it's o'kx"}},
        // Functions of ICU's transforms and of a pass of rules.
        {u"(a [a-z]*) > &Any-Upper($1); ([0-9]+) > '[' &Any-Hex/Java($1) ']';", {u"ab cd az 12", u"a"}},
        // Passes after one another, filters of a step and of the whole.
        {u"::[a-m] Upper; n > N; ::Null; N > '-';", {u"kenny moon", u"nnn"}},
        {u"::[^x]; a > x; x > y;", {u"axaxa", u"xx"}},
        // Supplementary characters, in literals and sets.
        {u"\\U0001F600 > smile; [\\U0001D400-\\U0001D419] > L;", {u"\U0001F600a\U0001D401", u"\U0001D419\U0001F600"}},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string id = "RuleRunnerCase-" + std::to_string(n++);
        std::unique_ptr<icu::Transliterator> t(fromRules(id, c.rules));
        ASSERT_TRUE(t) << id;
        IcuRuleSets onIcu;
        std::unique_ptr<icu::Transliterator> own(lockFree(*t, c.rules));
        EXPECT_TRUE(onIcu.collected().empty())
            << utf8(icu::UnicodeString(c.rules)) << ": " << onIcu.collected().front().form;
        std::vector<icu::UnicodeString> texts;
        for (const char16_t* s : c.texts) texts.emplace_back(s);
        EXPECT_EQ(texts.size(), expectSame(*t, *own, texts, utf8(icu::UnicodeString(c.rules))));
    }
}

namespace {

// A text of none of the kinds the runner reads in place: read and edited
// through Replaceable alone.
class OtherText : public icu::Replaceable {
public:
    explicit OtherText(const icu::UnicodeString& s) : s_(s) {}
    const icu::UnicodeString& text() const { return s_; }
    void handleReplaceBetween(int32_t start, int32_t limit, const icu::UnicodeString& text) override {
        s_.handleReplaceBetween(start, limit, text);
    }
    void extractBetween(int32_t start, int32_t limit, icu::UnicodeString& target) const override {
        s_.extractBetween(start, limit, target);
    }
    void copy(int32_t start, int32_t limit, int32_t dest) override { s_.copy(start, limit, dest); }
    UClassID getDynamicClassID() const override {
        static char id = 0;
        return &id;
    }

protected:
    int32_t getLength() const override { return s_.length(); }
    char16_t getCharAt(int32_t offset) const override { return s_.charAt(offset); }
    UChar32 getChar32At(int32_t offset) const override { return s_.char32At(offset); }

private:
    icu::UnicodeString s_;
};

}  // namespace

// The runner reads the library's adapters (their bytes while the text is
// ASCII, their UTF-16 copy after) and UnicodeString in place, and other
// texts through Replaceable: each kind gives what ICU gives, also when a
// replacement moves the text from bytes to UTF-16, or makes it longer or
// shorter, in the middle of a run.
TEST(RuleRunner, EveryKindOfTextGivesWhatIcuGives) {
    NameTransliterator::startUp();
    struct Case {
        const char16_t* rules;
        std::vector<const char16_t*> texts;
    } cases[] = {
        // A letter outside ASCII written, then read by the rules after it.
        {u"a > \u00E9; b > c; \u00E9 { c > d; d > \u00E9\u00E9;", {u"abab", u"ba", u"dd", u"\u00E9b"}},
        // Longer and shorter outputs, and the empty one.
        {u"x > yyy; y y > z; q > ; z } $ > Z;", {u"xqxq", u"qqx", u"yy", u""}},
        // Segments copied from the text, contexts on both sides.
        {u"([a-z]) \\- > $1 $1; ^ a > A; b { c } d > C;", {u"a-b-c", u"abcd", u"bcd-"}},
        // Supplementary characters read and written.
        {u"\\U0001F600 > s; s { a > \\U0001F601; \\U0001F601 b > B;", {u"\U0001F600a", u"sab\U0001F600ab"}},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string rules = utf8(icu::UnicodeString(c.rules));
        SCOPED_TRACE(rules);
        std::unique_ptr<icu::Transliterator> t(fromRules("RuleRunnerText-" + std::to_string(n++), c.rules));
        ASSERT_TRUE(t);
        IcuRuleSets onIcu;
        std::unique_ptr<icu::Transliterator> own(lockFree(*t, c.rules));
        EXPECT_TRUE(onIcu.collected().empty()) << onIcu.collected().front().form;
        for (const char16_t* s : c.texts) {
            const icu::UnicodeString text(s);
            SCOPED_TRACE(utf8(text));
            icu::UnicodeString expected = text;
            t->transliterate(expected);

            icu::UnicodeString string = text;
            own->transliterate(string);
            EXPECT_EQ(utf8(expected), utf8(string));

            OtherText other(text);
            own->transliterate(other);
            EXPECT_EQ(utf8(expected), utf8(other.text()));

            std::string bytes = utf8(text);
            {
                StdStringReplaceable adapter(bytes);
                own->transliterate(adapter);
            }
            EXPECT_EQ(utf8(expected), bytes);

            char buffer[64];
            const std::string in = utf8(text);
            ASSERT_LT(in.size() + utf8(expected).size(), sizeof buffer);
            std::copy(in.begin(), in.end(), buffer);
            {
                CharBufferReplaceable adapter(buffer, static_cast<int>(in.size()), static_cast<int>(sizeof buffer));
                own->transliterate(adapter);
            }
            EXPECT_EQ(utf8(expected), std::string(buffer));
        }
    }
}

TEST(RuleRunner, RebuildsKeptWhileModulesInstallGiveWhatIcuGives) {
    NameTransliterator::startUp();
    // Rules naming the same ids of ICU more than once, with and without a
    // filter on the step: a copy kept for one must not answer for the other.
    const std::vector<const char16_t*> rules = {
        u"::Latin-ASCII; ::Lower;",
        u"::[a-z] Latin-ASCII; ::Lower;",
        u"::Latin-ASCII; ::Lower;",
        u"::Lower; ::Latin-ASCII;",
        u"::Devanagari-Latin; ::Latin-ASCII;",
        u"::NFC; ::Devanagari-Latin; ::Latin-ASCII;",
        u"::Greek-Latin/UNGEGN; ::Latin-ASCII;",
        u"::Greek-Latin; ::Latin-ASCII;",
    };
    std::vector<icu::UnicodeString> texts = nativeNames();
    for (const char16_t* t :
         {u"\u00C9milie", u"\u00E9a\u00DF", u"ABC", u"\u0915\u093F\u0930\u0923", u"\u0391\u03B8\u03AE\u03BD\u03B1"})
        texts.push_back(t);
    for (int round = 0; round < 2; ++round) {
        ReusedRebuilds reused;
        for (size_t k = 0; k < rules.size(); ++k) {
            const std::string what = "round " + std::to_string(round) + ": " + utf8(rules[k]);
            std::unique_ptr<icu::Transliterator> t(fromRules("RebuildCheck-" + std::to_string(k), rules[k]));
            ASSERT_TRUE(t) << what;
            std::unique_ptr<icu::Transliterator> own(lockFree(*t, rules[k]));
            ASSERT_TRUE(own) << what;
            EXPECT_EQ(utf8(t->getID()), utf8(own->getID())) << what;
            EXPECT_EQ(texts.size(), expectSame(*t, *own, texts, what));
        }
    }
}

TEST(RuleRunner, ARebuildKeptGoesWhenAStepOfItIsRegisteredAgain) {
    NameTransliterator::startUp();
    ReusedRebuilds reused;
    // Two modules whose sections of one name read otherwise; a compound
    // alias of ICU's registry holds that section as a step.
    auto module = [](const std::string& n, const std::string& inner) {
        return xlit_test::tempFile("rebuild_" + n + ".rules",
                                   "Module-Name: Rebuild check " + n + "\nTransliterator-ID: RebuildCheck-" + n +
                                       "\nAuto-Detect: false\nChars-Handled: [a-z]\nChars-Tolerated: [a-z]\n\n"
                                       "%%RebuildCheck-Inner: Rules\n" +
                                       inner + "\n\n%%RebuildCheck-" + n + ": Rules\n::RebuildCheck-Inner;\n");
    };
    const char16_t* rules = u"::NFC; ::RebuildCheck-Outer;";
    const std::vector<icu::UnicodeString> texts = {u"abc", u"Ada", u"\u00E1a"};
    std::vector<std::string> results;
    const std::vector<std::pair<std::string, std::string>> installs = {{"One", "a > b;"}, {"Two", "a > c;"}};
    for (const auto& install : installs) {
        NameTransliterator::installModule(module(install.first, install.second));
        if (results.empty())
            TranslitUtils::registerTransliteratorAlias("RebuildCheck-Outer", "Lower;RebuildCheck-Inner");
        std::unique_ptr<icu::Transliterator> t(fromRules("RebuildCheck-Holder", rules));
        ASSERT_TRUE(t) << install.first;
        std::unique_ptr<icu::Transliterator> own(lockFree(*t, rules));
        ASSERT_TRUE(own) << install.first;
        EXPECT_EQ(texts.size(), expectSame(*t, *own, texts, install.first));
        icu::UnicodeString all = texts.front();
        own->transliterate(all);
        results.push_back(utf8(all));
    }
    // The section read otherwise once it was registered again.
    EXPECT_NE(results[0], results[1]);
}

TEST(RuleRunner, KeepsTheIdAndTheFilterOfWhatItWasMadeFrom) {
    std::unique_ptr<icu::Transliterator> t(fromRules("RuleRunnerKept", u"a > b; c > d;"));
    ASSERT_TRUE(t);
    t->adoptFilter(new icu::UnicodeSet(u'a', u'b'));
    std::unique_ptr<icu::Transliterator> own(lockFree(*t, u"a > b; c > d;"));
    ASSERT_EQ(RuleRunner::getStaticClassID(), own->getDynamicClassID());
    EXPECT_FALSE(RuleRunner::isRuleBased(*own));
    EXPECT_EQ(2u, static_cast<RuleRunner&>(*own).size());
    EXPECT_EQ(t->getID(), own->getID());
    icu::UnicodeString text(u"acca");
    own->transliterate(text);
    EXPECT_EQ("bccb", utf8(text));  // c is filtered out
    std::unique_ptr<icu::Transliterator> copy(own->clone());
    icu::UnicodeString again(u"cab");
    copy->transliterate(again);
    EXPECT_EQ("cbb", utf8(again));
}

// Forms whose writing by ICU (toRules) does not read back as what ICU
// compiled, and forms the runner once ran otherwise than ICU: each gives
// ICU's results, the first kind on ICU's own transliterator (recorded with
// the form), the second kind without ICU's lock.
TEST(RuleRunner, FormsThatDoNotReadBackStayWithIcuAndTheRestRunWithoutIt) {
    NameTransliterator::startUp();
    struct Case {
        const char16_t* rules;
        std::vector<const char16_t*> texts;
        const char* onIcu;  // the form recorded, or nullptr: runs without ICU
    } cases[] = {
        // A quantified string of several characters (written ab+).
        {u"'ab'+ > X;", {u"ababab abb ab b a"}, "a quantifier on a quoted string of several characters"},
        // A quantified variable of several characters or sets.
        {u"$a = 'ab'; $a+ > X;", {u"abab ab a"}, "a quantifier on a variable of several characters or sets"},
        {u"$v = [xy] b; $v* c > Q;", {u"xbybc bc c"}, "a quantifier on a variable of several characters or sets"},
        // A segment that ends in quoted characters (written (a)'-').
        {u"(a '-') > '<' $1 '>';", {u"a- a"}, "a segment that ends in quoted characters"},
        // A quantified quoted character right after quoted text (written
        // '-''-'+, one quoted string holding a quote).
        {u"x '-' '-'+ > Q;", {u"x--- x-'-"}, "a quantified quoted character right after quoted text"},
        // A segment reference in a pattern: the reference matches the
        // segment's pattern again and takes its place in the output.
        {u"([ab]) x $1 > $1;", {u"axb bxa"}, "a segment reference in a pattern"},
        {u"$v = (a); $v ([xy]) > $1;", {u"ax ay"}, "a variable holding a segment or a reference to one"},
        // A cursor offset before the output (written @x, which ICU itself
        // refuses to read).
        {u"a } b > |@x;", {u"cab"}, "a cursor offset before the output"},
        {u"a > b | c; c > d; q > |@r;", {u"aa cx xyz qq", u"q"}, "a cursor offset before the output"},
        // Two blanks in a row (written as one).
        {u"... > @@|'  A';", {u"xxxx"}, "two blanks in a row"},
        // Read as ICU reads what it writes, and run as it runs.
        // A quantified quoted character alone: the quoted run is quantified.
        {u"a '-'+ > x;", {u"a-- a-", u"a"}, nullptr},
        // "@" before "|" moves the cursor forward: into the output here
        // (written qq|q), past it there.
        {u"^ > @@|qqq;", {u"caca"}, nullptr},
        {u"a } a* $ > @|;", {u"bbaaaaaaaa", u"aaaa"}, nullptr},
        // A cursor inside an output of text alone stands at the output's
        // start the first time the rule applies (ICU writes such an output
        // the long way once), where it stands after that.
        {u"x > q|q;", {u"xxx", u"xx"}, nullptr},
        {u"^a* {} a* > @@|'' '' '';", {u"caca"}, nullptr},
        // The cursor between the two halves of a character of the output.
        {u"a > '\U0001F600'|y;", {u"aa"}, nullptr},
        {u"\\.?\\.* { \\.*\\.*\\.* } \\.*\\.* > @@|'' \\U0001F600 y;", {u"a aab-"}, nullptr},
        // A segment that opens with a supplementary character is looked
        // up by the character, not its first half.
        {u"^(\\U0001F600) > ; (\\U0001F600)+ > x;", {u"\U0001F600Aa", u"a\U0001F600\U0001F600"}, nullptr},
        // A function whose id holds characters outside ASCII, which ICU
        // writes escaped; in a pass of its own and after a step.
        {u"(a) > &\u0251y-Upper($1);", {u"ab a"}, nullptr},
        {u"(a) > &\u0251y-Upper($1); ::NFD; ([bc]) > &[b] \u0251y-Upper($1) x;", {u"ab a cb", u"bcc"}, nullptr},
        // A global filter before one step with a filter of its own.
        {u":: [a-c\\-\\ ] ; ::[a-c] Upper;", {u"A-c", u"abcd"}, nullptr},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string what = utf8(icu::UnicodeString(c.rules));
        SCOPED_TRACE(what);
        std::unique_ptr<icu::Transliterator> t(fromRules("RuleRunnerForm-" + std::to_string(n++), c.rules));
        ASSERT_TRUE(t);
        IcuRuleSets onIcu;
        std::unique_ptr<icu::Transliterator> own(lockFree(*t, c.rules));
        if (c.onIcu == nullptr) {
            EXPECT_TRUE(onIcu.collected().empty()) << onIcu.collected().front().form;
        } else {
            ASSERT_EQ(1u, onIcu.collected().size());
            EXPECT_EQ(0u, onIcu.collected().front().form.find(c.onIcu)) << onIcu.collected().front().form;
            EXPECT_EQ(IcuRun::getStaticClassID(), own->getDynamicClassID());
        }
        std::vector<icu::UnicodeString> texts;
        for (const char16_t* s : c.texts) texts.emplace_back(s);
        // A copy gives the same, text after text, as rules compiled anew
        // (a copy of ICU's own compiled rules does not, for segments).
        std::unique_ptr<icu::Transliterator> copy(own->clone());
        EXPECT_EQ(texts.size(), expectSame(*t, *own, texts, what));
        std::unique_ptr<icu::Transliterator> again(fromRules("RuleRunnerForm-again", c.rules));
        EXPECT_EQ(texts.size(), expectSame(*again, *copy, texts, what + " (copy)"));
    }
}

// ICU's compiler crashes, or never returns, on some rules it would refuse
// elsewhere: they are refused before it sees them, as ICU refuses a missing
// segment (QLMT044E with ICU's code for it).
TEST(RuleRunner, RulesIcusCompilerDoesNotSurviveAreRefusedBeforeIt) {
    const char* refused[] = {
        "([a-z]) > &Any-Upper($5);",
        "(a) > &Any-Upper(&Any-Lower($2));",
        "$v = (a); $v > &Any-Upper($1);",
        "(a $1) > x;",
        "($1)* > x;",
        "$e = ; a { 'xa' } $e* > x;",
        // A segment numbered past every "(" of the text, refused where it
        // is read, though the rest of the rule is beyond the check (ICU
        // spends seconds on a number like this, minutes on a larger one,
        // before it refuses the rule).
        "(c) $9999999 ` > x;",
        "a > $3 `;",
        // The same in a function's argument the text ends in, which ICU
        // closes at the end.
        "x > &Any-Upper($1",
        "(a) > &Any-Upper($1 $2",
        "(a) > &Any-Upper(&Any-Lower($2)",
    };
    for (const char* rules : refused) {
        SCOPED_TRACE(rules);
        try {
            delete TranslitUtils::createTransliteratorFromRules("RuleRunnerRefused", rules);
            ADD_FAILURE() << "compiled";
        } catch (const onomix::Exception& e) {
            EXPECT_EQ('T', e.module());
            EXPECT_EQ(44, e.code());
            EXPECT_EQ(static_cast<int>(U_UNDEFINED_SEGMENT_REFERENCE), e.detail());
        }
    }
    // Their neighbours ICU compiles stay compiled.
    // A variable may hold a reference to any segment while no rule uses it.
    for (const char* rules : {"([a-z]) > &Any-Upper($1);", "(a) $1 > x;", "$e = ; a { 'xa' $e* } b > x;",
                              "$v = $12; a > b;", "(a) > &Any-Upper($1", "x > &Any-Upper(y"}) {
        SCOPED_TRACE(rules);
        std::unique_ptr<icu::Transliterator> t(TranslitUtils::createTransliteratorFromRules("RuleRunnerKept", rules));
        EXPECT_TRUE(t != nullptr);
    }
}

// A module with a rule set that stays with ICU is recorded once, with the
// rule set and the form; the rest of the module runs without ICU's lock.
TEST(RuleRunner, ModulesOnIcuAreRecordedOnceWithTheirForms) {
    NameTransliterator::startUp();
    NameTransliterator::takeModulesOnIcu();
    const std::string path = ::testing::TempDir() + "/rule_runner_on_icu.rules";
    {
        std::ofstream out(path);
        out << "Module-Name: OnIcu\nTransliterator-ID: OnIcu-Test\n\n"
               "%%OnIcuPart-Repeats: Rules\n'ab'+ > X;\n\n"
               "%%OnIcu-Test: Rules\n::OnIcuPart-Repeats;\nc > d;\n";
    }
    EXPECT_EQ("OnIcu-Test", NameTransliterator::installModule(path));
    std::vector<NameTransliterator::ModuleOnIcu> recorded = NameTransliterator::takeModulesOnIcu();
    ASSERT_EQ(1u, recorded.size());
    EXPECT_EQ("OnIcu-Test", recorded[0].module);
    ASSERT_EQ(1u, recorded[0].ruleSets.size());
    EXPECT_EQ("OnIcuPart-Repeats", recorded[0].ruleSets[0].id);
    EXPECT_EQ(0u, recorded[0].ruleSets[0].form.find("a quantifier on a quoted string of several characters: "));
    NameTransliterator t("OnIcu-Test", NameTransliterator::LEAVE);
    std::string text = "ababab abb c";
    t.transliterate(text);
    EXPECT_EQ("X Xb d", text);
    // Installed again: nothing new.
    NameTransliterator::installModule(path);
    EXPECT_TRUE(NameTransliterator::takeModulesOnIcu().empty());
    std::remove(path.c_str());
}

TEST(RuleRunner, CopiesOnSeveralThreadsGiveWhatOneThreadGives) {
    NameTransliterator::startUp();
    for (const std::string& file : rulesFiles()) NameTransliterator::installModule(file);
    std::unique_ptr<NameTransliterator> service = NameTransliterator::autoDetectOf(
        {"Cyrillic-Names", "Greek-Names", "Arabic-Names", "Hebrew-Names", "Kana-Names", "Han-Names", "Hangul-Names"},
        NameTransliterator::LEAVE);
    std::vector<std::string> texts;
    for (const icu::UnicodeString& n : nativeNames()) texts.push_back(utf8(n));
    std::vector<std::string> expected(texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        expected[i] = texts[i];
        try {
            service->transliterate(expected[i]);
        } catch (const onomix::Exception&) {
            expected[i] = "refused";
        }
    }
    const int threads = 6;
    std::vector<std::vector<std::string>> got(threads);
    std::vector<std::thread> running;
    for (int t = 0; t < threads; ++t) {
        std::shared_ptr<NameTransliterator> own(service->copy());
        running.emplace_back([&, t, own] {
            for (size_t k = 0; k < texts.size(); k += testsupport::Sanitized ? 7 : 1) {
                const size_t i = (k + size_t(t) * 97) % texts.size();
                std::string s = texts[i];
                try {
                    own->transliterate(s);
                } catch (const onomix::Exception&) {
                    s = "refused";
                }
                if (s != expected[i]) got[t].push_back(texts[i] + ": " + s + " against " + expected[i]);
            }
        });
    }
    for (std::thread& t : running) t.join();
    for (int t = 0; t < threads; ++t) EXPECT_TRUE(got[t].empty()) << got[t].front();
}

// A part whose context starts right after supplementary characters: ICU
// reads back from the wrong unit there and steps back and forth over the
// pair before the context some 2^31 times. Our runner reads as ICU reads, so
// it too goes round, but its steps are counted, as are ICU's reads of rules
// left with ICU: the run gives up at the name's bound instead of stalling.
// After one such character behind a character of one unit, both keep to the
// context.
TEST(RuleRunner, APartAfterSupplementaryCharactersEndsWithinTheNamesBounds) {
    NameTransliterator::startUp();
    struct Case {
        const char16_t* rules;
        const char16_t* text;
        int32_t start;
        const char16_t* expected;  // nullptr: given up at the work bound
    } cases[] = {
        {u"[^a]* \\' { x > y;", u"\U0001F600\U0001F600'x", 4, nullptr},
        {u"[^a]* \\' { x > y;", u"\U0001F600\U0001F600\U0001F600'xx", 6, nullptr},
        {u"[^a]* \\' { x > y;", u"b\U0001F600'x", 3, u"b\U0001F600'y"},
        // A quantified string keeps the rules with ICU.
        {u"[^a]* \\' { x > y; 'ab'+ > X;", u"\U0001F600\U0001F600'x", 4, nullptr},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(utf8(icu::UnicodeString(c.rules)) + " on " + utf8(icu::UnicodeString(c.text)));
        std::unique_ptr<icu::Transliterator> t(fromRules("RuleRunnerPart-" + std::to_string(n++), c.rules));
        ASSERT_TRUE(t);
        std::unique_ptr<icu::Transliterator> own(lockFree(*t, c.rules));
        icu::UnicodeString text(c.text);
        TranslitUtils::clearPendingFailure();
        {
            TranslitUtils::TextBound bound(static_cast<int32_t>(utf8(text).size()));
            own->transliterate(text, c.start, text.length());
        }
        if (c.expected == nullptr) {
            EXPECT_THROW(TranslitUtils::rethrowPendingFailure(), WorkBoundPassed);
        } else {
            EXPECT_NO_THROW(TranslitUtils::rethrowPendingFailure());
            EXPECT_EQ(utf8(icu::UnicodeString(c.expected)), utf8(text));
        }
        TranslitUtils::clearPendingFailure();
    }
}

// Each rule tried and each element of a pattern read is a step of the
// name's bound, whether the rule fails on the first elements it reads or
// further on, or applies: a name given exactly the steps of its run gets the
// run's result and has none left, and one step fewer gives up.
TEST(RuleRunner, EachRuleTriedAndEachElementReadIsAStepOfTheName) {
    NameTransliterator::startUp();
    struct Case {
        const char16_t* rules;
        const char16_t* text;
        int64_t steps;
        const char16_t* expected;
    } cases[] = {
        // The first rule fails on its second literal (three steps), the
        // second applies (three).
        {u"ab > x; ac > y;", u"ac", 6, u"y"},
        // A post context: the rule applies at the first b (its key and its
        // context read), then fails at the second, on the c.
        {u"b } b > ; x > y;", u"bbc", 6, u"bc"},
        // A set first: applies at the first o, fails on the x after the
        // second.
        {u"[aeiou] n > N;", u"onox", 6, u"Nox"},
        // The context before the key is read after the key: it fails at the
        // first a, matches at the second.
        {u"x { a > b;", u"yaxa", 6, u"yaxb"},
        // A quantifier reads each repetition and the one that ends it, at
        // each a (six steps, then five).
        {u"a+ b > X;", u"aac", 11, u"aac"},
        // A set at the end of the text that holds U+FFFF matches nothing
        // there.
        {u"a [^b] > X;", u"a", 3, u"X"},
        // A literal of the post context past the end of the text.
        {u"a } b > X;", u"a", 3, u"a"},
        // A set of supplementary characters reads the pair; a literal one
        // is two literals of one unit each.
        {u"[\\U0001D400-\\U0001D419] x > L;", u"\U0001D401y", 3, u"\U0001D401y"},
        {u"\\U0001F600 a > s;", u"\U0001F600b", 4, u"\U0001F600b"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(utf8(icu::UnicodeString(c.rules)) + " on " + utf8(icu::UnicodeString(c.text)));
        std::unique_ptr<icu::Transliterator> t(fromRules("RuleRunnerSteps-" + std::to_string(n++), c.rules));
        ASSERT_TRUE(t);
        icu::UnicodeString byIcu(c.text);
        t->transliterate(byIcu);
        EXPECT_EQ(utf8(icu::UnicodeString(c.expected)), utf8(byIcu));
        IcuRuleSets onIcu;
        std::unique_ptr<icu::Transliterator> own(lockFree(*t, c.rules));
        EXPECT_TRUE(onIcu.collected().empty());
        for (const int64_t given : {c.steps, c.steps - 1}) {
            icu::UnicodeString text(c.text);
            int64_t left = 0;
            TranslitUtils::clearPendingFailure();
            {
                TranslitUtils::TextBound bound(text.length());
                *TranslitUtils::stepsLeft() = given;
                own->transliterate(text);
                left = *TranslitUtils::stepsLeft();
            }
            if (given == c.steps) {
                EXPECT_NO_THROW(TranslitUtils::rethrowPendingFailure());
                EXPECT_EQ(utf8(icu::UnicodeString(c.expected)), utf8(text));
                EXPECT_EQ(0, left);
            } else {
                EXPECT_THROW(TranslitUtils::rethrowPendingFailure(), WorkBoundPassed);
            }
            TranslitUtils::clearPendingFailure();
        }
    }
}
