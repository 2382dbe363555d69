// The shipped transliteration modules (data/sample/translit/) installed
// together, as the scoring service installs them, and run through the
// auto-detecting transliterator on names of every script they cover.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "runtime/pxexcept.h"
#include "transliteration/AutoDetectTransliterator.h"
#include "transliteration/NameTransliterator.h"
#include "xlit_test_util.h"

using namespace onomix::xlit;

namespace {

struct Module {
    const char* file;
    const char* id;
};

const Module MODULES[] = {
    {"cyrillic.rules", "Cyrillic-Names"}, {"han.rules", "Han-Names"},       {"greek.rules", "Greek-Names"},
    {"arabic.rules", "Arabic-Names"},     {"hebrew.rules", "Hebrew-Names"}, {"devanagari.rules", "Devanagari-Names"},
    {"thai.rules", "Thai-Names"},         {"hangul.rules", "Hangul-Names"}, {"kana.rules", "Kana-Names"},
};

std::string samplePath(const std::string& file) { return std::string(ONOMIX_SAMPLE_DIR) + "/translit/" + file; }

void installAll() {
    for (const Module& m : MODULES) ASSERT_EQ(m.id, NameTransliterator::installModule(samplePath(m.file))) << m.file;
}

struct Case {
    const char* text;
    const char* latin;
    const char* module;
};

// Runs every case through one auto-detecting transliterator that reports
// characters no module tolerates.
void expectAll(const std::vector<Case>& cases) {
    installAll();
    NameTransliterator t(NameTransliterator::AUTO_DETECT, NameTransliterator::REPORT);
    for (const Case& c : cases) {
        std::string text = c.text;
        try {
            t.transliterate(text);
        } catch (const onomix::Exception& e) {
            ADD_FAILURE() << c.text << ": " << e.what();
            continue;
        }
        EXPECT_EQ(c.latin, text) << c.text;
        EXPECT_EQ(c.module, t.lastTransliteratorIDUsed()) << c.text;
    }
}

TEST(SampleModules, InstallTogetherWithoutClashes) {
    installAll();
    // The built-in Latin module and one auto-detect entry per sample module.
    ASSERT_NE(nullptr, autoDetect);
    EXPECT_EQ(10u, autoDetect->entryCount());
    // Installing the same files again (a second service in the process) is
    // harmless: no clash, no second entry.
    installAll();
    EXPECT_EQ(10u, autoDetect->entryCount());
}

// Well-known people in their own script, spelled as they are usually
// spelled in Latin letters.
TEST(SampleModules, NamesOfEveryScript) {
    expectAll({
        {"Владимир Путин", "VLADIMIR PUTIN", "Cyrillic-Names"},
        {"Никита Хрущёв", "NIKITA KHRUSHCHEV", "Cyrillic-Names"},
        {"张伟", "ZHANG`WEI", "Han-Names"},
        {"毛泽东", "MAO`ZEDONG", "Han-Names"},
        {"習近平", "XI`JINPING", "Han-Names"},
        {"Κωνσταντίνος Μητσοτάκης", "KONSTANTINOS MITSOTAKIS", "Greek-Names"},
        {"Ευάγγελος Βενιζέλος", "EVANGELOS VENIZELOS", "Greek-Names"},
        {"محمد بن سلمان", "MUHAMMAD BIN SALMAN", "Arabic-Names"},
        {"حسن روحانی", "HASSAN ROUHANI", "Arabic-Names"},
        {"عمران خان", "IMRAN KHAN", "Arabic-Names"},
        {"بے نظیر بھٹو", "BENAZIR BHUTTO", "Arabic-Names"},
        {"דוד בן־גוריון", "DAVID BEN-GURION", "Hebrew-Names"},
        {"גולדה מאיר", "GOLDA MEIR", "Hebrew-Names"},
        {"नरेंद्र मोदी", "NARENDRA MODI", "Devanagari-Names"},
        {"सचिन तेंदुलकर", "SACHIN TENDULKAR", "Devanagari-Names"},
        {"अमिताभ बच्चन", "AMITABH BACHCHAN", "Devanagari-Names"},
        {"ทักษิณ ชินวัตร", "THAKSIN SHINAWATRA", "Thai-Names"},
        {"สมชาย ใจดี", "SOMCHAI JAIDEE", "Thai-Names"},
        {"김정은", "KIM JEONG-EUN", "Hangul-Names"},
        {"박지성", "PARK JISEONG", "Hangul-Names"},
        {"さとう はなこ", "SATO HANAKO", "Kana-Names"},
        {"スズキ イチロー", "SUZUKI ICHIRO", "Kana-Names"},
        // Latin text still goes to the built-in module.
        {"José María  García", "JOSE MARIA GARCIA", "Latin-VRX"},
    });
}

// The grave accent that tells the service where the surname ends: put after
// the surname when the text has none, kept where the caller joined surname
// and given name with one, never doubled.
TEST(SampleModules, HanSurnameMark) {
    expectAll({
        {"张伟", "ZHANG`WEI", "Han-Names"},
        {"张`伟", "ZHANG`WEI", "Han-Names"},
        {"張偉", "ZHANG`WEI", "Han-Names"},
        {"张 伟", "ZHANG`WEI", "Han-Names"},
        {"张, 伟", "ZHANG`WEI", "Han-Names"},
        {" 张伟 ", "ZHANG`WEI", "Han-Names"},
        {"王小明", "WANG`XIAOMING", "Han-Names"},
        // Only a surname, or only a given name, beside the accent.
        {"张`", "ZHANG`", "Han-Names"},
        {"`伟", "`WEI", "Han-Names"},
        // A surname alone gets no accent.
        {"张", "ZHANG", "Han-Names"},
        {"欧阳", "OUYANG", "Han-Names"},
        // Two-character surnames.
        {"欧阳娜娜", "OUYANG`NANA", "Han-Names"},
        {"诸葛亮", "ZHUGE`LIANG", "Han-Names"},
        // 单 reads SHAN as a surname and DAN elsewhere.
        {"单田芳", "SHAN`TIANFANG", "Han-Names"},
        {"田单", "TIAN`DAN", "Han-Names"},
        // Latin letters on either side of the accent (a Latin surname and a
        // Chinese given name given apart, or the other way round).
        {"Zhang`伟", "ZHANG`WEI", "Han-Names"},
        {"张`Wei", "ZHANG`WEI", "Han-Names"},
    });
}

// The rules each module adds to ICU's transforms.
TEST(SampleModules, SpellingRules) {
    expectAll({
        // Soft and hard signs leave no mark; letters BGN leaves alone go
        // through the general Cyrillic transform.
        {"Наталья Соловьёва", "NATALYA SOLOVYEVA", "Cyrillic-Names"},
        {"Подъячев", "PODYACHEV", "Cyrillic-Names"},
        {"Їжак", "IZHAK", "Cyrillic-Names"},
        {"ΑΘΑΝΑΣΙΟΣ ΓΕΩΡΓΙΟΥ", "ATHANASIOS GEORGIOU", "Greek-Names"},
        // Hangul: a two-syllable surname, a two-syllable word (a given name,
        // not split), a one-syllable word (a surname).
        {"남궁민수", "NAMGUNG MINSU", "Hangul-Names"},
        {"서연", "SEOYEON", "Hangul-Names"},
        {"김 서연", "KIM SEOYEON", "Hangul-Names"},
        {"서연 이", "SEOYEON LEE", "Hangul-Names"},
        // Devanagari: the inherent vowel at the end of a word goes after a
        // single consonant or a nasal cluster, stays after other clusters;
        // inside a word it goes between a vowel and a voiced consonant.
        {"अरविन्द", "ARVIND", "Devanagari-Names"},
        {"कृष्ण", "KRISHNA", "Devanagari-Names"},
        {"केजरीवाल", "KEJRIVAL", "Devanagari-Names"},
        {"मनमोहन सिंह", "MANMOHAN SINGH", "Devanagari-Names"},
        {"छाया", "CHHAYA", "Devanagari-Names"},
        {"ऐश्वर्या राय", "AISHVARYA RAI", "Devanagari-Names"},
        // Kana: long vowels as passports write them; the U of INOUE starts
        // a syllable of its own.
        {"いのうえ", "INOUE", "Kana-Names"},
        {"おおの", "ONO", "Kana-Names"},
        {"けんいち", "KENICHI", "Kana-Names"},
        {"ユーキ", "YUKI", "Kana-Names"},
        {"ヤマダ・タロウ", "YAMADA TARO", "Kana-Names"},
        // Thai titles written together with the name.
        {"นายประยุทธ์ จันทร์โอชา", "MR PRAYUT CHAN-O-CHA", "Thai-Names"},
        {"นางสาวยิ่งลักษณ์", "MISS YINGLUCK", "Thai-Names"},
        // Words of no lookup list: the modules' own spelling rules.
        {"อนุทิน", "ANUTHIN", "Thai-Names"},
        {"جعفر", "JAFAR", "Arabic-Names"},
        {"الحسن", "AL HASAN", "Arabic-Names"},
        {"שלום", "SHALOM", "Hebrew-Names"},
        // Alif with hamza and bare alif are one name.
        {"أحمد", "AHMED", "Arabic-Names"},
        {"احمد", "AHMED", "Arabic-Names"},
    });
}

// Text that no module tolerates as a whole fails as the auto-detecting
// transliterator defines it: QLMT049E with the furthest position some module
// read to, the text unchanged.
TEST(SampleModules, MixedAndUnknownScriptsFail) {
    installAll();
    NameTransliterator t(NameTransliterator::AUTO_DETECT, NameTransliterator::REPORT);
    struct Failure {
        const char* text;
        int detail;
    } failures[] = {
        {"Иван Smith", 5},        // the Cyrillic module read "Иван "
        {"Smith Иван", 6},        // the Latin module read "Smith "
        {"Иван 张", 5},           // Cyrillic and Han
        {"山田はなこ", 2},        // kanji and kana: the Han module read 山田
        {"მიხეილ", 0},            // Georgian: no module handles it
        {"Ἀλέξανδρος ☃ Ωx", 14},  // Greek read up to the Latin x
    };
    for (const Failure& f : failures) {
        std::string text = f.text;
        try {
            t.transliterate(text);
            ADD_FAILURE() << f.text << " gave " << text;
        } catch (const onomix::Exception& e) {
            EXPECT_EQ(49, e.code()) << f.text;
            EXPECT_EQ(f.detail, e.detail()) << f.text;
        }
        EXPECT_EQ(f.text, text);
    }
}

// Every lookup entry is written "key > SPELLING # the name in its script":
// the key has to be what the module's first step makes of that name, or the
// entry is never found. Runs each name through the installed modules.
TEST(SampleModules, LookupEntriesMatchTheirNames) {
    installAll();
    NameTransliterator t(NameTransliterator::AUTO_DETECT, NameTransliterator::REPORT);
    for (const char* file : {"arabic.rules", "hebrew.rules", "thai.rules"}) {
        std::ifstream in(samplePath(file));
        ASSERT_TRUE(in.good()) << file;
        std::string line;
        bool inLookup = false;
        int entries = 0;
        while (std::getline(in, line)) {
            if (line.compare(0, 2, "%%") == 0) {
                inLookup = line.find("Lookup") != std::string::npos;
                continue;
            }
            const size_t hash = line.find('#');
            const size_t arrow = line.find(" > ");
            if (!inLookup || hash == std::string::npos || arrow == std::string::npos || arrow > hash) continue;
            auto trim = [](const std::string& s) {
                const size_t b = s.find_first_not_of(' ');
                const size_t e = s.find_last_not_of(' ');
                return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
            };
            const std::string spelling = trim(line.substr(arrow + 3, hash - arrow - 3));
            std::string text = trim(line.substr(hash + 1));
            ++entries;
            try {
                t.transliterate(text);
            } catch (const onomix::Exception& e) {
                ADD_FAILURE() << file << ": " << line << ": " << e.what();
                continue;
            }
            EXPECT_EQ(spelling, text) << file << ": " << line;
        }
        // The lists are a few hundred names across the three files.
        EXPECT_GT(entries, 80) << file;
    }
}

}  // namespace
