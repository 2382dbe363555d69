// Building blocks of the scoring service: date comparison over random date
// pairs (the goal is under a microsecond a pair: 46 digit tests and one day
// count), and a comparison-parameter record built from a three-entry override
// map, as every comparison and search builds its records.
//
// The categorisation and classification of the shared analysis engines join
// this program once those engines exist.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "service/CompParmsEx.h"
#include "service/DateCompare.h"

using namespace onomix;

namespace {

struct DatePair {
    std::string a, b;
};

std::string dateText(int y, int m, int d) {
    char text[40];
    std::snprintf(text, sizeof text, "%04d%02d%02d", y, m, d);
    return text;
}

// Half the pairs are unrelated dates; the other half a date and a typing
// error of it (swapped parts or digits, a year a few off, a missing part),
// so that both early and late rules decide.
std::vector<DatePair> datePairs(size_t count) {
    std::mt19937 rng(20240601);
    std::uniform_int_distribution<int> year(1900, 2020), month(1, 12), day(1, 28), kind(0, 7), shift(-9, 9);
    std::vector<DatePair> pairs;
    pairs.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        int y = year(rng), m = month(rng), d = day(rng);
        std::string a = dateText(y, m, d), b;
        switch (i % 2 ? kind(rng) : -1) {
        case 0:
            b = a;
            break;
        case 1:
            b = dateText(y, d <= 12 ? d : m, d <= 12 ? m : d);
            break;
        case 2:
            b = a;
            std::swap(b[6], b[7]);
            break;
        case 3:
            b = dateText(y + shift(rng), m, d);
            break;
        case 4:
            b = a;
            std::swap(b[2], b[3]);
            break;
        case 5:
            b = dateText(y, m, 0);
            break;
        case 6:
            b = dateText(0, m, d);
            break;
        case 7:
            b = dateText(y, m, d + 1);
            break;
        default:
            b = dateText(year(rng), month(rng), day(rng));
        }
        pairs.push_back({a, b});
    }
    return pairs;
}

void BM_DateCompare_Compare(benchmark::State& state) {
    const std::vector<DatePair> pairs = datePairs(10000);
    datecompare::DateCompare dc;
    for (auto _ : state) {
        int sum = 0;
        for (const DatePair& p : pairs) sum += dc.compare(p.a.c_str(), p.b.c_str());
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * pairs.size()));
}
BENCHMARK(BM_DateCompare_Compare)->Unit(benchmark::kMicrosecond);

void BM_DateCompare_Difference(benchmark::State& state) {
    const std::vector<DatePair> pairs = datePairs(10000);
    datecompare::DateCompare dc;
    for (auto _ : state) {
        long sum = 0;
        for (const DatePair& p : pairs) sum += dc.difference(p.a.c_str(), p.b.c_str());
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * pairs.size()));
}
BENCHMARK(BM_DateCompare_Difference)->Unit(benchmark::kMicrosecond);

void BM_CompParmsEx_ThreeEntryMap(benchmark::State& state) {
    const CompParmsEx::WOverrides overrides = {
        {L"FIELD_THRESH", L"0.7"}, {L"LEFT_BIAS", L"Y"}, {L"OOPS_FACTOR_ADJ", L"0.9"}};
    for (auto _ : state) {
        CompParmsEx parms(1, 2, overrides);
        benchmark::DoNotOptimize(parms.threshold);
    }
}
BENCHMARK(BM_CompParmsEx_ThreeEntryMap);

void BM_CompParms_DefaultsOnly(benchmark::State& state) {
    for (auto _ : state) {
        questor::CompParms parms(1, 2);
        benchmark::DoNotOptimize(parms.threshold);
    }
}
BENCHMARK(BM_CompParms_DefaultsOnly);

}  // namespace

BENCHMARK_MAIN();
