// Names read from another script are also compared by the sounds that
// script can tell apart (data/sample/translit/sounds.rules): the module
// that reads a text, the sound rules of a module, and the comparison that
// meets a Western name written in another script and its Latin spelling,
// while Latin pairs and namesakes keep their scores.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/ConfigParser.h"
#include "runtime/ustring.h"
#include "service/iscoring.h"
#include "service/scoring.h"
#include "service/service_fixture.h"

using namespace onomix;
using svcfix::sampleService;

namespace {

ISShared& shared() { return sampleService().implementation().shared; }

// The sample configuration without its sound rules.
Scoring& withoutSounds() {
    static Scoring* s = [] {
        sampleService();  // moves to the repository root
        Configuration c;
        Util::parseConfig(c, "data/sample/onomix.cfg");
        c.datalists.clear();
        std::vector<std::wstring> modules;
        for (const std::wstring& m : c.transliterationModules)
            if (m.find(L"sounds.rules") == std::wstring::npos) modules.push_back(m);
        EXPECT_EQ(modules.size() + 1, c.transliterationModules.size());
        c.transliterationModules = modules;
        return new Scoring(c);
    }();
    return *s;
}

CompareData compared(Scoring& s, const std::wstring& a, const std::wstring& b, bool explain = false) {
    CompareData d;
    s.compare(s.createName(PERSONALSET, a), s.createName(PERSONALSET, b), L"", explain, d);
    return d;
}

std::string sounds(const std::string& module, std::string text) {
    shared().sounds(module, text);
    return text;
}

}  // namespace

