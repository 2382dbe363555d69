// The parser facade as the scoring service calls it: NameParser::
// parseAndReparse (threshold 0.5, given names first) on 100,000 texts from
// the name corpus (persons and one in ten organisations), one thread, over
// the name data of libKordex.so and the built-in culture classifier.
//
// BM_ParseAndReparse: texts a second; reparse_share is the share of parsed
//   names that scored below the threshold (and so were read a second time),
//   offered_share the share that got a re-parse offered.
// BM_ParseName: parseName alone, with validity (texts a second).
//
// Corpus folder: ONOMIX_NAMES_DIR (default data/names beside this source);
// ONOMIX_PARSER_TEXTS shrinks the text count for a quick run.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "parser/NameParser.h"
#include "parser_texts.h"

using namespace onomix::parser;

namespace {

const std::vector<std::string>& texts() {
    static const std::vector<std::string> t = [] {
        const char* v = std::getenv("ONOMIX_PARSER_TEXTS");
        size_t count = v && *v ? std::strtoull(v, nullptr, 10) : 100000;
        return benchsupport::parserTexts(count, 10, 21);
    }();
    return t;
}

NameParser& parser() {
    static NameParser p;
    return p;
}

void BM_ParseAndReparse(benchmark::State& state) {
    NameParser& p = parser();
    const std::vector<std::string>& t = texts();
    std::unique_ptr<ParsedNames> names;
    ParsedNameList reparses;
    size_t parsed = 0, weak = 0, offered = 0;
    for (auto _ : state) {
        for (const std::string& text : t) {
            p.parseAndReparse(text, names, reparses, 0.5, true);
            for (size_t i = 0; i < names->names.size(); ++i) {
                ++parsed;
                if (names->names[i].validity < 0.5) ++weak;
                if (reparses[i]) ++offered;
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * t.size());
    state.counters["reparse_share"] = double(weak) / double(parsed);
    state.counters["offered_share"] = double(offered) / double(parsed);
}

void BM_ParseName(benchmark::State& state) {
    NameParser& p = parser();
    const std::vector<std::string>& t = texts();
    for (auto _ : state) {
        for (const std::string& text : t) {
            std::unique_ptr<ParsedNames> names = p.parseName(text, true, true);
            benchmark::DoNotOptimize(names.get());
        }
    }
    state.SetItemsProcessed(state.iterations() * t.size());
}

}  // namespace

BENCHMARK(BM_ParseAndReparse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseName)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
