// Comparison engine on the sample reference data (data/sample), one thread:
// - Questor::nameScore on typical person and organisation pairs (each call
//   parses both names and takes a kept comparer), and on the person pairs
//   with the explanation on (a comparer built for each call);
// - Questor::compare on preprocessed blobs of the same pairs (no parsing);
// - the native-script score of 2- and 40-character Chinese names, in place
//   and in another character order.
// Comparisons per second are reported as items_per_second, and the heap
// allocations of a comparison once the engine is warm as
// allocations_per_call. The /threads:8 runs compare on eight threads at once
// over one engine (items_per_second over all of them).
//
// The sample data is found beside this source file; ONOMIX_SAMPLE_DATA may
// name another folder.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "engine/OrigFullnameScore.h"
#include "engine/OrigVariants.h"
#include "engine/Questor.h"
#include "engine/QuestorImpl.h"
#include "support/names.h"
#include "support/reference_data.h"

#include "bench_support.h"

using namespace onomix::questor;

namespace {
// Counted per thread: one counter shared by the threads of the /threads:8
// runs would put every allocation of every thread on one cache line and
// measure that line instead of the engine.
thread_local unsigned long allocations = 0;
}  // namespace

void* operator new(size_t n) {
    ++allocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
// The replacement new takes its memory from malloc, so free is the matching
// release; the compiler cannot see that pairing.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

using nametest::chinese;
using nametest::organisation;
using nametest::person;

struct Pair {
    Name q, d;
};

// Typical pairs of a screening run: exact, variant, typo, initial, swapped
// order, title, unrelated.
std::vector<Pair> personPairs() {
    return {
        {person("JOHN", "SMITH"), person("JOHN", "SMITH")},
        {person("JOHN", "SMITH"), person("JON", "SMYTH")},
        {person("WILLIAM HENRY", "HARRISON"), person("BILL", "HARRISON")},
        {person("KATHERINE", "MACDONALD"), person("CATHERINE", "MCDONALD")},
        {person("J", "THOMPSON"), person("JAMES", "THOMSON")},
        {person("JOHN PAUL", "JONES"), person("PAUL JOHN", "JONES")},
        {person("DR ROBERT", "BROWN JR"), person("ROBERT", "BROWN")},
        {person("MUHAMMAD", "AL RASHID", 2), person("MOHAMMED", "RASHID", 2)},
        {person("MARIA", "GARCIA LOPEZ", 4), person("MARIA", "GARCIA", 4)},
        {person("ELIZABETH", "TAYLOR"), person("OLIVER", "WRIGHT")},
    };
}

std::vector<Pair> organisationPairs() {
    return {
        {organisation("ACME INTERNATIONAL LTD"), organisation("ACME INTL LIMITED")},
        {organisation("THE NORTHWIND TRADING COMPANY"), organisation("NORTHWIND TRADING CO")},
        {organisation("BLUE RIVER HOLDINGS GROUP"), organisation("BLUE RIVER HLDGS")},
        {organisation("GLOBAL TECHNOLOGIES CORPORATION"), organisation("GLOBAL TECH CORP")},
        {organisation("FIRST NATIONAL BANK OF SPRINGFIELD"), organisation("FIRST NATL BANK SPRINGFIELD")},
        {organisation("SMITH & SONS MANUFACTURING INC"), organisation("SMITH AND SONS MFG")},
        {organisation("NORTHERN LIGHTS CONSULTING LLC"), organisation("SOUTHERN CROSS SHIPPING")},
        {organisation("MUELLER GMBH"), organisation("MULLER AG")},
    };
}

class Engine {
public:
    Engine() {
        const std::string dir = benchsupport::dataDir("ONOMIX_SAMPLE_DATA", "/data/sample");
        refdata::load(questor, dir);
        questor.loadNativeVariants(dir + "/native_variants.txt", 1);
    }
    Questor questor;
};

Engine& engine() {
    static Engine e;
    return e;
}

// Allocations per iteration of the calling thread, counted once every pair
// has been compared (reported for the one-thread runs).
void reportAllocations(benchmark::State& state, unsigned long before) {
    if (state.threads() != 1) return;
    state.counters["allocations_per_call"] =
        benchmark::Counter(static_cast<double>(allocations - before) / static_cast<double>(state.iterations()));
}

void runNameScore(benchmark::State& state, const std::vector<Pair>& pairs) {
    Questor& q = engine().questor;
    for (const Pair& p : pairs) benchmark::DoNotOptimize(q.nameScore(p.q, p.d, nullptr, nullptr));  // warm
    size_t i = static_cast<size_t>(state.thread_index()) % pairs.size();
    const unsigned long before = allocations;
    for (auto _ : state) {
        const Pair& p = pairs[i];
        benchmark::DoNotOptimize(q.nameScore(p.q, p.d, nullptr, nullptr));
        if (++i == pairs.size()) i = 0;
    }
    reportAllocations(state, before);
    state.SetItemsProcessed(state.iterations());
}

void runCompare(benchmark::State& state, const std::vector<Pair>& pairs) {
    Questor& q = engine().questor;
    std::vector<PreprocessedName> qb, db;
    for (const Pair& p : pairs) {
        qb.push_back(q.createPreprocessedName(p.q));
        db.push_back(q.createPreprocessedName(p.d));
    }
    for (size_t k = 0; k < qb.size(); ++k) benchmark::DoNotOptimize(q.compare(qb[k], db[k], nullptr, nullptr));
    size_t i = static_cast<size_t>(state.thread_index()) % qb.size();
    const unsigned long before = allocations;
    for (auto _ : state) {
        benchmark::DoNotOptimize(q.compare(qb[i], db[i], nullptr, nullptr));
        if (++i == qb.size()) i = 0;
    }
    reportAllocations(state, before);
    state.SetItemsProcessed(state.iterations());
}

// With the explanation on: every call builds a comparer of its own and
// stores the explanation (the engine is a second one, so that the other runs
// keep it off).
void BM_NameScore_Person_Explained(benchmark::State& state) {
    static Engine* explained = [] {
        Engine* e = new Engine();
        e->questor.scoreLoggingOn();
        return e;
    }();
    const std::vector<Pair> pairs = personPairs();
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(explained->questor.nameScore(pairs[i].q, pairs[i].d, nullptr, nullptr));
        if (++i == pairs.size()) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_NameScore_Person(benchmark::State& state) { runNameScore(state, personPairs()); }
void BM_NameScore_Organisation(benchmark::State& state) { runNameScore(state, organisationPairs()); }
void BM_Compare_Person(benchmark::State& state) { runCompare(state, personPairs()); }
void BM_Compare_Organisation(benchmark::State& state) { runCompare(state, organisationPairs()); }

void BM_NameScore_Chinese(benchmark::State& state) {
    runNameScore(state, {{chinese("伟", "张"), chinese("偉", "張")}});
}

// Characters of the sample's variant groups, traditional then simplified.
const char* const Traditional[] = {"張", "陳", "劉", "黃", "楊", "趙", "吳", "孫", "鄭", "馮",
                                   "鄧", "蕭", "許", "葉", "國", "華", "偉", "軍", "東", "紅"};
const char* const Simplified[] = {"张", "陈", "刘", "黄", "杨", "赵", "吴", "孙", "郑", "冯",
                                  "邓", "萧", "许", "叶", "国", "华", "伟", "军", "东", "红"};

// n characters; `shift` rotates the data text so that no character stands in
// its place and only another order pairs them all. A shift of 1 pairs the
// first query character with the last data character, the order that the
// one-by-one search of short texts reaches last.
void runOrigScore(benchmark::State& state, int n, int shift) {
    const OrigVariants& variants = engine().questor.engine().origVariants();
    std::string q, d;
    for (int i = 0; i < n; ++i) {
        q += Traditional[i % 20];
        d += Simplified[(i + shift) % n % 20];
    }
    bool oops = false;
    for (auto _ : state) benchmark::DoNotOptimize(origFullnameScore(variants, 3, q, d, oops));
    state.SetItemsProcessed(state.iterations());
    state.counters["oops"] = oops ? 1 : 0;
}

void BM_OrigScore_2_InPlace(benchmark::State& state) { runOrigScore(state, 2, 0); }
void BM_OrigScore_2_Swapped(benchmark::State& state) { runOrigScore(state, 2, 1); }
void BM_OrigScore_5_Rotated(benchmark::State& state) { runOrigScore(state, 5, 1); }
void BM_OrigScore_6_Rotated(benchmark::State& state) { runOrigScore(state, 6, 1); }
void BM_OrigScore_40_InPlace(benchmark::State& state) { runOrigScore(state, 40, 0); }
void BM_OrigScore_40_Rotated(benchmark::State& state) { runOrigScore(state, 40, 1); }

}  // namespace

BENCHMARK(BM_NameScore_Person);
BENCHMARK(BM_NameScore_Person)->Threads(8)->UseRealTime();
BENCHMARK(BM_NameScore_Organisation);
BENCHMARK(BM_NameScore_Person_Explained);
BENCHMARK(BM_NameScore_Chinese);
BENCHMARK(BM_Compare_Person);
BENCHMARK(BM_Compare_Person)->Threads(8)->UseRealTime();
BENCHMARK(BM_Compare_Organisation);
BENCHMARK(BM_OrigScore_2_InPlace);
BENCHMARK(BM_OrigScore_2_Swapped);
BENCHMARK(BM_OrigScore_5_Rotated);
BENCHMARK(BM_OrigScore_6_Rotated);
BENCHMARK(BM_OrigScore_40_InPlace);
BENCHMARK(BM_OrigScore_40_Rotated);

BENCHMARK_MAIN();
