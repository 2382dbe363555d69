// Soak of the scoring service: does the process keep memory for every start
// of a service, or for every call? Not a Google Benchmark: it prints resident
// sizes (from /proc) and their growth.
//
//   build/bin/bench_soak [starts] [calls] [calls per start]
//
// 1. One start that is not counted (ICU data, the name data and other
//    once-per-process loads), then `starts` (default 100) services built from
//    data/sample/onomix.cfg and destroyed again, as a Java director
//    re-initialised on every configuration change does; each one serves
//    `calls per start` (default 0) mixed calls before it goes. Printed: the
//    resident size after the first start and after the last (each measured
//    once the service has gone), the growth in all and per start, the heap
//    in use, the threads of the process.
// 2. One more service, a warm-up of 10,000 mixed calls, then `calls` (default
//    1,000,000) mixed calls: createName of a full text, compare of two persons
//    under the default strategy, and search of the sample datalist (two lists,
//    so the workers run it) in turn. Printed every 100,000 calls: the growth
//    since the warm-up; at the end the growth over the first 400,000 calls
//    and over all of them.
//
// `starts` 0 measures a fresh process: the calls run on its first service.
// Goals: 100 starts grow the resident size by at most 1 MB, and 400,000 calls
// after them by at most 100 kB, as in a fresh process.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench_lists.h"
#include "service/scoring.h"

using namespace onomix;

namespace {

const size_t WarmUpCalls = 10000;
const size_t Report = 100000;
const size_t GoalCalls = 400000;

struct Texts {
    std::vector<std::wstring> fullNames;  // given name and surname, or an organisation
    std::vector<benchlists::Person> persons;
};

// Names of the corpus as the sample datalist holds them (it was generated
// from the same corpus), half of the persons misspelt.
Texts texts() {
    Texts t;
    onomix::namegen::Options options;
    options.count = 2000;
    options.seed = 77;
    options.orgPercent = 10;
    onomix::namegen::Generator generator(benchlists::corpus(), options);
    std::vector<std::string> r;
    for (size_t i = 0; i < options.count; ++i) {
        generator.next(r);
        if (r[1] == "P" && r.size() >= 6) {
            t.fullNames.push_back(toWstring(r[3] + " " + r[2]));
            t.persons.push_back(benchlists::Person{"", r[2], r[3], std::atoi(r[4].c_str()), std::atoi(r[5].c_str())});
        } else {
            t.fullNames.push_back(toWstring(r[2]));
        }
    }
    t.persons = benchlists::queries(t.persons, 1000, 5);
    return t;
}

size_t threadCount() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.compare(0, 8, "Threads:") == 0) return std::strtoul(line.c_str() + 8, nullptr, 10);
    return 0;
}

double kB(size_t after, size_t before) { return (double(after) - double(before)) / 1024.0; }
double MB(size_t bytes) { return double(bytes) / (1024.0 * 1024.0); }

// The i-th mixed call; its result goes into `sink` so nothing is left out.
void call(Scoring& s, const Texts& t, size_t i, long& sink) {
    const size_t k = i / 3;
    switch (i % 3) {
    case 0: {
        Name n = s.createName(t.fullNames[k % t.fullNames.size()]);
        sink += static_cast<long>(n.surname.size() + n.category);
        break;
    }
    case 1: {
        const benchlists::Person& a = t.persons[k % t.persons.size()];
        const benchlists::Person& b = t.persons[(k * 7 + 1) % t.persons.size()];
        const Name x = s.createName(toWstring(a.surname), toWstring(a.given), a.surnameCulture, a.givenCulture);
        const Name y = s.createName(toWstring(k % 2 ? b.surname : a.surname), toWstring(b.given), b.surnameCulture,
                                    b.givenCulture);
        CompareData r;
        s.compare(x, y, L"", false, r);
        sink += r.nameScore;
        break;
    }
    default: {
        const benchlists::Person& p = t.persons[(k * 13) % t.persons.size()];
        const Name q = s.createName(toWstring(p.surname), toWstring(p.given), -1, -1);
        SearchResults found;
        s.search(-1, q, {L"sample"}, L"", UNKNOWNSET, 10, -1, found);
        sink += static_cast<long>(found.matches.size());
    }
    }
}

}  // namespace

int main(int argc, char** argv) {
    const size_t starts = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 100;
    const size_t calls = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 1000000;
    const size_t callsPerStart = argc > 3 ? std::strtoul(argv[3], nullptr, 10) : 0;
    // The sample configuration names its files from the repository root.
    if (chdir(benchsupport::sourceDir().c_str()) != 0) {
        std::perror("chdir");
        return 1;
    }
    const wchar_t* const config = L"data/sample/onomix.cfg";
    const Texts t = texts();
    long sink = 0;

    std::printf("soak: %zu starts (%zu calls each), then %zu mixed calls (createName, compare, search)\n", starts,
                callsPerStart, calls);
    const size_t processStart = benchlists::residentBytes();
    if (starts > 0) {
        {
            Scoring first(config);
            for (size_t i = 0; i < callsPerStart; ++i) call(first, t, i, sink);
        }
        const size_t before = benchlists::residentBytes();
        const size_t threadsBefore = threadCount();
        const size_t heapBefore = benchsupport::heapInUse();
        std::printf("resident before any start %8.1f MB, after the first %8.1f MB\n", MB(processStart), MB(before));
        for (size_t n = 1; n <= starts; ++n) {
            {
                Scoring s(config);
                for (size_t i = 0; i < callsPerStart; ++i) call(s, t, n * callsPerStart + i, sink);
            }
            if (n % 25 == 0 || n == starts)
                std::printf("  after %5zu more starts: resident %8.1f MB, growth %9.1f kB\n", n,
                            MB(benchlists::residentBytes()), kB(benchlists::residentBytes(), before));
        }
        const size_t after = benchlists::residentBytes();
        // What the allocator counts as in use, the chunks its per-thread
        // caches hold included; the resident size adds the pages that
        // fragmentation keeps.
        std::printf("heap in use: growth %9.1f kB\n", kB(benchsupport::heapInUse(), heapBefore));
        std::printf("starts: growth %9.1f kB in all, %7.2f kB a start (goal: 1024 kB in all for 100); threads %zu -> "
                    "%zu\n",
                    kB(after, before), kB(after, before) / double(starts), threadsBefore, threadCount());
    }

    Scoring s(config);
    for (size_t i = 0; i < WarmUpCalls; ++i) call(s, t, i, sink);
    const size_t base = benchlists::residentBytes();
    size_t atGoal = 0;
    std::printf("calls: resident after %zu warm-up calls %8.1f MB\n", WarmUpCalls, MB(base));
    for (size_t i = 1; i <= calls; ++i) {
        call(s, t, WarmUpCalls + i, sink);
        if (i == GoalCalls) atGoal = benchlists::residentBytes();
        if (i % Report == 0 || i == calls)
            std::printf("  after %8zu calls: resident %8.1f MB, growth %9.1f kB\n", i, MB(benchlists::residentBytes()),
                        kB(benchlists::residentBytes(), base));
    }
    const size_t end = benchlists::residentBytes();
    if (atGoal) std::printf("calls: growth over %zu calls %9.1f kB (goal: 100 kB)\n", GoalCalls, kB(atGoal, base));
    std::printf("calls: growth over %zu calls %9.1f kB, %.3f bytes a call; threads %zu\n", calls, kB(end, base),
                calls ? (double(end) - double(base)) / double(calls) : 0.0, threadCount());
    if (sink == 42) std::printf(" \n");
    return 0;
}
