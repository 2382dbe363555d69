#ifndef ONOMIX_TOOLS_KORDEX_COUNTRYSTATISTICS_H
#define ONOMIX_TOOLS_KORDEX_COUNTRYSTATISTICS_H

// The name statistics of the country tables, computed from what a name-data
// image holds: per country and field (surname, given name, both) the
// histogram of distinct counts with the total of occurrences, the mean and
// deviation of the natural logarithm of the counts, and a confidence by the
// number of names. coastats writes them as the source of the compiled-in
// tables.
//
// The numbers are those of the country tables, after the folding that the
// countries of association apply to the image's records: Korea 117 into 116,
// the Soviet Union 50 into Russia 66, Czechoslovakia 25 into the Czech
// Republic 52, and 237 (the United States, which the tables carry no code
// for) dropped. Counts are taken as a lookup delivers them: each record's
// counts clipped to 16,777,215, the given-name count being F + M + UN.

#include <cstdint>
#include <string>
#include <vector>

#include "kordex/ImageBuilder.h"

namespace onomix {
namespace kordex {

struct FieldStatistics {
    std::vector<std::uint64_t> values;  // the distinct counts, ascending
    std::uint64_t total = 0;            // the counts of all names summed
    std::uint64_t names = 0;            // names with a positive count
    double mean = 0;                    // of the natural logarithm of the names' counts
    double deviation = 1;               // population deviation of the same; 1 with fewer than two distinct counts
    int confidence = 0;                 // coverageConfidence(names)
};

struct CountryStatistics {
    FieldStatistics surname;
    FieldStatistics given;
    FieldStatistics both;  // each name's surname and given-name counts together
};

// The country-table number of an image's country number; -1 for a number
// whose counts are dropped.
int tableCountry(int imageCountry);
// False for the numbers that never carry statistics: 0 to 19, 53, 56, 57,
// 81, 86, 98, 109, 182 and 255, and the folded-away 25, 50, 117 and 237.
bool carriesStatistics(int country);
// Confidence of a country's field by its number of names: 90 from 1,000,
// 70 from 500, 50 from 250, 30 from 100, 10 from one name, 0 without names.
int coverageConfidence(std::uint64_t names);

// Statistics of the 256 country numbers.
std::vector<CountryStatistics> countryStatistics(const ImageBuilder& builder);
// C++ source of the tables confIndex, statIndex, RANK_BY_COUNTRY_DATA and
// EMBEDDED_RANKINGS (namespace onomix::coa) for those statistics; `source`
// names the input in the file's heading.
std::string statisticsSource(const std::vector<CountryStatistics>& statistics, const std::string& source);

}  // namespace kordex
}  // namespace onomix

#endif
