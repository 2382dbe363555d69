// What the Java binding adds to a search, native side: an embedded datalist
// of 100 names that all match the query (the list of the Java search
// benchmark, bench/java: build/bin/bench_java_search) searched for
// "JOHN SMITH" under override strings, no cut, threshold 0, on the calling
// thread
//   - through Scoring::search;
//   - through the director's search operation without a VM (the flat name
//     built into a Name, the results handed to callbacks that do nothing).
// The Java benchmark's time per search minus Scoring::search here is the
// binding's cost, of which the result upcalls are the share per match.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench_support.h"
#include "jni/scoringJAVA_wrap.h"
#include "service/scoring.h"

using namespace onomix;

namespace {

const int MATCHES = 100;

// The rows of SearchThroughput.java's list file, in the same order.
std::string listRows() {
    static const char* const surnames[] = {"SMITH", "SMYTH", "SMITHE", "SMIT"};
    static const char* const givenNames[] = {"JOHN", "JON", "JOHNNY", "JOHAN", "JOHN PAUL"};
    std::string rows;
    for (int i = 0; i < MATCHES; ++i)
        rows += std::to_string(i + 1) + ",P," + surnames[i % 4] + "," + givenNames[(i / 4) % 5] + ",1,1\n";
    return rows;
}

struct Bench {
    std::string listFile;
    std::unique_ptr<ScoringDirector> director;
    FlatName query;

    Bench() {
        if (chdir(benchsupport::sourceDir().c_str()) != 0) throw std::runtime_error("no source tree");
        char dir[] = "/tmp/onomix_bench_searchXXXXXX";
        if (!mkdtemp(dir)) throw std::runtime_error("no temporary folder");
        listFile = std::string(dir) + "/matches.csv";
        std::ofstream(listFile) << listRows();
        const std::wstring file(listFile.begin(), listFile.end());
        director.reset(new ScoringDirector());
        director->initialize(0, true, 0.97, L"", L"data/sample/compparms_defaults.ini", L"", L"", L"",
                             L"bench$0$$1$1$0$0$???????$$" + file + L"|0", L"", L"???????", L"", L"");
        query.category = PERSONALSET;
        query.surnameCulture = query.givenNameCulture = 1;
        query.surname = L"SMITH";
        query.givenName = L"JOHN";
    }
};

Bench& bench() {
    static Bench b;
    return b;
}

void BM_ScoringSearch(benchmark::State& state) {
    Bench& b = bench();
    Scoring& s = *b.director->scoring();
    const Name query = jni::toName(b.query);
    const std::vector<std::wstring> datalists = {L"bench"};
    const CompParmsOverrides none;
    std::size_t found = 0;
    for (auto _ : state) {
        SearchResults results;
        s.search(-1, query, datalists, none, BOTHSET, 0, 0, results);
        found = results.matches.size();
        benchmark::DoNotOptimize(results.matches.data());
    }
    if (found != MATCHES) state.SkipWithError("not 100 matches");
    state.counters["matches"] = static_cast<double>(found);
    state.SetItemsProcessed(state.iterations() * MATCHES);
}
BENCHMARK(BM_ScoringSearch)->Unit(benchmark::kMicrosecond);

void BM_DirectorSearch(benchmark::State& state) {
    Bench& b = bench();
    const FlatName& q = b.query;
    for (auto _ : state) {
        benchmark::DoNotOptimize(b.director->directorSearch(
            -1, q.category, q.nameCulture, q.surnameCulture, q.givenNameCulture, q.nameCultureSet, q.surnameCultureSet,
            q.givenNameCultureSet, q.fullName, q.surname, q.givenName, q.givenNameTaq, q.surnameTaq, q.originalSurname,
            q.originalGivenName, q.scriptType, L"bench", L"", L"", L"", BOTHSET, 0, 0));
    }
    state.SetItemsProcessed(state.iterations() * MATCHES);
}
BENCHMARK(BM_DirectorSearch)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
