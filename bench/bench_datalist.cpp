// Embedded datalists: loading list files and searching one list.
//
// BM_AddList/6 and BM_AddList/3: EmbeddedDatalist::addList of a list file of
//   1,000,000 generator records (10% organisations), once with persons of six
//   fields (id, P, surname, given name, cultures) and once of three (the
//   whole name in one field); the parser runs for every person either way.
//   records_per_second; entries (list slots used: records and the parser's
//   further readings); rss_bytes_per_record (growth of the resident set).
// BM_DatalistSearch: EmbeddedDatalist::search of the six-field list for
//   1,000 persons drawn from it, half misspelt (threshold 80, the engine's
//   cut of 100): p50_ms, p95_ms, mean_ms, matches_per_query.
// BM_PlainListSearch: the same queries through the engine's own list search
//   of the same list with the same parameter records, for comparison
//   (datalist_over_plain = the datalist's mean over this mean).
//
// ONOMIX_DATALIST_RECORDS shrinks the files for a quick run; ONOMIX_NAMES_DIR
// and ONOMIX_SAMPLE_DIR name the corpus and the sample data.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench_lists.h"
#include "engine/CompParms.h"
#include "index/Searcher.h"
#include "service/EmbeddedDatalist.h"
#include "service/isshared.h"

using namespace onomix;
using benchlists::msSince;

namespace {

const int Threshold = 80;

struct Fixture {
    std::unique_ptr<ISShared> shared;
    std::string sixField, threeField;
    std::vector<benchlists::Person> persons;
    std::vector<benchlists::Person> queries;
    size_t records = 0;
    // Filled by the loads.
    std::unique_ptr<EmbeddedDatalist> datalist[2];  // six, three fields
    double loadSeconds[2] = {0, 0};
    size_t rssBytes[2] = {0, 0};
    double datalistMeanMs = 0;

    ~Fixture() {
        std::remove(sixField.c_str());
        std::remove(threeField.c_str());
    }
};

Fixture& fixture() {
    static Fixture* f = [] {
        Fixture* x = new Fixture;
        x->records = benchlists::envCount("ONOMIX_DATALIST_RECORDS", 1000000);
        x->shared.reset(new ISShared(benchlists::sampleAnalysis()));
        x->sixField = benchlists::tempPath("six.csv");
        x->threeField = benchlists::tempPath("three.csv");
        benchlists::writeList(x->sixField, x->records, 5, 10, false, 1, &x->persons);
        benchlists::writeList(x->threeField, x->records, 5, 10, true);
        x->queries = benchlists::queries(x->persons, 1000, 77);
        return x;
    }();
    return *f;
}

EmbeddedDatalist& loaded(int which) {
    Fixture& f = fixture();
    if (!f.datalist[which]) {
        f.datalist[which].reset(new EmbeddedDatalist(0, true));
        const size_t before = benchlists::residentBytes();
        const auto t0 = std::chrono::steady_clock::now();
        f.datalist[which]->addList(which == 0 ? f.sixField : f.threeField, false, true, *f.shared);
        f.loadSeconds[which] = msSince(t0) / 1000.0;
        f.rssBytes[which] = benchlists::residentBytes() - before;
    }
    return *f.datalist[which];
}

void BM_AddList(benchmark::State& state) {
    const int which = state.range(0) == 6 ? 0 : 1;
    Fixture& f = fixture();
    EmbeddedDatalist& d = loaded(which);
    for (auto _ : state) state.SetIterationTime(f.loadSeconds[which]);
    state.counters["records"] = double(f.records);
    state.counters["records_per_second"] = double(f.records) / f.loadSeconds[which];
    state.counters["entries"] = double(d.lists[0]->list.size());
    state.counters["rss_bytes_per_record"] = double(f.rssBytes[which]) / double(f.records);
}

void report(benchmark::State& state, std::vector<double>& ms, size_t matches) {
    double mean = 0;
    for (double v : ms) mean += v;
    mean /= double(ms.size());
    state.counters["p50_ms"] = benchsupport::percentile(ms, 0.5);
    state.counters["p95_ms"] = benchsupport::percentile(ms, 0.95);
    state.counters["mean_ms"] = mean;
    state.counters["matches_per_query"] = double(matches) / double(ms.size());
}

void BM_DatalistSearch(benchmark::State& state) {
    Fixture& f = fixture();
    EmbeddedDatalist& d = loaded(0);
    const CompParmsOverrides none;
    std::vector<double> ms;
    size_t matches = 0;
    for (auto _ : state) {
        ms.clear();
        matches = 0;
        double total = 0;
        for (const benchlists::Person& q : f.queries) {
            std::vector<MatchedName> results;
            const auto t0 = std::chrono::steady_clock::now();
            d.search("bench", 0, none, -1, BOTHSET, -1, Threshold, PERSONALSET, q.surname, q.given, "",
                     q.surnameCulture, q.givenCulture, 0, q.surname, q.given, 0, results);
            ms.push_back(msSince(t0));
            total += ms.back();
            matches += results.size();
        }
        state.SetIterationTime(total / 1000.0);
    }
    report(state, ms, matches);
    double mean = 0;
    for (double v : ms) mean += v;
    f.datalistMeanMs = mean / double(ms.size());
}

void BM_PlainListSearch(benchmark::State& state) {
    Fixture& f = fixture();
    EmbeddedDatalist& d = loaded(0);
    std::vector<double> ms;
    size_t matches = 0;
    for (auto _ : state) {
        ms.clear();
        matches = 0;
        double total = 0;
        for (const benchlists::Person& q : f.queries) {
            const auto t0 = std::chrono::steady_clock::now();
            questor::CompParms sn(q.surnameCulture, 2), gn(q.givenCulture, 1), on(0, 3);
            sn.nameThreshold = gn.nameThreshold = on.nameThreshold = Threshold / 100.0;
            questor::Searcher searcher(&d.engine);
            searcher.compParmsSn(&sn);
            searcher.compParmsGn(&gn);
            searcher.compParmsOn(&on);
            questor::Name query;
            query.gn = q.given;
            query.sn = q.surname;
            query.gnCulture = q.givenCulture;
            query.snCulture = q.surnameCulture;
            query.category = 1;
            query.origGn = q.given;
            query.origSn = q.surname;
            questor::SearchMatchList found;
            searcher.search(d.lists[0]->list, found, query, 3);
            ms.push_back(msSince(t0));
            total += ms.back();
            matches += found.size();
        }
        state.SetIterationTime(total / 1000.0);
    }
    report(state, ms, matches);
    double mean = 0;
    for (double v : ms) mean += v;
    if (f.datalistMeanMs > 0) state.counters["datalist_over_plain"] = f.datalistMeanMs / (mean / double(ms.size()));
}

}  // namespace

BENCHMARK(BM_AddList)->Arg(6)->Arg(3)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_DatalistSearch)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainListSearch)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
