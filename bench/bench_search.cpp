// List search over a large embedded list: 1,000,000 person names and 200,000
// organisation names drawn from the name corpus (data/names) by the corpus
// generator, added through SearchList::add (packed by the engine parser, with
// the sample reference data of data/sample loaded), in one list.
//
// BM_LoadList: the adds, once.
//   names_per_second; rss_bytes_per_name (growth of the resident set over the
//   adds), rss_bytes_per_person and rss_bytes_per_organisation (over the
//   persons' adds, then the organisations'); store_bytes_per_name and
//   index_bytes_per_name (live records as
//   the storage statistics count them); reserved_bytes_per_name (everything
//   the statistics count as allocated); initials_per_organisation and
//   abbreviations_per_organisation (the organisation index's initials
//   filings and stored abbreviation words, per organisation).
// BM_SearchPersons / BM_SearchOrganisations: 1,000 queries each, one thread,
//   each timed alone through Searcher::search with a fresh match list, as the
//   scoring service calls it. Half the queries are stored names, half carry
//   one misspelling (a letter dropped, doubled, swapped with the next or
//   replaced) in a word of four letters or more. Name thresholds 0.8, no
//   cut (maxResults 1,000,000). p50_ms, p95_ms, p99_ms, mean_ms: latency;
//   candidates_per_query: distinct live candidates scored; matches_per_query;
//   index_mean_ms, index_p50_ms, index_ids_per_query: the candidate step alone
//   (the index search of the packed query, ids with repeats). Persons also:
//   crossed_candidates_per_query (candidates only the crossed lookup
//   retrieved); readings_index_mean_ms, the candidate step as the searcher
//   takes it, the person index searched for the query and for its crossed
//   reading (given name and surname exchanged) at once, and
//   crossed_index_ids_per_query, the crossed reading's ids;
//   aligned_candidates_per_query (candidates only the aligned lookup
//   retrieved: two words of the query, one of them close, in whichever
//   field).
//   Both print on standard error the kinds of their slowest queries (the
//   words of each field, stored or misspelt): the ten slowest, each with the
//   candidates each lookup brought and its matches (with
//   ONOMIX_SEARCH_SHOW_NAMES=1 also the query's text), and how the slowest
//   5% divide among kinds beside the count of each kind in all.
//   ONOMIX_SEARCH_TIMES_FILE=path also writes each query's time (the least
//   of several runs) with its kind and text, one a line (writeQueryTimes).
// BM_SearchPersonsThreads/threads:N: the person queries on N threads at once,
//   each with a searcher of its own over the one list; items_per_second is
//   queries per second over all threads (8 threads against 1: the scaling).
// BM_BruteForcePersons / BM_BruteForceOrganisations / BM_BruteForceCrossedPersons
//   (the person queries with given name and surname exchanged, which the
//   search finds through its crossed lookup) / BM_BruteForceAlignedPersons
//   (the person queries of three words or more with one word in the other
//   field: the last given name put before the surname, or else the first
//   surname word after the given names, which the search finds through its
//   aligned lookup; the others as they are): a random subset of the
//   same queries (ONOMIX_BRUTE_QUERIES, default 60) answered twice: by the
//   list search and by scoring every stored name of the category with the
//   same scorer and parameters. brute_ms_per_query, search_ms_per_query,
//   speedup (brute / search), recall (share of brute-force matches the list
//   search returned, over all matches of the subset), brute_matches,
//   missed_matches, queries_missing (queries with at least one miss);
//   ONOMIX_BRUTE_SHOW_MISSES=1 lists the missed pairs on standard error,
//   ONOMIX_BRUTE_SHOW_MATCHES=1 every brute-force match with its score.
//
// ONOMIX_SEARCH_GIVEN_WORDS=N keeps only the person queries whose given name
// has N words (BM_SearchPersons and BM_SearchPersonsThreads), so that one
// kind of query can be measured alone, under callgrind for instance;
// ONOMIX_SEARCH_QUERIES=3,17,... keeps those of the numbers given.
//
// Corpus and sample folders: ONOMIX_NAMES_DIR, ONOMIX_SAMPLE_DIR (defaults
// beside this source). ONOMIX_SEARCH_PERSONS / ONOMIX_SEARCH_ORGANISATIONS
// shrink the list for a quick run.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/CompParms.h"
#include "engine/OnScorer.h"
#include "engine/PackedName.h"
#include "engine/Parser.h"
#include "engine/PnScorer.h"
#include "engine/Questor.h"
#include "engine/QuestorImpl.h"
#include "engine/ScoreLog.h"
#include "index/PackedId.h"
#include "index/SearchList.h"
#include "index/SearchListImpl.h"
#include "index/Searcher.h"
#include "index/SearcherImpl.h"
#include "namegen/namegen.h"
#include "support/reference_data.h"

