// Name-server traffic on loopback against the fake name server:
// - fetch exchanges per second over a server's pool of 1 and of 4
//   connections (1 and 4 calling threads): one small request, one small
//   reply each;
// - a search reply of 1,000 NAME elements: received (bytes per second of
//   the exchange), read into raw matches (parsing alone), and both
//   together. Goal: at least 50 MB/s for receiving and reading.

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "fakens.h"
#include "service/ExternalDatalist.h"
#include "service/searcher.h"

using namespace onomix;
using fakens::Action;
using fakens::FakeNameServer;

namespace {

const char* FETCH_REPLY =
    "<QSServerMessage protocol_version='3.2'>\n"
    "<NAME GN='JOHN' SN='SMITH' NAME='JOHN SMITH' NEC='P' CULTURE_SN='1' CULTURE_GN='1' NAME_ID='7' ALT_PARSE='N' "
    "IS_REG='N'/>\n"
    "</QSServerMessage>";

// A search reply as a server of a type-2 datalist writes it: `count` NAME
// elements with every attribute the library reads, some texts escaped.
std::string searchReply(int count) {
    std::string r = "<QSServerMessage protocol_version='3.2'>\n<REQUEST_ID value='42'/>\n";
    for (int i = 0; i < count; ++i) {
        const std::string n = std::to_string(i);
        if (i % 5 == 4)
            r += "<NAME GN='' SN='' NAME='ACME &amp; PARTNERS HOLDING " + n + "' NEC='O' CULTURE_SN='0' CULTURE_GN='0'";
        else
            r += "<NAME GN='JOHN PAUL' SN='O&apos;BRIEN-SMITH" + n + "' NAME='JOHN PAUL O&apos;BRIEN-SMITH" + n +
                 "' NEC='P' CULTURE_SN='1' CULTURE_GN='19'";
        r += " NAME_ID='id-" + n +
             "' NAME_CNT='3' FULL_NAME_SCORE='0.8734' GN_SCORE='0.91' SN_SCORE='0.8512'"
             " ALT_PARSE='N' IS_REG='Y'/>\n";
    }
    r += "</QSServerMessage>\n";
    return r;
}

// One fake server and one datalist per pool size, kept for the program's
// life so that connections stay open across iterations.
struct Served {
    explicit Served(int connections, const std::string& reply)
        : server({}, Action::reply(reply)), datalist(2, false, {serverRecord(server.port())}, connections) {}
    static Configuration::Datalist::Server serverRecord(unsigned short port) {
        Configuration::Datalist::Server s;
        s.host = L"127.0.0.1";
        s.port = port;
        s.add = true;
        return s;
    }
    FakeNameServer server;
    ExternalDatalist datalist;
};

Served& served(int connections, const std::string& reply) {
    static std::mutex lock;
    static std::map<std::pair<int, std::string>, std::unique_ptr<Served>> all;
    std::lock_guard<std::mutex> g(lock);
    auto& s = all[{connections, reply}];
    if (!s) s.reset(new Served(connections, reply));
    return *s;
}

// Every thread of the run fetches over the same pool of state.range(0)
// connections.
void BM_FetchExchange(benchmark::State& state) {
    Served& s = served(static_cast<int>(state.range(0)), FETCH_REPLY);
    std::vector<OriginalName> names;
    for (auto _ : state) {
        s.datalist.fetch("bench", "7", names);
        if (names.size() != 1) state.SkipWithError("unexpected reply");
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FetchExchange)->Arg(1)->Threads(1)->UseRealTime();
BENCHMARK(BM_FetchExchange)->Arg(4)->Threads(4)->UseRealTime();

const std::string& bigReply() {
    static const std::string r = searchReply(1000);
    return r;
}

// Request out, 1,000-NAME reply in: the bytes of the reply per second.
void BM_ReceiveSearchReply(benchmark::State& state) {
    Served& s = served(1, bigReply());
    ExternalDatalist::SearchRequest q;
    q.queryId = 42;
    q.surname = "SMITH";
    q.givenName = "JOHN";
    q.fullName = "JOHN SMITH";
    const std::string message = ExternalDatalist::searchMessage(q);
    std::string reply;
    for (auto _ : state) {
        if (s.datalist.servers[0]->exchange(message, reply) != 0) state.SkipWithError("exchange failed");
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bigReply().size() + 1));
}
BENCHMARK(BM_ReceiveSearchReply)->UseRealTime();

// Reading the reply alone: elements, attributes, unescaping, numbers.
void BM_ReadSearchReply(benchmark::State& state) {
    const std::string& text = bigReply();
    std::vector<MatchedName> matches;
    for (auto _ : state) {
        matches.clear();
        ServerReply r(text);
        readSearchMatches(r, "bench", 2, matches);
        benchmark::DoNotOptimize(matches.data());
    }
    if (matches.size() != 1000) state.SkipWithError("unexpected reading");
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ReadSearchReply);

// Both, as a searcher does it: what a search of one server costs beyond the
// server's own work.
void BM_ReceiveAndReadSearchReply(benchmark::State& state) {
    Served& s = served(1, bigReply());
    const CompParmsOverrides none;
    for (auto _ : state) {
        ExternalSearcher searcher(s.datalist.servers[0].get(), 2, 42, "bench", none, 0.97, BOTHSET, 1000, 50,
                                  PERSONALSET, "SMITH", "JOHN", "JOHN SMITH", 1, 1, 0, "Smith", "John", NOSCRIPT);
        searcher.search();
        if (searcher.results.size() != 1000) state.SkipWithError(searcher.error.c_str());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bigReply().size() + 1));
}
BENCHMARK(BM_ReceiveAndReadSearchReply)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
