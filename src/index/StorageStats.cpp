/*
 * Keeps five counters per storage type (active records and bytes, removed records and bytes,
 * allocated bytes) and prints them as an aligned table or as comma-separated rows. printPretty
 * writes the header, one row per type with values shortened by numstring, and a totals row summed
 * from the full values. printCsv writes the full counters with no header or totals.
 */
#include "index/StorageStats.h"

#include <cstdio>

namespace onomix {
namespace questor {

const char* const StorageTypeNames[StorageTypeCount] = {
    "origName      ", "origId        ", "qsName        ", "regName       ", "location      ",
    "pnIndexKey    ", "pnIndexId     ", "pnRegIndexKey ", "pnRegIndexId  ", "onIndexKey    ",
    "onIndexId     ", "pnAsOnIndexKey", "pnAsOnIndexId "};

const char* const HeaderLine = "     Type       ActNum ActByte  RmvNum RmvByte AlcByte";
const char* const UnderLine = "-------------- ------- ------- ------- ------- -------";
const char* const TotalName = "total         ";

std::string numstring(unsigned long n) {
    char buf[32];
    // Division truncates: 9999 prints as "  9999 ", 12999 as "    12k" and 25000000 as "    25m".
    if (n <= 9999UL)
        std::snprintf(buf, sizeof buf, "%6lu ", n);
    else if (n <= 9999999UL)
        std::snprintf(buf, sizeof buf, "%6luk", n / 1000UL);
    else
        std::snprintf(buf, sizeof buf, "%6lum", n / 1000000UL);
    return buf;
}

StorageStats::StorageStats() {
    // The counter arrays have no initialiser, so every type is zeroed here before any add or
    // allocate.
    for (int t = 0; t < StorageTypeCount; ++t) clear(static_cast<StorageType>(t));
}

void StorageStats::clear(StorageType t) {
    activeCount_[t] = 0;
    activeBytes_[t] = 0;
    removedCount_[t] = 0;
    removedBytes_[t] = 0;
    allocatedBytes_[t] = 0;
}

void StorageStats::printPretty(std::ostream& out) const {
    out << HeaderLine << std::endl;
    out << UnderLine << std::endl;
    // Totals add the full counts; only the printed cells are shortened.
    uint64_t totals[5] = {0, 0, 0, 0, 0};
    for (int t = 0; t < StorageTypeCount; ++t) {
        const uint64_t row[5] = {activeCount_[t], activeBytes_[t], removedCount_[t], removedBytes_[t],
                                 allocatedBytes_[t]};
        out << StorageTypeNames[t];
        for (int c = 0; c < 5; ++c) {
            out << ' ' << numstring(row[c]);
            totals[c] += row[c];
        }
        out << std::endl;
    }
    out << UnderLine << std::endl;
    out << TotalName;
    for (int c = 0; c < 5; ++c) out << ' ' << numstring(totals[c]);
    out << std::endl;
}

void StorageStats::printCsv(std::ostream& out) const {
    for (int t = 0; t < StorageTypeCount; ++t) {
        // Names keep their padding spaces, and the counts are printed exactly.
        out << StorageTypeNames[t] << ',' << activeCount_[t] << ',' << activeBytes_[t] << ',' << removedCount_[t] << ','
            << removedBytes_[t] << ',' << allocatedBytes_[t] << std::endl;
    }
}

}  // namespace questor
}  // namespace onomix
