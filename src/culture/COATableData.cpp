/*
 * Answers questions about a country number from the constant tables and a rankings block. Table
 * accessors check the number against their own table's size and throw InvalidCountryIndex, while
 * totals and ranks go through RankingVisitor, which checks it against the block's country count
 * and picks the field's histogram. getRank places an occurrence count among that histogram's
 * ascending distinct counts.
 */
#include "culture/COATableData.h"

#include <algorithm>

#include "runtime/pxexcept.h"

namespace onomix {
namespace coa {

namespace {

[[noreturn]] void invalidCountry() { throw Exception(0, 'A', 3, "InvalidCountryIndex"); }

// The range is half-open: 255 passes for the 256-row tables but not for the 255-row population and
// confidence tables.
int checked(short country, int tableSize) {
    if (country < 0 || country >= tableSize) invalidCountry();
    return country;
}

}  // namespace

const FieldHistogram& RankingVisitor::getHistogram(unsigned short country, NameFieldType field) const {
    if (country >= rankings_->countryCount) invalidCountry();
    const CountryRanking& ranking = rankings_->countries[country];
    if (field == 1) return ranking.given;
    if (field == 2) return ranking.surname;
    return ranking.whole;
}

std::uint64_t RankingVisitor::getTotal(unsigned short country, NameFieldType field) const {
    return getHistogram(country, field).total;
}

COATableData::COATableData() : rankings_(&EMBEDDED_RANKINGS) {}

COATableData::COATableData(const RankingsStaticData& rankings) : rankings_(&rankings) {}

const char* COATableData::getName(short country) const { return isoIndex[checked(country, COUNTRY_COUNT)]; }

std::int64_t COATableData::getPopulation(short country) const { return popIndex[checked(country, STATISTICS_COUNT)]; }

int COATableData::getConfidence(short country, NameFieldType field) const {
    const std::int32_t* row = confIndex[checked(country, STATISTICS_COUNT)];
    if (field == 2) return row[0];
    if (field == 1) return row[1];
    return row[2];
}

double COATableData::getStdDev(short country, NameFieldType field) const {
    const double* row = statIndex[checked(country, COUNTRY_COUNT)];
    if (field == 1) return row[3];
    if (field == 2) return row[1];
    return 0.0;
}

double COATableData::getAvg(short country, NameFieldType field) const {
    const double* row = statIndex[checked(country, COUNTRY_COUNT)];
    if (field == 1) return row[2];
    if (field == 2) return row[0];
    return 0.0;
}

std::uint64_t COATableData::getTotalCOACount(short country, NameFieldType field) const {
    // The cast turns a negative number into a large 16-bit value, e.g. -1 into 65535, for the
    // visitor's count check to refuse.
    return rankings_.getTotal(static_cast<unsigned short>(country), field);
}

int COATableData::getRank(short country, NameFieldType field, unsigned long count) const {
    const FieldHistogram& h = rankings_.getHistogram(static_cast<unsigned short>(country), field);
    const std::uint64_t n = h.count;
    // A histogram without counts gives the top rank.
    if (n == 0) return 99;
    const std::uint64_t* end = h.values + n;
    // upper_bound finds the first count above the given one, so `above` is how many distinct
    // counts exceed it.
    const std::uint64_t above = static_cast<std::uint64_t>(end - std::upper_bound(h.values, end, count));
    // Up to 98 counts the rank drops by one per larger count; beyond that it is scaled: with 196
    // counts of which 49 are larger, 99 - 98 * 49 / 196 = 75 in integer division, and with all 196
    // larger, 1.
    if (n <= 98) return static_cast<int>(99 - above);
    return static_cast<int>(99 - (98 * above) / n);
}

int COATableData::getCoaCode(const std::string& code) const {
    if (code.size() == 2 && code[0] >= 'A' && code[0] <= 'Z' && code[1] >= 'A' && code[1] <= 'Z') {
        // "AB" reads entry 26 * 0 + 1 = 1; an entry of 0 falls through to the exception.
        const int number = alphaIndex[static_cast<std::size_t>(26 * (code[0] - 'A') + (code[1] - 'A'))];
        if (number != 0) return number;
    }
    throw Exception(2, 'A', 67, code);
}

}  // namespace coa
}  // namespace onomix
