#include "index/PnBitmapList.h"

#include <algorithm>

namespace onomix {
namespace questor {

PnBitmapList::PnBitmapList(Variants* variants, bool compressedBitsig, bool compressedSingleToken, StorageStats& stats,
                           StorageType keyType, StorageType idType)
    : gn_(1, false, compressedBitsig, compressedSingleToken, variants, stats, keyType, idType),
      sn_(2, false, compressedBitsig, compressedSingleToken, variants, stats, keyType, idType),
      regGn_(1, true, compressedBitsig, compressedSingleToken, variants, stats, keyType, idType),
      regSn_(2, true, compressedBitsig, compressedSingleToken, variants, stats, keyType, idType) {}

PnBitmapList::~PnBitmapList() {}

void PnBitmapList::add(const PackedName& name, const PackedName& regName, bool hasReg, unsigned id) {
    qsScopedLock writer(lock_, true);
    gn_.add(name, id);
    sn_.add(name, id);
    if (hasReg) {
        regGn_.add(regName, id);
        regSn_.add(regName, id);
    }
}

void PnBitmapList::remove(unsigned id, const PackedName& name, const PackedName& regName, bool hasReg) {
    qsScopedLock writer(lock_, true);
    gn_.remove(id, name);
    sn_.remove(id, name);
    if (hasReg) {
        regGn_.remove(id, regName);
        regSn_.remove(id, regName);
    }
}

void PnBitmapList::clear() {
    qsScopedLock writer(lock_, true);
    gn_.clear();
    sn_.clear();
    regGn_.clear();
    regSn_.clear();
}

void PnBitmapList::reserve(unsigned long count) {
    qsScopedLock writer(lock_, true);
    gn_.reserve(count);
    sn_.reserve(count);
    regGn_.reserve(count);
    regSn_.reserve(count);
}

void PnBitmapList::search(const PackedName& name, const PackedName& regName, bool hasReg, BitmapSearch& search) {
    BitmapFieldSearch* f = search.fields;
    {
        qsScopedLock reader(lock_, false);
        gn_.addSearchKeys(name, f[BitmapSearch::GivenName]);
        sn_.addSearchKeys(name, f[BitmapSearch::Surname]);
        gn_.getMatches(f[BitmapSearch::GivenName]);
        sn_.getMatches(f[BitmapSearch::Surname]);
        if (hasReg) {
            regGn_.addSearchKeys(regName, f[BitmapSearch::RegGivenName]);
            regSn_.addSearchKeys(regName, f[BitmapSearch::RegSurname]);
            regGn_.getMatches(f[BitmapSearch::RegGivenName]);
            regSn_.getMatches(f[BitmapSearch::RegSurname]);
        }
    }
    // The rest works on the caller's search only, so the lock is not needed.
    intersect(search);
}

void PnBitmapList::intersect(BitmapSearch& search) {
    BitmapFieldSearch* f = search.fields;
    std::vector<uint32_t>& g = f[BitmapSearch::GivenName].ids;
    std::vector<uint32_t>& s = f[BitmapSearch::Surname].ids;
    const std::vector<uint32_t>& rg = f[BitmapSearch::RegGivenName].ids;
    const std::vector<uint32_t>& rs = f[BitmapSearch::RegSurname].ids;
    g.insert(g.end(), rg.begin(), rg.end());
    s.insert(s.end(), rs.begin(), rs.end());
    if (g.empty() || s.empty()) return;

    // Only the smaller side is sorted; every id of the other side probes it.
    const bool givenSmaller = g.size() <= s.size();
    std::vector<uint32_t>& sorted = givenSmaller ? g : s;
    const std::vector<uint32_t>& probes = givenSmaller ? s : g;
    std::sort(sorted.begin(), sorted.end());

    std::vector<unsigned> found;
    found.reserve(sorted.size());
    const unsigned long size = sorted.size();
    const unsigned long mid = size / 2;
    const uint32_t middle = sorted[mid];
    for (uint32_t id : probes) {
        bool hit;
        if (id == middle)
            hit = true;
        else if (id < middle)
            hit = s_search(sorted, id, 0, mid);
        else
            hit = s_search(sorted, id, mid + 1, size);
        if (hit) found.push_back(id);
    }
    std::sort(found.begin(), found.end());
    search.ids.insert(search.ids.end(), found.begin(), found.end());
}

}  // namespace questor
}  // namespace onomix
