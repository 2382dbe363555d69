// What the Java binding adds to a compare, native side: the service built
// from the sample configuration (data/sample/onomix.cfg) compares the pairs
// of the Java compare benchmark (bench/java: build/bin/bench_java_compare)
//   - through Scoring::compare, flat names and preprocessed names;
//   - through the director's compare operations without a VM (flat names
//     in, built into Names, the result turned back into flat names for a
//     callback that does nothing; preprocessed Strings turned into bytes).
// The Java benchmark's time per compare minus Scoring::compare here is the
// binding's cost: JNI crossings, Strings and the upcall included.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "bench_support.h"
#include "jni/scoringJAVA_wrap.h"
#include "service/scoring.h"

using namespace onomix;

namespace {

// The pairs of CompareThroughput.java, in the same order.
struct Pair {
    FlatName a, b;
};

// Cultures given, as a screening system stores them: the compare then
// spends no time deciding them, and the binding's share shows better.
FlatName person(const wchar_t* surname, const wchar_t* givenName, Culture culture = 1) {
    FlatName f;
    f.category = PERSONALSET;
    f.surnameCulture = f.givenNameCulture = culture;
    f.surname = surname;
    f.givenName = givenName;
    return f;
}

FlatName organization(const wchar_t* name) {
    FlatName f;
    f.category = ORGANIZATIONSET;
    f.fullName = name;
    return f;
}

const std::vector<Pair>& pairs() {
    static const std::vector<Pair> list = {
        {person(L"SMITH", L"JOHN"), person(L"SMITH", L"JOHN")},
        {person(L"SMITH", L"JOHN"), person(L"SMYTH", L"JON")},
        {person(L"SMITH", L"JOHN"), person(L"GARCIA", L"MARIA")},
        {person(L"SMITH", L"JOHN PAUL"), person(L"SMITH", L"PAUL JOHN")},
        {person(L"SMITH", L"J"), person(L"SMITH", L"JOHN")},
        {person(L"HARRIS", L"BILL"), person(L"HARRIS", L"WILLIAM")},
        {person(L"BROWN", L"DR ROBERT"), person(L"BROWN", L"ROBERT")},
        {organization(L"ACME INTERNATIONAL LTD"), organization(L"ACME INTL LIMITED")},
        {organization(L"THE NORTHWIND TRADING COMPANY"), organization(L"NORTHWIND TRADING CO")},
        {organization(L"NORTHWIND TRADING CO"), organization(L"BLUE RIVER BANK")},
        {person(L"\u5f20", L"\u4f1f", 3), person(L"\u5f35", L"\u5049", 3)},
        {person(L"\u5f20", L"\u4f1f", 3), person(L"\u7ae0", L"\u8587", 3)},
    };
    return list;
}

// One director for the whole program, on the sample configuration, whose
// paths start at the repository root.
ScoringDirector& director() {
    static std::unique_ptr<ScoringDirector> d = [] {
        if (chdir(benchsupport::sourceDir().c_str()) != 0) throw std::runtime_error("no source tree");
        std::unique_ptr<ScoringDirector> made(new ScoringDirector());
        made->initialize(L"data/sample/onomix.cfg");
        return made;
    }();
    return *d;
}

Scoring& scoring() { return *director().scoring(); }

std::vector<std::pair<Name, Name>> names() {
    std::vector<std::pair<Name, Name>> out;
    for (const Pair& p : pairs()) out.emplace_back(jni::toName(p.a), jni::toName(p.b));
    return out;
}

std::vector<std::pair<PreprocessedName, PreprocessedName>> preprocessed() {
    std::vector<std::pair<PreprocessedName, PreprocessedName>> out;
    for (const auto& n : names())
        out.emplace_back(scoring().createPreprocessedName(n.first), scoring().createPreprocessedName(n.second));
    return out;
}

std::wstring chars(const PreprocessedName& bytes) { return std::wstring(bytes.begin(), bytes.end()); }

void BM_ScoringCompare(benchmark::State& state) {
    const auto n = names();
    Scoring& s = scoring();
    size_t i = 0;
    for (auto _ : state) {
        CompareData result;
        s.compare(n[i].first, n[i].second, L"", false, result);
        benchmark::DoNotOptimize(result.nameScore);
        i = (i + 1) % n.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ScoringCompare);

void BM_ScoringComparePreprocessed(benchmark::State& state) {
    const auto p = preprocessed();
    Scoring& s = scoring();
    size_t i = 0;
    for (auto _ : state) {
        PreprocessedNameCompareData result;
        s.compare(p[i].first, p[i].second, L"", result);
        benchmark::DoNotOptimize(result.nameScore);
        i = (i + 1) % p.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ScoringComparePreprocessed);

void BM_DirectorCompare(benchmark::State& state) {
    ScoringDirector& d = director();
    size_t i = 0;
    for (auto _ : state) {
        const Pair& p = pairs()[i];
        benchmark::DoNotOptimize(d.directorCompare(p.a, p.b, L"", false));
        i = (i + 1) % pairs().size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DirectorCompare);

void BM_DirectorComparePreprocessed(benchmark::State& state) {
    std::vector<std::pair<std::wstring, std::wstring>> p;
    for (const auto& b : preprocessed()) p.emplace_back(chars(b.first), chars(b.second));
    ScoringDirector& d = director();
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(d.directorCompare(p[i].first, p[i].second, L""));
        i = (i + 1) % p.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DirectorComparePreprocessed);

}  // namespace

BENCHMARK_MAIN();
