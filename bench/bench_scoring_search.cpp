// Searches through Scoring over one embedded datalist of 1,000,000 generator
// persons and 200,000 organisations in 8 list files (so each search has 8
// searchers), as a configuration builds it.
//
// BM_StartUp/files: building a Scoring whose datalist holds the names in 8
//   files (loaded on 8 threads) or in 1: seconds, records_per_second.
// BM_Search/workers: Scoring::search (explicit overrides, threshold 80) of
//   1,000 persons drawn from the lists, half misspelt, with 0, 1, 2, 4 and 8
//   workers in the process (the pool grows by building further Scoring
//   objects with the missing MaxThreads; workers live for the process):
//   p50_ms, p95_ms, mean_ms, and speedup over 0 workers (goal 4 with 8).
// BM_Throughput/callers: searches a second of 1 or 8 calling threads at once
//   with 8 workers: searches_per_second, and for 8 the ratio to 1 (goal 6);
//   built with -DONOMIX_BENCH_LOCKWAIT=ON also the time callers and workers
//   waited for each mutex (lock_wait_s in all).
//
// ONOMIX_SCORING_PERSONS and ONOMIX_SCORING_ORGANISATIONS shrink the lists
// for a quick run. The machine's other load shows in every figure.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench_lists.h"
#include "bench_lock_wait.h"
#include "service/iscoring.h"
#include "service/scoring.h"

using namespace onomix;
using benchlists::msSince;

namespace {

const int Threshold = 80;
const int Files = 8;

struct Fixture {
    std::vector<std::string> eight;  // the names in 8 files
    std::string one;                 // the same names in 1 file
    size_t records = 0;
    std::vector<benchlists::Person> persons;
    std::unique_ptr<Scoring> service;  // over the 8 files
    std::vector<std::unique_ptr<Scoring>> poolGrowers;
    std::vector<Name> queries;
    double noWorkerMeanMs = 0;
    double oneCallerRate = 0;

    ~Fixture() {
        for (const std::string& f : eight) std::remove(f.c_str());
        std::remove(one.c_str());
    }
};

Configuration configuration(const std::vector<std::string>& files, int maxThreads) {
    Configuration c = benchlists::sampleAnalysis();
    c.maxThreads = maxThreads;
    Configuration::Datalist d;
    d.type = 0;
    for (const std::string& f : files) {
        Configuration::Datalist::List l;
        l.file = toWstring(f);
        d.lists.push_back(l);
    }
    c.datalists[L"people"] = d;
    return c;
}

Fixture& fixture() {
    static Fixture* f = [] {
        Fixture* x = new Fixture;
        const size_t persons = benchlists::envCount("ONOMIX_SCORING_PERSONS", 1000000);
        const size_t organisations = benchlists::envCount("ONOMIX_SCORING_ORGANISATIONS", 200000);
        x->records = persons + organisations;
        // Persons and organisations spread over the 8 files alike; the one
        // file is their concatenation.
        x->one = benchlists::tempPath("all.csv");
        std::string all;
        for (int i = 0; i < Files; ++i) {
            const std::string path = benchlists::tempPath("part" + std::to_string(i) + ".csv");
            const size_t p = persons / Files + (i < int(persons % Files) ? 1 : 0);
            const size_t o = organisations / Files + (i < int(organisations % Files) ? 1 : 0);
            const std::string pp = path + ".p", po = path + ".o";
            benchlists::writeList(pp, p, 100 + i, 0, false, 1 + i * 10000000, &x->persons);
            benchlists::writeList(po, o, 200 + i, 100, false, 5000001 + i * 10000000);
            std::ifstream a(pp), b(po);
            std::string text((std::istreambuf_iterator<char>(a)), std::istreambuf_iterator<char>());
            text.append((std::istreambuf_iterator<char>(b)), std::istreambuf_iterator<char>());
            std::remove(pp.c_str());
            std::remove(po.c_str());
            std::ofstream(path, std::ios::binary) << text;
            all += text;
            x->eight.push_back(path);
        }
        std::ofstream(x->one, std::ios::binary) << all;
        return x;
    }();
    return *f;
}

Scoring& service() {
    Fixture& f = fixture();
    if (!f.service) {
        f.service.reset(new Scoring(configuration(f.eight, 0)));
        for (const benchlists::Person& p : benchlists::queries(f.persons, 1000, 13))
            f.queries.push_back(
                f.service->createName(toWstring(p.surname), toWstring(p.given), p.surnameCulture, p.givenCulture));
    }
    return *f.service;
}

void BM_StartUp(benchmark::State& state) {
    Fixture& f = fixture();
    const bool eight = state.range(0) == Files;
    double seconds = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        if (eight) {
            service();
        } else {
            Scoring s(configuration({f.one}, 0));
        }
        seconds = msSince(t0) / 1000.0;
        state.SetIterationTime(seconds);
    }
    state.counters["records"] = double(f.records);
    state.counters["records_per_second"] = double(f.records) / seconds;
}

