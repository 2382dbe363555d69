// The service path from raw text, through the shipped sample configuration
// (data/sample/onomix.cfg without its datalist: every transliteration
// module, the name filter, custom cultures, comparison defaults):
//
// BM_Compare/cultures_given:1 and :0: Scoring::compare (default strategy)
//   of two ASCII persons made by createName from surname and given name,
//   with the corpus's cultures and with -1 (as createName returns them, so
//   the comparison decides them); one comparison an iteration. The pairs
//   are a person and a near spelling, in turn with two persons.
// BM_OneAgainstMany/cultures_given:1 and :0: the screening of one name: a
//   person of a culture with regularization rules (Arabic, Farsi, Pakistani,
//   Afghani, SouthwestAsian) compared in turn with each person of
//   BM_Compare, one comparison an iteration. Both names are packed afresh
//   at every comparison, the query too.
// BM_CreateName/kind: createName of a full text (the name filter decides
//   the category), one an iteration: 0 ASCII persons ("Given Surname" and
//   "GIVEN SURNAME"), 1 organisations, 2 Cyrillic persons, 3 Latin persons
//   with marks (the popular-name lists' own spellings), 4 persons of several
//   scripts in turn (Arabic, Cyrillic, Chinese, Greek and Latin, each name
//   in the script of its country's list).
// BM_RawPairs/callers/scripts: 1 or 8 threads at once, each making two
//   names from raw texts and comparing them (a screening pair from raw
//   text), 5,000 pairs a caller: pairs_per_second, and for 8
//   ratio_to_one_caller; scripts 0 the ASCII persons, 1 the persons of
//   several scripts of BM_CreateName/kind:4. Built with
//   -DONOMIX_BENCH_LOCKWAIT=ON it also prints the time the callers waited
//   for each mutex (lock_wait_s counts it in all).
//
// The machine's other load shows in every figure, most in the ratio.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench_lists.h"
#include "bench_lock_wait.h"
#include "runtime/ConfigParser.h"
#include "runtime/pxexcept.h"
#include "runtime/ustring.h"
#include "service/scoring.h"
#include "service/service_tables.h"

using namespace onomix;

namespace {

struct Person {
    std::string surname, given;
    Culture surnameCulture, givenCulture;
};

std::string titleCase(const std::string& s) {
    std::string out(s);
    bool start = true;
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z' && !start) c = static_cast<char>(c - 'A' + 'a');
        start = c == ' ' || c == '-';
    }
    return out;
}

struct Data {
    std::vector<Person> persons;
    std::vector<std::wstring> personTexts, organisations, cyrillic, latinMarks, scripts;

