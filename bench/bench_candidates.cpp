// Candidate indexes: 1,000,000 person names in a PnBitmapList and 200,000
// organisation names in an OnBitmapList, drawn from the name corpus
// (data/names) by the corpus generator, with the sample variant groups of
// data/sample loaded.
//
// BM_IndexPersons / BM_IndexOrganisations: building the index once.
//   names_per_second, index_bytes_per_name (keys and filings as the storage
//   statistics count them), reserved_bytes_per_name (key-vector and id-vector
//   capacity counted there), heap_bytes_per_name (heap growth as the
//   allocator sees it, maps included), distinct_keys.
// BM_SearchPersons / BM_SearchOrganisations: candidate searches with the
//   default comparison parameters of the name's culture; half the queries
//   are stored names, half carry a one-letter typo. items_per_second is
//   searches per second per thread; candidates_per_query the mean number of
//   candidate ids returned (repeats included, as the index returns them).
// BM_Intersect/list:N/form:F: the intersection step of the person index
//   alone, on the given-name and surname ids the person queries find in a
//   list of the first N persons (100,000 or 1,000,000); form 1 marks the
//   smaller side in a bitset over the locations, form 2 merges the sorted
//   sides (the index chooses form 1 for ids of one list). Time per query.
// BM_WriterWaitUnderSearches/R: R threads search the person index without
//   pause while one writer adds and removes names; writer_wait_ms_mean /
//   _p50 / _p99 / _max is the time an add or remove spends in the lock queue
//   (its latency minus the same operation's time on an idle index), and
//   searches_per_second the readers' rate meanwhile.
//
// Until the engine's parser exists the packed names come from hand-made
// parse records: the text is folded to the person alphabet (A to Z) or the
// organisation alphabet, and every word is one stem.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/CompParms.h"
#include "engine/NameInfo.h"
#include "engine/PackedName.h"
#include "engine/Variants.h"
#include "engine/qsMisc.h"
#include "index/OnBitmapList.h"
#include "index/PnBitmapList.h"
#include "index/StorageStats.h"
#include "namegen/namegen.h"
#include "support/packed_names.h"

#include "bench_support.h"
#include "engine/NameScorer.h"

using namespace onomix::questor;
namespace namegen = onomix::namegen;
using benchsupport::dataDir;
using benchsupport::generate;
using benchsupport::heapInUse;
using benchsupport::percentile;
using onomix::questor::prepareFieldSearch;

