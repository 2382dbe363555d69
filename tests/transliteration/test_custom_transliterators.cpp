/*
 * Tests three custom ICU transliterators and how they cooperate. FilterCheckingTransliterator
 * wraps another transliterator and acts on characters outside a tolerated set by reporting,
 * removing or leaving them. AutoDetectTransliterator holds such modules with the sets they handle
 * and tolerate, and picks one per text. LookupListTransliterator replaces whole-word keys from a
 * table and hands the rest to a fallback transliterator. Failures inside transliteration are
 * parked and only raised by run afterwards, so every check goes through it or through errorOf,
 * which yields the error text.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <exception>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <unicode/translit.h>
#include <unicode/unistr.h>

#include "support/failing_alloc.h"
#include "transliteration/AutoDetectTransliterator.h"
#include "transliteration/FilterCheckingTransliterator.h"
#include "transliteration/LookupListTransliterator.h"
#include "transliteration/NameTransliterator.h"
#include "transliteration/TranslitUtils.h"
#include "xlit_test_util.h"

using namespace onomix::xlit;
using xlit_test::errorOf;
using Action = NameTransliterator::UnknownCharAction;

namespace {

// Converts back to UTF-8 so results compare with plain string literals.
std::string utf8(const icu::UnicodeString& s) {
    std::string out;
    s.toUTF8String(out);
    return out;
}

// Runs t over the whole UTF-8 text the way the library does and raises a
// failure that the transliterators parked.
std::string run(const icu::Transliterator& t, const std::string& text) {
    // Cleared first so a failure parked by an earlier call cannot surface here.
    TranslitUtils::clearPendingFailure();
    icu::UnicodeString s = icu::UnicodeString::fromUTF8(text);
    t.transliterate(s);
    TranslitUtils::rethrowPendingFailure();
    return utf8(s);
}

icu::UnicodeSet set(const char* pattern) { return TranslitUtils::makeUnicodeSet(pattern); }

// The wrapper tolerates only a to z, so anything else triggers the chosen action.
std::unique_ptr<FilterCheckingTransliterator> upperChecking(const char* wrappedId, Action action) {
    std::unique_ptr<FilterCheckingTransliterator> t(new FilterCheckingTransliterator(
        "Test-Checking", TranslitUtils::createTransliteratorFromID(wrappedId), set("[a-z]")));
    t->setUnknownCharAction(action);
    return t;
}

TEST(FilterChecking, ActionsOnUntoleratedCharacters) {
    // The getter returns the action the helper set.
    EXPECT_EQ(NameTransliterator::LEAVE, upperChecking("Any-Upper", NameTransliterator::LEAVE)->getUnknownCharAction());
    // All tolerated: every action just runs the wrapped transliterator.
    for (Action a : {NameTransliterator::REPORT, NameTransliterator::REMOVE, NameTransliterator::LEAVE})
        EXPECT_EQ("ABC", run(*upperChecking("Any-Upper", a), "abc"));

    // The report gives 2, the position of the first untolerated character in the text.
    EXPECT_EQ("QLMT049E 2", errorOf([] {
                  run(*upperChecking("Any-Upper", NameTransliterator::REPORT), "ab\xc3\xa9"
                                                                               "c");
              }));
    // Removal drops that character; the tolerated rest still goes through the upper-casing.
    EXPECT_EQ("ABC", run(*upperChecking("Any-Upper", NameTransliterator::REMOVE), "ab\xc3\xa9"
                                                                                  "c"));
    // A character outside the basic plane goes in two steps.
    EXPECT_EQ("AB", run(*upperChecking("Any-Upper", NameTransliterator::REMOVE), "a\xf0\x9f\x98\x80"
                                                                                 "b"));
    // Leave: the untolerated letter reaches no rule (it would be upper-cased).
    EXPECT_EQ("AB\xc3\xa9"
              "C",
              run(*upperChecking("Any-Upper", NameTransliterator::LEAVE), "ab\xc3\xa9"
                                                                          "c"));
}

// The wrapped transliterator's own filter must survive a LEAVE run.
TEST(FilterChecking, LeaveRestoresTheWrappedFilter) {
    // The wrapped transliterator has a filter of its own ([b]); for one run
    // with foreign characters it is replaced by the tolerated set.
    std::unique_ptr<FilterCheckingTransliterator> t = upperChecking("[b] Any-Upper", NameTransliterator::LEAVE);
    EXPECT_EQ("AB\xc3\xa9", run(*t, "ab\xc3\xa9"));
    // Only b is upper-cased, which shows the [b] filter is back after the previous run.
    EXPECT_EQ("aB", run(*t, "ab"));
}

// The original is destroyed before the clone is used, so the clone cannot depend on it; id, class
// and REMOVE action must carry over.
TEST(FilterChecking, CloneKeepsActionAndOwnsItsCopy) {
    std::unique_ptr<FilterCheckingTransliterator> t = upperChecking("Any-Upper", NameTransliterator::REMOVE);
    std::unique_ptr<FilterCheckingTransliterator> c(t->clone());
    t.reset();
    EXPECT_EQ(FilterCheckingTransliterator::getStaticClassID(), c->getDynamicClassID());
    EXPECT_EQ(icu::UnicodeString(u"Test-Checking"), c->getID());
    // The digit is not tolerated, so REMOVE drops it.
    EXPECT_EQ("AC", run(*c, "a1c"));

    // The second constructor takes the wrapped transliterator's id.
    FilterCheckingTransliterator named(TranslitUtils::createTransliteratorFromID("Any-Lower"), set("[A-Z]"));
    EXPECT_EQ(icu::UnicodeString(u"Any-Lower"), named.getID());
}

// Two modules told apart by script: the Latin-like one handles a-z, the
// Greek-like one small Greek letters; both tolerate a blank.
std::unique_ptr<AutoDetectTransliterator> twoScripts(Action action) {
    // latin and greek are locals that die when this returns while the detector is used afterwards,
    // so the tests rely on addTransliterator keeping its own copies. Its second set is what a
    // module handles, the third what it tolerates.
    std::unique_ptr<AutoDetectTransliterator> ad(new AutoDetectTransliterator());
    FilterCheckingTransliterator latin("Test-Latin", TranslitUtils::createTransliteratorFromID("Any-Upper"),
                                       set("[a-z\\ ]"));
    FilterCheckingTransliterator greek("Test-Greek", TranslitUtils::createTransliteratorFromID("Any-Upper"),
                                       set("[\\u03B1-\\u03C9\\ ]"));
    ad->addTransliterator(&latin, set("[a-z]"), set("[a-z\\ ]"));
    ad->addTransliterator(&greek, set("[\\u03B1-\\u03C9]"), set("[\\u03B1-\\u03C9\\ ]"));
    ad->setUnknownCharAction(action);
    return ad;
}

const char* const GREEK = "\xce\xb1\xce\xb2";        // small alpha beta
const char* const GREEK_UPPER = "\xce\x91\xce\x92";  // capital alpha beta

TEST(AutoDetect, ChoosesTheModuleThatFitsTheText) {
    std::unique_ptr<AutoDetectTransliterator> ad = twoScripts(NameTransliterator::REPORT);
    // Before any run the last id used is empty; the detector's own id is AutoDetect-ASCII.
    EXPECT_EQ("", ad->lastTransliteratorIDUsed());
    EXPECT_EQ(icu::UnicodeString(u"AutoDetect-ASCII"), ad->getID());
    EXPECT_EQ("AB C", run(*ad, "ab c"));
    EXPECT_EQ("Test-Latin", ad->lastTransliteratorIDUsed());
    // The blank is tolerated by the Greek module, so the whole text goes through it.
    EXPECT_EQ(std::string(GREEK_UPPER) + " " + GREEK_UPPER, run(*ad, std::string(GREEK) + " " + GREEK));
    EXPECT_EQ("Test-Greek", ad->lastTransliteratorIDUsed());
}

TEST(AutoDetect, MixedScriptsPerAction) {
    const std::string mixed = std::string("ab ") + GREEK;
    // The Latin scan stops at the alpha (position 3) after seeing a handled
    // letter; the Greek scan stops at once and is passed over.
    EXPECT_EQ("QLMT049E 3", errorOf([&] { run(*twoScripts(NameTransliterator::REPORT), mixed); }));

    std::unique_ptr<AutoDetectTransliterator> remove = twoScripts(NameTransliterator::REMOVE);
    // Latin is picked and the Greek letters are dropped, leaving the trailing blank.
    EXPECT_EQ("AB ", run(*remove, mixed));
    EXPECT_EQ("Test-Latin", remove->lastTransliteratorIDUsed());

    std::unique_ptr<AutoDetectTransliterator> leave = twoScripts(NameTransliterator::LEAVE);
    // LEAVE keeps the Greek letters unchanged behind the Latin part.
    EXPECT_EQ("AB " + std::string(GREEK), run(*leave, mixed));
    EXPECT_EQ("Test-Latin", leave->lastTransliteratorIDUsed());
    // The entry's filter is back: a Latin-only text is wholly upper-cased.
    EXPECT_EQ("XY", run(*leave, "xy"));
}

// No module handles digits: REPORT points at position 0, REMOVE empties the text, LEAVE keeps it,
// and the last id falls back to the detector's own.
TEST(AutoDetect, NoModuleFits) {
    EXPECT_EQ("QLMT049E 0", errorOf([] { run(*twoScripts(NameTransliterator::REPORT), "123"); }));

    std::unique_ptr<AutoDetectTransliterator> remove = twoScripts(NameTransliterator::REMOVE);
    EXPECT_EQ("", run(*remove, "123"));
    EXPECT_EQ("AutoDetect-ASCII", remove->lastTransliteratorIDUsed());

    std::unique_ptr<AutoDetectTransliterator> leave = twoScripts(NameTransliterator::LEAVE);
    EXPECT_EQ("123", run(*leave, "123"));
    EXPECT_EQ("AutoDetect-ASCII", leave->lastTransliteratorIDUsed());

    // Only blanks: tolerated by both, handled by none.
    EXPECT_EQ("QLMT049E 0", errorOf([] { run(*twoScripts(NameTransliterator::REPORT), "  "); }));
}

// All four positions at 2 leave an empty range at the end of "ab"; calling filteredTransliterate
// directly must still park a failure at 2 and leave the text untouched.
TEST(AutoDetect, EmptyRangeFitsNoModule) {
    std::unique_ptr<AutoDetectTransliterator> ad = twoScripts(NameTransliterator::REPORT);
    icu::UnicodeString s(u"ab");
    UTransPosition pos = {2, 2, 2, 2};
    TranslitUtils::clearPendingFailure();
    ad->filteredTransliterate(s, pos, false);
    EXPECT_EQ("QLMT049E 2", errorOf([] { TranslitUtils::rethrowPendingFailure(); }));
    EXPECT_EQ(icu::UnicodeString(u"ab"), s);
}

// Both modules fit equally; the Null module would have left lower case, so "ABC" shows the first
// one registered won.
TEST(AutoDetect, TiesGoToTheFirstEntry) {
    AutoDetectTransliterator ad;
    FilterCheckingTransliterator first("Test-First", TranslitUtils::createTransliteratorFromID("Any-Upper"),
                                       set("[a-z]"));
    FilterCheckingTransliterator second("Test-Second", TranslitUtils::createTransliteratorFromID("Null"), set("[a-z]"));
    ad.addTransliterator(&first, set("[a-z]"), set("[a-z]"));
    ad.addTransliterator(&second, set("[a-z]"), set("[a-z]"));
    EXPECT_EQ("ABC", run(ad, "abc"));
    EXPECT_EQ("Test-First", ad.lastTransliteratorIDUsed());
}

// The clone keeps the action and the two entries present when it was made; a module added to the
// original afterwards must not reach the copy.
TEST(AutoDetect, CloneCopiesEntriesButNotLaterOnes) {
    std::unique_ptr<AutoDetectTransliterator> ad = twoScripts(NameTransliterator::REMOVE);
    std::unique_ptr<AutoDetectTransliterator> copy(ad->clone());
    EXPECT_EQ(NameTransliterator::REMOVE, copy->getUnknownCharAction());
    EXPECT_EQ(2u, copy->entryCount());

    FilterCheckingTransliterator digits("Test-Digits", TranslitUtils::createTransliteratorFromID("Null"), set("[0-9]"));
    ad->addTransliterator(&digits, set("[0-9]"), set("[0-9]"));
    EXPECT_EQ("123", run(*ad, "123"));
    EXPECT_EQ("Test-Digits", ad->lastTransliteratorIDUsed());
    EXPECT_EQ("", run(*copy, "123"));  // removed: no module of the copy handles digits
    EXPECT_EQ("AutoDetect-ASCII", copy->lastTransliteratorIDUsed());
}

// Keys are whole words and one key is a word-prefix of the other, which is what the longest-match
// tests need; other text goes to the fallback.
std::unique_ptr<LookupListTransliterator> abdLookup(const char* fallback) {
    std::vector<std::pair<std::string, std::string>> entries = {{"ABD ALLAH", "ABDALLAH"}, {"ABD", "ABDUL"}};
    return std::unique_ptr<LookupListTransliterator>(new LookupListTransliterator("Test-Abd", entries, fallback));
}

// "ABD ALLAH" wins over "ABD" as the longer run, and SMITH reaches the lower-casing fallback.
TEST(LookupList, LongestRunOfWholeWordsWins) {
    std::unique_ptr<LookupListTransliterator> t = abdLookup("Any-Lower");
    EXPECT_EQ(icu::UnicodeString(u"Test-Abd"), t->getID());
    EXPECT_EQ("ABDALLAH smith", run(*t, "ABD ALLAH SMITH"));
    // Keys match inner white space exactly.
    EXPECT_EQ("ABDUL  allah", run(*t, "ABD  ALLAH"));
    EXPECT_EQ("smith ABDUL", run(*t, "SMITH ABD"));
    // A word that merely starts like a key is not a key.
    EXPECT_EQ("abdx", run(*t, "ABDX"));
}

// With the Null fallback, unmatched words, double blanks and tabs pass through unchanged, and
// empty text stays empty.
TEST(LookupList, NullFallbackKeepsWordsAndBlanks) {
    std::unique_ptr<LookupListTransliterator> t = abdLookup("Null");
    EXPECT_EQ("FOO  ABDUL\tBAR ABDALLAH", run(*t, "FOO  ABD\tBAR ABD ALLAH"));
    EXPECT_EQ("", run(*t, ""));
}

// A transliterator that changes nothing and counts its live instances.
class Counted : public icu::Transliterator {
public:
    // Incremented by both constructors and decremented by the destructor, so equal counts before
    // and after show that no instance leaked.
    static std::atomic<int> alive;
    Counted() : icu::Transliterator(icu::UnicodeString(u"Test-Counted"), nullptr) { ++alive; }
    Counted(const Counted& other) : icu::Transliterator(other) { ++alive; }
    ~Counted() override { --alive; }
    // Clones go through the copy constructor, so they are counted too.
    Counted* clone() const override { return new Counted(*this); }
    // The address of a function-local static gives this class a unique id.
    UClassID getDynamicClassID() const override {
        static char id = 0;
        return &id;
    }

protected:
    // Consumes the whole range without changing anything.
    void handleTransliterate(icu::Replaceable&, UTransPosition& pos, UBool) const override { pos.start = pos.limit; }
};
std::atomic<int> Counted::alive{0};

// Registration makes "Test-Counted" available as a fallback id, and the count is taken after it so
// the registered prototype is part of the baseline.
TEST(LookupList, AConstructionThatFailsFreesItsFallback) {
    icu::Transliterator::registerInstance(new Counted());  // ICU owns the prototype
    const int before = Counted::alive;
    const std::vector<std::pair<std::string, std::string>> entries = {{"ABD ALLAH", "ABDALLAH"}, {"ABD", "ABDUL"}};
    // Let each allocation of the constructor fail in turn, until one
    // construction gets through.
    int failures = 0;
    for (long n = 0; n < 1000; ++n) {
        bool failed = false;
        {
            failalloc::FailAfter fail(n);
            try {
                LookupListTransliterator t("Test-Abd", entries, "Test-Counted");
                EXPECT_NE(t.getFallback(), nullptr);
            } catch (const std::exception&) {
                failed = true;
            }
        }
        // Checked after the block, so a constructed transliterator and the allocation limit are
        // already gone.
        EXPECT_EQ(before, Counted::alive) << "allocation " << n << " failed and the fallback stayed";
        // The first n that lets the construction through ends the loop.
        if (!failed) break;
        ++failures;
    }
    // At least one construction must have failed, or the loop tested nothing.
    EXPECT_GT(failures, 0);
}

// Replacements longer or shorter than their keys must not disturb matching of later words.
TEST(LookupList, ValuesOfOtherLengthsShiftTheRest) {
    std::vector<std::pair<std::string, std::string>> entries = {{"A", "ALPHA"}, {"BRAVO", "B"}};
    LookupListTransliterator t("Test-Shift", entries, "Any-Lower");
    EXPECT_EQ("ALPHA B ALPHA x B", run(t, "A BRAVO A X BRAVO"));
}

TEST(LookupList, WideCharactersNeverMatchSingleByteKeys) {
    // U+0141 has the low byte 0x41 ("A"): it must not be taken for "A".
    std::vector<std::pair<std::string, std::string>> entries = {
        {"AODZ", "WRONG"}, {"A", "ALPHA"}, {"\\u0141ODZ", "WRONG TOO"}};
    LookupListTransliterator t("Test-Wide", entries, "Null");
    // Neither AODZ nor the escaped key matches the text.
    EXPECT_EQ("\xc5\x81ODZ", run(t, "\xc5\x81ODZ"));
    // After a blank the single-byte key A is matched as its own word.
    EXPECT_EQ("\xc5\x81 ALPHA", run(t, "\xc5\x81 A"));
    // U+0120 has the low byte of a blank; it does not split words either.
    EXPECT_EQ("A\xc4\xa0"
              "A",
              run(t, "A\xc4\xa0"
                     "A"));
}

// Bytes above 0x7F in keys and values count as single characters, so they match the text and are
// written as two-byte UTF-8.
TEST(LookupList, ValuesAreSingleByteText) {
    std::vector<std::pair<std::string, std::string>> entries = {{"JOSE", "JOS\xc9"}, {"\xe9t\xe9", "ETE"}};
    LookupListTransliterator t("Test-Latin1", entries, "Null");
    EXPECT_EQ("JOS\xc3\x89", run(t, "JOSE"));
    EXPECT_EQ("ETE", run(t, "\xc3\xa9t\xc3\xa9"));
}

// The array is read in key/value pairs up to the null; the repeated key A takes the later value 3,
// and the empty key adds no entry, leaving two.
TEST(LookupList, FromPairsAndRepeatedKeys) {
    const char* pairs[] = {"A", "1", "B", "2", "A", "3", "", "ignored", nullptr};
    LookupListTransliterator t("Test-Pairs", pairs, "Null");
    EXPECT_EQ(2u, t.getLookupTable().size());
    EXPECT_EQ("3 2 C", run(t, "A B C"));
    std::unique_ptr<LookupListTransliterator> c(t.clone());
    EXPECT_EQ("3 2 C", run(*c, "A B C"));
    // Each clone builds its own fallback instance instead of sharing the original's.
    EXPECT_NE(t.getFallback(), c->getFallback());
}

// An unknown fallback id fails construction with QLMT044E and ICU's U_INVALID_ID code.
TEST(LookupList, UnknownFallbackFails) {
    EXPECT_EQ("QLMT044E " + std::to_string(U_INVALID_ID), errorOf([] { abdLookup("Nope-Nope"); }));
}

}  // namespace
