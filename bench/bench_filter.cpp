// The rule-based name filter.
//
// BM_Tokenise: 10,000 person and organisation names from the corpus
//   generator tokenised in name mode with a token index. names_per_second;
//   heap_allocations_per_name over the names of at most 100 bytes and 10
//   tokens (counted by the replaced operator new below; goal 0) and over all
//   names.
// BM_PhraseTable/consolidated and BM_PhraseTable/unconsolidated: a list of
//   1,000 one-token literal rules and one dynamic rule, matched against
//   names that are listed tokens, unlisted tokens and two-token names, once
//   finished into a phrase table and once left as 1,000 rules. The ratio of
//   the two times is the gain of the table (goal at least 10x).
// BM_Backtracking/N: a name of N tokens against "<part>+" where <part> holds
//   one- and two-token rules, with a last token that no rule takes: every
//   split of the name is tried, so the time grows with the Fibonacci numbers
//   (about 1.6 times per token).
// BM_BuildSampleFilter: the filter built from the sample rule files.
// BM_Categorize/threads:N: 10,000 generated names categorised with the
//   sample rules by N threads sharing one filter; names_per_second over all
//   threads.
// BM_Quality: 2,000 persons and 500 organisations of the generator (fixed
//   seeds) categorised with the sample rules: person_right and
//   organisation_right (shares, goal 0.95 each); the misses are listed on
//   standard error (ONOMIX_FILTER_MISSES caps how many, default 15 each).
//
// The name data is the corpus image of libKordex.so (ONOMIX_KDX_IMAGE
// unset). Corpus and sample folders: ONOMIX_NAMES_DIR, ONOMIX_SAMPLE_DIR.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "bench_support.h"
#include "filter/MatchCallback.h"
#include "filter/Rule.h"
#include "filter/RuleList.h"
#include "filter/Sievra.h"
#include "filter/SievraImplementation.h"
#include "filter/TokenIndex.h"
#include "filter/TokenSequence.h"
#include "namegen/namegen.h"

namespace {
// Heap allocations made while counting is on (all threads).
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};
}  // namespace

// The replacements pair malloc with free; the compiler, seeing both inlined,
// would take them for mismatched new and free.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
    if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

using namespace onomix;
using namespace onomix::sievra;
using benchsupport::dataDir;

struct Labelled {
    std::string text;
    bool person;
};

// Chinese, Korean, Japanese and Vietnamese names are said surname first.
bool surnameFirst(const std::string& culture) {
    return culture == "3" || culture == "5" || culture == "15" || culture == "17";
}

bool toLabelled(const std::vector<std::string>& r, Labelled& out) {
    if (r.size() >= 6 && r[1] == "P") {
        out.text = surnameFirst(r[4]) ? r[2] + " " + r[3] : r[3] + " " + r[2];
        out.person = true;
        return true;
    }
    if (r.size() >= 3 && r[1] == "O") {
        out.text = r[2];
        out.person = false;
        return true;
    }
    return false;
}

const namegen::Corpus& corpus() {
    static const namegen::Corpus c = namegen::Corpus::load(dataDir("ONOMIX_NAMES_DIR", "/data/names"));
    return c;
}

// 10,000 names, one in five an organisation.
const std::vector<Labelled>& mixedNames() {
    static const std::vector<Labelled> names = [] {
        std::vector<Labelled> v;
        benchsupport::generate(corpus(), 20, 10000, 17, v, toLabelled);
        return v;
    }();
    return names;
}

std::string sampleRules() {
    const std::string dir = dataDir("ONOMIX_SAMPLE_DIR", "/data/sample");
    return dir + "/filter_words.rules:" + dir + "/filter_main.rules";
}

const Sievra& sampleFilter() {
    static const Sievra filter(sampleRules().c_str());
    return filter;
}

// ---------------------------------------------------------------------------

