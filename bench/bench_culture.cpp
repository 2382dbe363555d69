// The culture decision and the countries of association.
//
// 200,000 persons drawn by the corpus generator (every culture alike, no
// organisations), one thread, over the embedded name data:
// BM_Decide: NC_COA::decide into a Decision (one culture per field and for
//   the whole name), as the scoring service asks for names without cultures.
//   names_per_second; ambiguous (share of whole-name decisions that are 0).
// BM_DecideVector: the same into a DecisionVector (lists of cultures).
// BM_CountryData: COA::getCountryData, every country of every phrase.
//
// Corpus folder: ONOMIX_NAMES_DIR (default data/names beside this source).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bench_support.h"
#include "culture/COA.h"
#include "culture/NC_COA.h"
#include "namegen/namegen.h"

using namespace onomix;

namespace {

struct Person {
    std::string surname, given;
};

const std::vector<Person>& persons() {
    static std::vector<Person> list = [] {
        const namegen::Corpus corpus = namegen::Corpus::load(benchsupport::dataDir("ONOMIX_NAMES_DIR", "/data/names"));
        std::vector<Person> out;
        benchsupport::generate(corpus, 0, 200000, 13, out, [](const std::vector<std::string>& r, Person& p) {
            if (r.size() < 4 || r[1] != "P") return false;
            p.surname = r[2];
            p.given = r[3];
            return true;
        });
        return out;
    }();
    return list;
}

void BM_Decide(benchmark::State& state) {
    const std::vector<Person>& list = persons();
    const cc::NC_COA decision;
    std::size_t done = 0, ambiguous = 0;
    cc::Decision d;
    for (auto _ : state) {
        for (const Person& p : list) {
            decision.decide(p.surname, p.given, d);
            ambiguous += d.wholeName == 0;
        }
        done += list.size();
    }
    state.SetItemsProcessed(std::int64_t(done));
    state.counters["names_per_second"] = benchmark::Counter(double(done), benchmark::Counter::kIsRate);
    state.counters["ambiguous"] = double(ambiguous) / double(done);
}
BENCHMARK(BM_Decide)->Unit(benchmark::kMillisecond);

void BM_DecideVector(benchmark::State& state) {
    const std::vector<Person>& list = persons();
    const cc::NC_COA decision;
    std::size_t done = 0;
    cc::DecisionVector d;
    for (auto _ : state) {
        for (const Person& p : list) decision.decide(p.surname, p.given, d);
        done += list.size();
    }
    state.SetItemsProcessed(std::int64_t(done));
    state.counters["names_per_second"] = benchmark::Counter(double(done), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DecideVector)->Unit(benchmark::kMillisecond);

void BM_CountryData(benchmark::State& state) {
    const std::vector<Person>& list = persons();
    const coa::COA coa;
    std::size_t done = 0, found = 0;
    std::vector<coa::Segment> surnames, givenNames;
    for (auto _ : state) {
        for (const Person& p : list) found += coa.getCountryData(p.surname, p.given, surnames, givenNames, -1);
        done += list.size();
    }
    state.SetItemsProcessed(std::int64_t(done));
    state.counters["names_per_second"] = benchmark::Counter(double(done), benchmark::Counter::kIsRate);
    state.counters["found"] = double(found) / double(done);
}
BENCHMARK(BM_CountryData)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