#include "bench_support.h"
#include "engine/NameScorer.h"

using namespace onomix::questor;
namespace namegen = onomix::namegen;
using benchsupport::dataDir;
using benchsupport::generate;
using benchsupport::percentile;
using onomix::questor::prepareFieldSearch;

namespace {

const double Threshold = 0.8;
const size_t QueryCount = 1000;

size_t envCount(const char* name, size_t fallback) {
    const char* v = std::getenv(name);
    return v && *v ? static_cast<size_t>(std::strtoull(v, nullptr, 10)) : fallback;
}

size_t residentBytes() {
    std::ifstream statm("/proc/self/statm");
    size_t pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

// One misspelling in a word of at least four letters; false when the text
// has none.
bool misspell(std::string& text, namegen::Random& random) {
    std::vector<std::pair<size_t, size_t>> words;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(' ', start);
        if (end == std::string::npos) end = text.size();
        bool letters = end - start >= 4;
        for (size_t i = start; letters && i < end; ++i) letters = text[i] >= 'A' && text[i] <= 'Z';
        if (letters) words.emplace_back(start, end);
        start = end + 1;
    }
    if (words.empty()) return false;
    const auto w = words[random.below(words.size())];
    // Never the first letter: a misspelt initial is a different name to
    // most readers and to the signatures alike.
    const size_t at = w.first + 1 + random.below(w.second - w.first - 1);
    switch (random.below(4)) {
    case 0:
        text.erase(at, 1);
        break;
    case 1:
        text.insert(at, 1, text[at]);
        break;
    case 2:
        if (at + 1 < w.second && text[at] != text[at + 1]) {
            std::swap(text[at], text[at + 1]);
            break;
        }
        text.erase(at, 1);
        break;
    default: {
        char c = static_cast<char>('A' + random.below(26));
        if (c == text[at]) c = c == 'Z' ? 'A' : static_cast<char>(c + 1);
        text[at] = c;
    }
    }
    return true;
}

struct Query {
    Name name;
    bool misspelt;
};

// One word of a person into the other field: the last given name before
// the surname, or else the first surname word after the given names; no
// change where neither field has two words.
void moveWord(Name& n) {
    const size_t lastBlank = n.gn.rfind(' ');
    if (lastBlank != std::string::npos) {
        n.sn = n.gn.substr(lastBlank + 1) + " " + n.sn;
        n.gn.erase(lastBlank);
        return;
    }
    const size_t firstBlank = n.sn.find(' ');
    if (firstBlank != std::string::npos) {
        n.gn += " " + n.sn.substr(0, firstBlank);
        n.sn.erase(0, firstBlank + 1);
    }
}

struct Fixture {
    Questor engine;
    std::unique_ptr<SearchList> list;
    std::vector<Name> persons, organisations;
    std::vector<Query> personQueries, organisationQueries;
    // The person queries with their given name and surname exchanged, and
    // with one word in the other field.
    std::vector<Query> crossedQueries, alignedQueries;
    double loadSeconds = 0;
    size_t rssBytes = 0;
    size_t rssPersonBytes = 0;
};

// A corpus record as a caller hands the name in.
bool toName(const std::vector<std::string>& record, Name& n) {
    if (record[1] == "O") {
        n.category = 2;
        n.gn = record[2];
    } else {
        n.category = 1;
        n.sn = record[2];
        n.gn = record[3];
        n.snCulture = std::atoi(record[4].c_str());
        n.gnCulture = std::atoi(record[5].c_str());
    }
    return true;
}

void makeQueries(const std::vector<Name>& stored, uint64_t seed, std::vector<Query>& out) {
    namegen::Random random(seed);
    while (out.size() < QueryCount) {
        Query q{stored[random.below(stored.size())], out.size() % 2 == 1};
        if (q.misspelt) {
            std::string& field = q.name.category == 2 || random.below(2) ? q.name.gn : q.name.sn;
            if (!misspell(field, random)) continue;
        }
        out.push_back(q);
    }
}

Fixture* build() {
    Fixture* f = new Fixture;
    const std::string sample = dataDir("ONOMIX_SAMPLE_DIR", "/data/sample");
    refdata::load(f->engine, sample);

    const namegen::Corpus corpus = namegen::Corpus::load(dataDir("ONOMIX_NAMES_DIR", "/data/names"));
    generate(corpus, 0, envCount("ONOMIX_SEARCH_PERSONS", 1000000), 7, f->persons, toName);
    generate(corpus, 100, envCount("ONOMIX_SEARCH_ORGANISATIONS", 200000), 11, f->organisations, toName);
    makeQueries(f->persons, 2024, f->personQueries);
    makeQueries(f->organisations, 2025, f->organisationQueries);
    f->crossedQueries = f->personQueries;
    for (Query& q : f->crossedQueries) {
        std::swap(q.name.gn, q.name.sn);
        std::swap(q.name.gnCulture, q.name.snCulture);
    }
    f->alignedQueries = f->personQueries;
    for (Query& q : f->alignedQueries) moveWord(q.name);

    f->list.reset(new SearchList(&f->engine));
    const size_t rssBefore = residentBytes();
    const auto start = std::chrono::steady_clock::now();
    for (size_t i = 0; i < f->persons.size(); ++i) f->list->add(f->persons[i], "P" + std::to_string(i), 0, false);
    f->rssPersonBytes = residentBytes() - rssBefore;
    for (size_t i = 0; i < f->organisations.size(); ++i)
        f->list->add(f->organisations[i], "O" + std::to_string(i), 0, false);
    f->loadSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    f->rssBytes = residentBytes() - rssBefore;
    return f;
}

Fixture& fixture() {
    static Fixture* f = build();
    return *f;
}

void setThresholds(SearcherImpl& searcher) {
    CompParms gn(0, 1), sn(0, 2), on(0, 3);
    gn.nameThreshold = sn.nameThreshold = on.nameThreshold = Threshold;
    searcher.compParmsGn(&gn);
    searcher.compParmsSn(&sn);
    searcher.compParmsOn(&on);
    searcher.maxResults(1000000);
}

void BM_LoadList(benchmark::State& state) {
    Fixture& f = fixture();
    const double names = double(f.persons.size() + f.organisations.size());
    for (auto _ : state) state.SetIterationTime(f.loadSeconds);
    const StorageStats& s = f.list->stats();
    uint64_t store = 0, index = 0, reserved = 0;
    for (int t = 0; t < StorageTypeCount; ++t) {
        const StorageType type = static_cast<StorageType>(t);
        (t <= location ? store : index) += s.activeBytes(type);
        reserved += s.allocatedBytes(type);
    }
    state.counters["names"] = names;
    state.counters["names_per_second"] = names / f.loadSeconds;
    state.counters["rss_bytes_per_name"] = double(f.rssBytes) / names;
    state.counters["rss_bytes_per_person"] = double(f.rssPersonBytes) / double(f.persons.size());
    state.counters["rss_bytes_per_organisation"] =
        double(f.rssBytes - f.rssPersonBytes) / double(std::max<size_t>(1, f.organisations.size()));
    state.counters["store_bytes_per_name"] = double(store) / names;
    state.counters["index_bytes_per_name"] = double(index) / names;
    state.counters["reserved_bytes_per_name"] = double(reserved) / names;
    const OnBitmapListInitials& initials = f.list->impl()->organisationIndex().initials();
    const double organisations = double(std::max<size_t>(1, f.organisations.size()));
    state.counters["initials_per_organisation"] = double(initials.initials().size()) / organisations;
    state.counters["abbreviations_per_organisation"] = double(initials.abbreviations().size()) / organisations;
}

// One query through the list search, timed alone.
double timedSearch(SearcherImpl& searcher, SearchListImpl* list, const Name& query, int mask, SearchMatchList& matches,
                   SearchStats* stats) {
    const auto t0 = std::chrono::steady_clock::now();
    searcher.search(list, matches, query, mask, stats);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// The candidate step alone, as the searcher runs it (query packed
// beforehand): milliseconds, and the ids the index returned (repeats
// included). For a person, also the step as the searcher takes it: the
// index searched for the query and its crossed reading in one walk
// (readingsMs; crossedIds, the crossed reading's ids).
double timedCandidates(SearcherImpl& searcher, SearchListImpl* list, const Name& query, Parser& parser, size_t& rawIds,
                       double& readingsMs, size_t& crossedIds) {
    PackedName q, qReg;
    bool hasReg = false;
    parser.createPackedName(query, q, qReg, hasReg);
    BitmapSearch search;
    const bool organisation = q.nameCategory() == 2;
    for (int i = 0; i < 4; ++i)
        prepareFieldSearch(search.fields[i], organisation
                                                 ? *searcher.compParmsOn()
                                                 : (i % 2 ? *searcher.compParmsSn() : *searcher.compParmsGn()));
    BitmapNameList& index = organisation ? static_cast<BitmapNameList&>(list->organisationIndex())
                                         : static_cast<BitmapNameList&>(list->personIndex());
    const auto t0 = std::chrono::steady_clock::now();
    index.search(q, qReg, hasReg, search);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    rawIds += search.ids.size();
    readingsMs = 0;
    if (!organisation && PnScorer::hasKnownField(q)) {
        PackedName x, xReg;
        x.packCrossed(q);
        if (hasReg) xReg.packCrossed(qReg);
        BitmapSearch straight, crossed;
        preparePersonSearch(straight, *searcher.compParmsGn(), *searcher.compParmsSn());
        preparePersonSearch(crossed, *searcher.compParmsGn(), *searcher.compParmsSn());
        const auto t1 = std::chrono::steady_clock::now();
        list->personIndex().searchReadings(q, qReg, x, hasReg ? xReg : qReg, hasReg, straight, crossed);
        readingsMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t1).count();
        crossedIds += crossed.ids.size();
    }
    return ms;
}

size_t wordCount(const std::string& text) {
    size_t words = 0;
    for (size_t i = 0; i < text.size(); ++i) words += text[i] != ' ' && (i == 0 || text[i - 1] == ' ');
    return words;
}

std::string words(const std::string& text) {
    const size_t n = wordCount(text);
    return std::to_string(n) + (n == 1 ? " word" : " words");
}

// A query's kind: its fields' word counts, and whether it was misspelt.
std::string kindOf(const Query& q, int mask) {
    const std::string kind =
        mask == 1 ? "given name " + words(q.name.gn) + ", surname " + words(q.name.sn) : words(q.name.gn);
    return kind + (q.misspelt ? ", misspelt" : ", stored");
}

// The kinds of the slowest queries on standard error: the ten slowest each,
// then how the slowest 5% divide among kinds against all queries.
void printSlowestKinds(const char* what, const std::vector<Query>& queries, const std::vector<double>& ms, int mask,
                       const std::vector<SearchStats>& each) {
    std::vector<size_t> order(ms.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return ms[a] > ms[b]; });
    std::fprintf(stderr, "%s: slowest queries\n", what);
    for (size_t i = 0; i < std::min<size_t>(10, order.size()); ++i) {
        const SearchStats& s = each[order[i]];
        std::fprintf(stderr, "  %8.2f ms  %s; candidates %d straight, %d crossed, %d aligned; %d matches\n",
                     ms[order[i]], kindOf(queries[order[i]], mask).c_str(), s.candidates, s.crossedCandidates,
                     s.alignedCandidates, s.returned);
        if (std::getenv("ONOMIX_SEARCH_SHOW_NAMES"))
            std::fprintf(stderr, "             [%s|%s]\n", queries[order[i]].name.gn.c_str(),
                         queries[order[i]].name.sn.c_str());
    }
    std::map<std::string, std::pair<size_t, size_t>> kinds;  // slowest 5%, all
    const size_t slow = std::max<size_t>(1, order.size() / 20);
    for (size_t i = 0; i < order.size(); ++i) {
        auto& counts = kinds[kindOf(queries[order[i]], mask)];
        counts.first += i < slow;
        ++counts.second;
    }
    std::fprintf(stderr, "%s: kinds of the slowest %zu queries (of all %zu)\n", what, slow, order.size());
    for (const auto& k : kinds)
        if (k.second.first > 0)
            std::fprintf(stderr, "  %4zu of %4zu  %s\n", k.second.first, k.second.second, k.first.c_str());
}

