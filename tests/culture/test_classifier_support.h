#ifndef ONOMIX_TESTS_CULTURE_CLASSIFIER_SUPPORT_H
#define ONOMIX_TESTS_CULTURE_CLASSIFIER_SUPPORT_H

// Reading a classifier model back, written from the table format alone (not
// from the scorer), so that the trainer's tables are checked against the
// format rather than against the code that reads them.

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "culture/ClassifierModel.h"

namespace classifier_support {

using namespace onomix::classifier::data;

// Count list: presence code -> count, in list order.
typedef std::vector<std::pair<int, std::uint32_t>> Counts;

inline Counts decodeList(const std::uint16_t* list) {
    Counts out;
    const int longEntries = list[0] >> 8, shortEntries = list[0] & 0xff;
    const std::uint16_t* p = list + 1;
    for (int i = 0; i < longEntries; ++i, p += 2) out.push_back({p[0] >> 8, std::uint32_t(p[0] & 0xff) << 16 | p[1]});
    for (int i = 0; i < shortEntries; ++i, ++p) out.push_back({p[0] >> 8, p[0] & 0xff});
    return out;
}

// Every pair of the model: (earlier gram, later gram) -> count list.
inline std::map<std::pair<int, int>, Counts> decodePairs(const ModelView& m) {
    std::map<std::pair<int, int>, Counts> pairs;
    for (int e = 0; e < ST_SIZE; ++e) {
        const std::uint16_t* a = m.ST[e];
        if (!a) continue;
        const int v = a[0];
        for (int i = 0; i < v; ++i) {
            const int ref = a[1 + v + i];
            const std::uint16_t* list = ref < SHARED_LISTS ? m.SC + m.SP[ref] : a + 1 + 2 * v + (ref - SHARED_LISTS);
            pairs[{e + START_BIGRAM_BASE, a[1 + i]}] = decodeList(list);
        }
    }
    return pairs;
}

// Gram ids of an upper-case word.
inline std::vector<int> gramsOf(const std::string& w) {
    const int n = int(w.size());
    auto c = [&](int i) { return w[i] - 'A'; };
    std::vector<int> g{START_BIGRAM_BASE + 26 * c(0) + c(1)};
    for (int i = 2; i < n; ++i) g.push_back(TRIGRAM_BASE + 676 * c(i - 2) + 26 * c(i - 1) + c(i));
    g.push_back(END_BIGRAM_BASE + 26 * c(n - 2) + c(n - 1));
    return g;
}

}  // namespace classifier_support

#endif
