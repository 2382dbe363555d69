// Name store: storing 1,000,000 packed person names with their ids.
// Reports adds per second and the memory one stored name costs: the bytes of
// its records plus its 28-byte location record ("record_bytes_per_name"),
// the arena capacity reserved per name ("reserved_bytes_per_name") and the
// heap growth per name as the allocator sees it, id map included
// ("heap_bytes_per_name"), and the heap allocations per add
// ("allocations_per_name"; the id map's vectors grow now and then, nothing
// else allocates).

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "engine/NameInfo.h"
#include "engine/PackedName.h"
#include "index/NameList.h"
#include "index/StorageStats.h"
#include "support/packed_names.h"

#include "bench_support.h"

using namespace onomix::questor;
using benchsupport::heapInUse;

namespace {
std::atomic<unsigned long> allocations(0);
}

void* operator new(size_t n) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}

// The replacement new above takes its memory from malloc, so free is the
// matching release; the compiler cannot see that pairing.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }

void operator delete(void* p, size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

const size_t NameCount = 1000000;

// A few hundred distinct person names of typical lengths, cycled through.
std::vector<PackedName> samplePersons() {
    const char* given[] = {"JOHN", "MARY ANN",  "MUHAMMAD", "LI",    "JOSE LUIS",    "ANNA", "WOLFGANG", "SIOBHAN",
                           "YUKI", "OLUWASEUN", "PIERRE",   "ELENA", "RAJESH KUMAR", "KIM",  "FATIMA",   "IVAN"};
    const char* family[] = {"SMITH",    "VAN DYKE", "AL RASHID",  "WANG",    "GARCIA LOPEZ", "MUELLER", "O NEIL",
                            "NGUYEN",   "TANAKA",   "ADEBAYO",    "DUBOIS",  "PETROVA",      "SHARMA",  "PARK",
                            "HOSSEINI", "KOWALSKI", "DE LA CRUZ", "JOHNSON", "ROSSI",        "SILVA"};
    std::vector<PackedName> names;
    for (const char* g : given)
        for (const char* s : family) {
            NameInfo info;
            info.category = 1;
            info.gn = packtest::plainField(1, 0, g);
            info.sn = packtest::plainField(2, 0, s);
            info.name.fieldType = 3;
            info.name.numTokens = info.gn.numTokens + info.sn.numTokens;
            PackedName p;
            p.pack(info);
            names.push_back(p);
        }
    return names;
}

void BM_NameStoreAdd(benchmark::State& state) {
    const std::vector<PackedName> names = samplePersons();
    std::vector<std::string> ids(NameCount);
    char buf[32];
    for (size_t i = 0; i < NameCount; ++i) {
        std::snprintf(buf, sizeof buf, "ID%08zu", i);
        ids[i] = buf;
    }

    double heapPerName = 0, recordPerName = 0, reservedPerName = 0, allocationsPerName = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const size_t heapBefore = heapInUse();
        StorageStats* stats = new StorageStats;
        NameList* list = new NameList(*stats, true);
        const unsigned long allocationsBefore = allocations.load();
        state.ResumeTiming();

        for (size_t i = 0; i < NameCount; ++i)
            list->add(&names[i % names.size()], nullptr, ids[i], 0, false, std::string(), std::string(), false);

        state.PauseTiming();
        allocationsPerName = double(allocations.load() - allocationsBefore) / NameCount;
        benchmark::DoNotOptimize(list->size());
        heapPerName = double(heapInUse() - heapBefore) / NameCount;
        unsigned long records = 0, reserved = 0;
        for (StorageType t : {origName, origId, qsName, regName, location}) {
            records += stats->activeBytes(t);
            reserved += stats->allocatedBytes(t);
        }
        recordPerName = double(records) / NameCount;
        reservedPerName = double(reserved) / NameCount;
        delete list;
        delete stats;
        state.ResumeTiming();
    }
    state.counters["adds_per_second"] =
        benchmark::Counter(double(NameCount) * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["record_bytes_per_name"] = recordPerName;
    state.counters["reserved_bytes_per_name"] = reservedPerName;
    state.counters["heap_bytes_per_name"] = heapPerName;
    state.counters["allocations_per_name"] = allocationsPerName;
}

}  // namespace

BENCHMARK(BM_NameStoreAdd)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

BENCHMARK_MAIN();
