// The culture classifier.
//
// BM_NamegenPersons: 200,000 persons drawn by the corpus generator (every
//   culture alike, no organisations), each classified through the
//   surname/given-name form with skipRanking, one thread, one result object
//   reused as the library's callers reuse theirs. persons_per_second;
//   decided (share of names with a decision code other than 0).
// BM_HeldBackAccuracy: the corpus texts that stand in one culture only are
//   split by a fixed hash (32-bit FNV-1a of the text, remainder 0 of 10 held
//   back); a model is trained on every other row, and each token of each
//   held-back text is classified alone in its field with ranking. Top-1: the
//   first culture of the ranking is the text's culture. top1 (overall) and
//   one counter per culture row (its code); the table of figures is printed
//   on standard output as well, with the share of held-back tokens the
//   training dictionary still knew (dictionary_hits). top1_in_sample: the
//   same tokens against the compiled-in model, which was trained on them.
//
// Corpus folder: ONOMIX_NAMES_DIR (default data/names beside this source).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ClassifierTrainer.h"
#include "bench_support.h"
#include "culture/BiTrigramClassifier.h"
#include "culture/ClassifierTokens.h"
#include "namegen/namegen.h"
#include "runtime/fnv1a.h"

using namespace onomix;
using namespace onomix::classifier;

namespace {

struct Person {
    std::string surname, given;
};

const std::vector<Person>& persons() {
    static std::vector<Person> list = [] {
        const namegen::Corpus corpus = namegen::Corpus::load(benchsupport::dataDir("ONOMIX_NAMES_DIR", "/data/names"));
        std::vector<Person> out;
        benchsupport::generate(corpus, 0, 200000, 11, out, [](const std::vector<std::string>& r, Person& p) {
            if (r.size() < 4 || r[1] != "P") return false;
            p.surname = r[2];
            p.given = r[3];
            return true;
        });
        return out;
    }();
    return list;
}

void BM_NamegenPersons(benchmark::State& state) {
    const std::vector<Person>& list = persons();
    Classifier* c = Classifier::instance();
    Results* r = c->allocate();
    std::size_t done = 0, decided = 0;
    for (auto _ : state) {
        for (const Person& p : list) {
            c->associate(r, p.surname.c_str(), p.given.c_str(), true, false);
            decided += r->decision(false) != DECISION_NONE;
        }
        done += list.size();
    }
    c->release(r);
    state.SetItemsProcessed(std::int64_t(done));
    state.counters["persons_per_second"] = benchmark::Counter(double(done), benchmark::Counter::kIsRate);
    state.counters["decided"] = double(decided) / double(done);
}
BENCHMARK(BM_NamegenPersons)->Unit(benchmark::kMillisecond);

void BM_HeldBackAccuracy(benchmark::State& state) {
    const std::vector<trainer::CorpusRow> rows =
        trainer::readCorpus(benchsupport::dataDir("ONOMIX_NAMES_DIR", "/data/names") + "/names.csv");
    std::map<std::string, std::set<int>> cultures;
    for (const auto& row : rows) cultures[row.text].insert(row.culture);
    auto heldBack = [&](const std::string& text) { return cultures[text].size() == 1 && fnv1a(text) % 10 == 0; };

    std::vector<trainer::CorpusRow> training;
    std::set<std::pair<std::string, int>> tests;  // text, field
    std::map<std::string, int> cultureOf;
    for (const auto& row : rows) {
        if (heldBack(row.text)) {
            tests.insert({row.text, row.field});
            cultureOf[row.text] = row.culture;
        } else {
            training.push_back(row);
        }
    }

    int right[data::CULTURE_ROWS] = {}, total[data::CULTURE_ROWS] = {}, hits[data::CULTURE_ROWS] = {};
    int rightInSample = 0;
    BiTrigramResults compiled(data::compiledModel());
    for (auto _ : state) {
        const trainer::Model model = trainer::train(training);
        BiTrigramClassifier c(model.view());
        BiTrigramResults r(model.view());
        for (const auto& t : tests) {
            const int row = data::CN[cultureOf[t.first]];
            forEachToken(t.first.data(), t.first.size(), [&](const std::string& token) {
                if (t.second == 2) {
                    c.associate(&r, token.c_str(), nullptr, false, false);
                } else {
                    c.associate(&r, nullptr, token.c_str(), false, false);
                }
                ++total[row];
                right[row] += r.number(0) == row;
                // The same token against the compiled-in model, which was
                // trained on it: how much of the shortfall is unseen data.
                if (t.second == 2) {
                    Classifier::instance()->associate(&compiled, token.c_str(), nullptr, false, false);
                } else {
                    Classifier::instance()->associate(&compiled, nullptr, token.c_str(), false, false);
                }
                rightInSample += compiled.number(0) == row;
                bool hit = false;
                for (int k = 0; k < data::CULTURE_ROWS; ++k) hit = hit || r.tokenRecords[0].lookup[k];
                hits[row] += hit;
            });
        }
    }
    int allRight = 0, all = 0, allHits = 0;
    std::printf("\n%-12s %8s %8s %8s\n", "culture", "tokens", "top1", "dict");
    for (int r = 0; r < data::CULTURE_ROWS; ++r) {
        allRight += right[r];
        all += total[r];
        allHits += hits[r];
        const double share = total[r] ? double(right[r]) / total[r] : 0.0;
        state.counters[data::CULTURE_COLUMNS[r].code] = share;
        std::printf("%-12s %8d %7.1f%% %7.1f%%\n", data::CULTURE_COLUMNS[r].name, total[r], 100.0 * share,
                    total[r] ? 100.0 * hits[r] / total[r] : 0.0);
    }
    std::printf("%-12s %8d %7.1f%% %7.1f%%\n\n", "overall", all, 100.0 * allRight / all, 100.0 * allHits / all);
    state.counters["top1"] = double(allRight) / all;
    state.counters["tokens"] = all;
    state.counters["dictionary_hits"] = double(allHits) / all;
    state.counters["top1_in_sample"] = double(rightInSample) / all;
}
BENCHMARK(BM_HeldBackAccuracy)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