void BM_Tokenise(benchmark::State& state) {
    const std::vector<Labelled>& names = mixedNames();
    const TokenIndex& index = sampleFilter().implementation().tokenIndex();
    long small = 0;
    long smallAllocations = 0;
    long allAllocations = 0;
    for (auto _ : state) {
        for (const Labelled& n : names) {
            const long before = allocations.load();
            counting = true;
            BasicTokenSequence tokens(n.text.c_str(), false, &index);
            counting = false;
            benchmark::DoNotOptimize(tokens.getTokenID(0));
            const long made = allocations.load() - before;
            allAllocations += made;
            if (n.text.size() + static_cast<size_t>(tokens.tokenCount()) <= 100 && tokens.tokenCount() <= 10) {
                ++small;
                smallAllocations += made;
            }
        }
    }
    const double count = double(names.size()) * double(state.iterations());
    state.counters["names_per_second"] = benchmark::Counter(count, benchmark::Counter::kIsRate);
    state.counters["heap_allocations_per_name"] = small ? double(smallAllocations) / double(small) : 0;
    state.counters["heap_allocations_per_name_all"] = double(allAllocations) / count;
    state.counters["short_name_share"] = double(small) / count;
}
BENCHMARK(BM_Tokenise)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------------------

// 1,000 literal rules ("w0000" .. "w0999") and the dynamic rule
// "<word> <word>", built as the filter builds lists.
struct LiteralList {
    explicit LiteralList(bool consolidate) {
        catalogue["<word>"] = new WordMatcher;
        RuleList* list = new RuleList("<l>");
        catalogue["<l>"] = list;
        std::set<std::string> literals;
        for (int i = 0; i < 1000; ++i) {
            char word[8];
            std::snprintf(word, sizeof word, "w%04d", i);
            literals.insert(word);
            BasicTokenSequence body(word, true, nullptr);
            list->addRule(Rule(body, RuleCatInfo(PERSON, word, i), catalogue));
        }
        BasicTokenSequence dynamic("<word> <word>", true, nullptr);
        list->addRule(Rule(dynamic, RuleCatInfo(ORGANIZATION, "two", 1), catalogue));
        index.initializeFromSet(literals);
        if (consolidate) {
            list->doneAddingRules(index);
        } else {
            list->calcCachedValues(index);
        }
        this->list = list;
    }
    ~LiteralList() {
        for (auto& e : catalogue) e.second->deleteChildren();
        for (auto& e : catalogue) delete e.second;
    }
    MatcherMap catalogue;
    TokenIndex index;
    const RuleList* list;
};

void BM_PhraseTable(benchmark::State& state) {
    const bool consolidate = state.range(0) != 0;
    LiteralList l(consolidate);
    std::vector<std::string> queries;
    onomix::namegen::Random random(5);
    for (int i = 0; i < 100; ++i) {
        char word[16];
        std::snprintf(word, sizeof word, "w%04d", int(random.below(1000)));
        queries.push_back(word);                            // a listed token
        queries.push_back(std::string(word) + "x");         // an unlisted one
        queries.push_back(std::string(word) + " " + word);  // the dynamic rule
    }
    long matched = 0;
    for (auto _ : state) {
        for (const std::string& q : queries) {
            BasicTokenSequence tokens(q.c_str(), false, &l.index);
            ScoringCallback scoring;
            matched += l.list->matches(tokens, 0, tokens.tokenCount(), scoring);
        }
    }
    state.counters["rules"] = double(l.list->rules().size());
    state.counters["matched_share"] = double(matched) / double(queries.size() * state.iterations());
    state.counters["names_per_second"] =
        benchmark::Counter(double(queries.size()) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PhraseTable)->ArgName("consolidated")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// ---------------------------------------------------------------------------

void BM_Backtracking(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    MatcherMap catalogue;
    catalogue["<word>"] = new WordMatcher;
    catalogue["<initial>"] = new InitialMatcher;
    RuleList* part = new RuleList("<part>");
    RuleList* main = new RuleList("<main>");
    catalogue["<part>"] = part;
    catalogue["<main>"] = main;
    for (const char* body : {"<word>", "<word> <word>"}) {
        BasicTokenSequence b(body, true, nullptr);
        part->addRule(Rule(b, RuleCatInfo(), catalogue));
    }
    BasicTokenSequence b("<part>+", true, nullptr);
    main->addRule(Rule(b, RuleCatInfo(PERSON, "parts", 1), catalogue));
    TokenIndex index;
    for (auto& e : catalogue) e.second->doneAddingRules(index);
    std::string name;
    for (int i = 1; i < n; ++i) name += "ab ";
    name += "z";  // an initial: no <word>, so no split covers the name
    for (auto _ : state) {
        BasicTokenSequence tokens(name.c_str(), false, &index);
        ScoringCallback scoring;
        benchmark::DoNotOptimize(main->matches(tokens, 0, tokens.tokenCount(), scoring));
    }
    for (auto& e : catalogue) e.second->deleteChildren();
    for (auto& e : catalogue) delete e.second;
}
BENCHMARK(BM_Backtracking)->Arg(20)->Arg(25)->Arg(30)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Backtracking)->Arg(40)->Iterations(1)->Unit(benchmark::kSecond);

