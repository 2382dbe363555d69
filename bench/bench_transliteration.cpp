// Transliteration of one name text through the auto-detecting transliterator,
// as the scoring service runs it: every module of the sample configuration
// (data/sample/onomix.cfg, its "Module=" lines in order) installed, one
// transliterator reporting characters no module tolerates. One benchmark per
// script, each cycling over a handful of usual names of that script; the
// time is per text.
//
// New modules join the auto-detecting transliterator after the ones before
// them, so the figures of the scripts read before show what the new modules
// and rules cost them.

#include <benchmark/benchmark.h>

#include <fstream>
#include <string>
#include <vector>

#include "bench_support.h"
#include "transliteration/NameTransliterator.h"

using namespace onomix::xlit;

namespace {

// The sample configuration names its modules relative to the repository
// root.
void installSampleModules() {
    static bool done = [] {
        const std::string root = benchsupport::sourceDir();
        std::ifstream in(root + "/data/sample/onomix.cfg");
        std::string line;
        while (std::getline(in, line)) {
            if (line.compare(0, 7, "Module=") != 0) continue;
            NameTransliterator::installModule(root + "/" + line.substr(7));
        }
        return true;
    }();
    (void)done;
}

void run(benchmark::State& state, const std::vector<std::string>& texts) {
    installSampleModules();
    NameTransliterator t(NameTransliterator::AUTO_DETECT, NameTransliterator::REPORT);
    size_t i = 0;
    std::string text;
    for (auto _ : state) {
        text = texts[i];
        t.transliterate(text);
        benchmark::DoNotOptimize(text.data());
        if (++i == texts.size()) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
}

#define SCRIPT_BENCH(name, ...)                                                                                        \
    void BM_##name(benchmark::State& state) { run(state, std::vector<std::string>{__VA_ARGS__}); }                     \
    BENCHMARK(BM_##name)

// The scripts that had modules before the cross-script ones.
SCRIPT_BENCH(Latin, "John Smith", "José María García", "MÜLLER-LÜDENSCHEID, HANS", "Łukasz Wróbel");
SCRIPT_BENCH(Cyrillic, "Владимир Путин", "Наталья Соловьёва", "Иван Петров", "Никита Хрущёв");
SCRIPT_BENCH(Greek, "Κωνσταντίνος Μητσοτάκης", "Ευάγγελος Βενιζέλος", "ΑΘΑΝΑΣΙΟΣ ΓΕΩΡΓΙΟΥ", "Γιώργος Παπαδόπουλος");
SCRIPT_BENCH(Arabic, "محمد بن سلمان", "حسن روحانی", "عمران خان", "أحمد");
// Full names whose words are partly spelled by rule: compounds, articles,
// words of no list.
SCRIPT_BENCH(ArabicFullNames, "عبد الكريم بن خالد الزهراني", "نور الدين حسين البغدادي", "عطاء الله نجم الدين",
             "فاطمة بنت سعيد المطيري");
SCRIPT_BENCH(Hebrew, "דוד בן־גוריון", "גולדה מאיר", "משה כהן", "שרה לוי");
SCRIPT_BENCH(Devanagari, "नरेंद्र मोदी", "सचिन तेंदुलकर", "अमिताभ बच्चन", "मनमोहन सिंह");
SCRIPT_BENCH(Thai, "ทักษิณ ชินวัตร", "สมชาย ใจดี", "นายประยุทธ์ จันทร์โอชา", "อนุทิน");
SCRIPT_BENCH(Hangul, "김정은", "박지성", "남궁민수", "김 서연");
SCRIPT_BENCH(Kana, "さとう はなこ", "スズキ イチロー", "ヤマダ・タロウ", "いのうえ");
SCRIPT_BENCH(Han, "张伟", "毛泽东", "欧阳娜娜", "王小明");

}  // namespace

BENCHMARK_MAIN();
