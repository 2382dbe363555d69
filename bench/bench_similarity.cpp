// Token similarity and the field scorer: Jaro-Winkler on name-length strings
// and on the longest strings it compares, the digraph measure, and the field
// score of a two-stem given name. Each reports the heap allocations per call
// ("allocations_per_call"), which must stay 0: the measures and the scorer
// work in storage of their own.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "engine/CompParms.h"
#include "engine/FieldScorer.h"
#include "engine/NameInfo.h"
#include "engine/PackedName.h"
#include "engine/QuestorImpl.h"
#include "engine/ScoreLog.h"
#include "engine/jarowinkler.h"
#include "support/packed_names.h"

using namespace onomix::questor;

namespace {
std::atomic<unsigned long> allocations(0);
}

void* operator new(size_t n) {
    allocations.fetch_add(1, std::memory_order_relaxed);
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

const std::vector<std::pair<std::string, std::string>>& namePairs() {
    static const std::vector<std::pair<std::string, std::string>> pairs = {
        {"MARTHA", "MARHTA"}, {"JONATHAN", "JOHNATHAN"},  {"KATHERINE", "CATHERINE"}, {"MOHAMMED", "MUHAMMAD"},
        {"SMITH", "SMYTH"},   {"ALEXANDER", "ALEKSANDR"}, {"WILLIAMS", "WILLIAMSON"}, {"JON", "JONES"},
    };
    return pairs;
}

void reportAllocations(benchmark::State& state, unsigned long before) {
    state.counters["allocations_per_call"] =
        benchmark::Counter(static_cast<double>(allocations.load() - before) / static_cast<double>(state.iterations()));
}

void BM_JaroWinklerNames(benchmark::State& state) {
    JaroWinkler jw;
    const auto& pairs = namePairs();
    size_t i = 0;
    const unsigned long before = allocations.load();
    for (auto _ : state) {
        const auto& p = pairs[i++ % pairs.size()];
        benchmark::DoNotOptimize(jw.diff(p.first.data(), p.first.size(), p.second.data(), p.second.size()));
    }
    reportAllocations(state, before);
}
BENCHMARK(BM_JaroWinklerNames);

// Organisation texts without their blanks, as the compressed score compares
// them: 15 to 40 bytes.
void BM_JaroWinklerOrganisations(benchmark::State& state) {
    static const std::vector<std::pair<std::string, std::string>> pairs = {
        {"ACMEINTERNATIONALLTD", "ACMEINTLLIMITED"},
        {"THENORTHWINDTRADINGCOMPANY", "NORTHWINDTRADINGCO"},
        {"BLUERIVERHOLDINGSGROUP", "BLUERIVERHLDGS"},
        {"GLOBALTECHNOLOGIESCORPORATION", "GLOBALTECHCORP"},
        {"FIRSTNATIONALBANKOFSPRINGFIELD", "FIRSTNATLBANKSPRINGFIELD"},
        {"SMITH&SONSMANUFACTURINGINC", "SMITHANDSONSMFG"},
        {"NORTHERNLIGHTSCONSULTINGLLC", "SOUTHERNCROSSSHIPPING"},
        {"DEUTSCHEHANDELSGESELLSCHAFTMBH", "DEUTSCHEHANDELSGESMBH"},
    };
    JaroWinkler jw;
    size_t i = 0;
    const unsigned long before = allocations.load();
    for (auto _ : state) {
        const auto& p = pairs[i++ % pairs.size()];
        benchmark::DoNotOptimize(jw.diff(p.first.data(), p.first.size(), p.second.data(), p.second.size()));
    }
    reportAllocations(state, before);
}
BENCHMARK(BM_JaroWinklerOrganisations);

// The longest strings compared (256 bytes), differing so that the second
// pass searches its whole radius.
void BM_JaroWinkler256(benchmark::State& state) {
    JaroWinkler jw;
    std::string a, b;
    for (int i = 0; i < 256; ++i) {
        a += static_cast<char>('A' + (i * 7) % 26);
        b += static_cast<char>('A' + (i * 11) % 26);
    }
    const unsigned long before = allocations.load();
    for (auto _ : state) benchmark::DoNotOptimize(jw.diff(a.data(), a.size(), b.data(), b.size()));
    reportAllocations(state, before);
}
BENCHMARK(BM_JaroWinkler256);

// A person with a given name of stems only and no surname.
PackedName givenName(const std::string& gn) { return packtest::givenName(packtest::field(1, 0, gn)); }

void BM_DigraphNames(benchmark::State& state) {
    QuestorImpl engine;
    CompParms parms(0, 1);
    ScoreLog log;
    FieldScorer scorer(1, engine, parms, log);
    const auto& pairs = namePairs();
    const bool leftBias = state.range(0) != 0;
    size_t i = 0;
    const unsigned long before = allocations.load();
    for (auto _ : state) {
        const auto& p = pairs[i++ % pairs.size()];
        benchmark::DoNotOptimize(scorer.digraphScore(BufString(p.first.data(), p.first.data() + p.first.size()),
                                                     BufString(p.second.data(), p.second.data() + p.second.size()),
                                                     leftBias));
    }
    reportAllocations(state, before);
}
BENCHMARK(BM_DigraphNames)->Arg(0)->Arg(1)->ArgName("leftBias");

// The longest texts the measure reads: a 255-byte compressed query against
// 128 data bytes, over few letters so that digraphs repeat.
void BM_DigraphLongest(benchmark::State& state) {
    QuestorImpl engine;
    CompParms parms(0, 1);
    ScoreLog log;
    FieldScorer scorer(1, engine, parms, log);
    std::string a, b;
    for (int i = 0; i < 255; ++i) a += static_cast<char>('A' + (i * 7) % 5);
    for (int i = 0; i < 128; ++i) b += static_cast<char>('A' + (i * 3) % 5);
    const unsigned long before = allocations.load();
    for (auto _ : state)
        benchmark::DoNotOptimize(scorer.digraphScore(BufString(a.data(), a.data() + a.size()),
                                                     BufString(b.data(), b.data() + b.size()), true));
    reportAllocations(state, before);
}
BENCHMARK(BM_DigraphLongest);

// JOHN PAUL against JON PAULO with the generic given-name parameters: four
// digraph pairs, the average, the compressed texts (both have two tokens).
void BM_FieldScorerTwoStems(benchmark::State& state) {
    QuestorImpl engine;
    CompParms parms(0, 1);
    parms.scoreType = state.range(0) != 0 ? ScoreTypeJW : ScoreTypeDI;
    ScoreLog log;
    FieldScorer scorer(1, engine, parms, log);
    const PackedName q = givenName("JOHN PAUL");
    const PackedName d = givenName("JON PAULO");
    const unsigned long before = allocations.load();
    for (auto _ : state) benchmark::DoNotOptimize(scorer.fieldScore(q, d, false));
    reportAllocations(state, before);
}
BENCHMARK(BM_FieldScorerTwoStems)->Arg(0)->Arg(1)->ArgName("jaroWinkler");

}  // namespace

BENCHMARK_MAIN();