// Each query's time on its own line of the file ONOMIX_SEARCH_TIMES_FILE
// names, when set: the query's number, the least of its time in the
// measured run and in ONOMIX_SEARCH_TIMES_ROUNDS more runs (default 4), its
// candidates and matches, its kind and its text. Two builds' files set side
// by side tell which queries make one of them slow.
void writeQueryTimes(SearcherImpl& searcher, SearchListImpl* list, const std::vector<Query>& queries, int mask,
                     std::vector<double> ms, const std::vector<SearchStats>& each) {
    const char* path = std::getenv("ONOMIX_SEARCH_TIMES_FILE");
    if (!path || !*path) return;
    const size_t rounds = envCount("ONOMIX_SEARCH_TIMES_ROUNDS", 4);
    for (size_t r = 0; r < rounds; ++r) {
        for (size_t i = 0; i < queries.size(); ++i) {
            SearchMatchList matches;
            ms[i] = std::min(ms[i], timedSearch(searcher, list, queries[i].name, mask, matches, nullptr));
        }
    }
    std::FILE* out = std::fopen(path, "w");
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", path);
        return;
    }
    for (size_t i = 0; i < queries.size(); ++i) {
        const SearchStats& s = each[i];
        std::fprintf(out, "%zu\t%.4f\t%d\t%d\t%d\t%d\t%s\t%s|%s\n", i, ms[i], s.candidates, s.crossedCandidates,
                     s.alignedCandidates, s.returned, kindOf(queries[i], mask).c_str(), queries[i].name.gn.c_str(),
                     queries[i].name.sn.c_str());
    }
    std::fclose(out);
}

