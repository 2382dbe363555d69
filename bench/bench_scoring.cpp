// The scoring service on one thread: Scoring::compare of typical person
// pairs (cultures given, and -1 so that the culture decision runs), the
// engine's own Questor::nameScore of the same engine names, createName from a
// full text, and the steps of a comparison's validation one by one
// (transliteration, culture decision, parameter records), to show which of
// them dominates. Long texts: createName of names of 10 and 64 words (the
// most a text may have), of texts refused as too long (4,097 bytes and
// 100 KB; the time of a refusal), and comparisons while another thread keeps
// sending 100 KB texts (compare with BM_Scoring_Compare_CulturesDecided:
// a refusal holds no engine the comparisons need).
//
// The service is built from the sample reference data, filter rules,
// custom cultures and comparison-parameter defaults (data/sample); names are
// drawn from the corpus (data/names, or ONOMIX_NAMES_DIR).

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <cwctype>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench_support.h"
#include "runtime/pxexcept.h"
#include "runtime/ustring.h"
#include "service/CompParmsEx.h"
#include "service/iscoring.h"
#include "service/scoring.h"

using namespace onomix;

namespace {

struct Person {
    std::wstring surname, given;
    Culture surnameCulture, givenCulture;
};

// A person and a near spelling of the same person, in turn with two
// different persons of the corpus: pairs as a screening list meets them.
struct Pair {
    Person a, b;
};

std::wstring typo(std::wstring s) {
    if (s.size() > 3) std::swap(s[s.size() / 2], s[s.size() / 2 + 1]);
    return s;
}

const std::vector<Person>& persons() {
    static std::vector<Person> list = [] {
        const namegen::Corpus corpus = namegen::Corpus::load(benchsupport::dataDir("ONOMIX_NAMES_DIR", "/data/names"));
        std::vector<Person> out;
        benchsupport::generate(corpus, 0, 2000, 41, out, [](const std::vector<std::string>& r, Person& p) {
            if (r.size() < 6 || r[1] != "P") return false;
            p.surname = toWstring(r[2]);
            p.given = toWstring(r[3]);
            p.surnameCulture = std::stoi(r[4]);
            p.givenCulture = std::stoi(r[5]);
            return true;
        });
        return out;
    }();
    return list;
}

const std::vector<Pair>& pairs() {
    static std::vector<Pair> list = [] {
        const std::vector<Person>& p = persons();
        std::vector<Pair> out;
        for (size_t i = 0; i + 1 < p.size(); ++i) {
            Person near = p[i];
            near.surname = typo(near.surname);
            out.push_back({p[i], i % 2 ? p[i + 1] : near});
        }
        return out;
    }();
    return list;
}

Scoring& scoring() {
    static std::unique_ptr<Scoring> s = [] {
        const std::string sample = benchsupport::sourceDir() + "/data/sample/";
        Configuration c;
        c.sievraRules = toWstring(sample + "filter_words.rules:" + sample + "filter_main.rules");
        c.customCultures.push_back(toWstring(sample + "custom_cultures.ini"));
        c.compParmsDefaults = toWstring(sample + "compparms_defaults.ini");
        Configuration::ComparisonFiles& f = c.comparisonFiles;
        f.taqFiles.push_back(toWstring(sample + "taqs.txt"));
        f.snvFiles.push_back(toWstring(sample + "surnames.txt"));
        f.gnvFiles.push_back(toWstring(sample + "given_names.txt"));
        f.onvFiles.push_back(toWstring(sample + "organisations.txt"));
        f.onTermFiles.push_back(toWstring(sample + "organisation_terms.txt"));
        f.nativeVarFiles.push_back({CHINESESCRIPT, toWstring(sample + "native_variants.txt")});
        return std::unique_ptr<Scoring>(new Scoring(c));
    }();
    return *s;
}

Name name(const Person& p, bool withCultures) {
    return scoring().createName(p.surname, p.given, withCultures ? p.surnameCulture : -1,
                                withCultures ? p.givenCulture : -1);
}

std::vector<std::pair<Name, Name>> names(bool withCultures) {
    std::vector<std::pair<Name, Name>> out;
    for (const Pair& p : pairs()) out.emplace_back(name(p.a, withCultures), name(p.b, withCultures));
    return out;
}

void compareNames(benchmark::State& state, bool withCultures) {
    const std::vector<std::pair<Name, Name>> list = names(withCultures);
    Scoring& s = scoring();
    CompareData d;
    size_t done = 0;
    long sum = 0;
    for (auto _ : state) {
        for (const auto& p : list) {
            s.compare(p.first, p.second, L"", false, d);
            sum += d.nameScore;
        }
        done += list.size();
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(static_cast<int64_t>(done));
}

void BM_Scoring_Compare_CulturesGiven(benchmark::State& state) { compareNames(state, true); }
BENCHMARK(BM_Scoring_Compare_CulturesGiven)->Unit(benchmark::kMillisecond);

void BM_Scoring_Compare_CulturesDecided(benchmark::State& state) { compareNames(state, false); }
BENCHMARK(BM_Scoring_Compare_CulturesDecided)->Unit(benchmark::kMillisecond);

// The engine alone on the names the comparisons above hand it (validated,
// titles folded), with the records of the first name's cultures.
void BM_Questor_NameScore(benchmark::State& state) {
    IScoring& impl = scoring().implementation();
    std::vector<std::pair<questor::Name, questor::Name>> list;
    for (auto& p : names(true)) {
        impl.validateName(p.first, -1, -1);
        impl.validateName(p.second, -1, -1);
        list.emplace_back(impl.createQSName(p.first), impl.createQSName(p.second));
    }
    size_t done = 0;
    double sum = 0;
    for (auto _ : state) {
        for (const auto& p : list) {
            questor::CompParms gn(p.first.gnCulture, 1), sn(p.first.snCulture, 2);
            sum += impl.engine.nameScore(p.first, p.second, &gn, &sn).nmScore;
        }
        done += list.size();
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(static_cast<int64_t>(done));
}
BENCHMARK(BM_Questor_NameScore)->Unit(benchmark::kMillisecond);

// ---- the steps of validating one name ----

void BM_Validate_Transliterate(benchmark::State& state) {
    ISShared& shared = scoring().implementation().shared;
    size_t done = 0;
    std::string sn, gn;
    bool split;
    for (auto _ : state) {
        for (const Person& p : persons()) shared.transliterateCore(p.surname, p.given, sn, gn, split);
        done += persons().size();
    }
    state.SetItemsProcessed(static_cast<int64_t>(done));
}
BENCHMARK(BM_Validate_Transliterate)->Unit(benchmark::kMillisecond);

void BM_Validate_CultureDecision(benchmark::State& state) {
    ISShared& shared = scoring().implementation().shared;
    std::vector<std::pair<std::string, std::string>> latin;
    for (const Person& p : persons()) latin.emplace_back(ustring(p.surname), ustring(p.given));
    size_t done = 0;
    NCData d;
    for (auto _ : state) {
        for (const auto& p : latin) shared.classify(p.first, p.second, d);
        done += latin.size();
    }
    state.SetItemsProcessed(static_cast<int64_t>(done));
}
BENCHMARK(BM_Validate_CultureDecision)->Unit(benchmark::kMillisecond);

void BM_ValidateName(benchmark::State& state) {
    const bool withCultures = state.range(0) != 0;
    IScoring& impl = scoring().implementation();
    std::vector<Name> list;
    for (const Person& p : persons()) list.push_back(name(p, withCultures));
    size_t done = 0;
    for (auto _ : state) {
        for (const Name& n : list) {
            Name copy(n);
            impl.validateName(copy, -1, -1);
            benchmark::DoNotOptimize(copy.surnameCulture);
        }
        done += list.size();
    }
    state.SetItemsProcessed(static_cast<int64_t>(done));
}
BENCHMARK(BM_ValidateName)->Arg(1)->Arg(0)->ArgName("cultures_given")->Unit(benchmark::kMillisecond);

void BM_CompParmsEx_PersonRecords(benchmark::State& state) {
    const CompParmsOverrides none;
    for (auto _ : state) {
        CompParmsEx sn(1, 2, none.snOverrides), gn(1, 1, none.gnOverrides);
        benchmark::DoNotOptimize(sn.threshold + gn.threshold);
    }
}
BENCHMARK(BM_CompParmsEx_PersonRecords);

// ---- name creation ----

void BM_Scoring_CreateName_FullText(benchmark::State& state) {
    std::vector<std::wstring> texts;
    for (const Person& p : persons()) texts.push_back(p.given + L" " + p.surname);
    Scoring& s = scoring();
    size_t done = 0;
    for (auto _ : state) {
        for (const std::wstring& t : texts) benchmark::DoNotOptimize(s.createName(t).category);
        done += texts.size();
    }
    state.SetItemsProcessed(static_cast<int64_t>(done));
}
BENCHMARK(BM_Scoring_CreateName_FullText)->Unit(benchmark::kMillisecond);

// ---- long texts ----

// n words (runs of letters) of the corpus persons' given names and
// surnames, in turn.
std::wstring words(size_t n) {
    std::wstring out;
    size_t count = 0;
    for (size_t i = 0; count < n; ++i) {
        const Person& p = persons()[i / 2 % persons().size()];
        const std::wstring& part = i % 2 ? p.surname : p.given;
        for (size_t k = 0; k < part.size() && count < n;) {
            if (!iswalpha(part[k])) {
                ++k;
                continue;
            }
            const size_t begin = k;
            while (k < part.size() && iswalpha(part[k])) ++k;
            if (!out.empty()) out += L' ';
            out += part.substr(begin, k - begin);
            ++count;
        }
    }
    return out;
}

// A text of about `bytes` bytes of repeated name words.
std::wstring longText(size_t bytes) {
    std::wstring out;
    while (out.size() < bytes) out += L"JOHN SMITH ";
    out.resize(bytes);
    return out;
}

void BM_Scoring_CreateName_Words(benchmark::State& state) {
    const std::wstring text = words(static_cast<size_t>(state.range(0)));
    Scoring& s = scoring();
    for (auto _ : state) benchmark::DoNotOptimize(s.createName(text).category);
}
BENCHMARK(BM_Scoring_CreateName_Words)->Arg(10)->Arg(64)->ArgName("words")->Unit(benchmark::kMicrosecond);

void BM_Scoring_CreateName_Refused(benchmark::State& state) {
    const std::wstring text = longText(static_cast<size_t>(state.range(0)));
    Scoring& s = scoring();
    benchmark::IterationCount refused = 0;
    for (auto _ : state) {
        try {
            s.createName(text);
        } catch (const PxException&) {
            ++refused;
        }
    }
    if (refused != state.iterations()) state.SkipWithError("a long text was accepted");
}
BENCHMARK(BM_Scoring_CreateName_Refused)->Arg(4097)->Arg(102400)->ArgName("bytes")->Unit(benchmark::kMicrosecond);

// Comparisons on this thread while another one sends 100 KB texts to
// createName and analyzeForSearch without pause.
void BM_Scoring_Compare_BesideLongTexts(benchmark::State& state) {
    const std::vector<std::pair<Name, Name>> list = names(false);
    Scoring& s = scoring();
    std::atomic<bool> stop{false};
    std::atomic<long> sent{0};
    std::thread sender([&] {
        const std::wstring text = longText(102400);
        std::vector<QueryName> readings;
        while (!stop) {
            try {
                s.createName(text);
            } catch (const PxException&) {
            }
            try {
                s.analyzeForSearch(text, 50, readings);
            } catch (const PxException&) {
            }
            sent += 2;
        }
    });
    CompareData d;
    size_t done = 0;
    long sum = 0;
    for (auto _ : state) {
        for (const auto& p : list) {
            s.compare(p.first, p.second, L"", false, d);
            sum += d.nameScore;
        }
        done += list.size();
    }
    stop = true;
    sender.join();
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(static_cast<int64_t>(done));
    state.counters["long_texts"] = static_cast<double>(sent.load());
}
BENCHMARK(BM_Scoring_Compare_BesideLongTexts)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
