// The sample data's regularization rules for romanizations of Chinese,
// Korean and Russian names (chinese_spellings.rules, korean_spellings.rules,
// russian_spellings.rules) and the French spellings of Maghreb names in
// arabic_spellings.rules, loaded into the engine as the sample
// configuration loads them: the spellings one name takes in the systems
// meet in one form, and names that differ in more stay apart.

#include <gtest/gtest.h>

#include <string>

#include "engine/Questor.h"
#include "engine/QuestorImpl.h"
#include "support/names.h"

using namespace onomix::questor;
using nametest::person;

namespace {

std::string sample(const char* file) { return std::string(ONOMIX_SAMPLE_DIR) + "/" + file; }

Questor& ruled() {
    static Questor* engine = [] {
        Questor* e = new Questor;
        e->loadRegRules(sample("chinese_spellings.rules"), 3, 1);
        e->loadRegRules(sample("chinese_spellings.rules"), 20, 1);
        e->loadRegRules(sample("korean_spellings.rules"), 5, 1);
        e->loadRegRules(sample("russian_spellings.rules"), 6, 1);
        e->loadRegRules(sample("arabic_spellings.rules"), 2, 1);
        e->regularize(true);
        return e;
    }();
    return *engine;
}

std::string form(const std::string& text, Culture culture) {
    std::string t = text;
    EXPECT_TRUE(ruled().engine().regularizer().regularize(t, 1, culture)) << text;
    return t;
}

struct Case {
    Culture culture;
    const char* a;
    const char* b;
    bool meet;  // the two are one name
};

}  // namespace

TEST(SampleRomanizations, SpellingsOfOneNameMeet) {
    const Case cases[] = {
        // Pinyin, Wade-Giles (apostrophes and hyphens or none) and Yale.
        {3, "ZHOU", "CHOU", true},
        {3, "XIAOPING", "HSIAO PING", true},
        {3, "DENG", "TENG", true},
        {3, "JIANGUO", "CHIEN-KUO", true},
        {3, "QING", "CH'ING", true},
        {3, "REN", "JEN", true},
        {3, "ZHIYONG", "CHIH-YUNG", true},
        {3, "YI", "I", true},
        {20, "XU", "HSU", true},
        {3, "XIAO", "SYAU", true},
        {3, "SHI", "SHIH", true},
        {3, "ZI", "TZ'U", true},
        {3, "SI", "SSU", true},
        {3, "JIE", "CHIEH", true},
        {3, "YE", "YEH", true},
        // A syllable's -H and the next one's H: pinyin joins, Wade-Giles
        // hyphenates.
        {3, "ZHIHAO", "CHIH-HAO", true},
        {3, "LIHUA", "LI-HUA", true},
        {3, "JIEHUA", "CHIEH-HUA", true},
        // Names that differ stay apart: R is not CH, X is not J; what
        // Wade-Giles tells apart (HS, SH and S; CHIH and CHI) stays apart.
        {3, "REN", "CHEN", false},
        {3, "XU", "ZHU", false},
        {3, "SHI", "XI", false},
        {3, "XI", "SI", false},
        {3, "SHU", "SU", false},
        {3, "ZHI", "JI", false},
        {3, "ZI", "ZU", false},
        {3, "WANG", "WAN", false},
        // Revised Romanization and McCune-Reischauer.
        {5, "JEONG", "CHONG", true},
        {5, "GEUN WOO", "KUN-U", true},
        {5, "SEO YEON", "SO-YON", true},
        {5, "DONG HYEON", "TONG-HYON", true},
        {5, "JAEEUN", "JAE-EUN", true},
        {5, "HEEJIN", "HUI-JIN", false},  // customary HEE and Revised HUI: the variants' matter
        {5, "CHOI", "CH'OE", false},  // a customary surname spelling: the variants' matter
        {5, "MIN HO", "MIN SU", false},
        // Russian in BGN/PCGN, German and French spellings.
        {6, "KHOKHLOV", "CHOCHLOW", true},
        {6, "CHEKHOV", "TSCHECHOW", true},
        {6, "CHEKHOV", "TCHEKHOV", true},
        {6, "YURIY", "IOURI", true},
        {6, "YULIYA", "JULIJA", true},
        {6, "IVANOVA", "IWANOWA", true},
        {6, "ALEKSANDR", "ALEXANDRE", true},
        {6, "VASILYEV", "VASSILIEV", true},
        {6, "PETROV", "PETROVA", false},
        {6, "IVAN", "IGOR", false},
        // Maghreb French spellings of Arabic names.
        {2, "CHERIF", "SHERIF", true},
        {2, "MUSTAPHA", "MUSTAFA", true},
        {2, "AICHA", "AISHA", true},
        {2, "CHERIF", "SHAKIR", false},
    };
    for (const Case& c : cases) {
        const std::string a = form(c.a, c.culture), b = form(c.b, c.culture);
        // Blanks between syllables are the engine's to weigh: the forms
        // meet without them.
        std::string x, y;
        for (char ch : a)
            if (ch != ' ') x += ch;
        for (char ch : b)
            if (ch != ' ') y += ch;
        EXPECT_EQ(c.meet, x == y) << c.culture << ": " << c.a << " " << a << " | " << c.b << " " << b;
    }
}

TEST(SampleRomanizations, OtherCulturesKeepTheirNames) {
    // No rules for the Anglo culture: the text is untouched.
    std::string t = "CHRISTOPHER JOHNSON";
    EXPECT_FALSE(ruled().engine().regularizer().regularize(t, 1, 1));
    EXPECT_EQ("CHRISTOPHER JOHNSON", t);
    // The whole names score as one where their cultures have the rules.
    const ScoreInfo s =
        ruled().nameScore(person("HSIAO PING", "TENG", 3), person("XIAOPING", "DENG", 3), nullptr, nullptr);
    EXPECT_GE(s.nmScore, 0.9);
}