    Data() {
        const namegen::Corpus& corpus = benchlists::corpus();
        benchsupport::generate(corpus, 0, 2000, 41, persons, [](const std::vector<std::string>& r, Person& p) {
            if (r.size() < 6 || r[1] != "P") return false;
            p.surname = r[2];
            p.given = r[3];
            p.surnameCulture = std::stoi(r[4]);
            p.givenCulture = std::stoi(r[5]);
            return true;
        });
        for (size_t i = 0; i < persons.size(); ++i) {
            const std::string text = persons[i].given + " " + persons[i].surname;
            personTexts.push_back(toWstring(i % 2 ? titleCase(text) : text));
        }
        benchsupport::generate(corpus, 100, 2000, 42, organisations,
                               [](const std::vector<std::string>& r, std::wstring& o) {
                                   o = toWstring(r[2]);
                                   return true;
                               });
        // Given name and surname of one country from the popular-name
        // lists, in Cyrillic, and in Latin letters with marks.
        const std::string dir = svctables::rootFile("data/names/popular-names-by-country/");
        const std::vector<svctables::Row> forenames = svctables::csvRows(dir + "common-forenames-by-country.csv");
        const std::vector<svctables::Row> surnames = svctables::csvRows(dir + "common-surnames-by-country.csv");
        std::map<std::string, std::vector<std::wstring>> byCountry;
        for (const svctables::Row& r : surnames)
            byCountry[r.at("Country")].push_back(toWstring(r.at("Localized Name")));
        for (size_t i = 0; i < forenames.size(); ++i) {
            const auto s = byCountry.find(forenames[i].at("Country"));
            if (s == byCountry.end()) continue;
            const std::wstring text =
                toWstring(forenames[i].at("Localized Name")) + L" " + s->second[(i * 3) % s->second.size()];
            bool cyrillicOnly = true, latin = true, marks = false;
            for (wchar_t c : text) {
                if (c == L' ' || c == L'-') continue;
                cyrillicOnly = cyrillicOnly && c >= 0x400 && c <= 0x4FF;
                latin = latin && c < 0x250;
                marks = marks || c >= 0x80;
            }
            if (cyrillicOnly) cyrillic.push_back(text);
            if (latin && marks) latinMarks.push_back(text);
        }
        // Persons of five scripts, each of a country that writes it, taken
        // in turn: given name and surname of the country's lists (Chinese
        // names surname first, without a blank).
        enum { ARABIC, CYRILLIC, HAN, GREEK, LATIN, SCRIPTS };
        const auto scriptOf = [](const std::wstring& t) {
            int script = -1;
            for (wchar_t c : t) {
                if (c == L' ' || c == L'-') continue;
                const int s = c >= 0x600 && c <= 0x6FF     ? ARABIC
                              : c >= 0x400 && c <= 0x4FF   ? CYRILLIC
                              : c >= 0x4E00 && c <= 0x9FFF ? HAN
                              : c >= 0x370 && c <= 0x3FF   ? GREEK
                              : c < 0x250                  ? LATIN
                                                           : SCRIPTS;
                if (script >= 0 && s != script) return static_cast<int>(SCRIPTS);
                script = s;
            }
            return script < 0 ? static_cast<int>(SCRIPTS) : script;
        };
        std::vector<std::wstring> byScript[SCRIPTS];
        for (size_t i = 0; i < forenames.size(); ++i) {
            const std::string country = forenames[i].at("Country");
            const auto s = byCountry.find(country);
            if (s == byCountry.end()) continue;
            const std::wstring given = toWstring(forenames[i].at("Localized Name"));
            const std::wstring& surname = s->second[(i * 7) % s->second.size()];
            const bool chinese = country == "CN" || country == "TW";
            const std::wstring text = chinese ? surname + given : given + L" " + surname;
            const int script = scriptOf(text);
            if (script < SCRIPTS) byScript[script].push_back(text);
        }
        for (size_t i = 0;; ++i) {
            bool any = false;
            for (const auto& list : byScript)
                if (i < list.size()) {
                    scripts.push_back(list[i]);
                    any = true;
                }
            if (!any) break;
        }
    }
};

const Data& data() {
    static const Data d;
    return d;
}

Scoring& scoring() {
    static std::unique_ptr<Scoring> s = [] {
        const std::string root = svctables::root();
        if (chdir(root.c_str()) != 0) std::cerr << "cannot change to " << root << "\n";
        Configuration c;
        Util::parseConfig(c, "data/sample/onomix.cfg");
        c.datalists.clear();
        return std::unique_ptr<Scoring>(new Scoring(c));
    }();
    return *s;
}

// The cultures the sample configuration gives person regularization rules.
bool regularizedCulture(Culture c) { return c == 2 || c == 12 || c == 13 || c == 16 || c == 18; }

std::vector<std::pair<Name, Name>> personPairs(bool withCultures) {
    const std::vector<Person>& p = data().persons;
    Scoring& s = scoring();
    auto name = [&](const Person& x, bool typo) {
        std::string sn = x.surname;
        if (typo && sn.size() > 3) std::swap(sn[sn.size() / 2], sn[sn.size() / 2 + 1]);
        return s.createName(toWstring(sn), toWstring(x.given), withCultures ? x.surnameCulture : -1,
                            withCultures ? x.givenCulture : -1);
    };
    std::vector<std::pair<Name, Name>> out;
    for (size_t i = 0; i + 1 < p.size(); ++i) out.emplace_back(name(p[i], false), name(i % 2 ? p[i + 1] : p[i], true));
    return out;
}

