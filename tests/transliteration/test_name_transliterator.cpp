/*
 * Tests NameTransliterator end to end through the process-wide registry: start-up, the
 * AutoDetect-ASCII chooser and its entry count, installing modules by path or by object, conflicts
 * over ids, the REPORT, REMOVE and LEAVE actions, sections and lookups, failures inside nested
 * rules, and use from several threads. All tests share one process, so installed modules and the
 * global autoDetect pointer carry over from test to test. The tests therefore count entries
 * relative to what is already there and use scripts no other test reads. The last part covers the
 * two Replaceable adapters that let ICU edit a std::string or a fixed char buffer. They work on
 * bytes while the text stays ASCII, switch to UTF-16 otherwise, and write the result back when
 * destroyed.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <unicode/translit.h>
#include <unicode/unistr.h>

#include "runtime/pxexcept.h"
#include "transliteration/AutoDetectTransliterator.h"
#include "transliteration/FileBasedTransliteratorModule.h"
#include "transliteration/NameTransliterator.h"
#include "transliteration/TranslitUtils.h"
#include "xlit_test_util.h"

using namespace onomix::xlit;
using xlit_test::errorOf;
using xlit_test::fixture;
using xlit_test::tempFile;

namespace {

const char* const IVAN = "\xd0\x98\xd0\xb2\xd0\xb0\xd0\xbd";  // Cyrillic "Ivan"
// A word of a script that no module of these tests handles (Cherokee): the
// shipped modules, which other tests of this process install, read Cyrillic.
const char* const UNREAD = "\xe1\x8f\x93\xe1\x8f\x8f\xe1\x8e\xbe";  // "ᏓᏏᎾ", made up

// The text is taken by value so callers can pass literals; transliterate rewrites this copy in
// place, and the copy is returned.
std::string through(NameTransliterator& t, std::string text) {
    t.transliterate(text);
    return text;
}

// What the first start-up of a process got wrong, one line each; empty when
// nothing.
std::string firstStartUpFaults() {
    std::string faults;
    // In a fresh process autoDetect must still be null here; a non-null pointer means something
    // registered before startUp ran.
    if (autoDetect != nullptr) faults += "registered before the start-up\n";
    NameTransliterator::startUp();
    if (autoDetect == nullptr) return faults + "nothing registered\n";
    // The pointer from the first start-up is kept so that the check can show the second call left
    // the same object in place.
    AutoDetectTransliterator* first = autoDetect;
    NameTransliterator::startUp();
    if (autoDetect != first) faults += "registered again\n";
    // Right after a first start-up the only entry should be the built-in Latin module, so any
    // other count means modules were added twice or too early.
    if (autoDetect->entryCount() != 1u)
        faults += "entries: " + std::to_string(autoDetect->entryCount()) + ", not the built-in module's alone\n";
    return faults;
}

TEST(NameTransliterator, StartUpRegistersOnce) {
    // The first start-up, in a process of its own: other tests of this one
    // may have started the registry and installed modules before.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // With the threadsafe death-test style, gtest runs the child by executing the test binary
    // again, so the child starts with an empty registry and sees a true first start-up. It prints
    // any faults to stderr and exits with 1 when there are some.
    EXPECT_EXIT(
        {
            const std::string faults = firstStartUpFaults();
            std::fputs(faults.c_str(), stderr);
            std::exit(faults.empty() ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
    // Here, whatever ran before: a start-up again changes nothing.
    NameTransliterator::startUp();
    ASSERT_NE(nullptr, autoDetect);
    AutoDetectTransliterator* first = autoDetect;
    // The count is compared with the count before the second call, not with 1, because earlier
    // tests in this process may have installed modules.
    const size_t entries = autoDetect->entryCount();
    NameTransliterator::startUp();
    EXPECT_EQ(first, autoDetect);
    EXPECT_EQ(entries, autoDetect->entryCount());
    EXPECT_TRUE(TranslitUtils::isTransliteratorInstalled("AutoDetect-ASCII"));
    EXPECT_TRUE(TranslitUtils::isTransliteratorInstalled("Latin-VRX"));
    EXPECT_EQ("5.0.0.1-KQ-VRX-uPak005", NameTransliterator::getVersion());
}

TEST(NameTransliterator, AutoDetectAsciiName) {
    NameTransliterator::startUp();
    // AUTO_DETECT names the process-wide chooser. getTranslitName reports that chooser's name,
    // while lastTransliteratorIDUsed reports the module it picked for the last text.
    NameTransliterator t(NameTransliterator::AUTO_DETECT, NameTransliterator::REPORT);
    EXPECT_EQ("MULLER-LUDENSCHEID", through(t, "M\xc3\xbcller-L\xc3\xbc"
                                               "denscheid"));
    EXPECT_EQ("Latin-VRX", t.lastTransliteratorIDUsed());
    EXPECT_EQ("AutoDetect-ASCII", t.getTranslitName());
    // Leading, trailing and repeated blanks are all reduced, as the Latin rules do when called
    // directly.
    EXPECT_EQ("JOHN SMITH", through(t, "  john   smith "));
    EXPECT_EQ("", through(t, ""));
}

TEST(NameTransliterator, UnknownIdFails) {
    NameTransliterator::startUp();
    // The message is the code followed by the unknown id.
    EXPECT_EQ("QLMT047E Nobody-Has-This",
              errorOf([] { NameTransliterator t("Nobody-Has-This", NameTransliterator::LEAVE); }));
}

TEST(NameTransliterator, MalformedUtf8LeavesTheTextUnchanged) {
    NameTransliterator::startUp();
    NameTransliterator t("Latin-VRX", NameTransliterator::LEAVE);
    // The second byte starts a multi-byte sequence that the next byte does not continue.
    const std::string bad = "A\xc3(";
    std::string text = bad;
    try {
        t.transliterate(text);
        FAIL() << "no exception";
    } catch (const onomix::Exception& e) {
        // The exception carries the module letter T, code 45, a numeric detail and the whole
        // unchanged input as its message; what() begins with the code and the detail.
        EXPECT_EQ('T', e.module());
        EXPECT_EQ(45, e.code());
        EXPECT_EQ(3, e.detail());
        EXPECT_EQ(bad, e.message());
        EXPECT_EQ(0, std::string(e.what()).find("QLMT045E 3:"));
    }
    // transliterate throws before it changes anything, so the caller's string is left exactly as
    // it was.
    EXPECT_EQ(bad, text);
    // A sequence cut at the end reports the length.
    std::string cut = "ab\xe2\x82";
    try {
        t.transliterate(cut);
        FAIL() << "no exception";
    } catch (const onomix::Exception& e) {
        EXPECT_EQ(4, e.detail());
    }
}

TEST(NameTransliterator, UntoleratedCharactersPerAction) {
    NameTransliterator::startUp();
    // Latin text followed by a word that no module reads, so no single module tolerates the whole
    // text.
    const std::string mixed = std::string("Ivan ") + UNREAD;
    std::string text = mixed;
    NameTransliterator report(NameTransliterator::AUTO_DETECT, NameTransliterator::REPORT);
    // Nothing handles the script: the Latin scan stopped at position 5.
    EXPECT_EQ("QLMT049E 5", errorOf([&] { report.transliterate(text); }));
    // On REPORT the exception leaves the caller's text unchanged.
    EXPECT_EQ(mixed, text);

    NameTransliterator remove(NameTransliterator::AUTO_DETECT, NameTransliterator::REMOVE);
    // REMOVE deletes the characters no module tolerates and hands what is left to the Latin
    // module.
    EXPECT_EQ("IVAN", through(remove, mixed));
    EXPECT_EQ("Latin-VRX", remove.lastTransliteratorIDUsed());
    // When nothing readable remains, no module is picked and the chooser's own id is reported as
    // last used.
    EXPECT_EQ("", through(remove, UNREAD));
    EXPECT_EQ("AutoDetect-ASCII", remove.lastTransliteratorIDUsed());

    NameTransliterator leave(NameTransliterator::AUTO_DETECT, NameTransliterator::LEAVE);
    // LEAVE returns unreadable text untouched; in mixed text the readable part is transliterated
    // and the unread word stays where it was.
    EXPECT_EQ(UNREAD, through(leave, UNREAD));
    EXPECT_EQ("AutoDetect-ASCII", leave.lastTransliteratorIDUsed());
    EXPECT_EQ(std::string("IVAN ") + UNREAD, through(leave, mixed));
    EXPECT_EQ("Latin-VRX", leave.lastTransliteratorIDUsed());

    // The Latin module by name: its filter check leaves the foreign word.
    NameTransliterator latin("Latin-VRX", NameTransliterator::LEAVE);
    // Named directly, the Latin module keeps the foreign word both after and before the Latin name
    // instead of failing.
    EXPECT_EQ(std::string("IVAN ") + UNREAD, through(latin, mixed));
    EXPECT_EQ(std::string(UNREAD) + " SMITH", through(latin, std::string(UNREAD) + " smith"));
}

// The entries "AutoDetect-ASCII" will have once `id` is installed: the
// module adds one unless this process installed it before.
size_t entriesWith(const std::string& id) {
    NameTransliterator::startUp();
    // Nothing is added when the id is already registered, since installing it again adds no entry.
    // The startUp call before it makes sure autoDetect is set.
    return autoDetect->entryCount() + (TranslitUtils::isTransliteratorInstalled(id) ? 0 : 1);
}

TEST(NameTransliterator, InstallFromPathTwiceIsHarmless) {
    const std::string path = fixture("greek_autodetect.txt");
    // Taken before installing, so the first install's entry is counted whether or not an earlier
    // test already installed this fixture.
    const size_t entries = entriesWith("Test-Greek");
    EXPECT_EQ("Test-Greek", NameTransliterator::installModule(path));
    ASSERT_NE(nullptr, autoDetect);
    EXPECT_EQ(entries, autoDetect->entryCount());
    // A second install from the same path returns the same id and adds no entry.
    EXPECT_EQ("Test-Greek", NameTransliterator::installModule(path));
    // The same rules under another path are the same module.
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    // Identical rules under another path count as the same module, so there is no conflict and the
    // count stays the same.
    EXPECT_EQ("Test-Greek", NameTransliterator::installModule(tempFile("greek_copy.txt", content.str())));
    EXPECT_EQ(entries, autoDetect->entryCount());

    // Chosen as a service of this module chooses: the process-wide chooser
    // prefers a Greek module other tests of this process installed first.
    std::unique_ptr<NameTransliterator> chooser =
        NameTransliterator::autoDetectOf({"Test-Greek"}, NameTransliterator::REPORT);
    NameTransliterator& t = *chooser;
    EXPECT_EQ("ALPHA", through(t, "\xce\xb1\xce\xbb\xcf\x86\xce\xb1"));
    EXPECT_EQ("Test-Greek", t.lastTransliteratorIDUsed());
    EXPECT_EQ("SMITH", through(t, "Smith"));
    EXPECT_EQ("Latin-VRX", t.lastTransliteratorIDUsed());
}

TEST(NameTransliterator, DifferentRulesForAnInstalledIdFail) {
    EXPECT_EQ("Test-Conflict", NameTransliterator::installModule(fixture("conflict_a.txt")));
    // A second file with the same id and other rules is refused with code 46 and the id; the rules
    // installed first stay in effect.
    EXPECT_EQ("QLMT046E Test-Conflict", errorOf([] { NameTransliterator::installModule(fixture("conflict_b.txt")); }));
    NameTransliterator t("Test-Conflict", NameTransliterator::LEAVE);
    EXPECT_EQ("b", through(t, "a"));
}

TEST(NameTransliterator, IdOfAnotherTransliteratorIsRefused) {
    EXPECT_EQ("QLMT046E Latin-ASCII", errorOf([] { NameTransliterator::installModule(fixture("system_id.txt")); }));
    // After the refusal the file's sub-section is not registered either, and ICU's own Latin-ASCII
    // keeps working.
    EXPECT_FALSE(TranslitUtils::isTransliteratorInstalled("Test-SystemSub"));
    NameTransliterator t("Latin-ASCII", NameTransliterator::LEAVE);
    EXPECT_EQ("aeb", through(t, "\xc3\xa6"
                                "b"));
    // The built-in module's id is taken as well.
    EXPECT_EQ("QLMT046E Latin-VRX", errorOf([] {
                  NameTransliterator::installModule(tempFile("vrx.txt", "Transliterator-ID: Latin-VRX\n\na > b;\n"));
              }));
}

TEST(NameTransliterator, RulesFileWithLatin1Characters) {
    // The rules of this fixture contain characters from the Latin-1 range; the checks show that
    // they match input given as UTF-8.
    EXPECT_EQ("Test-EAcute", NameTransliterator::installModule(fixture("e_acute.txt")));
    NameTransliterator t("Test-EAcute", NameTransliterator::LEAVE);
    EXPECT_EQ("cafE", through(t, "caf\xc3\xa9"));
    EXPECT_EQ("Ecole", through(t, "\xc3\x89"
                                  "cole"));
    // Characters above U+00FF are untouched and survive the round trip.
    EXPECT_EQ("\xc5\x81"
              "E",
              through(t, "\xc5\x81\xc3\xa9"));
}

TEST(NameTransliterator, AliasModules) {
    EXPECT_EQ("Test-AliasCyrillic", NameTransliterator::installModule(fixture("cyrillic_alias.txt")));
    NameTransliterator alias("Test-AliasCyrillic", NameTransliterator::LEAVE);
    // An alias module passes the text to the ICU transliterator it names.
    EXPECT_EQ("Ivan", through(alias, IVAN));

    EXPECT_EQ("Test-Cyrillic", NameTransliterator::installModule(fixture("cyrillic_autodetect.txt")));
    NameTransliterator byName("Test-Cyrillic", NameTransliterator::REPORT);
    EXPECT_EQ("Ivan", through(byName, IVAN));
    EXPECT_EQ("Test-Cyrillic", byName.getTranslitName());
    // Its filter check: Latin letters are not tolerated by this module.
    std::string latinFirst = std::string("x") + IVAN;
    // Called by name under REPORT, the module checks its tolerated set and fails at position 0,
    // the leading Latin letter.
    EXPECT_EQ("QLMT049E 0", errorOf([&] { byName.transliterate(latinFirst); }));

    std::unique_ptr<NameTransliterator> detect =
        NameTransliterator::autoDetectOf({"Test-Cyrillic"}, NameTransliterator::REPORT);
    // A chooser built from this module alone picks it for Cyrillic text.
    EXPECT_EQ("Ivan", through(*detect, IVAN));
    EXPECT_EQ("Test-Cyrillic", detect->lastTransliteratorIDUsed());
}

TEST(NameTransliterator, TransliteratorsCreatedBeforeAnInstallDoNotSeeIt) {
    NameTransliterator::startUp();
    // Built before the install, this chooser keeps the modules it had then and never sees the new
    // one.
    NameTransliterator before(NameTransliterator::AUTO_DETECT, NameTransliterator::LEAVE);
    // A script of its own (Ogham), which no other module of these tests reads.
    NameTransliterator::installModule(tempFile("ogham.txt", "Transliterator-ID: Test-Ogham\nAuto-Detect: true\n"
                                                            "Chars-Handled: [\\u1681-\\u169A]\n\n"
                                                            "%%Test-Ogham: Rules\n\u1681 > B;\n\u1682 > L;\n"));
    NameTransliterator after(NameTransliterator::AUTO_DETECT, NameTransliterator::LEAVE);
    EXPECT_EQ("\u1682\u1681", through(before, "\u1682\u1681"));
    EXPECT_EQ("AutoDetect-ASCII", before.lastTransliteratorIDUsed());
    // Only the chooser made after the install reads Ogham, each letter mapped by the two rules
    // written into the temp file.
    EXPECT_EQ("LB", through(after, "\u1682\u1681"));
    EXPECT_EQ("Test-Ogham", after.lastTransliteratorIDUsed());
}

TEST(NameTransliterator, ModuleObjectsAsTheRegularizerUsesThem) {
    FileBasedTransliteratorModule module(fixture("greek_autodetect.txt"));
    // The object is installed twice; the count taken before shows that the second install adds no
    // entry.
    const size_t entries = entriesWith(module.getName());
    NameTransliterator::installModule(module);
    NameTransliterator::installModule(module);
    EXPECT_EQ(entries, autoDetect->entryCount());

    NameTransliterator leave(module.getName(), NameTransliterator::LEAVE);
    // The four Greek letters take positions 0 to 3 and the blank position 4, so x is at 5. LEAVE
    // keeps the x, REMOVE drops it but keeps the blank, and REPORT fails at 5.
    EXPECT_EQ("ALPHA x", through(leave, "\xce\xb1\xce\xbb\xcf\x86\xce\xb1 x"));
    EXPECT_EQ("Test-Greek", leave.lastTransliteratorIDUsed());
    NameTransliterator remove(module.getName(), NameTransliterator::REMOVE);
    EXPECT_EQ("ALPHA ", through(remove, "\xce\xb1\xce\xbb\xcf\x86\xce\xb1 x"));
    NameTransliterator report(module.getName(), NameTransliterator::REPORT);
    std::string foreign = "\xce\xb1\xce\xbb\xcf\x86\xce\xb1 x";
    EXPECT_EQ("QLMT049E 5", errorOf([&] { report.transliterate(foreign); }));
}

TEST(NameTransliterator, SectionsAndLookupModules) {
    // Installing the file registers its non-main sections under their own names, and the main
    // rules use them.
    EXPECT_EQ("Test-Three", NameTransliterator::installModule(fixture("three_sections.txt")));
    EXPECT_TRUE(TranslitUtils::isTransliteratorInstalled("Test-ThreeA"));
    EXPECT_TRUE(TranslitUtils::isTransliteratorInstalled("Test-ThreeB"));
    NameTransliterator three("Test-Three", NameTransliterator::LEAVE);
    EXPECT_EQ("y ALPHA DELTA", through(three, "x ABC DEF"));

    EXPECT_EQ("Test-LookupMain", NameTransliterator::installModule(fixture("lookup_main.txt")));
    NameTransliterator lookup("Test-LookupMain", NameTransliterator::LEAVE);
    EXPECT_EQ("ITS Jos\xc3\xa9 SMITH", through(lookup, "it's Jose smith"));
}

TEST(NameTransliterator, SectionTypesInAnyCase) {
    std::string path =
        tempFile("types.txt", "Transliterator-ID: Test-Types\n\n"
                              "%%Test-SubAlias: ALIAS\nAny-Upper\n\n"
                              "%%Test-SubFuzzy: fuzzy-buckwalter-lookup\n'>Hmd' > AHMAD\n$$Fallback > Test-SubAlias\n\n"
                              "%%Test-Types: rules\n::Test-SubFuzzy;\n");
    // Section types are matched regardless of case: ALIAS, fuzzy-buckwalter-lookup and rules all
    // load.
    EXPECT_EQ("Test-Types", NameTransliterator::installModule(path));
    NameTransliterator t("Test-Types", NameTransliterator::LEAVE);
    // ">Hmd" as written, "AHmd" from the fuzzy expansion, other words upper-cased.
    EXPECT_EQ("AHMAD AHMAD ALI", through(t, ">Hmd AHmd ali"));
}

TEST(NameTransliterator, BadSetPatternFailsAfterTheSubTransliterators) {
    std::string path =
        tempFile("badset.txt", "Transliterator-ID: Test-BadSet\nAuto-Detect: true\nChars-Tolerated: [a-\n\n"
                               "%%Test-BadSetSub: Rules\na > b;\n\n%%Test-BadSet: Rules\nb > c;\n");
    NameTransliterator::startUp();
    // The tolerated pattern in the header is cut short, so the install fails with code 44 after
    // the sub-section is registered. The main id stays unregistered and no chooser entry is added.
    const size_t entries = autoDetect->entryCount();
    std::string e = errorOf([&] { NameTransliterator::installModule(path); });
    EXPECT_EQ(0u, e.find("QLMT044E ")) << e;
    EXPECT_TRUE(TranslitUtils::isTransliteratorInstalled("Test-BadSetSub"));
    EXPECT_FALSE(TranslitUtils::isTransliteratorInstalled("Test-BadSet"));
    EXPECT_EQ(entries, autoDetect->entryCount());
    // A failed module was never installed: trying again fails again.
    EXPECT_EQ(e, errorOf([&] { NameTransliterator::installModule(path); }));
}

TEST(NameTransliterator, NoPinyinMarkerFails) {
    NameTransliterator::installModule(fixture("nopinyin.txt"));
    NameTransliterator t("Test-NoPinyin", NameTransliterator::LEAVE);
    std::string text = "axb";
    // Text containing x fails with the NOPINYIN marker in the error and is left as it was, while
    // text without x still transliterates.
    EXPECT_EQ("QLMT049E NOPINYIN", errorOf([&] { t.transliterate(text); }));
    EXPECT_EQ("axb", text);
    EXPECT_EQ("abc", through(t, "abc"));
}

TEST(NameTransliterator, FailureInsideNestedRulesLeavesIcuUsable) {
    NameTransliterator::installModule(fixture("nested_failure.txt"));
    NameTransliterator t("Test-Nested", NameTransliterator::LEAVE);
    // KNOWN is read by the module's own rules.
    EXPECT_EQ("WORD", through(t, "KNOWN"));
    // The fallback (auto-detect, reporting) meets a word no module handles.
    std::string text = std::string("KNOWN ") + UNREAD;
    try {
        t.transliterate(text);
        FAIL() << "no exception";
    } catch (const onomix::Exception& e) {
        EXPECT_EQ(49, e.code());
    }
    // After the nested failure the caller's text is unchanged.
    EXPECT_EQ(std::string("KNOWN ") + UNREAD, text);
    // Rule-based transliterators still run afterwards (on this thread and others).
    EXPECT_EQ("WORD SMITH", through(t, "KNOWN smith"));
    std::string other;
    // A transliterator created and run on a new thread shows that the failure left ICU usable from
    // other threads too.
    std::thread th([&] {
        NameTransliterator latin("Latin-VRX", NameTransliterator::LEAVE);
        other = through(latin, "o'neil");
    });
    th.join();
    EXPECT_EQ("O'NEIL", other);
}

TEST(NameTransliterator, InstancesOnSeveralThreads) {
    NameTransliterator::installModule(fixture("greek_autodetect.txt"));
    const std::vector<std::string> inputs = {"Smith", "\xce\xb1\xce\xbb\xcf\x86\xce\xb1", "Jones"};
    const std::vector<std::string> expected = {"SMITH", "ALPHA", "JONES"};
    const std::vector<std::string> modules = {"Latin-VRX", "Test-Greek", "Latin-VRX"};
    // Each thread writes only its own slot, so no lock is needed; if a thread fails more than
    // once, its last mismatch is what remains.
    std::vector<std::string> failures(4);
    std::vector<std::thread> threads;
    for (int k = 0; k < 4; ++k) {
        threads.emplace_back([&, k] {
            // Every thread makes its transliterators at once: the process's
            // by id (ICU copies it under its lock), the module's own as a
            // service does (the process's prefers a Greek module that other
            // tests of this process installed first).
            NameTransliterator any(NameTransliterator::AUTO_DETECT, NameTransliterator::REPORT);
            std::unique_ptr<NameTransliterator> own =
                NameTransliterator::autoDetectOf({"Test-Greek"}, NameTransliterator::REPORT);
            for (int round = 0; round < 50; ++round) {
                // Offsetting by k puts the threads on different inputs in the same round: at round
                // 0 thread 0 takes Smith and thread 1 takes the Greek word.
                size_t i = static_cast<size_t>(round + k) % inputs.size();
                NameTransliterator& t = modules[i] == "Test-Greek" ? *own : any;
                std::string s = inputs[i];
                t.transliterate(s);
                // Both the output and the module that produced it must match.
                if (s != expected[i] || t.lastTransliteratorIDUsed() != modules[i])
                    failures[k] = inputs[i] + " -> " + s;
            }
        });
    }
    for (std::thread& th : threads) th.join();
    for (const std::string& f : failures) EXPECT_EQ("", f);
}

// ---------------------------------------------------------------------------
// Adapters

icu::UnicodeString u(const char* utf8) { return icu::UnicodeString::fromUTF8(utf8); }

TEST(StdStringReplaceable, AsciiTextIsEditedInPlace) {
    std::string s = "abc";
    {
        // ASCII input lets the adapter edit the std::string itself instead of a UTF-16 copy.
        StdStringReplaceable r(s);
        EXPECT_TRUE(r.isAsciiMode());
        EXPECT_EQ(3, r.length());
        EXPECT_EQ(u'b', r.charAt(1));
        // Reads past the end or before the start return 0xFFFF instead of failing.
        EXPECT_EQ(0xFFFF, r.charAt(3));
        EXPECT_EQ(0xFFFF, r.char32At(-1));
        r.handleReplaceBetween(1, 2, u"XY");
        EXPECT_EQ("aXYc", s);  // no copy: the string itself changed
        // copy(0, 2, 4) puts a copy of the first two characters at position 4, the end of the
        // four-character text, so aXYc becomes aXYcaX.
        r.copy(0, 2, 4);
        EXPECT_EQ("aXYcaX", s);
        icu::UnicodeString out(u"old");
        // extractBetween replaces the contents of out rather than appending, so old is gone.
        r.extractBetween(1, 3, out);
        EXPECT_EQ(icu::UnicodeString(u"XY"), out);
        EXPECT_TRUE(r.isAsciiMode());
        EXPECT_FALSE(r.hasMetaData());
    }
    EXPECT_EQ("aXYcaX", s);
}

// What ICU reads after each edit is the text as edited, also when the
// string had to move to a larger buffer or shrank.
TEST(StdStringReplaceable, ReadsFollowEveryEdit) {
    struct Edit {
        bool copy;  // copy(start, limit, dest) instead of a replacement
        int32_t start, limit, dest;
        const char16_t* text;
        const char* after;
    } edits[] = {
        {false, 1, 1, 0, u"0123456789012345678901234567890", "a0123456789012345678901234567890b"},
        {true, 0, 11, 33, nullptr, "a0123456789012345678901234567890ba0123456789"},
        {false, 2, 44, 0, u"", "a0"},
        {false, 0, 2, 0, u"Z", "Z"},
        {true, 0, 1, 0, nullptr, "ZZ"},
    };
    // Tracing the edits: inserting 31 characters into ab gives 33. Copying characters 0 to 11 onto
    // the end gives 44. Clearing 2 to 44 leaves a0, and so on. The string's buffer is therefore
    // forced to grow and then shrink.
    std::string s = "ab";
    StdStringReplaceable r(s);
    for (const Edit& e : edits) {
        if (e.copy)
            r.copy(e.start, e.limit, e.dest);
        else
            r.handleReplaceBetween(e.start, e.limit, icu::UnicodeString(e.text));
        const std::string expected = e.after;
        ASSERT_EQ(expected, s);
        ASSERT_EQ(static_cast<int32_t>(expected.size()), r.length()) << expected;
        for (int32_t i = 0; i < r.length(); ++i) {
            // Each position is compared both as a UTF-16 unit and as a code point; the two agree
            // because every edit here stays ASCII.
            EXPECT_EQ(static_cast<char16_t>(expected[i]), r.charAt(i)) << expected << " at " << i;
            EXPECT_EQ(static_cast<UChar32>(expected[i]), r.char32At(i)) << expected << " at " << i;
        }
        EXPECT_EQ(0xFFFF, r.charAt(r.length())) << expected;
        // No edit in the table adds a non-ASCII character, so byte mode holds throughout.
        EXPECT_TRUE(r.isAsciiMode());
    }
}

TEST(StdStringReplaceable, NonAsciiReplacementSwitchesToUnicode) {
    std::string s = "abc";
    {
        StdStringReplaceable r(s);
        // A character above U+007F moves the adapter to UTF-16, where the length stays 3 units;
        // the std::string keeps its old bytes until the adapter is destroyed.
        r.handleReplaceBetween(1, 2, u"\u0141");
        EXPECT_FALSE(r.isAsciiMode());
        EXPECT_EQ(3, r.length());
        EXPECT_EQ(0x0141, r.charAt(1));
        EXPECT_EQ("abc", s);  // written back when the adapter goes
    }
    EXPECT_EQ("a\xc5\x81"
              "c",
              s);
}

TEST(StdStringReplaceable, NonAsciiTextWorksInUtf16) {
    std::string s = "\xc3\xa9\xf0\x9f\x98\x80!";
    {
        StdStringReplaceable r(s);
        EXPECT_FALSE(r.isAsciiMode());
        EXPECT_EQ(4, r.length());  // one unit, a surrogate pair, one unit
        EXPECT_EQ(0xE9, r.charAt(0));
        EXPECT_EQ(0x1F600, r.char32At(2));  // the pair joined from its second unit
        EXPECT_EQ(0xFFFF, r.charAt(4));
        r.handleReplaceBetween(0, 1, u"E");
        // clone copies the text as edited, so the copy sees the replacement made before it.
        std::unique_ptr<StdStringReplaceable> copy(r.clone());
        EXPECT_EQ(4, copy->length());
        EXPECT_EQ(u'E', copy->charAt(0));
    }
    EXPECT_EQ("E\xf0\x9f\x98\x80!", s);
}

TEST(StdStringReplaceable, MalformedTextFails) {
    std::string s = "ok\xed\xa0\x80";
    // The constructor checks the whole string as UTF-8 and throws code 45, with the input after
    // the colon.
    EXPECT_EQ("QLMT045E 4:ok\xed\xa0\x80", errorOf([&] { StdStringReplaceable r(s); }));
}

TEST(CharBufferReplaceable, FitsOnlyWithRoomForTheNul) {
    struct Case {
        const char* replacement;
        const char* result;
        bool ascii;
    } cases[] = {
        {"123", "A123CDE", true},     // 7 bytes + NUL fill the 8-byte buffer
        {"1234", "A1234CD", false},   // 8 bytes leave no room: cut to 7
        {"12345", "A12345C", false},  // 9 bytes: the first 7
    };
    for (const Case& c : cases) {
        char buf[8] = {'A', 'B', 'C', 'D', 'E', 'x', 'x', 'x'};
        {
            // The buffer has 8 bytes and the text is its first 5; replacing one character changes
            // the length by the replacement's length minus one.
            CharBufferReplaceable r(buf, 5, 8);
            EXPECT_TRUE(r.isAsciiMode());
            r.handleReplaceBetween(1, 2, u(c.replacement));
            EXPECT_EQ(c.ascii, r.isAsciiMode()) << c.replacement;
        }
        // With 1234 the text grows to 8 bytes, one more than the 7 left beside the NUL, so the
        // final D is lost and the adapter reports non-ASCII mode after going through UTF-16.
        EXPECT_STREQ(c.result, buf) << c.replacement;
    }
}

TEST(CharBufferReplaceable, CutNeverSplitsACharacter) {
    char buf[6] = {'a', 'b', 'c', 'd', 0, 'x'};
    {
        CharBufferReplaceable r(buf, 4, 6);
        // Appending a two-byte character to four bytes gives 6, leaving no room for the NUL; the
        // whole character is dropped rather than only one of its bytes.
        r.handleReplaceBetween(4, 4, u"\u00e9");  // 6 bytes: one too many
    }
    EXPECT_STREQ("abcd", buf);

    char buf2[8] = "\xc3\xa9";
    {
        // Two bytes of non-ASCII text make one UTF-16 unit, so the length is 1 and position 1 is
        // already past the end.
        CharBufferReplaceable r(buf2, 2, 8);
        EXPECT_FALSE(r.isAsciiMode());
        EXPECT_EQ(1, r.length());
        EXPECT_EQ(0xFFFF, r.charAt(1));
        r.handleReplaceBetween(1, 1, u"\u20ac\u20ac");  // two three-byte euro signs
    }
    EXPECT_STREQ("\xc3\xa9\xe2\x82\xac", buf2);  // 8 bytes would not fit; 5 do
}

TEST(CharBufferReplaceable, AsciiEditsAndCopies) {
    char buf[10] = "abc";
    {
        CharBufferReplaceable r(buf, 3, 10);
        EXPECT_EQ(0xFFFF, r.charAt(3));
        // Removing the first character leaves bc, and copy(0, 2, 2) appends bc after it.
        r.handleReplaceBetween(0, 1, u"");
        EXPECT_EQ(2, r.length());
        r.copy(0, 2, 2);
        EXPECT_EQ(4, r.length());
        EXPECT_EQ(u'c', r.charAt(3));  // reads see the edits
        EXPECT_EQ(0xFFFF, r.char32At(4));
        icu::UnicodeString out;
        r.extractBetween(0, 4, out);
        EXPECT_EQ(icu::UnicodeString(u"bcbc"), out);
        EXPECT_TRUE(r.isAsciiMode());
        // bcbc copied to the front makes 8 bytes, which fit in 10 with the NUL. The next copy
        // makes 10, which leaves byte mode, and on write-back the text is cut to the 9 bytes that
        // fit.
        r.copy(0, 4, 0);  // 8 bytes still fit in 10
        r.copy(0, 2, 8);  // 10 do not: the rest goes through UTF-16
        EXPECT_FALSE(r.isAsciiMode());
        EXPECT_EQ(10, r.length());
    }
    EXPECT_STREQ("bcbcbcbcb", buf);
}

TEST(CharBufferReplaceable, MalformedTextAndDegenerateBuffers) {
    char bad[4] = {'A', '\xc3', '(', 0};
    // errorOf yields the text of the exception thrown, or no exception when the lambda returns
    // normally.
    EXPECT_EQ("QLMT045E 3:A\xc3(", errorOf([&] { CharBufferReplaceable r(bad, 3, 4); }));
    // Bytes past the given length are not read.
    EXPECT_EQ("no exception", errorOf([&] { CharBufferReplaceable r(bad, 1, 4); }));
    // A text filling the whole buffer is cut to make room for the NUL.
    char full[3] = {'a', 'b', 'c'};
    { CharBufferReplaceable r(full, 3, 3); }
    // The text fills all three bytes, so on write-back its last byte gives way to the NUL.
    EXPECT_STREQ("ab", full);
    // Nothing is written into a buffer without room.
    char none[1] = {'z'};
    { CharBufferReplaceable r(none, 0, 0); }
    // With a capacity of 0 the adapter writes nothing, not even a NUL.
    EXPECT_EQ('z', none[0]);
}

TEST(CharBufferReplaceable, ThroughATransliterator) {
    NameTransliterator::startUp();
    std::unique_ptr<icu::Transliterator> t(TranslitUtils::createTransliteratorFromID("Latin-VRX"));
    char buf[32] = "m\xc3\xbcller";
    {
        // The capacity is the whole 32-byte array, so the upper-cased result fits and is written
        // back with its NUL when the adapter is destroyed at the closing brace.
        CharBufferReplaceable r(buf, static_cast<int>(std::strlen(buf)), sizeof buf);
        t->transliterate(r);
    }
    EXPECT_STREQ("MULLER", buf);
}

}  // namespace