// ---------------------------------------------------------------------------

void BM_BuildSampleFilter(benchmark::State& state) {
    const std::string rules = sampleRules();
    for (auto _ : state) {
        Sievra filter(rules.c_str());
        benchmark::DoNotOptimize(&filter);
    }
}
BENCHMARK(BM_BuildSampleFilter)->Unit(benchmark::kMillisecond);

void BM_Categorize(benchmark::State& state) {
    const std::vector<Labelled>& names = mixedNames();
    const Sievra& filter = sampleFilter();
    long organisations = 0;
    for (auto _ : state) {
        for (const Labelled& n : names) organisations += filter.categorize(n.text.c_str()) == ORGANIZATION;
    }
    benchmark::DoNotOptimize(organisations);
    state.counters["names_per_second"] =
        benchmark::Counter(double(names.size()) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Categorize)->Threads(1)->Threads(8)->UseRealTime()->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------------------

// Share of the names categorised as wanted; the first `shown` misses are
// written to standard error.
double shareRight(const Sievra& filter, const std::vector<Labelled>& names, int shown) {
    int right = 0;
    int misses = 0;
    for (const Labelled& n : names) {
        CategoryData answer;
        filter.categorize(n.text.c_str(), answer);
        if (answer.category == (n.person ? PERSON : ORGANIZATION)) {
            ++right;
        } else if (misses++ < shown) {
            std::string word;
            strFromCat(static_cast<Category>(answer.category), word);
            std::fprintf(stderr, "miss (%s): \"%s\" -> %s, %s, %d\n", n.person ? "person" : "organisation",
                         n.text.c_str(), word.c_str(), answer.label, answer.score);
        }
    }
    return double(right) / double(names.size());
}

void BM_Quality(benchmark::State& state) {
    std::vector<Labelled> persons;
    std::vector<Labelled> organisations;
    benchsupport::generate(corpus(), 0, 2000, 2024, persons, toLabelled);
    benchsupport::generate(corpus(), 100, 500, 2025, organisations, toLabelled);
    const Sievra& filter = sampleFilter();
    const char* cap = std::getenv("ONOMIX_FILTER_MISSES");
    const int shown = cap ? std::atoi(cap) : 15;
    double personRight = 0;
    double organisationRight = 0;
    for (auto _ : state) {
        personRight = shareRight(filter, persons, shown);
        organisationRight = shareRight(filter, organisations, shown);
    }
    state.counters["person_right"] = personRight;
    state.counters["organisation_right"] = organisationRight;
}
BENCHMARK(BM_Quality)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
