// Folding, tokenising and token lookups of the name parser on 10,000 texts
// from the name corpus (persons and one in ten organisations), one thread,
// over the name data of libKordex.so.
//
// BM_MapString / BM_Tokenize: CharMapper::mapString and Tokenizer::tokenize
//   of every text; items are texts (texts a second), bytes the input bytes.
// BM_LookUpTokenType / BM_LookUpTokenCounts: TokenDatabase lookups of every
//   folded word of the texts (lookups a second), for the Anglo culture.
// BM_PhraseMatch: the parallel phrase search (ParserSearchState) over each
//   text's folded words, added while a prefix is still found (phrases a
//   second).
//
// Corpus folder: ONOMIX_NAMES_DIR (default data/names beside this source).

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "parser/CharMapper.h"
#include "parser/TokenDatabase.h"
#include "parser/Tokenizer.h"
#include "parser_texts.h"

using namespace onomix::parser;

namespace {

const std::vector<std::string>& texts() {
    static const std::vector<std::string> t = benchsupport::parserTexts(10000, 10, 19);
    return t;
}

// The folded words of every text.
const std::vector<std::vector<std::string>>& words() {
    static const std::vector<std::vector<std::string>> w = [] {
        std::vector<std::vector<std::string>> all;
        for (const std::string& text : texts()) {
            NameTokenVector tokens;
            Tokenizer::tokenize(text, tokens);
            std::vector<std::string> folded;
            for (const NameTokenPtr& t : tokens)
                if (t->type == TT_UNKNOWN) folded.push_back(t->getTransformedText());
            all.push_back(folded);
        }
        return all;
    }();
    return w;
}

TokenDatabase& database() {
    static TokenDatabase db;
    return db;
}

const onomix::CultureSet ANGLO = 1 << 1;

void BM_MapString(benchmark::State& state) {
    const std::vector<std::string>& t = texts();
    std::string out;
    for (auto _ : state) {
        for (const std::string& text : t) {
            CharMapper::mapString(text, out);
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * t.size());
    state.SetBytesProcessed(state.iterations() * benchsupport::totalBytes(t));
}

void BM_Tokenize(benchmark::State& state) {
    const std::vector<std::string>& t = texts();
    NameTokenVector tokens;
    for (auto _ : state) {
        for (const std::string& text : t) {
            tokens.clear();
            Tokenizer::tokenize(text, tokens);
            benchmark::DoNotOptimize(tokens.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * t.size());
    state.SetBytesProcessed(state.iterations() * benchsupport::totalBytes(t));
}

void BM_LookUpTokenType(benchmark::State& state) {
    const TokenDatabase& db = database();
    size_t lookups = 0;
    for (auto _ : state) {
        for (const auto& text : words()) {
            for (const std::string& w : text) {
                TokenType type = TT_UNKNOWN;
                db.lookUpTokenType(w, ANGLO, type);
                benchmark::DoNotOptimize(type);
                ++lookups;
            }
        }
    }
    state.SetItemsProcessed(lookups);
}

void BM_LookUpTokenCounts(benchmark::State& state) {
    const TokenDatabase& db = database();
    size_t lookups = 0;
    for (auto _ : state) {
        for (const auto& text : words()) {
            for (const std::string& w : text) {
                int gn = 0, sn = 0;
                db.lookUpTokenCounts(w, ANGLO, gn, sn);
                benchmark::DoNotOptimize(gn + sn);
                ++lookups;
            }
        }
    }
    state.SetItemsProcessed(lookups);
}

void BM_PhraseMatch(benchmark::State& state) {
    ParserSearchState search(database(), ANGLO);
    size_t phrases = 0;
    for (auto _ : state) {
        for (const auto& text : words()) {
            for (size_t start = 0; start < text.size(); ++start) {
                search.reset();
                int best = -1;
                for (size_t i = start; i < text.size() && search.prefixIsFound(); ++i) {
                    int step = search.addToken(text[i]);
                    if (search.phraseIsFound()) best = step;
                }
                int gn = 0, sn = 0;
                search.getCounts(best, gn, sn);
                benchmark::DoNotOptimize(gn + sn);
                ++phrases;
            }
        }
    }
    state.SetItemsProcessed(phrases);
}

}  // namespace

BENCHMARK(BM_MapString)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Tokenize)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LookUpTokenType)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LookUpTokenCounts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PhraseMatch)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
