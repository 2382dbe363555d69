// What a service of the sample configuration costs in memory and start-up
// time. Each figure is taken in a fresh process of this program (started
// with "--measure"), so that no earlier service's memory or shared data
// counts for or against it.
//
// BM_SampleService: the resident set of a process that has started a
//   service of data/sample/onomix.cfg (rss_mb), its growth over the process
//   before the start (service_mb), and the start-up time (start_ms).
// BM_FurtherDatalists: the same configuration with four further embedded
//   datalists like the sample's (its list files and reference files): the
//   resident growth each adds (extra_mb_per_datalist) beside what its names
//   take in the stores and indexes of its lists (names_mb_per_datalist).
// BM_StartStopCycles: ten services of the sample configuration started and
//   ended one after the other in one process: seconds for the ten
//   (cycles_s).
//
// Run from anywhere: the program works from the repository root, whose
// relative paths the sample configuration names.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

#include "bench_lists.h"
#include "service/EmbeddedDatalist.h"
#include "service/iscoring.h"
#include "service/scoring.h"

using namespace onomix;

namespace {

const char* const SampleConfiguration = "data/sample/onomix.cfg";
const int FurtherDatalists = 4;
const int Cycles = 10;

std::string self;

double mb(double bytes) { return bytes / (1024.0 * 1024.0); }

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The sample configuration with `further` more datalists, each with the
// sample datalist's entries.
std::string configurationWith(int further) {
    const std::string sample = readAll(SampleConfiguration);
    if (further == 0) return SampleConfiguration;
    const size_t at = sample.find("[Datalist:sample]");
    if (at == std::string::npos) return SampleConfiguration;
    size_t end = sample.find("\n[", at + 1);
    const std::string body =
        sample.substr(at + std::strlen("[Datalist:sample]"), end == std::string::npos ? std::string::npos : end - at);
    std::string text = sample;
    for (int i = 0; i < further; ++i) text += "\n[Datalist:further" + std::to_string(i) + "]" + body;
    const std::string path = benchlists::tempPath("service_memory.cfg");
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// Bytes the lists of the embedded datalists of a service hold for their
// names.
double namesBytes(Scoring& s, int datalists) {
    double bytes = 0;
    for (int i = 0; i < datalists; ++i) {
        const std::wstring name = i == 0 ? L"sample" : L"further" + std::to_wstring(i - 1);
        EmbeddedDatalist* d = dynamic_cast<EmbeddedDatalist*>(&s.implementation().catalog.find(name));
        if (!d) continue;
        for (const auto& l : d->lists)
            for (int t = 0; t < questor::StorageTypeCount; ++t)
                bytes += double(l->list.stats().allocatedBytes(static_cast<questor::StorageType>(t)));
    }
    return bytes;
}

// In the fresh process: starts the service of `further` more datalists and
// prints "rss before, rss after, start ms, names bytes"; or, for -1, runs
// the start/stop cycles and prints their seconds.
int measure(int further) {
    if (further < 0) {
        const auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < Cycles; ++i) Scoring s(toWstring(SampleConfiguration));
        std::printf("%.6f\n", benchlists::msSince(t0) / 1000.0);
        return 0;
    }
    const std::string path = configurationWith(further);
    const size_t before = benchlists::residentBytes();
    const auto t0 = std::chrono::steady_clock::now();
    Scoring s(toWstring(path));
    const double ms = benchlists::msSince(t0);
    const size_t after = benchlists::residentBytes();
    std::printf("%zu %zu %.3f %.0f\n", before, after, ms, namesBytes(s, 1 + further));
    if (path != SampleConfiguration) std::remove(path.c_str());
    return 0;
}

// Runs one measurement in a fresh process and reads its line.
std::string measured(int further) {
    const std::string command = "'" + self + "' --measure " + std::to_string(further);
    FILE* p = popen(command.c_str(), "r");
    if (!p) return "";
    char line[256] = {0};
    const bool read = std::fgets(line, sizeof line, p) != nullptr;
    const int status = pclose(p);
    return read && status == 0 ? line : "";
}

struct Service {
    double before = 0, after = 0, ms = 0, names = 0;
    bool ok = false;
};

Service service(int further) {
    Service s;
    std::istringstream in(measured(further));
    s.ok = static_cast<bool>(in >> s.before >> s.after >> s.ms >> s.names);
    return s;
}

void BM_SampleService(benchmark::State& state) {
    Service s;
    for (auto _ : state) {
        s = service(0);
        if (!s.ok) state.SkipWithError("the measuring process failed");
    }
    state.counters["rss_mb"] = mb(s.after);
    state.counters["service_mb"] = mb(s.after - s.before);
    state.counters["start_ms"] = s.ms;
}

void BM_FurtherDatalists(benchmark::State& state) {
    Service one, more;
    for (auto _ : state) {
        one = service(0);
        more = service(FurtherDatalists);
        if (!one.ok || !more.ok) state.SkipWithError("a measuring process failed");
    }
    state.counters["extra_mb_per_datalist"] = mb((more.after - one.after) / FurtherDatalists);
    state.counters["names_mb_per_datalist"] = mb((more.names - one.names) / FurtherDatalists);
    state.counters["start_ms"] = more.ms;
}

void BM_StartStopCycles(benchmark::State& state) {
    double seconds = 0;
    for (auto _ : state) {
        const std::string line = measured(-1);
        if (line.empty()) state.SkipWithError("the measuring process failed");
        seconds = std::atof(line.c_str());
    }
    state.counters["cycles_s"] = seconds;
}

BENCHMARK(BM_SampleService)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FurtherDatalists)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartStopCycles)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (chdir(ONOMIX_SOURCE_DIR) != 0) {
        std::perror(ONOMIX_SOURCE_DIR);
        return 1;
    }
    if (argc == 3 && std::strcmp(argv[1], "--measure") == 0) return measure(std::atoi(argv[2]));
    char path[4096] = {0};
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    self = n > 0 ? std::string(path, static_cast<size_t>(n)) : std::string(argv[0]);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
