#ifndef ONOMIX_CULTURE_CULTUREMAPPER_H
#define ONOMIX_CULTURE_CULTUREMAPPER_H

// The cultures of each country: primary cultures, whose names are most of the
// country's names, and secondary ones, present there too. Constant data,
// complete before the first call.

#include <array>
#include <cstdint>

#include "culture/COATableData.h"
#include "runtime/export.h"
#include "runtime/zylculture.h"

namespace onomix {
namespace cc {

// Two culture sets, bit n standing for culture n; single cultures only.
struct CountryCultures {
    std::int64_t primary;
    std::int64_t secondary;
};

// By country number (the numbering of the country tables); countries
// without cultures have two empty sets.
extern ONOMIX_API const std::array<CountryCultures, coa::COUNTRY_COUNT> cocCults;

class ONOMIX_API CultureMapper {
public:
    // Copies the country's two sets; a number outside 0 to 255 raises
    // QLMA003E "InvalidCountryIndex".
    static void getBitmaps(int country, CultureSet& primary, CultureSet& secondary);
};

}  // namespace cc
}  // namespace onomix

#endif