TEST(SoundForms, TheModuleOfATextIsTheOneThatReadsIt) {
    const struct {
        const wchar_t* text;
        const char* module;
    } cases[] = {
        {L"John Smith", "Latin-VRX"},   {L"José Müller", "Latin-VRX"},       {L"Джон Смит", "Cyrillic-Names"},
        {L"约翰·史密斯", "Han-Names"},  {L"ジョン・スミス", "Kana-Names"},   {L"جون سميث", "Arabic-Names"},
        {L"Τζων Σμιθ", "Greek-Names"}, {L"Иван Smith", ""},                 {L"", ""},
        {L" - ", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(c.module, shared().moduleOf(c.text)) << ustring(std::wstring(c.text));
}

TEST(SoundForms, UnitsThatAreNoCharacterAreReadAsTheirUtf8Repair) {
    // A lone surrogate is dropped and a unit past the last character
    // becomes a question mark, whatever the script around them.
    const std::wstring lone(1, wchar_t(0xD800)), past(1, wchar_t(0x110000));
    const struct {
        std::wstring text, repaired;
    } cases[] = {
        {L"جون" + lone + L" سميث", L"جون سميث"}, {L"Джон" + lone, L"Джон"},     {lone + L"约翰", L"约翰"},
        {L"جون" + past, L"جون?"},                 {L"Джон " + past, L"Джон ?"}, {past, L"?"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shared().moduleOf(c.repaired), shared().moduleOf(c.text)) << ustring(c.repaired);
}

TEST(SoundForms, ModulesWithSoundRules) {
    for (const char* module : {"Han-Names", "Kana-Names", "Cyrillic-Names", "Greek-Names", "Arabic-Names",
                               "Hebrew-Names", "Hangul-Names"})
        EXPECT_TRUE(shared().hasSounds(module)) << module;
    for (const char* module : {"Latin-VRX", "Thai-Names", "Khmer-Names", "No-Such-Module"})
        EXPECT_FALSE(shared().hasSounds(module)) << module;
    // A module without sound rules leaves a text as it is.
    EXPECT_EQ("JOHN SMITH", sounds("Thai-Names", "JOHN SMITH"));
}

// What each script cannot tell apart meets; what it can stays apart.
TEST(SoundForms, AScriptsReadingAndTheLatinSpellingMeet) {
    const struct {
        const char* module;
        const char* read;   // what the module reads a Western name as
        const char* latin;  // its Latin spelling
        bool meet;
    } cases[] = {
        {"Cyrillic-Names", "DZHON SMIT", "JOHN SMITH", true},  // DZH J, TH T
        {"Cyrillic-Names", "KHANS SHMIDT", "HANS SCHMIDT", true},
        {"Cyrillic-Names", "DZHON SMIT", "JOHN SMART", false},
        {"Greek-Names", "TZON SMITH", "JOHN SMITH", true},  // TZ J
        {"Greek-Names", "NTEIVINT MPRAOUN", "DAVID BROWN", true},  // NT D, MP B
        {"Han-Names", "YOHAN SMIS", "JOHN SMITH", true},  // the table's syllables
        {"Han-Names", "WILSON", "WILSON", true},
        {"Kana-Names", "JON SUMISU", "JOHN SMITH", true},  // added U
        {"Kana-Names", "HANSU SHUMITTO", "HANS SCHMIDT", true},  // added U and O
        {"Arabic-Names", "BAYIR", "PIERRE", true},  // no P, no short vowels
        {"Hebrew-Names", "PAYIR LORAN", "PIERRE LAURENT", true},
        {"Hangul-Names", "JON SEUMISEU", "JOHN SMITH", true},  // added EU
        {"Hangul-Names", "JON SEUMISEU", "JOHN SIMS", false},
    };
    for (const auto& c : cases) {
        const std::string a = sounds(c.module, c.read), b = sounds(c.module, c.latin);
        EXPECT_EQ(c.meet, a == b) << c.module << ": " << c.read << " " << a << " | " << c.latin << " " << b;
        EXPECT_FALSE(a.empty()) << c.read;
    }
}

TEST(SoundForms, AWesternNameInAnotherScriptMeetsItsLatinSpelling) {
    const struct {
        const wchar_t* script;
        const wchar_t* latin;
    } pairs[] = {
        {L"Джон Смит", L"John Smith"},       {L"约翰·史密斯", L"John Smith"},     {L"ジョン・スミス", L"John Smith"},
        {L"Τζων Σμιθ", L"John Smith"},       {L"بيير لوران", L"Pierre Laurent"}, {L"Ханс Шмидт", L"Hans Schmidt"},
    };
    for (const auto& p : pairs) {
        const CompareData with = compared(sampleService(), p.script, p.latin, true);
        const CompareData without = compared(withoutSounds(), p.script, p.latin);
        EXPECT_GE(with.nameScore, 80) << ustring(std::wstring(p.script));
        EXPECT_LT(without.nameScore, with.nameScore) << ustring(std::wstring(p.script));
        // The explanation says where the score came from.
        EXPECT_NE(std::wstring::npos, with.log.find(L"comparing_sound_forms")) << ustring(std::wstring(p.script));
        // Either way round (the first name's cultures choose the
        // comparison's parameters).
        EXPECT_GE(compared(sampleService(), p.latin, p.script).nameScore, 80) << ustring(std::wstring(p.script));
    }
}

TEST(SoundForms, LatinPairsAndPairsOfOneScriptKeepTheirScores) {
    const struct {
        const wchar_t* a;
        const wchar_t* b;
    } pairs[] = {
        {L"John Smith", L"Jon Smyth"},     {L"Mary Johnson", L"Maria Jonsson"}, {L"Hans Schmidt", L"Hans Schmitt"},
        {L"Pierre Laurent", L"Pierre Lorant"}, {L"Иван Петров", L"Иван Петрова"}, {L"张伟", L"张伟"},
        {L"Джон Смит", L"Джон Смарт"},
    };
    for (const auto& p : pairs) {
        const CompareData with = compared(sampleService(), p.a, p.b, true);
        EXPECT_EQ(compared(withoutSounds(), p.a, p.b).nameScore, with.nameScore) << ustring(std::wstring(p.a));
        EXPECT_EQ(std::wstring::npos, with.log.find(L"comparing_sound_forms")) << ustring(std::wstring(p.a));
    }
}

TEST(SoundForms, NamesakesInAnotherScriptStayUnderTheLine) {
    // The same surname, another given name: under 70 as in Latin letters.
    const struct {
        const wchar_t* script;
        const wchar_t* latin;
    } pairs[] = {
        {L"Джон Смит", L"Paul Smith"},
        {L"约翰·史密斯", L"Peter Smith"},
        {L"ハンス・シュミット", L"Klaus Schmidt"},
        {L"جون سميث", L"Peter Smith"},
    };
    for (const auto& p : pairs) EXPECT_LT(compared(sampleService(), p.script, p.latin).nameScore, 70);
}

// Two persons whose cultures differ are also compared with both under the
// cultures of one of them, where those have regularization rules: the
// systems of one script meet though the culture decision took only one of
// the spellings for that culture.
TEST(CulturesOfTheOtherName, RomanizationsOfOneNameMeet) {
    const struct {
        const wchar_t* a;
        const wchar_t* b;
    } pairs[] = {
        {L"Zhou Enlai", L"Chou En-lai"},
        {L"Yuliya Ivanova", L"Julija Iwanowa"},
        {L"Mikhail Khokhlov", L"Michail Chochlow"},
    };
    for (const auto& p : pairs) {
        const CompareData d = compared(sampleService(), p.a, p.b, true);
        EXPECT_GE(d.nameScore, 80) << ustring(std::wstring(p.a));
        EXPECT_NE(d.name1.givenNameCulture == d.name2.givenNameCulture &&
                      d.name1.surnameCulture == d.name2.surnameCulture,
                  true)
            << ustring(std::wstring(p.a));
    }
    // Names the decision gives no rules (JULIJA IWANOWA: generic) meet under
    // the other's, and the explanation says so.
    const CompareData d = compared(sampleService(), L"Yuliya Ivanova", L"Julija Iwanowa", true);
    EXPECT_EQ(6, d.name1.surnameCulture);
    EXPECT_EQ(0, d.name2.surnameCulture);
    EXPECT_NE(std::wstring::npos, d.log.find(L"regularized_under_the_cultures_of_name"));
    // Persons of cultures without rules keep their score and explanation.
    const CompareData anglo = compared(sampleService(), L"Christopher Johnson", L"Kristofer Jonsen", true);
    EXPECT_EQ(std::wstring::npos, anglo.log.find(L"regularized_under_the_cultures_of_name"));
    // Different persons stay apart under the rules.
    EXPECT_LT(compared(sampleService(), L"Ren Zhiyong", L"Chen Zhiyong").nameScore, 80);
}