void growPool(int workers) {
    Fixture& f = fixture();
    const int missing = workers - IScoring::runningWorkers();
    if (missing > 0) f.poolGrowers.emplace_back(new Scoring(configuration({}, missing)));
}

size_t searchOnce(Scoring& s, const Name& q) {
    SearchResults r;
    s.search(1, q, {L"people"}, CompParmsOverrides(), BOTHSET, 0, Threshold, r);
    return r.matches.size();
}

void BM_Search(benchmark::State& state) {
    Fixture& f = fixture();
    Scoring& s = service();
    const int workers = static_cast<int>(state.range(0));
    growPool(workers);
    std::vector<double> ms;
    size_t matches = 0;
    for (auto _ : state) {
        ms.clear();
        double total = 0;
        for (const Name& q : f.queries) {
            const auto t0 = std::chrono::steady_clock::now();
            matches += searchOnce(s, q);
            ms.push_back(msSince(t0));
            total += ms.back();
        }
        state.SetIterationTime(total / 1000.0);
    }
    double mean = 0;
    for (double v : ms) mean += v;
    mean /= double(ms.size());
    state.counters["workers"] = double(IScoring::runningWorkers());
    state.counters["p50_ms"] = benchsupport::percentile(ms, 0.5);
    state.counters["p95_ms"] = benchsupport::percentile(ms, 0.95);
    state.counters["mean_ms"] = mean;
    state.counters["matches_per_query"] = double(matches) / double(f.queries.size());
    if (workers == 0) f.noWorkerMeanMs = mean;
    if (workers > 0 && f.noWorkerMeanMs > 0) state.counters["speedup"] = f.noWorkerMeanMs / mean;
}

void BM_Throughput(benchmark::State& state) {
    Fixture& f = fixture();
    Scoring& s = service();
    growPool(8);
    const int callers = static_cast<int>(state.range(0));
    const size_t perCaller = 250;
    double rate = 0;
    double waited = 0;
    for (auto _ : state) {
        std::atomic<size_t> done{0};
        lockwait::reset();
        const auto t0 = std::chrono::steady_clock::now();
        std::vector<std::thread> threads;
        for (int t = 0; t < callers; ++t)
            threads.emplace_back([&, t] {
                for (size_t i = 0; i < perCaller; ++i) {
                    searchOnce(s, f.queries[(t * 131 + i) % f.queries.size()]);
                    ++done;
                }
            });
        for (std::thread& t : threads) t.join();
        const double seconds = msSince(t0) / 1000.0;
        waited = lockwait::totalSeconds();
        state.SetIterationTime(seconds);
        rate = double(done) / seconds;
    }
    state.counters["searches_per_second"] = rate;
    state.counters["lock_wait_s"] = waited;
    std::cerr << callers << " callers: ";
    lockwait::report(std::cerr, 6);
    if (callers == 1) f.oneCallerRate = rate;
    if (callers > 1 && f.oneCallerRate > 0) state.counters["ratio_to_one_caller"] = rate / f.oneCallerRate;
}

}  // namespace

BENCHMARK(BM_StartUp)->Arg(8)->Arg(1)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_Search)->Arg(0)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Iterations(1)->UseManualTime()->Unit(
    benchmark::kMillisecond);
BENCHMARK(BM_Throughput)->Arg(1)->Arg(8)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