void searchAll(benchmark::State& state, const std::vector<Query>& queries, int mask) {
    Fixture& f = fixture();
    SearcherImpl searcher(f.engine.engine());
    setThresholds(searcher);
    std::vector<double> ms;
    std::vector<SearchStats> each;  // one a query
    SearchStats stats;
    for (auto _ : state) {
        ms.clear();
        each.clear();
        stats = SearchStats();
        double total = 0;
        for (const Query& q : queries) {
            SearchMatchList matches;  // fresh, as the scoring service hands one in
            SearchStats one;
            ms.push_back(timedSearch(searcher, f.list->impl(), q.name, mask, matches, &one));
            total += ms.back();
            each.push_back(one);
            stats.candidates += one.candidates;
            stats.crossedCandidates += one.crossedCandidates;
            stats.alignedCandidates += one.alignedCandidates;
            stats.matched += one.matched;
            stats.returned += one.returned;
        }
        state.SetIterationTime(total / 1000.0);
    }
    double mean = 0;
    for (double v : ms) mean += v;
    state.counters["queries"] = double(queries.size());
    state.counters["mean_ms"] = mean / double(ms.size());
    state.counters["p50_ms"] = percentile(ms, 0.5);
    state.counters["p95_ms"] = percentile(ms, 0.95);
    state.counters["p99_ms"] = percentile(ms, 0.99);
    state.counters["candidates_per_query"] = double(stats.candidates) / double(queries.size());
    printSlowestKinds(mask == 1 ? "persons" : "organisations", queries, ms, mask, each);
    writeQueryTimes(searcher, f.list->impl(), queries, mask, ms, each);

    // Where the time goes: the candidate step alone.
    Parser parser(f.engine.engine());
    std::vector<double> indexMs;
    size_t rawIds = 0, crossedIds = 0;
    double readingsMean = 0;
    for (const Query& q : queries) {
        double readingsMs = 0;
        indexMs.push_back(timedCandidates(searcher, f.list->impl(), q.name, parser, rawIds, readingsMs, crossedIds));
        readingsMean += readingsMs;
    }
    double indexMean = 0;
    for (double v : indexMs) indexMean += v;
    state.counters["index_mean_ms"] = indexMean / double(indexMs.size());
    state.counters["index_p50_ms"] = percentile(indexMs, 0.5);
    state.counters["index_ids_per_query"] = double(rawIds) / double(queries.size());
    if (mask == 1) {
        state.counters["readings_index_mean_ms"] = readingsMean / double(queries.size());
        state.counters["crossed_index_ids_per_query"] = double(crossedIds) / double(queries.size());
        state.counters["crossed_candidates_per_query"] = double(stats.crossedCandidates) / double(queries.size());
        state.counters["aligned_candidates_per_query"] = double(stats.alignedCandidates) / double(queries.size());
    }
    state.counters["matches_per_query"] = double(stats.returned) / double(queries.size());
}

