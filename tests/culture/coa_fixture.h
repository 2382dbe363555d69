#ifndef ONOMIX_TESTS_CULTURE_COA_FIXTURE_H
#define ONOMIX_TESTS_CULTURE_COA_FIXTURE_H

// Name data of a test's own for the countries of association and the
// culture decision (kdxfixture::useImage before the first reader of the
// process), and what these tests need around it.

#include <cstdint>

#include "culture/COATableData.h"
#include "culture/kdx_images.h"
#include "kordex/ImageBuilder.h"
#include "support/kdx_fixture.h"

namespace coafixture {

using onomix::kordex::Counts;
using onomix::kordex::ImageBuilder;

using kdxtest::given;
using kdxtest::surname;

// Country number of a code as the image numbers its records (Korea is 117
// there, the United States 237).
inline int image(const char* code) { return onomix::kordex::countryNumber(code); }

using kdxfixture::useImage;

// Whether the compiled-in tables hold no statistics for the country (the
// corpus has no names there): mean 0, deviation 1, empty histograms, no
// population. Fixtures use such countries where a test works the numbers out
// by hand.
inline bool withoutStatistics(int country) {
    onomix::coa::COATableData t;
    const short n = static_cast<short>(country);
    return t.getPopulation(n) == 0 && t.getTotalCOACount(n, 1) == 0 && t.getTotalCOACount(n, 2) == 0 &&
           t.getAvg(n, 1) == 0 && t.getAvg(n, 2) == 0 && t.getStdDev(n, 1) == 1 && t.getStdDev(n, 2) == 1 &&
           t.getConfidence(n, 1) == 0 && t.getConfidence(n, 2) == 0;
}

}  // namespace coafixture

#endif
