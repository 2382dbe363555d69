// Search fan-out through the scoring service (IScoring::search, explicit
// overrides, threshold 80, no maximum).
//
// BM_OneListInline: 1,000,000 generator persons in one embedded list, so a
//   search is one searcher on the calling thread; 1,000 queries drawn from
//   the list (half misspelt): p50_ms, p95_ms, mean_ms.
// BM_FourListsFourWorkers: the same names split over four lists of one
//   datalist, four workers started: the same queries and figures, and
//   speedup (the inline mean over this mean; goal 2.5 on four or more cores).
// BM_Merge: the merge alone of 10,000 raw matches from 10 searchers (1,000
//   each; every id found by two of them, so half are duplicates):
//   MatchedNameSet::merge, ms per merge (goal under 5 ms).
// BM_Throughput/threads: searches a second of 1 or 8 calling threads at once
//   over the one-list datalist (each search one searcher on its own calling
//   thread; 2,000 searches a thread after one warm-up pass over the queries):
//   searches_per_second, and for 8 the ratio to 1 (goal 6).
//
// BM_ThreeServers: one datalist on 3 fake name servers (loopback), each
//   answering every search with 100 matches (half of them the same ids as
//   another server's): 1,000 searches, p50_ms, p95_ms, mean_ms, merged
//   matches per search; 4 workers in the process.
// BM_QueryValidation/threads: the query's validation alone (what every
//   search does on its calling thread before any list is searched: the
//   transliteration of its texts under the service's transliterator lock),
//   on 1 or 8 threads: validations_per_second.
//
// ONOMIX_FANOUT_PERSONS shrinks the lists for a quick run. The machine's
// other load shows in every figure.

#include <benchmark/benchmark.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench_lists.h"
#include "fakens.h"
#include "service/EmbeddedDatalist.h"
#include "service/ExternalDatalist.h"
#include "service/iscoring.h"

using namespace onomix;
using benchlists::msSince;

