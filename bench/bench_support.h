#ifndef ONOMIX_BENCH_BENCH_SUPPORT_H
#define ONOMIX_BENCH_BENCH_SUPPORT_H

// Pieces several benchmark programs share: where their data lies, names
// drawn from the corpus, the heap they use, percentiles, and the
// candidate-search parameters.

#include <malloc.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/CompParms.h"
#include "index/DigraphBitmapArray.h"
#include "namegen/namegen.h"

namespace benchsupport {

// The source tree, as the build names it.
inline std::string sourceDir() { return ONOMIX_SOURCE_DIR; }

// The folder the environment variable names, else `relative` (starting with
// '/') below the source tree.
inline std::string dataDir(const char* env, const char* relative) {
    const char* v = std::getenv(env);
    return v && *v ? v : sourceDir() + relative;
}

// Draws records from the corpus generator (orgPercent of them organisations)
// until `out` holds `count` entries. `take` turns a record into an entry and
// says whether to keep it.
template <typename Entry, typename Take>
void generate(const onomix::namegen::Corpus& corpus, unsigned orgPercent, size_t count, uint64_t seed,
              std::vector<Entry>& out, Take take) {
    onomix::namegen::Options options;
    options.count = count;
    options.seed = seed;
    options.orgPercent = orgPercent;
    onomix::namegen::Generator generator(corpus, options);
    std::vector<std::string> record;
    out.reserve(count);
    while (out.size() < count) {
        generator.next(record);
        Entry e;
        if (take(record, e)) out.push_back(e);
    }
}

// Heap bytes in use as the allocator counts them.
inline size_t heapInUse() {
    struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

// The value at rank p (0 to 1) of the values in order; p = 1 gives the largest.
inline double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(p * double(v.size())))];
}

}  // namespace benchsupport

#endif
