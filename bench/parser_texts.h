#ifndef ONOMIX_BENCH_PARSER_TEXTS_H
#define ONOMIX_BENCH_PARSER_TEXTS_H

// Full-name texts for the parser benchmarks, drawn from the name corpus by
// the corpus generator: persons written given names first ("MARIA GARCIA"),
// one in five surname first with a comma ("GARCIA, MARIA"), and organisation
// names as they stand.

#include <string>
#include <vector>

#include "bench_support.h"

namespace benchsupport {

inline std::vector<std::string> parserTexts(size_t count, unsigned orgPercent, uint64_t seed) {
    static const onomix::namegen::Corpus corpus =
        onomix::namegen::Corpus::load(dataDir("ONOMIX_NAMES_DIR", "/data/names"));
    std::vector<std::string> texts;
    size_t n = 0;
    generate(corpus, orgPercent, count, seed, texts, [&n](const std::vector<std::string>& record, std::string& text) {
        if (record[1] == "O") {
            text = record[2];
        } else if (++n % 5 == 0) {
            text = record[2] + ", " + record[3];
        } else {
            text = record[3] + " " + record[2];
        }
        return !text.empty();
    });
    return texts;
}

inline size_t totalBytes(const std::vector<std::string>& texts) {
    size_t bytes = 0;
    for (const std::string& t : texts) bytes += t.size();
    return bytes;
}

}  // namespace benchsupport

#endif