// The person queries, or those of the kind ONOMIX_SEARCH_GIVEN_WORDS asks
// for, or those ONOMIX_SEARCH_QUERIES numbers (a comma-separated list of
// numbers among all of them, as ONOMIX_SEARCH_TIMES_FILE writes them).
const std::vector<Query>& personQueries() {
    static const std::vector<Query> chosen = [] {
        const std::vector<Query>& all = fixture().personQueries;
        const char* numbers = std::getenv("ONOMIX_SEARCH_QUERIES");
        if (numbers && *numbers) {
            std::vector<Query> kept;
            for (const char* p = numbers; *p;) {
                char* end = nullptr;
                const unsigned long long n = std::strtoull(p, &end, 10);
                if (end == p) break;
                if (n < all.size()) kept.push_back(all[n]);
                p = *end == ',' ? end + 1 : end;
            }
            return kept;
        }
        const size_t words = envCount("ONOMIX_SEARCH_GIVEN_WORDS", 0);
        if (words == 0) return all;
        std::vector<Query> kept;
        for (const Query& q : all)
            if (wordCount(q.name.gn) == words) kept.push_back(q);
        return kept;
    }();
    return chosen;
}

void BM_SearchPersons(benchmark::State& state) {
    if (personQueries().empty()) {
        state.SkipWithError("no person query of the kind asked for");
        return;
    }
    searchAll(state, personQueries(), 1);
}

