// The segmenter and the field partition on 20,000 texts from the name corpus
// (persons and one in ten organisations), one thread, over the name data of
// libKordex.so and the built-in culture classifier.
//
// BM_Segment: Segmenter::segment of every text (texts a second): folding,
//   classification, tokenising, token types, phrase matching and counts.
// BM_PartitionIntoFields: the field partition of every text's phrases, as
//   the parse driver hands them over after comma handling (texts a second).
//
// Corpus folder: ONOMIX_NAMES_DIR (default data/names beside this source).

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "parser/ParseNameImpl.h"
#include "parser/Segmenter.h"
#include "parser/TokenDatabase.h"
#include "parser_texts.h"

using namespace onomix::parser;

namespace {

const std::vector<std::string>& texts() {
    static const std::vector<std::string> t = benchsupport::parserTexts(20000, 10, 20);
    return t;
}

TokenDatabase& database() {
    static TokenDatabase db;
    return db;
}

void BM_Segment(benchmark::State& state) {
    Segmenter segmenter(database());
    const std::vector<std::string>& t = texts();
    NamephraseVector phrases;
    for (auto _ : state) {
        for (const std::string& text : t) {
            phrases.clear();
            bool conjunction = false;
            onomix::CultureSet cultures;
            segmenter.segment(text, phrases, conjunction, cultures, false);
            benchmark::DoNotOptimize(phrases.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * t.size());
}

void BM_PartitionIntoFields(benchmark::State& state) {
    ParseNameImpl impl(database());
    struct Prepared {
        NamephraseVector phrases;
        onomix::CultureSet cultures;
        bool gnFirst;
    };
    std::vector<Prepared> prepared;
    for (const std::string& text : texts()) {
        Prepared p;
        bool conjunction = false;
        impl.segmenter().segment(text, p.phrases, conjunction, p.cultures, false);
        // The driver rotates "SURNAME, GIVEN" and reads names given names first.
        impl.handleCommas(p.phrases, true);
        p.gnFirst = true;
        prepared.push_back(p);
    }
    std::vector<NameField> fields;
    for (auto _ : state) {
        for (const Prepared& p : prepared) {
            fields.clear();
            impl.partitionIntoFields(p.phrases, fields, p.cultures, p.gnFirst, false);
            benchmark::DoNotOptimize(fields.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * prepared.size());
}

}  // namespace

BENCHMARK(BM_Segment)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PartitionIntoFields)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