namespace {

const int Threshold = 80;

struct Fixture {
    std::unique_ptr<IScoring> service;
    std::vector<Name> queries;
    double inlineMeanMs = 0;
    double oneThreadRate = 0;
};

Fixture& fixture() {
    static Fixture* f = [] {
        Fixture* x = new Fixture;
        x->service.reset(new IScoring(benchlists::sampleAnalysis()));
        const size_t count = benchlists::envCount("ONOMIX_FANOUT_PERSONS", 1000000);
        onomix::namegen::Options options;
        options.count = count;
        options.seed = 3;
        options.orgPercent = 0;
        onomix::namegen::Generator generator(benchlists::corpus(), options);
        EmbeddedDatalist* one = new EmbeddedDatalist(0, true);
        EmbeddedDatalist* four = new EmbeddedDatalist(0, true);
        one->addList();
        for (int i = 0; i < 4; ++i) four->addList();
        std::vector<benchlists::Person> persons;
        std::vector<std::string> r;
        for (size_t i = 0; i < count; ++i) {
            generator.next(r);
            questor::Name n;
            n.sn = r[2];
            n.gn = r[3];
            n.snCulture = std::atoi(r[4].c_str());
            n.gnCulture = std::atoi(r[5].c_str());
            n.category = 1;
            const std::string id = std::to_string(i);
            one->lists[0]->list.add(n, id, 0, false);
            four->lists[i % 4]->list.add(n, id, 0, false);
            persons.push_back(benchlists::Person{id, n.sn, n.gn, n.snCulture, n.gnCulture});
        }
        x->service->catalog.add(L"one", std::unique_ptr<Datalist>(one));
        x->service->catalog.add(L"four", std::unique_ptr<Datalist>(four));
        for (const benchlists::Person& p : benchlists::queries(persons, 1000, 91))
            x->queries.push_back(
                x->service->createName(toWstring(p.surname), toWstring(p.given), p.surnameCulture, p.givenCulture));
        return x;
    }();
    return *f;
}

size_t searchOnce(IScoring& s, const std::wstring& datalist, const Name& q) {
    SearchResults r;
    // No cut: one list and four lists then return the same matches (a list's
    // own cut of 100 would make them differ).
    s.search(1, q, {datalist}, CompParmsOverrides(), BOTHSET, 1000000, Threshold, r);
    return r.matches.size();
}

double timeAll(benchmark::State& state, const std::wstring& datalist) {
    Fixture& f = fixture();
    std::vector<double> ms;
    size_t matches = 0;
    for (auto _ : state) {
        ms.clear();
        double total = 0;
        for (const Name& q : f.queries) {
            const auto t0 = std::chrono::steady_clock::now();
            matches += searchOnce(*f.service, datalist, q);
            ms.push_back(msSince(t0));
            total += ms.back();
        }
        state.SetIterationTime(total / 1000.0);
    }
    double mean = 0;
    for (double v : ms) mean += v;
    mean /= double(ms.size());
    state.counters["p50_ms"] = benchsupport::percentile(ms, 0.5);
    state.counters["p95_ms"] = benchsupport::percentile(ms, 0.95);
    state.counters["mean_ms"] = mean;
    state.counters["matches_per_query"] = double(matches) / double(f.queries.size());
    return mean;
}

void BM_OneListInline(benchmark::State& state) { fixture().inlineMeanMs = timeAll(state, L"one"); }

void BM_FourListsFourWorkers(benchmark::State& state) {
    Fixture& f = fixture();
    if (IScoring::runningWorkers() < 4) IScoring::startWorkers(4 - IScoring::runningWorkers());
    const double mean = timeAll(state, L"four");
    if (f.inlineMeanMs > 0) state.counters["speedup"] = f.inlineMeanMs / mean;
}

void BM_Merge(benchmark::State& state) {
    std::vector<MatchedName> raw;
    onomix::namegen::Random random(5);
    for (int searcher = 0; searcher < 10; ++searcher)
        for (int i = 0; i < 1000; ++i) {
            MatchedName m;
            const int id = (searcher / 2) * 1000 + i;  // two searchers find each id
            m.nameId = std::to_string(id);
            m.datalist = "dl";
            m.category = "P";
            m.surname = "SURNAME" + std::to_string(id % 997);
            m.givenName = "GIVEN" + std::to_string(id % 13);
            m.score = 70 + static_cast<int>(random.below(31));
            raw.push_back(m);
        }
    size_t kept = 0;
    for (auto _ : state) {
        std::vector<MatchedName> v = raw;
        const auto t0 = std::chrono::steady_clock::now();
        MatchedNameSet::merge(v);
        state.SetIterationTime(msSince(t0) / 1000.0);
        kept = v.size();
    }
    state.counters["raw_matches"] = double(raw.size());
    state.counters["kept"] = double(kept);
}

void BM_Throughput(benchmark::State& state) {
    Fixture& f = fixture();
    const int threads = static_cast<int>(state.range(0));
    const size_t perThread = 2000;
    double rate = 0;
    // Every query once before the first timed run, so that neither run
    // pays for the first touch of the list's pages.
    static bool warmed = false;
    if (!warmed) {
        for (const Name& q : f.queries) searchOnce(*f.service, L"one", q);
        warmed = true;
    }
    for (auto _ : state) {
        std::atomic<size_t> done{0};
        const auto t0 = std::chrono::steady_clock::now();
        std::vector<std::thread> callers;
        for (int t = 0; t < threads; ++t)
            callers.emplace_back([&, t] {
                for (size_t i = 0; i < perThread; ++i) {
                    searchOnce(*f.service, L"one", f.queries[(t * 97 + i) % f.queries.size()]);
                    ++done;
                }
            });
        for (std::thread& c : callers) c.join();
        const double seconds = msSince(t0) / 1000.0;
        state.SetIterationTime(seconds);
        rate = double(done) / seconds;
    }
    state.counters["searches_per_second"] = rate;
    if (threads == 1) f.oneThreadRate = rate;
    if (threads > 1 && f.oneThreadRate > 0) state.counters["ratio_to_one_thread"] = rate / f.oneThreadRate;
}

// A search reply of 100 persons, ids first to first + 99.
std::string serverReply(int first) {
    std::string r = "<QSServerMessage protocol_version='3.2'>\n<REQUEST_ID value='{request_id}'/>\n";
    for (int i = 0; i < 100; ++i) {
        const std::string id = std::to_string(first + i);
        r += "<NAME GN='JOHN" + id + "' SN='SMITH' NEC='P' CULTURE_SN='1' CULTURE_GN='1' NAME_ID='" + id +
             "' FULL_NAME_SCORE='0." + std::to_string(80 + i % 20) + "' GN_SCORE='0.9' SN_SCORE='0.95' " +
             "ALT_PARSE='N' IS_REG='N' NAME_CNT='1'/>\n";
    }
    return r + "</QSServerMessage>";
}

void BM_ThreeServers(benchmark::State& state) {
    Fixture& f = fixture();
    if (IScoring::runningWorkers() < 4) IScoring::startWorkers(4 - IScoring::runningWorkers());
    std::vector<std::unique_ptr<fakens::FakeNameServer>> servers;
    Configuration::Datalist record;
    record.type = 2;
    for (int i = 0; i < 3; ++i) {
        servers.emplace_back(new fakens::FakeNameServer({}, fakens::Action::reply(serverReply(i * 50))));
        Configuration::Datalist::Server s;
        s.host = L"127.0.0.1";
        s.port = servers.back()->port();
        record.servers.push_back(s);
    }
    ExternalDatalist::create(L"servers", record, *f.service);
    std::vector<double> ms;
    size_t matches = 0;
    for (auto _ : state) {
        ms.clear();
        double total = 0;
        for (const Name& q : f.queries) {
            const auto t0 = std::chrono::steady_clock::now();
            matches += searchOnce(*f.service, L"servers", q);
            ms.push_back(msSince(t0));
            total += ms.back();
        }
        state.SetIterationTime(total / 1000.0);
    }
    double mean = 0;
    for (double v : ms) mean += v;
    state.counters["p50_ms"] = benchsupport::percentile(ms, 0.5);
    state.counters["p95_ms"] = benchsupport::percentile(ms, 0.95);
    state.counters["mean_ms"] = mean / double(ms.size());
    state.counters["matches_per_search"] = double(matches) / double(ms.size());
    for (auto& s : servers) s->stop();
}

void BM_QueryValidation(benchmark::State& state) {
    Fixture& f = fixture();
    const int threads = static_cast<int>(state.range(0));
    const size_t perThread = 2000;
    double rate = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        std::vector<std::thread> callers;
        for (int t = 0; t < threads; ++t)
            callers.emplace_back([&, t] {
                for (size_t i = 0; i < perThread; ++i) {
                    Name q = f.queries[(t * 97 + i) % f.queries.size()];
                    f.service->validateName(q, -1, -1);
                }
            });
        for (std::thread& c : callers) c.join();
        const double seconds = msSince(t0) / 1000.0;
        state.SetIterationTime(seconds);
        rate = double(perThread * threads) / seconds;
    }
    state.counters["validations_per_second"] = rate;
}

}  // namespace

BENCHMARK(BM_OneListInline)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FourListsFourWorkers)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Merge)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Throughput)->Arg(1)->Arg(8)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ThreeServers)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QueryValidation)->Arg(1)->Arg(8)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
