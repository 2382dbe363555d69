// Loading embedded datalists from list files, as the service's start-up does.
//
// BM_LoadOneFile/fields:F: EmbeddedDatalist::addList of one list file of
//   1,000,000 generator records (10% organisations), persons of six fields
//   (F = 6: id, P, surname, given name, cultures; the parser reads each
//   person for its other readings, each of those classified) or of three
//   (F = 3: the whole name in one field, parsed and every reading
//   classified).
// BM_LoadEightFiles/fields:F: the same records split over eight list files
//   of one datalist, loaded side by side on a thread each (reserveLists and
//   fillList, as the start-up loads a datalist's List entries).
//
// Counters: records_per_second (wall clock), cores_busy (process CPU time
// over wall time during the load), entries (list slots filled: records and
// the parser's further readings; equal before and after any change that
// keeps results). Built with -DONOMIX_BENCH_LOCKWAIT=ON, lock_wait_s is the
// time the loading threads waited for mutexes, and the mutexes waited for
// longest are printed.
//
// ONOMIX_LOADING_RECORDS changes the number of records (default 1,000,000);
// ONOMIX_NAMES_DIR and ONOMIX_SAMPLE_DIR name the corpus and the sample data.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "bench_lists.h"
#include "bench_lock_wait.h"
#include "runtime/Thread.h"
#include "service/EmbeddedDatalist.h"
#include "service/isshared.h"

using namespace onomix;

namespace {

const size_t Files = 8;

double cpuSeconds() {
    rusage u;
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

struct Fixture {
    std::unique_ptr<ISShared> shared;
    size_t records = 0;
    // [0] six fields, [1] three fields; one file each, and eight parts.
    std::string whole[2];
    std::vector<std::string> parts[2];

    ~Fixture() {
        for (int w = 0; w < 2; ++w) {
            if (!whole[w].empty()) std::remove(whole[w].c_str());
            for (const std::string& p : parts[w]) std::remove(p.c_str());
        }
    }
};

Fixture& fixture() {
    static Fixture* f = [] {
        Fixture* x = new Fixture;
        x->records = benchlists::envCount("ONOMIX_LOADING_RECORDS", 1000000);
        // The sample modules, filter and custom cultures (their rules and
        // overrides take part in every culture decision).
        Configuration c = benchlists::sampleAnalysis();
        const std::string sample = benchsupport::dataDir("ONOMIX_SAMPLE_DIR", "/data/sample");
        c.customCultures.push_back(toWstring(sample + "/custom_cultures.ini"));
        x->shared.reset(new ISShared(c));
        return x;
    }();
    return *f;
}

// The files of one format, written at first use: the whole file, and the
// same records (same seeds) in eight parts.
void writeFiles(int which) {
    Fixture& f = fixture();
    if (!f.whole[which].empty()) return;
    const bool wholeNames = which == 1;
    const std::string tag = wholeNames ? "three" : "six";
    const size_t per = (f.records + Files - 1) / Files;
    for (size_t i = 0; i < Files; ++i) {
        const size_t first = i * per;
        const size_t count = first >= f.records ? 0 : std::min(per, f.records - first);
        f.parts[which].push_back(benchlists::tempPath(tag + "_part" + std::to_string(i) + ".csv"));
        benchlists::writeList(f.parts[which].back(), count, 100 + i, 10, wholeNames, first + 1);
    }
    // The whole file is the eight parts one after the other.
    f.whole[which] = benchlists::tempPath(tag + "_whole.csv");
    std::FILE* out = std::fopen(f.whole[which].c_str(), "wb");
    for (const std::string& p : f.parts[which]) {
        std::FILE* in = std::fopen(p.c_str(), "rb");
        char buffer[1 << 16];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;) std::fwrite(buffer, 1, n, out);
        std::fclose(in);
    }
    std::fclose(out);
}

class PartLoader : public Runnable {
public:
    PartLoader(EmbeddedDatalist& d, size_t position, const std::string& path, ISShared& shared)
        : d_(d), position_(position), path_(path), shared_(shared) {}
    int run() override {
        d_.fillList(position_, path_, false, true, shared_);
        return 0;
    }

private:
    EmbeddedDatalist& d_;
    size_t position_;
    std::string path_;
    ISShared& shared_;
};

size_t entries(const EmbeddedDatalist& d) {
    size_t n = 0;
    for (const auto& l : d.lists) n += l->list.size();
    return n;
}

void report(benchmark::State& state, double seconds, double cpu, size_t filled) {
    const Fixture& f = fixture();
#ifdef ONOMIX_BENCH_LOCKWAIT
    state.counters["lock_wait_s"] = lockwait::totalSeconds();
    lockwait::report(std::cerr, 4);
#endif
    state.counters["records"] = double(f.records);
    state.counters["records_per_second"] = double(f.records) / seconds;
    state.counters["cores_busy"] = cpu / seconds;
    state.counters["entries"] = double(filled);
}

void BM_LoadOneFile(benchmark::State& state) {
    const int which = state.range(0) == 6 ? 0 : 1;
    writeFiles(which);
    Fixture& f = fixture();
    for (auto _ : state) {
        EmbeddedDatalist d(0, true);
        lockwait::reset();
        const double cpu0 = cpuSeconds();
        const auto t0 = std::chrono::steady_clock::now();
        d.addList(f.whole[which], false, true, *f.shared);
        const double seconds = benchlists::msSince(t0) / 1000.0;
        const double cpu = cpuSeconds() - cpu0;
        state.SetIterationTime(seconds);
        report(state, seconds, cpu, entries(d));
    }
}

void BM_LoadEightFiles(benchmark::State& state) {
    const int which = state.range(0) == 6 ? 0 : 1;
    writeFiles(which);
    Fixture& f = fixture();
    for (auto _ : state) {
        EmbeddedDatalist d(0, true);
        lockwait::reset();
        const double cpu0 = cpuSeconds();
        const auto t0 = std::chrono::steady_clock::now();
        const size_t first = d.reserveLists(Files);
        RunnableGroup group(Files);
        for (size_t i = 0; i < Files; ++i) group.append(new PartLoader(d, first + i, f.parts[which][i], *f.shared));
        group.run();
        const double seconds = benchlists::msSince(t0) / 1000.0;
        const double cpu = cpuSeconds() - cpu0;
        state.SetIterationTime(seconds);
        report(state, seconds, cpu, entries(d));
    }
}

}  // namespace

BENCHMARK(BM_LoadOneFile)->ArgName("fields")->Arg(6)->Arg(3)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_LoadEightFiles)
    ->ArgName("fields")
    ->Arg(6)
    ->Arg(3)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
BENCHMARK_MAIN();
