#ifndef ONOMIX_CULTURE_COATABLEDATA_H
#define ONOMIX_CULTURE_COATABLEDATA_H

// What the system knows about the countries 0 to 255 of the culture decision:
// two-letter codes, populations, confidences, the mean and spread of name
// frequencies and the frequency histograms that rank an occurrence count.
// All tables are constant data, complete before the first call, and may be
// read from any thread.
//
// These numbers are the country-of-association numbers. The name-data image
// numbers a few countries its own way (Korea is 117 there, 116 here; the
// United States 237 there, without a code here); the country statistics fold
// the image's numbers into these.

#include <array>
#include <cstdint>
#include <string>

#include "runtime/export.h"
#include "runtime/zylculture.h"

namespace onomix {
namespace coa {

const int COUNTRY_COUNT = 256;
// popIndex and confIndex have no row for 255 ("XX").
const int STATISTICS_COUNT = 255;

// Two-letter code of each country number; "" for numbers without a code.
extern ONOMIX_API const char* const isoIndex[COUNTRY_COUNT];
// Country number of each code "AA".."ZZ" (26 x first + second letter), 0 for
// codes without a country. A code that occurs twice in isoIndex maps to its
// later number; "XX" has no entry.
extern ONOMIX_API const std::array<std::int32_t, 26 * 26> alphaIndex;

// The statistics of the name data, by country number. Countries without
// statistics have population 0, confidence 0, mean 0, deviation 1 and empty
// histograms.
extern ONOMIX_API const std::int64_t popIndex[STATISTICS_COUNT];
// Columns: surname, given name, whole name.
extern ONOMIX_API const std::int32_t confIndex[STATISTICS_COUNT][3];
// Columns: surname mean and deviation of the natural logarithm of a name's
// count, the same for given names, the country number.
extern ONOMIX_API const double statIndex[COUNTRY_COUNT][5];

// The distinct occurrence counts of one country's names of one field,
// ascending, with the total of all occurrences.
struct FieldHistogram {
    std::uint64_t total;
    std::uint64_t count;
    const std::uint64_t* values;
};

// Histograms of one country: surname, given name, whole name.
struct CountryRanking {
    FieldHistogram surname;
    FieldHistogram given;
    FieldHistogram whole;
};

struct RankingsStaticData {
    std::uint32_t countryCount;
    const CountryRanking* countries;  // countryCount records
};

extern ONOMIX_API const CountryRanking RANK_BY_COUNTRY_DATA[COUNTRY_COUNT];
extern ONOMIX_API const RankingsStaticData EMBEDDED_RANKINGS;

// Totals and histograms of a rankings block. A country number not below the
// block's country count (every negative number included, read as 16 bits
// unsigned) raises QLMA003E "InvalidCountryIndex".
class ONOMIX_API RankingVisitor {
public:
    explicit RankingVisitor(const RankingsStaticData* rankings) : rankings_(rankings) {}

    // Field 1 given name, 2 surname, anything else the whole name.
    const FieldHistogram& getHistogram(unsigned short country, NameFieldType field) const;
    std::uint64_t getTotal(unsigned short country, NameFieldType field) const;

private:
    const RankingsStaticData* rankings_;
};

class ONOMIX_API COATableData {
public:
    // Over the embedded rankings.
    COATableData();
    // Over another rankings block, which outlives this object.
    explicit COATableData(const RankingsStaticData& rankings);

    // Every accessor refuses a number outside its table with QLMA003E
    // "InvalidCountryIndex": 0 to 254 for population and confidence, 0 to 255
    // for the others.
    const char* getName(short country) const;
    std::int64_t getPopulation(short country) const;
    // Field 2 surname, 1 given name, anything else the whole name.
    int getConfidence(short country, NameFieldType field) const;
    // Field 1 given name, 2 surname; 0.0 for any other field.
    double getStdDev(short country, NameFieldType field) const;
    double getAvg(short country, NameFieldType field) const;
    std::uint64_t getTotalCOACount(short country, NameFieldType field) const;
    // Rank 1 to 99 of an occurrence count among the country's names of the
    // field: 99 for the commonest, lower the more names are more frequent.
    int getRank(short country, NameFieldType field, unsigned long count) const;
    // Country number of an upper-case two-letter code; QLMA067E with the text
    // as message for anything else or a code without a country.
    int getCoaCode(const std::string& code) const;

private:
    RankingVisitor rankings_;
};

}  // namespace coa
}  // namespace onomix

#endif
