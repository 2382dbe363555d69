#include "index/BitmapNameList.h"

#include <algorithm>
#include <cstring>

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

namespace {

// Below this many elements a comparison sort is as quick as the counting
// passes.
const size_t RadixThreshold = 128;
const unsigned DigitBits = 11;
const size_t Buckets = size_t(1) << DigitBits;

// One stable counting pass of a least-significant-digit radix sort: src into
// dst by the digit; false, with nothing moved, when every element has the
// same digit.
template <typename T, typename Digit>
bool countingPass(const T* src, T* dst, size_t n, Digit digit) {
    uint32_t count[Buckets];
    std::memset(count, 0, sizeof count);
    for (size_t i = 0; i < n; ++i) ++count[digit(src[i])];
    if (count[digit(src[0])] == n) return false;
    uint32_t sum = 0;
    for (size_t b = 0; b < Buckets; ++b) {
        const uint32_t c = count[b];
        count[b] = sum;
        sum += c;
    }
    for (size_t i = 0; i < n; ++i) dst[count[digit(src[i])]++] = src[i];
    return true;
}

}  // namespace

void sortIds(std::vector<uint32_t>& ids, std::vector<uint32_t>& scratch) {
    const size_t n = ids.size();
    if (n < RadixThreshold) {
        std::sort(ids.begin(), ids.end());
        return;
    }
    uint32_t used = 0;
    for (uint32_t id : ids) used |= id;
    if (scratch.size() < n) scratch.resize(n);
    uint32_t* src = ids.data();
    uint32_t* dst = scratch.data();
    for (unsigned shift = 0; shift < 32 && (used >> shift) != 0; shift += DigitBits) {
        if (countingPass(src, dst, n, [shift](uint32_t v) { return (v >> shift) & (Buckets - 1); }))
            std::swap(src, dst);
    }
    if (src != ids.data()) std::memcpy(ids.data(), src, n * sizeof(uint32_t));
}

void sortIdInfos(std::vector<BitmapIdInfo>& records, std::vector<BitmapIdInfo>& scratch) {
    const size_t n = records.size();
    if (n < RadixThreshold) {
        std::sort(records.begin(), records.end(), sortBitmapInfoIdStem);
        return;
    }
    // Descending: the digits are taken from the complemented keys. Equal
    // keys stay in their order; sortBitmapInfoIdStem cannot tell them apart.
    uint32_t used = 0;
    for (const BitmapIdInfo& r : records) used |= r.id;
    if (scratch.size() < n) scratch.resize(n);
    BitmapIdInfo* src = records.data();
    BitmapIdInfo* dst = scratch.data();
    if (countingPass(src, dst, n, [](const BitmapIdInfo& r) { return static_cast<uint8_t>(~r.ordinal); }))
        std::swap(src, dst);
    for (unsigned shift = 0; shift < 32 && (used >> shift) != 0; shift += DigitBits) {
        if (countingPass(src, dst, n, [shift](const BitmapIdInfo& r) { return (~r.id >> shift) & (Buckets - 1); }))
            std::swap(src, dst);
    }
    if (src != records.data()) std::memcpy(static_cast<void*>(records.data()), src, n * sizeof(BitmapIdInfo));
}

}  // namespace questor
}  // namespace onomix