void BM_Compare(benchmark::State& state) {
    const std::vector<std::pair<Name, Name>> pairs = personPairs(state.range(0) != 0);
    Scoring& s = scoring();
    CompareData d;
    size_t i = 0;
    long sum = 0;
    for (auto _ : state) {
        const auto& p = pairs[i++ % pairs.size()];
        s.compare(p.first, p.second, L"", false, d);
        sum += d.nameScore;
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Compare)->Arg(1)->Arg(0)->ArgName("cultures_given")->Unit(benchmark::kMicrosecond);

void BM_OneAgainstMany(benchmark::State& state) {
    const bool withCultures = state.range(0) != 0;
    const std::vector<std::pair<Name, Name>> pairs = personPairs(withCultures);
    Scoring& s = scoring();
    const std::vector<Person>& persons = data().persons;
    size_t q = 0;
    while (q + 1 < persons.size() && !regularizedCulture(persons[q].surnameCulture)) ++q;
    const Person& p = persons[q];
    const Name query = s.createName(toWstring(p.surname), toWstring(p.given), withCultures ? p.surnameCulture : -1,
                                    withCultures ? p.givenCulture : -1);
    CompareData d;
    size_t i = 0;
    long sum = 0;
    for (auto _ : state) {
        s.compare(query, pairs[i++ % pairs.size()].second, L"", false, d);
        sum += d.nameScore;
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OneAgainstMany)->Arg(1)->Arg(0)->ArgName("cultures_given")->Unit(benchmark::kMicrosecond);

void BM_CreateName(benchmark::State& state) {
    const Data& d = data();
    const std::vector<std::wstring>* lists[] = {&d.personTexts, &d.organisations, &d.cyrillic, &d.latinMarks,
                                                &d.scripts};
    const std::vector<std::wstring>& texts = *lists[state.range(0)];
    Scoring& s = scoring();
    size_t i = 0, organisations = 0;
    for (auto _ : state) {
        const Name n = s.createName(texts[i++ % texts.size()]);
        organisations += n.category == ORGANIZATIONSET;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["texts"] = double(texts.size());
    state.counters["organisation_share"] = double(organisations) / double(state.iterations());
}
BENCHMARK(BM_CreateName)->DenseRange(0, 4)->ArgName("kind")->Unit(benchmark::kMicrosecond);

double oneCallerRate[2] = {0, 0};

void BM_RawPairs(benchmark::State& state) {
    const int callers = static_cast<int>(state.range(0));
    const int kind = static_cast<int>(state.range(1));
    const std::vector<std::wstring>& texts = kind == 0 ? data().personTexts : data().scripts;
    Scoring& s = scoring();
    const size_t perCaller = 5000;
    double rate = 0, waited = 0;
    for (auto _ : state) {
        std::atomic<size_t> done{0};
        lockwait::reset();
        const auto t0 = std::chrono::steady_clock::now();
        std::vector<std::thread> threads;
        for (int t = 0; t < callers; ++t)
            threads.emplace_back([&, t] {
                CompareData d;
                for (size_t i = 0; i < perCaller; ++i) {
                    const size_t k = (static_cast<size_t>(t) * 131 + i) % (texts.size() - 1);
                    // A text the service refuses (a script no module reads)
                    // still counts: the service did its work on it.
                    try {
                        const Name a = s.createName(texts[k]), b = s.createName(texts[k + 1]);
                        s.compare(a, b, L"", false, d);
                    } catch (const PxException&) {
                    }
                    ++done;
                }
            });
        for (std::thread& t : threads) t.join();
        const double seconds = benchlists::msSince(t0) / 1000.0;
        waited = lockwait::totalSeconds();
        state.SetIterationTime(seconds);
        rate = double(done) / seconds;
    }
    state.counters["pairs_per_second"] = rate;
    state.counters["lock_wait_s"] = waited;
    if (callers == 1) oneCallerRate[kind] = rate;
    if (callers > 1 && oneCallerRate[kind] > 0) state.counters["ratio_to_one_caller"] = rate / oneCallerRate[kind];
    std::cerr << callers << " callers" << (kind ? ", several scripts" : "") << ": ";
    lockwait::report(std::cerr, 6);
}
BENCHMARK(BM_RawPairs)
    ->Args({1, 0})
    ->Args({8, 0})
    ->Args({1, 1})
    ->Args({8, 1})
    ->ArgNames({"callers", "scripts"})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
