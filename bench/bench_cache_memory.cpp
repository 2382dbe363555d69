// The memory a service's caches take from a stream of names it has not seen,
// through the shipped sample configuration (data/sample/onomix.cfg without
// its datalist), as the resident size of the process (/proc/self/statm).
//
// BM_StreamMemory/long:L: a service started afresh, then a stream of 24,000
//   pairs of distinct names, each made by createName from its full text and
//   compared once (default strategy): L 0 short names (two words of three
//   or four syllables), L 1 names near the longest a name may have (60
//   words of 16 letters, 1,019 bytes). Counters: start_MB, the resident
//   size once the service started; growth_MB, what the stream added;
//   refused, the texts the service refused. Run each argument in a process
//   of its own (--benchmark_filter) for a growth free of the other's.
//
// The names are made of syllables written for this benchmark, the pair's
// number spelled in them, so that no two names of a stream meet.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

#include "runtime/ConfigParser.h"
#include "runtime/pxexcept.h"
#include "service/scoring.h"
#include "service/service_tables.h"

using namespace onomix;

namespace {

const wchar_t* const Syllables[16] = {L"ba", L"ke", L"lo", L"mi", L"nu", L"ra", L"so", L"te",
                                      L"vi", L"zu", L"da", L"go", L"hi", L"ja", L"pe", L"wo"};

// A word of `syllables` syllables spelling n in base 16, capitalized.
std::wstring word(size_t n, size_t syllables) {
    std::wstring w;
    for (size_t i = 0; i < syllables; ++i, n /= 16) w += Syllables[n % 16];
    w[0] = static_cast<wchar_t>(w[0] - L'a' + L'A');
    return w;
}

std::wstring shortText(size_t i) { return word(i * 2, i % 2 ? 3 : 4) + L" " + word(i * 2 + 1, 4); }

std::wstring longText(size_t i) {
    std::wstring text;
    for (size_t w = 0; w < 60; ++w) {
        if (w) text += L' ';
        text += word(i * 60 + w, 8);
    }
    return text;
}

double residentMB() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

void BM_StreamMemory(benchmark::State& state) {
    const bool longNames = state.range(0) != 0;
    const std::string root = svctables::root();
    if (chdir(root.c_str()) != 0) std::cerr << "cannot change to " << root << "\n";
    Configuration c;
    Util::parseConfig(c, "data/sample/onomix.cfg");
    c.datalists.clear();
    const size_t pairs = 24000;
    for (auto _ : state) {
        std::unique_ptr<Scoring> s(new Scoring(c));
        const double start = residentMB();
        size_t refused = 0;
        CompareData d;
        for (size_t k = 0; k < pairs; ++k) {
            try {
                const size_t a = 2 * k, b = 2 * k + 1;
                s->compare(s->createName(longNames ? longText(a) : shortText(a)),
                           s->createName(longNames ? longText(b) : shortText(b)), L"", false, d);
            } catch (const PxException&) {
                ++refused;
            }
        }
        state.counters["start_MB"] = start;
        state.counters["growth_MB"] = residentMB() - start;
        state.counters["refused"] = double(refused);
    }
}
BENCHMARK(BM_StreamMemory)->Arg(0)->Arg(1)->ArgName("long")->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