void BM_SearchOrganisations(benchmark::State& state) { searchAll(state, fixture().organisationQueries, 2); }

void BM_SearchPersonsThreads(benchmark::State& state) {
    Fixture& f = fixture();
    SearcherImpl searcher(f.engine.engine());
    setThresholds(searcher);
    const std::vector<Query>& queries = personQueries();
    if (queries.empty()) {
        state.SkipWithError("no person query of the kind asked for");
        return;
    }
    size_t i = static_cast<size_t>(state.thread_index()) * 97;
    for (auto _ : state) {
        SearchMatchList matches;
        searcher.search(f.list->impl(), matches, queries[i++ % queries.size()].name, 1, nullptr);
        benchmark::DoNotOptimize(matches.matches.data());
    }
    state.SetItemsProcessed(state.iterations());
}

// Every stored name of the category scored as the list search scores a
// candidate; the ids of the matches.
std::set<std::string> bruteForce(Fixture& f, Parser& parser, PnScorer& pn, OnScorer& on, const Name& query,
                                 int category, double altFactor) {
    PackedName q, qReg;
    bool hasReg = false;
    parser.createPackedName(query, q, qReg, hasReg);
    const bool queryOrganisation = q.nameCategory() == 2;
    const bool queryHasReg = hasReg && !queryOrganisation;
    NameList& names = f.list->impl()->names();
    std::set<std::string> found;
    static const bool showMatches = envCount("ONOMIX_BRUTE_SHOW_MATCHES", 0) != 0;
    const uint32_t n = names.size();
    for (uint32_t location = 0; location < n; ++location) {
        const NameLocationInfo& info = names.getInfo(location);
        if (info.deleted) continue;
        PackedName d, dReg;
        names.getPackedName(info, d);
        if (d.nameCategory() != category) continue;
        const bool entryHasReg = queryHasReg && names.getPackedRegName(info, dReg);
        NameScorer& scorer =
            queryOrganisation || d.nameCategory() == 2 ? static_cast<NameScorer&>(on) : static_cast<NameScorer&>(pn);
        ScoreInfo score;
        bool regUsed = false;
        if (scorer.nameMatch(q, d, qReg, dReg, info.altParse, altFactor, entryHasReg, score, regUsed)) {
            PackedId id;
            names.getPackedId(info, id);
            found.insert(id.text());
            if (showMatches) {
                const std::string idText = id.text();
                const Name& e = idText[0] == 'P' ? f.persons[std::stoul(idText.substr(1))]
                                                 : f.organisations[std::stoul(idText.substr(1))];
                std::fprintf(stderr, "match: %.3f query [%s|%s] entry %s [%s|%s]\n", score.nmScore, query.gn.c_str(),
                             query.sn.c_str(), idText.c_str(), e.gn.c_str(), e.sn.c_str());
            }
        }
    }
    return found;
}

