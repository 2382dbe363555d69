// The statistics of one phrase for the culture decision: each country's
// share of the phrase's bearers, the significances the rules read, the order
// of the countries and their sums by culture partition.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "culture/CultureMapper.h"
#include "culture/NC_COAImpl.h"

namespace onomix {
namespace cc {

namespace {

// Shares in thousandths of a percent.
const int MOSTLY_NO_CULTURE = 31000;  // countries without a culture lead by this much
const int LEADING_COUNT = 6;          // ... over at least this many bearers
const int FIRST_COUNTRY = 20;

int frequencyClass(int rank) {
    if (rank > 80) return 90;
    if (rank > 60) return 70;
    if (rank > 40) return 50;
    if (rank < 21) return 10;
    return 30;
}

// z-score of the logarithm of a count against the country's names of the
// field, turned into a weight that grows with the count.
double weightOf(const coa::COATableData& tables, int country, NameFieldType field, int count) {
    double deviation = tables.getStdDev(static_cast<short>(country), field);
    if (deviation <= 0) deviation = 1;
    const double z =
        (std::log(static_cast<double>(count)) - tables.getAvg(static_cast<short>(country), field)) / deviation;
    return z > -1 ? z + 2 : std::fabs(1 / z);
}

}  // namespace

// ---------------------------------------------------------------- statistics

void NC_COAImpl::percentify(coa::RawSegment& segment) const {
    // Entries left unmarked are empty: they add nothing to the sum and are
    // written no differently below. Only the marked ones' weights are read.
    double weights[coa::COA_STAT_COUNT];
    double sum = 0;
    segment.eachWritten(FIRST_COUNTRY, [&](int n) {
        const coa::RawCOAStat& s = segment.stats[n];
        weights[n] = 0;
        if (s.rawCnt <= 0) return;
        segment.percentified = true;
        const std::uint64_t total = tables_.getTotalCOACount(static_cast<short>(n), segment.field);
        if (total == 0) return;
        weights[n] =
            static_cast<double>(tables_.getPopulation(static_cast<short>(n))) * s.rawCnt / static_cast<double>(total);
        sum += weights[n];
    });
    segment.eachWritten(FIRST_COUNTRY, [&](int n) {
        coa::RawCOAStat& s = segment.stats[n];
        if (sum > 0 && s.rawCnt > 0 && weights[n] > 0) {
            s.percent = static_cast<int>(weights[n] / sum * 100000);
        } else {
            s.rawCnt = 0;
            s.frequency = 0;
            s.percent = 0;
            s.significance = 0;
        }
    });
}

// The countries of a phrase in the order RawCOAStat::operator< gives them.
// A phrase occurs in a few countries of the 255; the others hold nothing
// but their country number and fall behind every country with a share or a
// count, by country. Sorting only the few gives the order a sort of all
// would, at a fraction of its cost (the sort was most of a decision).
void NC_COAImpl::sortStats(std::array<coa::RawCOAStat, coa::COA_STAT_COUNT>& stats) {
    // Scratch of this thread: an array of statistics on the stack would be
    // cleared at every call, which cost as much as the sort it spares.
    thread_local coa::RawCOAStat held[coa::COA_STAT_COUNT];
    size_t heldCount = 0;
    for (const coa::RawCOAStat& s : stats) {
        if (s.percent < 0 || s.rawCnt < 0) {
            // Nothing makes these; were one made, it would sort behind the
            // empty countries, so all are sorted as they are.
            std::sort(stats.begin(), stats.end());
            return;
        }
    }
    // The empty countries close up at the back in index order, the others
    // taken out; no copy where nothing stands behind an empty one.
    size_t back = stats.size();
    for (size_t i = stats.size(); i-- > 0;) {
        if (stats[i].percent == 0 && stats[i].rawCnt == 0) {
            if (--back != i) stats[back] = stats[i];
        } else {
            held[heldCount++] = stats[i];
        }
    }
    std::sort(held, held + heldCount);
    std::copy(held, held + heldCount, stats.begin());
    // Empty countries keep the number 0 until a count names them, so they
    // come in index order save for those zeros.
    const auto byCountry = [](const coa::RawCOAStat& a, const coa::RawCOAStat& b) { return a.coaCode < b.coaCode; };
    if (!std::is_sorted(stats.begin() + static_cast<std::ptrdiff_t>(heldCount), stats.end(), byCountry))
        std::stable_sort(stats.begin() + static_cast<std::ptrdiff_t>(heldCount), stats.end(), byCountry);
}

void NC_COAImpl::sortStats(coa::RawSegment& segment) {
    std::array<coa::RawCOAStat, coa::COA_STAT_COUNT>& stats = segment.stats;
    // The marked entries taken out: those with a share or a count sorted to
    // the front; the empty ones that are not all zero to the back, behind
    // every all-zero (country 0) entry and ordered by country, as the other
    // sort leaves them.
    thread_local coa::RawCOAStat held[coa::COA_STAT_COUNT], empty[coa::COA_STAT_COUNT];
    size_t heldCount = 0, emptyCount = 0;
    // Left to the other: a negative share or count, and an empty entry
    // that would sort among or before the unmarked ones (country 0 or
    // below) without being all zero like them.
    bool other = false;
    segment.eachWritten(0, [&](int n) {
        const coa::RawCOAStat& s = stats[n];
        if (s.percent < 0 || s.rawCnt < 0) other = true;
        if (s.percent == 0 && s.rawCnt == 0) {
            const bool zero = s.coaCode == 0 && s.frequency == 0 && s.significance == 0;
            if (s.coaCode <= 0 && !zero) other = true;
            if (!zero) empty[emptyCount++] = s;
        } else {
            held[heldCount++] = s;
        }
    });
    if (other) {
        sortStats(stats);
        segment.written.fill(~std::uint64_t(0));
        return;
    }
    segment.eachWritten(0, [&](int n) { stats[n] = coa::RawCOAStat(); });
    segment.written.fill(0);
    // In the order the other takes them out (from the back), so that equal
    // entries, were there any, end as they would there.
    std::reverse(held, held + heldCount);
    std::sort(held, held + heldCount);
    for (size_t i = 0; i < heldCount; ++i) {
        stats[i] = held[i];
        segment.markWritten(static_cast<int>(i));
    }
    // Behind the others by country (the stable sort of the other keeps
    // their index order, which is that of their countries here).
    std::stable_sort(empty, empty + emptyCount,
                     [](const coa::RawCOAStat& a, const coa::RawCOAStat& b) { return a.coaCode < b.coaCode; });
    const size_t back = stats.size() - emptyCount;
    for (size_t i = 0; i < emptyCount; ++i) {
        stats[back + i] = empty[i];
        segment.markWritten(static_cast<int>(back + i));
    }
}

int NC_COAImpl::getCOAStatus(const coa::RawSegment& segment, int* sums, int* order) {
    if (!segment.percentified) return COA_NONE;
    std::fill(sums, sums + PARTITIONS, -1);
    std::fill(order, order + PARTITIONS, -1);
    int leadingCount = 0;
    bool leading = true;
    for (const coa::RawCOAStat& s : segment.stats) {
        // Sorted, the statistics hold only empty countries past the first:
        // they add nothing to any sum.
        if (s.percent == 0 && s.rawCnt == 0) break;
        CultureSet primary, secondary;
        CultureMapper::getBitmaps(s.coaCode, primary, secondary);
        if (primary.value() == 0 && secondary.value() == 0) {
            // Countries without a culture count only while they lead.
            if (leading) {
                sums[0] += s.percent;
                leadingCount += s.rawCnt;
            }
            continue;
        }
        for (int k = 1; k < PARTITIONS; ++k) {
            if ((primary.value() >> k) & 1) sums[k] += s.percent;
            if ((secondary.value() >> k) & 1) sums[k] += static_cast<int>(s.percent * 0.5);
        }
        leading = false;
    }

    // Partitions by decreasing sum, the lower number first on ties; only
    // sums above 0 take a place after the first.
    bool picked[PARTITIONS] = {};
    for (int place = 0; place < PARTITIONS; ++place) {
        int best = -1;
        for (int p = 0; p < PARTITIONS; ++p) {
            if (!picked[p] && (best < 0 || sums[p] > sums[best])) best = p;
        }
        picked[best] = true;
        if (place == 0 || (sums[best] != -1 && sums[best] != 0)) order[place] = best;
    }

    if (order[0] == 0 && sums[0] >= MOSTLY_NO_CULTURE && leadingCount >= LEADING_COUNT) {
        std::fill(order + 1, order + PARTITIONS, -1);
        return COA_NO_CULTURE;
    }
    int* zero = std::find(order, order + PARTITIONS, 0);
    if (zero != order + PARTITIONS) {
        std::copy(zero + 1, order + PARTITIONS, zero);
        order[PARTITIONS - 1] = -1;
    }
    if (order[0] == -1) return COA_NO_CULTURE;
    return order[1] != -1 ? COA_PARTITIONS : COA_PARTITION;
}

void NC_COAImpl::signify(coa::RawSegment& segment) const {
    double total = 0;
    segment.eachWritten(1, [&](int n) {
        coa::RawCOAStat& s = segment.stats[n];
        if (s.rawCnt <= 0) return;
        s.frequency =
            frequencyClass(tables_.getRank(static_cast<short>(n), segment.field, static_cast<unsigned long>(s.rawCnt)));
        s.significance = s.rawCnt * weightOf(tables_, n, segment.field, s.rawCnt);
        total += s.significance;
    });
    segment.eachWritten(1, [&](int n) {
        coa::RawCOAStat& s = segment.stats[n];
        if (s.rawCnt <= 0) return;
        double share = s.significance / total;
        if (share < 0.01) share += 0.005;
        const int p = static_cast<int>(share * 100);
        s.significance = p > 0 ? p : 0;
    });
}

}  // namespace cc
}  // namespace onomix
