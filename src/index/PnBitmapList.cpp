#include "index/PnBitmapList.h"

#include <algorithm>
#include <utility>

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

void PnBitmapList::searchReadings(const PackedName& name, const PackedName& regName, const PackedName& crossed,
                                  const PackedName& crossedReg, bool hasReg, BitmapSearch& search,
                                  BitmapSearch& crossedSearch) {
    BitmapFieldSearch* f = search.fields;
    BitmapFieldSearch* x = crossedSearch.fields;
    {
        qsScopedLock reader(lock_, false);
        gn_.addSearchKeys(name, f[BitmapSearch::GivenName]);
        sn_.addSearchKeys(name, f[BitmapSearch::Surname]);
        gn_.addSearchKeys(crossed, x[BitmapSearch::GivenName]);
        sn_.addSearchKeys(crossed, x[BitmapSearch::Surname]);
        gn_.getMatches(f[BitmapSearch::GivenName], x[BitmapSearch::GivenName]);
        sn_.getMatches(f[BitmapSearch::Surname], x[BitmapSearch::Surname]);
        if (hasReg) {
            regGn_.addSearchKeys(regName, f[BitmapSearch::RegGivenName]);
            regSn_.addSearchKeys(regName, f[BitmapSearch::RegSurname]);
            regGn_.addSearchKeys(crossedReg, x[BitmapSearch::RegGivenName]);
            regSn_.addSearchKeys(crossedReg, x[BitmapSearch::RegSurname]);
            regGn_.getMatches(f[BitmapSearch::RegGivenName], x[BitmapSearch::RegGivenName]);
            regSn_.getMatches(f[BitmapSearch::RegSurname], x[BitmapSearch::RegSurname]);
        }
    }
    intersect(search);
    // One set of working storage serves both: the bitset over the locations
    // is as long as the list.
    std::swap(search.marks, crossedSearch.marks);
    std::swap(search.found, crossedSearch.found);
    std::swap(search.scratch, crossedSearch.scratch);
    intersect(crossedSearch);
    std::swap(search.marks, crossedSearch.marks);
    std::swap(search.found, crossedSearch.found);
    std::swap(search.scratch, crossedSearch.scratch);
}

void PnBitmapList::intersect(BitmapSearch& search) { intersect(search, IntersectAuto); }

void PnBitmapList::intersect(BitmapSearch& search, IntersectForm form) {
    BitmapFieldSearch* f = search.fields;
    std::vector<uint32_t>& g = f[BitmapSearch::GivenName].ids;
    std::vector<uint32_t>& s = f[BitmapSearch::Surname].ids;
    const std::vector<uint32_t>& rg = f[BitmapSearch::RegGivenName].ids;
    const std::vector<uint32_t>& rs = f[BitmapSearch::RegSurname].ids;
    g.insert(g.end(), rg.begin(), rg.end());
    s.insert(s.end(), rs.begin(), rs.end());
    if (g.empty() || s.empty()) return;

    // The smaller side is sorted; every id of the other side, in its order,
    // is looked up in it. The finds (repeats of the other side included)
    // are appended ascending.
    const bool givenSmaller = g.size() <= s.size();
    std::vector<uint32_t>& sorted = givenSmaller ? g : s;
    const std::vector<uint32_t>& probes = givenSmaller ? s : g;
    sortIds(sorted, search.scratch);
    std::vector<uint32_t>& found = search.found;
    found.clear();

    // Locations are dense, so a bitset over them costs a few bits a
    // location; ids far apart (not from one list) are merged instead.
    const size_t words = (static_cast<size_t>(sorted.back()) >> 6) + 1;
    if (form == IntersectAuto)
        form = words <= 1024 + 2 * (sorted.size() + probes.size()) ? IntersectBitset : IntersectMerge;
    if (form == IntersectBitset) {
        std::vector<uint64_t>& marks = search.marks;
        if (marks.size() < words) marks.resize(words, 0);
        for (uint32_t id : sorted) marks[id >> 6] |= uint64_t(1) << (id & 63);
        for (uint32_t id : probes) {
            const size_t w = id >> 6;
            if (w < words && (marks[w] >> (id & 63) & 1)) found.push_back(id);
        }
        for (uint32_t id : sorted) marks[id >> 6] = 0;
        sortIds(found, search.scratch);
    } else {
        found.assign(probes.begin(), probes.end());
        sortIds(found, search.scratch);
        size_t kept = 0, k = 0;
        for (uint32_t id : found) {
            while (k < sorted.size() && sorted[k] < id) ++k;
            if (k == sorted.size()) break;
            if (sorted[k] == id) found[kept++] = id;
        }
        found.resize(kept);
    }
    search.ids.insert(search.ids.end(), found.begin(), found.end());
}

}  // namespace questor
}  // namespace onomix