void bruteForceAll(benchmark::State& state, const std::vector<Query>& queries, int category) {
    Fixture& f = fixture();
    SearcherImpl searcher(f.engine.engine());
    setThresholds(searcher);
    CompParms gn = *searcher.compParmsGn(), sn = *searcher.compParmsSn(), onParms = *searcher.compParmsOn();
    ScoreLog log;
    PnScorer pn(f.engine.engine(), gn, sn, log);
    OnScorer on(f.engine.engine(), onParms, log);
    Parser parser(f.engine.engine());

    // A fixed random subset, so that every run compares the same queries.
    const size_t subset = std::min(envCount("ONOMIX_BRUTE_QUERIES", 60), queries.size());
    std::vector<size_t> picks(queries.size());
    for (size_t i = 0; i < picks.size(); ++i) picks[i] = i;
    namegen::Random random(99 + static_cast<uint64_t>(category));
    for (size_t i = 0; i < subset; ++i) std::swap(picks[i], picks[i + random.below(picks.size() - i)]);
    picks.resize(subset);

    const bool showMisses = envCount("ONOMIX_BRUTE_SHOW_MISSES", 0) != 0;
    double bruteMs = 0, searchMs = 0;
    size_t bruteMatches = 0, missed = 0, queriesMissing = 0, misspelt = 0;
    for (auto _ : state) {
        bruteMs = searchMs = 0;
        bruteMatches = missed = queriesMissing = misspelt = 0;
        for (size_t i : picks) {
            const Query& q = queries[i];
            misspelt += q.misspelt;
            SearchMatchList matches;
            searchMs += timedSearch(searcher, f.list->impl(), q.name, category, matches, nullptr);
            const auto t0 = std::chrono::steady_clock::now();
            const std::set<std::string> brute =
                bruteForce(f, parser, pn, on, q.name, category, searcher.altScoreFactor());
            bruteMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();

            std::set<std::string> returned;
            for (const SearchMatch& m : matches) returned.insert(m.id);
            size_t missedHere = 0;
            for (const std::string& id : brute) {
                if (returned.count(id)) continue;
                ++missedHere;
                if (showMisses) {
                    const Name& e =
                        id[0] == 'P' ? f.persons[std::stoul(id.substr(1))] : f.organisations[std::stoul(id.substr(1))];
                    std::fprintf(stderr, "missed: query [%s|%s] entry %s [%s|%s]\n", q.name.gn.c_str(),
                                 q.name.sn.c_str(), id.c_str(), e.gn.c_str(), e.sn.c_str());
                }
            }
            bruteMatches += brute.size();
            missed += missedHere;
            queriesMissing += missedHere > 0;
        }
        state.SetIterationTime(bruteMs / 1000.0);
    }
    state.counters["queries"] = double(subset);
    state.counters["misspelt_queries"] = double(misspelt);
    state.counters["brute_ms_per_query"] = bruteMs / double(subset);
    state.counters["search_ms_per_query"] = searchMs / double(subset);
    state.counters["speedup"] = bruteMs / searchMs;
    state.counters["brute_matches"] = double(bruteMatches);
    state.counters["missed_matches"] = double(missed);
    state.counters["queries_missing"] = double(queriesMissing);
    state.counters["recall"] = bruteMatches ? 1.0 - double(missed) / double(bruteMatches) : 1.0;
}

void BM_BruteForcePersons(benchmark::State& state) { bruteForceAll(state, fixture().personQueries, 1); }

void BM_BruteForceOrganisations(benchmark::State& state) { bruteForceAll(state, fixture().organisationQueries, 2); }

void BM_BruteForceCrossedPersons(benchmark::State& state) { bruteForceAll(state, fixture().crossedQueries, 1); }

void BM_BruteForceAlignedPersons(benchmark::State& state) { bruteForceAll(state, fixture().alignedQueries, 1); }

}  // namespace

BENCHMARK(BM_LoadList)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_SearchPersons)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_SearchOrganisations)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_SearchPersonsThreads)->Unit(benchmark::kMillisecond)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(BM_BruteForcePersons)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_BruteForceOrganisations)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_BruteForceCrossedPersons)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_BruteForceAlignedPersons)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

BENCHMARK_MAIN();
