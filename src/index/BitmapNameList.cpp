#include "index/BitmapNameList.h"

namespace onomix {
namespace questor {

BitmapNameList::~BitmapNameList() {}

bool s_search(const std::vector<unsigned>& ids, unsigned value, unsigned long from, unsigned long to) {
    // Bisection; halving the range in place gives the same answer as
    // recursing on the half without the depth. A range reaching past the
    // vector is cut at its end.
    if (to > ids.size()) to = ids.size();
    while (from < to) {
        const unsigned long mid = from + (to - from) / 2;
        if (ids[mid] == value) return true;
        if (ids[mid] < value)
            from = mid + 1;
        else
            to = mid;
    }
    return false;
}

bool sortBitmapInfoIdStem(const BitmapIdInfo& a, const BitmapIdInfo& b) {
    if (a.id != b.id) return a.id > b.id;
    return a.ordinal > b.ordinal;
}

}  // namespace questor
}  // namespace onomix
