// The culture decision and the countries of association.
//
// 200,000 persons drawn by the corpus generator (every culture alike, no
// organisations), one thread, over the embedded name data:
// BM_Decide: NC_COA::decide into a Decision (one culture per field and for
//   the whole name), as the scoring service asks for names without cultures.
//   names_per_second; ambiguous (share of whole-name decisions that are 0).
// BM_DecideVector: the same into a DecisionVector (lists of cultures).
// BM_DecideBoth/overrides:O: both forms of the decision for one name in one
//   call, as the scoring service classifies a name (ISShared::classify; two
//   calls, one per form, before the combined call existed), with the sample's
//   custom cultures (O = 1: its overrides and rules) or none (O = 0).
// BM_CountryData: COA::getCountryData, every country of every phrase.
// BM_DecideLongName/words:N/overrides:O: NC_COA::decide of one name of N
//   words (half given names, half surnames, drawn from the same persons),
//   with the sample's custom-culture overrides in place (O = 1, as the
//   sample configuration runs it) or none; time per call should grow with
//   N, not with its square.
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

// The sample configuration's custom cultures (data/sample/custom_cultures.ini).
void sampleCultures(cc::NC_COA& decision);

void BM_DecideBoth(benchmark::State& state) {
    const std::vector<Person>& list = persons();
    cc::NC_COA decision;
    if (state.range(0)) sampleCultures(decision);
    std::size_t done = 0;
    cc::DecisionVector lists;
    cc::Decision one;
    for (auto _ : state) {
        for (const Person& p : list) {
            decision.decide(p.surname, p.given, one, lists);
            benchmark::DoNotOptimize(one);
        }
        done += list.size();
    }
    state.SetItemsProcessed(std::int64_t(done));
    state.counters["names_per_second"] = benchmark::Counter(double(done), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DecideBoth)->ArgName("overrides")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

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

// The sample configuration's custom-culture overrides (data/sample/custom_cultures.ini).
void sampleOverrides(cc::NC_COA& decision) {
    decision.setOverride("NGUYEN", 2, CultureSet(int64_t(1) << 17));
    decision.setOverride("KIM", 2, CultureSet(int64_t(1) << 5));
    for (NameFieldType field = 1; field <= 2; ++field)
        decision.setOverride("LEE", field, CultureSet((int64_t(1) << 1) | (int64_t(1) << 3) | (int64_t(1) << 5)));
    const CultureSet southwest((int64_t(1) << 2) | (int64_t(1) << 12) | (int64_t(1) << 13) | (int64_t(1) << 16));
    decision.setOverride("MOHAMMED", 1, southwest);
    decision.setOverride("MUHAMMAD", 1, southwest);
}

void sampleCultures(cc::NC_COA& decision) {
    sampleOverrides(decision);
    for (NameFieldType field = 1; field <= 2; ++field)
        decision.setRule({"CH", "AT"}, CultureSet(int64_t(1) << 41), field, 40, 20, -1);
}

// n words of the generated persons, each person's given name and surname in
// turn, joined by blanks.
std::string words(std::size_t n, std::size_t offset) {
    const std::vector<Person>& list = persons();
    std::string out;
    std::size_t count = 0;
    for (std::size_t i = offset; count < n; ++i) {
        const Person& p = list[i % list.size()];
        for (const std::string* part : {&p.given, &p.surname}) {
            if (count == n) break;
            if (part->empty()) continue;
            if (!out.empty()) out += ' ';
            // The first word of the part: one word per part.
            out += part->substr(0, part->find(' '));
            ++count;
        }
    }
    return out;
}

void BM_DecideLongName(benchmark::State& state) {
    const std::size_t n = static_cast<std::size_t>(state.range(0));
    cc::NC_COA decision;
    if (state.range(1)) sampleOverrides(decision);
    const std::string given = words(n / 2, 0), surname = words(n - n / 2, 1000);
    cc::Decision d;
    for (auto _ : state) {
        decision.decide(surname, given, d);
        benchmark::DoNotOptimize(d);
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(n));
}
BENCHMARK(BM_DecideLongName)
    ->ArgNames({"words", "overrides"})
    ->ArgsProduct({{10, 100, 1000}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
