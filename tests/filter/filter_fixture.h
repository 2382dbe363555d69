#ifndef ONOMIX_TESTS_FILTER_FILTER_FIXTURE_H
#define ONOMIX_TESTS_FILTER_FILTER_FIXTURE_H

// The name data of the filter tests: a small image (tests/data/filter/
// names.csv, built by kdxbuild) that the name-data library reads instead of
// the corpus. The library reads its setting once per process: every case
// reads this image, and one that needs another runs in a fresh process
// (support/fresh_process.h) or reads its own image in place.

#include <cstdlib>

namespace filtertest {

inline void useFixtureNameData() { setenv("ONOMIX_KDX_IMAGE", ONOMIX_FILTER_KDX_FIXTURE, 1); }

}  // namespace filtertest

#endif