namespace {

const size_t PersonCount = 1000000;
const size_t OrganisationCount = 200000;
const size_t QueryCount = 2000;

// Keeps the characters the alphabet holds, turns everything else into a
// blank and leaves single blanks between words.
std::string fold(const std::string& text, bool organisation) {
    std::string out;
    for (char c : text) {
        const bool keep = organisation ? (c != ' ' && std::string(OnTokenCharSet).find(c) != std::string::npos)
                                       : (c >= 'A' && c <= 'Z');
        if (keep)
            out += c;
        else if (!out.empty() && out.back() != ' ')
            out += ' ';
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

// At most as many tokens as the parser keeps; words beyond them stay in the
// text only.
NameFieldInfo field(int type, const std::string& text, int culture) {
    NameFieldInfo f = packtest::plainField(type, culture, text);
    if (f.tokens.size() > MaxFieldTokens) {
        f.tokens.resize(MaxFieldTokens);
        f.numTokens = f.numStems = f.numCompTokens = MaxFieldTokens;
        f.compTextEnd = f.tokens.back().textEnd;
    }
    return f;
}

PackedName packPerson(const std::string& gn, const std::string& sn, int culture) {
    NameInfo info;
    info.category = 1;
    info.gn = field(1, gn, culture);
    info.sn = field(2, sn, culture);
    info.name.fieldType = 3;
    info.name.culture = culture;
    info.name.numTokens = info.gn.numTokens + info.sn.numTokens;
    info.name.numStems = info.name.numTokens;
    info.name.compTextEnd = info.sn.compTextEnd;
    PackedName p;
    p.pack(info);
    return p;
}

PackedName packOrganisation(const std::string& text, int culture) {
    NameInfo info;
    info.category = 2;
    info.gn = field(3, text, culture);
    info.name = info.gn;
    info.name.tokens.clear();
    PackedName p;
    p.pack(info);
    return p;
}

// One letter dropped from a word longer than three letters, if there is one.
std::string typo(const std::string& text, namegen::Random& random) {
    std::vector<size_t> candidates;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(' ', start);
        if (end == std::string::npos) end = text.size();
        if (end - start > 3) candidates.push_back(start + 1 + random.below(end - start - 1));
        start = end + 1;
    }
    if (candidates.empty()) return text;
    std::string out = text;
    out.erase(candidates[random.below(candidates.size())], 1);
    return out;
}

struct Entry {
    std::string gn, sn;  // an organisation's text stands in gn
    int culture;
};

struct Corpus {
    Variants variants;
    std::vector<Entry> persons, organisations;
    std::vector<PackedName> packedPersons, packedOrganisations;
    std::vector<Entry> personQueries, organisationQueries;
    std::vector<PackedName> packedPersonQueries, packedOrganisationQueries;
};

// A corpus record with its texts folded to the index alphabets; none when a
// folded field it needs is empty.
bool toEntry(const std::vector<std::string>& record, Entry& e) {
    if (record[1] == "O") {
        e.gn = fold(record[2], true);
        e.culture = 0;
    } else {
        e.sn = fold(record[2], false);
        e.gn = fold(record[3], false);
        e.culture = std::atoi(record[4].c_str());
    }
    return !e.gn.empty() && (record[1] == "O" || !e.sn.empty());
}

Corpus* loadCorpus() {
    Corpus* c = new Corpus;
    const std::string sample = dataDir("ONOMIX_SAMPLE_DIR", "/data/sample");
    c->variants.load(sample + "/given_names.txt", 1);
    c->variants.load(sample + "/surnames.txt", 2);
    c->variants.load(sample + "/organisations.txt", 3);
    const namegen::Corpus names = namegen::Corpus::load(dataDir("ONOMIX_NAMES_DIR", "/data/names"));
    generate(names, 0, PersonCount, 7, c->persons, toEntry);
    generate(names, 100, OrganisationCount, 11, c->organisations, toEntry);
    for (const Entry& e : c->persons) c->packedPersons.push_back(packPerson(e.gn, e.sn, e.culture));
    for (const Entry& e : c->organisations) c->packedOrganisations.push_back(packOrganisation(e.gn, e.culture));

    namegen::Random random(2024);
    for (size_t i = 0; i < QueryCount; ++i) {
        Entry p = c->persons[random.below(c->persons.size())];
        if (i % 2) {
            if (random.below(2))
                p.gn = typo(p.gn, random);
            else
                p.sn = typo(p.sn, random);
        }
        c->personQueries.push_back(p);
        c->packedPersonQueries.push_back(packPerson(p.gn, p.sn, p.culture));
        Entry o = c->organisations[random.below(c->organisations.size())];
        if (i % 2) o.gn = typo(o.gn, random);
        c->organisationQueries.push_back(o);
        c->packedOrganisationQueries.push_back(packOrganisation(o.gn, o.culture));
    }
    return c;
}

// Built once, by whichever benchmark thread comes first.
Corpus& corpus() {
    static Corpus* c = loadCorpus();
    return *c;
}

struct Built {
    StorageStats stats;
    std::unique_ptr<BitmapNameList> index;
    double seconds = 0;
    size_t heapBytes = 0;
};

Built* buildPersons() {
    Corpus& c = corpus();
    Built* b = new Built;
    const size_t heapBefore = heapInUse();
    const auto start = std::chrono::steady_clock::now();
    b->index.reset(new PnBitmapList(&c.variants, true, true, b->stats, pnIndexKey, pnIndexId));
    for (size_t i = 0; i < c.packedPersons.size(); ++i)
        b->index->add(c.packedPersons[i], PackedName(), false, static_cast<unsigned>(i));
    b->seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    b->heapBytes = heapInUse() - heapBefore;
    return b;
}

Built& persons() {
    static Built* b = buildPersons();
    return *b;
}

Built* buildOrganisations() {
    Corpus& c = corpus();
    Built* b = new Built;
    const size_t heapBefore = heapInUse();
    const auto start = std::chrono::steady_clock::now();
    b->index.reset(new OnBitmapList(&c.variants, true, b->stats, onIndexKey, onIndexId));
    for (size_t i = 0; i < c.packedOrganisations.size(); ++i)
        b->index->add(c.packedOrganisations[i], PackedName(), false, static_cast<unsigned>(i));
    b->seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    b->heapBytes = heapInUse() - heapBefore;
    return b;
}

Built& organisations() {
    static Built* b = buildOrganisations();
    return *b;
}

void reportBuild(benchmark::State& state, Built& b, size_t count, StorageType keyType, StorageType idType,
                 size_t distinctKeys) {
    for (auto _ : state) state.SetIterationTime(b.seconds);
    state.counters["names_per_second"] = double(count) / b.seconds;
    state.counters["index_bytes_per_name"] =
        double(b.stats.activeBytes(keyType) + b.stats.activeBytes(idType)) / double(count);
    state.counters["reserved_bytes_per_name"] =
        double(b.stats.allocatedBytes(keyType) + b.stats.allocatedBytes(idType)) / double(count);
    state.counters["heap_bytes_per_name"] = double(b.heapBytes) / double(count);
    state.counters["distinct_keys"] = double(distinctKeys);
}

void BM_IndexPersons(benchmark::State& state) {
    Built& b = persons();
    const PnBitmapList& pn = static_cast<const PnBitmapList&>(*b.index);
    reportBuild(state, b, PersonCount, pnIndexKey, pnIndexId,
                pn.givenNames().stemKeys().size() + pn.surnames().stemKeys().size() +
                    pn.givenNames().compressedKeys().size() + pn.surnames().compressedKeys().size());
}

void BM_IndexOrganisations(benchmark::State& state) {
    Built& b = organisations();
    const OnBitmapList& on = static_cast<const OnBitmapList&>(*b.index);
    reportBuild(state, b, OrganisationCount, onIndexKey, onIndexId,
                on.names().stemKeys().size() + on.names().compressedKeys().size());
}

void preparePerson(BitmapSearch& s, int culture) {
    const CompParms gn(culture, 1), sn(culture, 2);
    prepareFieldSearch(s.fields[0], gn);
    prepareFieldSearch(s.fields[1], sn);
    prepareFieldSearch(s.fields[2], gn);
    prepareFieldSearch(s.fields[3], sn);
    s.ids.clear();
}

void prepareOrganisation(BitmapSearch& s) {
    const CompParms on(0, 3);
    for (BitmapFieldSearch& f : s.fields) prepareFieldSearch(f, on);
    s.ids.clear();
}

void BM_SearchPersons(benchmark::State& state) {
    Corpus& c = corpus();
    BitmapNameList& index = *persons().index;
    BitmapSearch s;
    size_t q = static_cast<size_t>(state.thread_index()) * 97, candidates = 0, searches = 0;
    const PackedName none;
    for (auto _ : state) {
        const size_t i = q++ % QueryCount;
        preparePerson(s, c.personQueries[i].culture);
        index.search(c.packedPersonQueries[i], none, false, s);
        candidates += s.ids.size();
        ++searches;
    }
    state.SetItemsProcessed(static_cast<int64_t>(searches));
    state.counters["candidates_per_query"] =
        benchmark::Counter(double(candidates) / double(searches), benchmark::Counter::kAvgThreads);
}

void BM_SearchOrganisations(benchmark::State& state) {
    Corpus& c = corpus();
    BitmapNameList& index = *organisations().index;
    BitmapSearch s;
    size_t q = static_cast<size_t>(state.thread_index()) * 97, candidates = 0, searches = 0;
    const PackedName none;
    for (auto _ : state) {
        const size_t i = q++ % QueryCount;
        prepareOrganisation(s);
        index.search(c.packedOrganisationQueries[i], none, false, s);
        candidates += s.ids.size();
        ++searches;
    }
    state.SetItemsProcessed(static_cast<int64_t>(searches));
    state.counters["candidates_per_query"] =
        benchmark::Counter(double(candidates) / double(searches), benchmark::Counter::kAvgThreads);
}

// The two sides' ids of every person query over the first n persons.
struct SideIds {
    std::vector<std::vector<uint32_t>> gn, sn;
};

SideIds* collectSides(size_t n) {
    Corpus& c = corpus();
    StorageStats stats;
    std::unique_ptr<PnBitmapList> small;
    const PnBitmapList* index = &static_cast<const PnBitmapList&>(*persons().index);
    if (n < c.packedPersons.size()) {
        small.reset(new PnBitmapList(&c.variants, true, true, stats, pnIndexKey, pnIndexId));
        for (size_t i = 0; i < n; ++i) small->add(c.packedPersons[i], PackedName(), false, static_cast<unsigned>(i));
        index = small.get();
    }
    SideIds* sides = new SideIds;
    BitmapSearch s;
    for (size_t i = 0; i < QueryCount; ++i) {
        preparePerson(s, c.personQueries[i].culture);
        index->givenNames().addSearchKeys(c.packedPersonQueries[i], s.fields[0]);
        index->surnames().addSearchKeys(c.packedPersonQueries[i], s.fields[1]);
        index->givenNames().getMatches(s.fields[0]);
        index->surnames().getMatches(s.fields[1]);
        sides->gn.push_back(s.fields[0].ids);
        sides->sn.push_back(s.fields[1].ids);
    }
    return sides;
}

void BM_Intersect(benchmark::State& state) {
    static SideIds* small = collectSides(100000);
    static SideIds* large = collectSides(PersonCount);
    const SideIds& sides = state.range(0) == 100000 ? *small : *large;
    const PnBitmapList::IntersectForm form =
        state.range(1) == 1 ? PnBitmapList::IntersectBitset : PnBitmapList::IntersectMerge;
    BitmapSearch s;
    size_t q = 0, ids = 0;
    for (auto _ : state) {
        const size_t i = q++ % QueryCount;
        s.fields[0].ids = sides.gn[i];
        s.fields[1].ids = sides.sn[i];
        s.ids.clear();
        ids += sides.gn[i].size() + sides.sn[i].size();
        const auto t0 = std::chrono::steady_clock::now();
        PnBitmapList::intersect(s, form);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    state.counters["side_ids_per_query"] = double(ids) / double(q);
}

// Latency of each writer operation: an add and the remove of the same name,
// under a fresh id beyond the stored ones.
std::vector<double> writerLatencies(BitmapNameList& index, const Corpus& c, size_t operations, unsigned firstId) {
    std::vector<double> ms;
    const PackedName none;
    for (size_t k = 0; k < operations; ++k) {
        const PackedName& name = c.packedPersonQueries[k % QueryCount];
        const unsigned id = firstId + static_cast<unsigned>(k);
        auto t0 = std::chrono::steady_clock::now();
        index.add(name, none, false, id);
        auto t1 = std::chrono::steady_clock::now();
        index.remove(id, name, none, false);
        auto t2 = std::chrono::steady_clock::now();
        ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        ms.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return ms;
}

void BM_WriterWaitUnderSearches(benchmark::State& state) {
    Corpus& c = corpus();
    BitmapNameList& index = *persons().index;
    const unsigned readers = static_cast<unsigned>(state.range(0));
    const size_t operations = 100;
    const unsigned firstId = 5000000;

    // The same operations on the idle index give the work itself.
    const std::vector<double> idle = writerLatencies(index, c, operations, firstId);
    double idleMean = 0;
    for (double v : idle) idleMean += v;
    idleMean /= double(idle.size());

    std::vector<double> waits;
    double searchRate = 0;
    for (auto _ : state) {
        std::atomic<bool> stop(false);
        std::atomic<uint64_t> searches(0);
        std::vector<std::thread> threads;
        for (unsigned r = 0; r < readers; ++r) {
            threads.emplace_back([&, r] {
                BitmapSearch s;
                const PackedName none;
                for (size_t q = r * 131; !stop; ++q) {
                    const size_t i = q % QueryCount;
                    preparePerson(s, c.personQueries[i].culture);
                    index.search(c.packedPersonQueries[i], none, false, s);
                    ++searches;
                }
            });
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const auto start = std::chrono::steady_clock::now();
        const uint64_t searchesBefore = searches.load();
        const std::vector<double> busy = writerLatencies(index, c, operations, firstId);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        searchRate = double(searches.load() - searchesBefore) / seconds;
        stop = true;
        for (std::thread& t : threads) t.join();
        waits.clear();
        for (double v : busy) waits.push_back(std::max(0.0, v - idleMean));
    }
    double mean = 0;
    for (double v : waits) mean += v;
    mean /= double(waits.size());
    state.counters["writer_work_ms_idle"] = idleMean;
    state.counters["writer_wait_ms_mean"] = mean;
    state.counters["writer_wait_ms_p50"] = percentile(waits, 0.5);
    state.counters["writer_wait_ms_p99"] = percentile(waits, 0.99);
    state.counters["writer_wait_ms_max"] = percentile(waits, 1.0);
    state.counters["searches_per_second"] = searchRate;
}

}  // namespace

BENCHMARK(BM_IndexPersons)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_IndexOrganisations)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_SearchPersons)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_SearchPersons)->Unit(benchmark::kMicrosecond)->UseRealTime()->Threads(4);
BENCHMARK(BM_SearchOrganisations)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_SearchOrganisations)->Unit(benchmark::kMicrosecond)->UseRealTime()->Threads(4);
BENCHMARK(BM_Intersect)
    ->ArgNames({"list", "form"})
    ->Args({100000, 1})
    ->Args({100000, 2})
    ->Args({1000000, 1})
    ->Args({1000000, 2})
    ->Unit(benchmark::kMicrosecond)
    ->UseManualTime();
BENCHMARK(BM_WriterWaitUnderSearches)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

BENCHMARK_MAIN();
