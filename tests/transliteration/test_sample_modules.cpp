// The shipped transliteration modules (data/sample/translit/) installed
// together, as the scoring service installs them, and run through the
// auto-detecting transliterator on names of every script they cover.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "runtime/pxexcept.h"
#include "transliteration/AutoDetectTransliterator.h"
#include "transliteration/NameTransliterator.h"
#include "transliteration/TranslitUtils.h"
#include "xlit_test_util.h"

using namespace onomix::xlit;

namespace {

struct Module {
    const char* file;
    const char* id;
};

const Module MODULES[] = {
    {"cyrillic.rules", "Cyrillic-Names"},
    {"han.rules", "Han-Names"},
    {"greek.rules", "Greek-Names"},
    {"arabic.rules", "Arabic-Names"},
    {"hebrew.rules", "Hebrew-Names"},
    {"devanagari.rules", "Devanagari-Names"},
    {"thai.rules", "Thai-Names"},
    {"hangul.rules", "Hangul-Names"},
    {"kana.rules", "Kana-Names"},
    {"armenian.rules", "Armenian-Names"},
    {"georgian.rules", "Georgian-Names"},
    {"bengali.rules", "Bengali-Names"},
    {"gurmukhi.rules", "Gurmukhi-Names"},
    {"gujarati.rules", "Gujarati-Names"},
    {"oriya.rules", "Oriya-Names"},
    {"tamil.rules", "Tamil-Names"},
    {"telugu.rules", "Telugu-Names"},
    {"kannada.rules", "Kannada-Names"},
    {"malayalam.rules", "Malayalam-Names"},
    {"khmer.rules", "Khmer-Names"},
    {"ethiopic.rules", "Ethiopic-Names"},
    {"thaana.rules", "Thaana-Names"},
    {"syriac.rules", "Syriac-Names"},
    {"myanmar.rules", "Myanmar-Names"},
    {"lao.rules", "Lao-Names"},
    {"sinhala.rules", "Sinhala-Names"},
    {"tibetan.rules", "Tibetan-Names"},
};

std::string samplePath(const std::string& file) { return std::string(ONOMIX_SAMPLE_DIR) + "/translit/" + file; }

void installAll() {
    for (const Module& m : MODULES) ASSERT_EQ(m.id, NameTransliterator::installModule(samplePath(m.file))) << m.file;
}

// The auto-detecting transliterator of a service configured with the sample
// modules: it chooses among them and the built-in module only, whatever
// other modules the process installed before.
std::unique_ptr<NameTransliterator> samplesChooser() {
    std::vector<std::string> ids;
    for (const Module& m : MODULES) ids.push_back(m.id);
    return NameTransliterator::autoDetectOf(ids, NameTransliterator::REPORT);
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
    std::unique_ptr<NameTransliterator> chooser = samplesChooser();
    NameTransliterator& t = *chooser;
    for (const Case& c : cases) {
        std::string text = c.text;
        if (!xlit_test::transliterateOrFail(t, text)) continue;
        EXPECT_EQ(c.latin, text) << c.text;
        EXPECT_EQ(c.module, t.lastTransliteratorIDUsed()) << c.text;
    }
}

TEST(SampleModules, InstallTogetherWithoutClashes) {
    // One auto-detect entry per sample module the process did not have yet
    // (in a process of its own: all of them, after the built-in module's).
    NameTransliterator::startUp();
    size_t missing = 0;
    for (const Module& m : MODULES)
        if (!TranslitUtils::isTransliteratorInstalled(m.id)) ++missing;
    const size_t before = autoDetect->entryCount();
    installAll();
    EXPECT_EQ(before + missing, autoDetect->entryCount());
    // Installing the same files again (a second service in the process) is
    // harmless: no clash, no second entry.
    installAll();
    EXPECT_EQ(before + missing, autoDetect->entryCount());
    for (const Module& m : MODULES) EXPECT_TRUE(TranslitUtils::isTransliteratorInstalled(m.id)) << m.id;
}

// Names in their own script, spelled as they are usually spelled in Latin
// letters.
TEST(SampleModules, NamesOfEveryScript) {
    expectAll({
        {"Владимир Путин", "VLADIMIR PUTIN", "Cyrillic-Names"},
        {"Никита Хрущёв", "NIKITA KHRUSHCHEV", "Cyrillic-Names"},
        {"张伟", "ZHANG`WEI", "Han-Names"},
        {"毛泽东", "MAO`ZE-DONG", "Han-Names"},
        {"習近平", "XI`JIN-PING", "Han-Names"},
        {"Κωνσταντίνος Μητσοτάκης", "KONSTANTINOS MITSOTAKIS", "Greek-Names"},
        {"Ευάγγελος Βενιζέλος", "EVANGELOS VENIZELOS", "Greek-Names"},
        // Common names only where a module looks names up (Arabic script,
        // Hebrew): its lookup holds no public figure, and what its general
        // rules give for one is what it gives.
        {"محمد بن سالم", "MUHAMMAD BIN SALEM", "Arabic-Names"},
        {"حسن کریمی", "HASSAN KARIMI", "Arabic-Names"},
        {"عمران اقبال", "IMRAN IQBAL", "Arabic-Names"},
        {"شاہد نواز", "SHAHID NAWAZ", "Arabic-Names"},
        {"משה כהן", "MOSHE COHEN", "Hebrew-Names"},
        {"רחל מאיר", "RACHEL MEIR", "Hebrew-Names"},
        {"नरेंद्र मोदी", "NARENDRA MODI", "Devanagari-Names"},
        {"सचिन तेंदुलकर", "SACHIN TENDULKAR", "Devanagari-Names"},
        {"अमिताभ बच्चन", "AMITABH BACHCHAN", "Devanagari-Names"},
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
        {"王小明", "WANG`XIAO-MING", "Han-Names"},
        // Only a surname, or only a given name, beside the accent.
        {"张`", "ZHANG`", "Han-Names"},
        {"`伟", "`WEI", "Han-Names"},
        // A surname alone gets no accent.
        {"张", "ZHANG", "Han-Names"},
        {"欧阳", "OUYANG", "Han-Names"},
        // Two-character surnames.
        {"欧阳娜娜", "OUYANG`NA-NA", "Han-Names"},
        {"诸葛亮", "ZHUGE`LIANG", "Han-Names"},
        // 单 reads SHAN as a surname and DAN elsewhere.
        {"单田芳", "SHAN`TIAN-FANG", "Han-Names"},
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
        // Soft and hard signs leave no mark.
        {"Наталья Соловьёва", "NATALYA SOLOVYEVA", "Cyrillic-Names"},
        {"Подъячев", "PODYACHEV", "Cyrillic-Names"},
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
        {"นายประยุทธ์ ใจดี", "MR PRAYUT JAIDEE", "Thai-Names"},
        {"นางสาวสมศรี", "MISS SOMSRI", "Thai-Names"},
        // Words of no lookup list: the modules' own spelling rules.
        {"อนุทิน", "ANUTHIN", "Thai-Names"},
        {"ทักษิณ ชินวัตร", "THAKSIN CHINWATR", "Thai-Names"},
        {"דוד בן־גוריון", "DOD BEN-GORAYON", "Hebrew-Names"},
        {"صقر", "SAQR", "Arabic-Names"},
        {"الزهراني", "AL-ZAHRANI", "Arabic-Names"},
        {"שלום", "SHALOM", "Hebrew-Names"},
        // Alif with hamza and bare alif are one name.
        {"أحمد", "AHMED", "Arabic-Names"},
        {"احمد", "AHMED", "Arabic-Names"},
    });
}

// The modules of the scripts ICU romanizes (Armenian to Myanmar) and of
// those it does not (Khmer, Lao, Sinhala, Tibetan): well-known names and
// common names of each script, spelled as lists and passports spell them.
TEST(SampleModules, NamesOfTheScriptsAdded) {
    expectAll({
        {"Գրիգորյան", "GRIGORYAN", "Armenian-Names"},
        {"Հարությունյան", "HARUTYUNYAN", "Armenian-Names"},
        {"Խաչատրյան Մկրտչյան", "KHACHATRYAN MKRTCHYAN", "Armenian-Names"},
        {"ბერიძე", "BERIDZE", "Georgian-Names"},
        {"გიორგი მჭედლიშვილი", "GIORGI MCHEDLISHVILI", "Georgian-Names"},
        {"ანდრია წიკლაური", "ANDRIA TSIKLAURI", "Georgian-Names"},
        {"ᲒᲘᲝᲠᲒᲘ", "GIORGI", "Georgian-Names"},  // capitals
        {"ნია მამედოვი", "NIA MAMEDOV", "Georgian-Names"},
        {"রহমান", "RAHMAN", "Bengali-Names"},
        {"হোসেন", "HOSSAIN", "Bengali-Names"},
        {"সত্যজিৎ রায়", "SATYAJIT RAY", "Bengali-Names"},
        {"হাসিনা চৌধুরী", "HASINA CHOWDHURY", "Bengali-Names"},
        {"ਅਮਰਿੰਦਰ ਸਿੰਘ", "AMRINDAR SINGH", "Gurmukhi-Names"},
        {"ਭੱਟੀ", "BHATTI", "Gurmukhi-Names"},
        {"નરેન્દ્ર મોદી", "NARENDRA MODI", "Gujarati-Names"},
        {"અમિત શાહ", "AMIT SHAH", "Gujarati-Names"},
        {"ନବୀନ ପଟ୍ଟନାୟକ", "NABIN PATNAIK", "Oriya-Names"},
        {"ମହାପାତ୍ର", "MAHAPATRA", "Oriya-Names"},
        {"ମହାନ୍ତି", "MOHANTY", "Oriya-Names"},
        {"முருகன்", "MURUGAN", "Tamil-Names"},
        {"கார்த்திக் செந்தில்", "KARTHIK SENTHIL", "Tamil-Names"},
        {"அன்பழகன் பாண்டியன்", "ANBAZHAGAN PANDIYAN", "Tamil-Names"},
        {"వెంకటేశ్", "VENKATESH", "Telugu-Names"},
        {"చంద్రబాబు శ్రీనివాస్", "CHANDRABABU SRINIVAS", "Telugu-Names"},
        {"ಸಿದ್ದರಾಮಯ್ಯ", "SIDDARAMAYYA", "Kannada-Names"},
        {"ಶಿವರಾಜ್ ಕುಮಾರ್", "SHIVARAJ KUMAR", "Kannada-Names"},
        {"മോഹൻലാൽ", "MOHANLAL", "Malayalam-Names"},
        {"ശശി തരൂർ", "SHASHI THARUR", "Malayalam-Names"},
        {"ഉമ്മൻ ചാണ്ടി", "UMMAN CHANDI", "Malayalam-Names"},
        {"ዐቢይ አሕመድ", "ABIY AHMED", "Ethiopic-Names"},
        {"ቀነኒሳ በቀለ", "KENENISA BEKELE", "Ethiopic-Names"},
        {"ኃይለ ማርያም ደሳለኝ", "HAYLE MARYAM DESALEGN", "Ethiopic-Names"},
        {"މުޙައްމަދު ނަޝީދު", "MUHAMMAD NASHEED", "Thaana-Names"},
        {"ޢަބްދުﷲ ޔާމީން", "ABDULLA YAAMEEN", "Thaana-Names"},
        {"ܓܒܪܐܝܠ", "GBRYL", "Syriac-Names"},
        {"အောင်ဆန်းစုကြည်", "AUNG SAN SU KYI", "Myanmar-Names"},
        {"မင်းအောင်လှိုင်", "MIN AUNG HLAING", "Myanmar-Names"},
        {"ဦးသန့်", "U THANT", "Myanmar-Names"},
        // Khmer: common surnames whole, other words letter by letter with
        // the vowels of each consonant series.
        {"សុខ", "SOK", "Khmer-Names"},
        {"ហ៊ុន សែន", "HUN SEN", "Khmer-Names"},
        {"កែវ", "KEO", "Khmer-Names"},
        {"ខាត", "KHAT", "Khmer-Names"},   // first series: A
        {"ជាម", "CHEAM", "Khmer-Names"},  // second series: EA
        {"ខៀវ", "KHIEV", "Khmer-Names"},
        {"ចាប", "CHAP", "Khmer-Names"},      // a closing B is P
        {"ចាន់ណា", "CHANNA", "Khmer-Names"},  // the shortening sign unwritten
        {"ពៅ", "POV", "Khmer-Names"},
        {"ស្រីពៅ", "SREIPOV", "Khmer-Names"},
        {"ສຸພານຸວົງ", "SOUPHANOUVONG", "Lao-Names"},
        {"ໄກສອນ ພົມວິຫານ", "KAISON PHOMVIHAN", "Lao-Names"},
        {"ທອງລຸນ ສີສຸລິດ", "THONGLOUN SISOULIT", "Lao-Names"},
        {"ເພັດ", "PHET", "Lao-Names"},
        {"මහින්ද රාජපක්ෂ", "MAHINDA RAJAPAKSA", "Sinhala-Names"},
        {"රනිල් වික්‍රමසිංහ", "RANIL WIKRAMASINGHE", "Sinhala-Names"},
        {"ද සිල්වා", "DE SILVA", "Sinhala-Names"},
        {"කුමාර", "KUMARA", "Sinhala-Names"},
        {"བསྟན་འཛིན་རྒྱ་མཚོ", "TENZIN GYATSO", "Tibetan-Names"},
        {"ཚེ་རིང་སྒྲོལ་མ", "TSERING DROLMA", "Tibetan-Names"},
        {"པདྨ", "PEMA", "Tibetan-Names"},
        {"བཟང", "SANG", "Tibetan-Names"},
        {"སྟོབས", "STOBS", "Tibetan-Names"},  // a syllable the table does not know
    });
}

// One Cyrillic module for every Cyrillic alphabet: the letters only some
// alphabets have choose the language's romanization for the whole text.
TEST(SampleModules, CyrillicAlphabets) {
    expectAll({
        {"Юлія Тимошенко", "YULIYA TYMOSHENKO", "Cyrillic-Names"},  // Ukrainian
        {"Їжак", "YIZHAK", "Cyrillic-Names"},
        {"Ґонта Євген", "GONTA YEVHEN", "Cyrillic-Names"},
        {"Святлана Ціханоўская", "SVYATLANA TSIKHANOUSKAYA", "Cyrillic-Names"},  // Belarusian
        {"Аляксандр Лукашэнка", "ALYAKSANDR LUKASHENKA", "Cyrillic-Names"},
        {"Ўткир Ғуломов", "OTKIR GULOMOV", "Cyrillic-Names"},  // Uzbek
        {"Ҳасан", "HASAN", "Cyrillic-Names"},
        {"Нұрислам Абдуллаев", "NURISLAM ABDULLAEV", "Cyrillic-Names"},  // Kazakh
        {"Қасым-Жомарт Тоқаев", "QASYM-ZHOMART TOQAEV", "Cyrillic-Names"},
        {"Садыр Жапаров Үсөнов", "SADYR JAPAROV USONOV", "Cyrillic-Names"},  // Kyrgyz
        {"Ухнаагийн Хүрэлсүх", "UKHNAAGIIN KHURELSUKH", "Cyrillic-Names"},   // Mongolian
        {"Јелена Ђорђевић", "JELENA DORDEVIC", "Cyrillic-Names"},            // Serbian
        {"Љиљана Његош", "LJILJANA NJEGOS", "Cyrillic-Names"},
        {"Ѓорѓе Ќосев", "GORGE KOSEV", "Cyrillic-Names"},        // Macedonian
        {"Димитър Илиев", "DIMITAR ILIYEV", "Cyrillic-Names"},   // Bulgarian vowel
        {"Владимир Путин", "VLADIMIR PUTIN", "Cyrillic-Names"},  // Russian
        {"Подъячев", "PODYACHEV", "Cyrillic-Names"},             // a Russian hard sign
    });
}

// Greek through ICU's UNGEGN system, the one of Greek passports (ELOT 743):
// eta and upsilon are I, upsilon after A and E is V or F, chi is CH, MP at
// the start of a word is B.
TEST(SampleModules, GreekAsUngegnWritesIt) {
    expectAll({
        {"Γιώργος Παπαδόπουλος", "GIORGOS PAPADOPOULOS", "Greek-Names"},
        {"Χρήστος Τσιόδρας", "CHRISTOS TSIODRAS", "Greek-Names"},
        {"Αλέξης Τσίπρας", "ALEXIS TSIPRAS", "Greek-Names"},
        {"Σταύρος Γιαννόπουλος", "STAVROS GIANNOPOULOS", "Greek-Names"},
        {"Ιωάννης Παύλου", "IOANNIS PAVLOU", "Greek-Names"},
        {"Μπακογιάννη", "BAKOGIANNI", "Greek-Names"},
    });
}

// Korean names may write the surname in Han characters (Hanja) beside a
// given name in Hangul: the surname table reads them the Korean way.
TEST(SampleModules, KoreanReadingsOfHanSurnames) {
    expectAll({
        {"崔 예준", "CHOI YEJUN", "Hangul-Names"},
        // A surname the table of customary spellings does not hold: Revised
        // Romanization.
        {"曺 예준", "JO YEJUN", "Hangul-Names"},
        {"金정은", "KIM JEONG-EUN", "Hangul-Names"},
        {"李 서연", "LEE SEOYEON", "Hangul-Names"},
        {"皇甫 민수", "HWANGBO MINSU", "Hangul-Names"},
        {"劉 민준", "YOO MINJUN", "Hangul-Names"},
        // Without Hangul, Han characters are Chinese.
        {"曺", "CAO", "Han-Names"},
        {"李明", "LI`MING", "Han-Names"},
        // Revised Romanization's R, and the customary WOO.
        {"허 하린", "HEO HARIN", "Hangul-Names"},
        {"할리", "HALLI", "Hangul-Names"},
        {"정 지우", "JUNG JIWOO", "Hangul-Names"},
    });
}

// The middle dots that part the pieces of a name in Chinese and Japanese
// texts (U+00B7, U+2027, U+30FB, U+FF65) read as a blank in every module.
TEST(SampleModules, MiddleDotsAreWordBreaks) {
    const struct {
        const char* first;
        const char* second;
        const char* module;
    } names[] = {
        {"John", "Smith", "Latin-VRX"},
        {"Иван", "Петров", "Cyrillic-Names"},
        {"Γιώργος", "Παπαδόπουλος", "Greek-Names"},
        {"محمد", "حسن", "Arabic-Names"},
        {"דוד", "כהן", "Hebrew-Names"},
        {"नरेंद्र", "मोदी", "Devanagari-Names"},
        {"ทักษิณ", "ชินวัตร", "Thai-Names"},
        {"서연", "김", "Hangul-Names"},
        {"はなこ", "さとう", "Kana-Names"},
        {"Գրիգոր", "Գրիգորյան", "Armenian-Names"},
        {"ნინო", "ბერიძე", "Georgian-Names"},
        {"শেখ", "হাসিনা", "Bengali-Names"},
        {"ਅਮਰਿੰਦਰ", "ਸਿੰਘ", "Gurmukhi-Names"},
        {"અમિત", "શાહ", "Gujarati-Names"},
        {"ନବୀନ", "ପଟ୍ଟନାୟକ", "Oriya-Names"},
        {"கார்த்திக்", "முருகன்", "Tamil-Names"},
        {"చంద్రబాబు", "నాయుడు", "Telugu-Names"},
        {"ಶಿವರಾಜ್", "ಕುಮಾರ್", "Kannada-Names"},
        {"ശശി", "തരൂർ", "Malayalam-Names"},
        {"ហ៊ុន", "សែន", "Khmer-Names"},
        {"ዐቢይ", "አሕመድ", "Ethiopic-Names"},
        {"ޢަބްދުﷲ", "ޔާމީން", "Thaana-Names"},
        {"ܓܒܪܐܝܠ", "ܝܘܚܢܢ", "Syriac-Names"},
        {"နေ", "ဝင်း", "Myanmar-Names"},
        {"ໄກສອນ", "ພົມວິຫານ", "Lao-Names"},
        {"රනිල්", "කුමාර", "Sinhala-Names"},
        {"ཚེ་རིང", "སྒྲོལ་མ", "Tibetan-Names"},
    };
    installAll();
    std::unique_ptr<NameTransliterator> chooser = samplesChooser();
    NameTransliterator& t = *chooser;
    for (const auto& n : names) {
        std::string blank = std::string(n.first) + " " + n.second;
        t.transliterate(blank);
        ASSERT_NE(std::string::npos, blank.find(' ')) << n.first;
        for (const char* dot : {"\u00B7", "\u2027", "\u30FB", "\uFF65"}) {
            std::string text = std::string(n.first) + dot + n.second;
            if (!xlit_test::transliterateOrFail(t, text)) continue;
            EXPECT_EQ(blank, text) << n.first << dot << n.second;
            EXPECT_EQ(n.module, t.lastTransliteratorIDUsed()) << n.first << dot << n.second;
        }
    }
}

// A foreign name transcribed in Han characters, its parts parted by a middle
// dot, has no Chinese surname: no surname mark, each part a word.
TEST(SampleModules, DottedHanTranscriptions) {
    expectAll({
        // Each character by the sound the transcription table gives it
        // (史 an S, 斯 an S alone), in simplified and traditional forms; a
        // character the table lacks as in a Chinese name (小 XIAO, 居 JU).
        {"约翰·史密斯", "YOHAN SMIS", "Han-Names"},
        {"約翰・史密斯", "YOHAN SMIS", "Han-Names"},
        {"詹姆斯·威尔逊", "JANMS WILSON", "Han-Names"},
        {"李·小龙", "LI XIAOLONG", "Han-Names"},
        {"玛丽‧居里", "MALI JURI", "Han-Names"},
    });
}

// Text that no module tolerates as a whole fails as the auto-detecting
// transliterator defines it: QLMT049E with the furthest position some module
// read to, the text unchanged.
TEST(SampleModules, MixedAndUnknownScriptsFail) {
    installAll();
    std::unique_ptr<NameTransliterator> chooser = samplesChooser();
    NameTransliterator& t = *chooser;
    struct Failure {
        const char* text;
        int detail;
    } failures[] = {
        {"Иван Smith", 5},        // the Cyrillic module read "Иван "
        {"Smith Иван", 6},        // the Latin module read "Smith "
        {"Иван 张", 5},           // Cyrillic and Han
        {"山田はなこ", 2},        // kanji and kana: the Han module read 山田
        {"ᠪᠠᠲᠤ", 0},              // Mongolian script: no module handles it
        {"山田 김", 3},           // Han outside the Korean surname table: the Han module read "山田 "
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
    std::unique_ptr<NameTransliterator> chooser = samplesChooser();
    NameTransliterator& t = *chooser;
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
            if (!xlit_test::transliterateOrFail(t, text, std::string(file) + ": " + line)) continue;
            EXPECT_EQ(spelling, text) << file << ": " << line;
        }
        // The lists are a few hundred names across the three files.
        EXPECT_GT(entries, 80) << file;
    }
}

}  // namespace
