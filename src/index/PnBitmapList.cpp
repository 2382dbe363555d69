/*
 * Keeps the four field lists of person names behind one lock queue. add, remove, clear and reserve
 * take it as writer and change all four lists together; searches take it as reader only while the
 * lists are walked. Each walk fills the field searches of a BitmapSearch with the locations a list
 * finds. intersect then joins the given-name and surname sides outside the lock, on the caller's
 * search alone. searchReadings walks the lists once for a query and its crossed reading, can first
 * gather aligned candidates from the hits those walks left, and runs both intersections on one set
 * of working storage.
 */
#include "index/PnBitmapList.h"

#include <algorithm>
#include <utility>

namespace onomix {
namespace questor {

// Field 1 is the given name and field 2 the surname, as PackedField numbers them. The second
// argument is true only for the regularized lists.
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
    // Without a regularized form only the plain lists file the id, so a search's regularized
    // fields stay empty for it.
    if (hasReg) {
        regGn_.add(regName, id);
        regSn_.add(regName, id);
    }
}

// Mirrors add: each list is handed the name the id is dropped under, so the arguments follow those
// the add was given.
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
        // Each field search gets its keys before its matches are read. The regularized fields are
        // filled only with hasReg, and intersect unites whatever they hold.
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
                                  BitmapSearch& crossedSearch, std::vector<unsigned>* aligned,
                                  std::vector<uint8_t>* sides, size_t sidesFrom) {
    BitmapFieldSearch* f = search.fields;
    BitmapFieldSearch* x = crossedSearch.fields;
    // Only the plain name is asked whether a field is known; the regularized fields use the same
    // answer.
    const bool gnKnown = PackedField(name, 1).known(), snKnown = PackedField(name, 2).known();
    if (aligned) {
        // The query's words are numbered given names first, the plain and
        // the regularized forms each from 0. A field that is not known has
        // no word (only the empty key, which matches every stored key).
        const unsigned gnWords = PackedField(name, 1).numStems();
        const unsigned regGnWords = hasReg ? PackedField(regName, 1).numStems() : 0;
        // first is capped at 255 to fit alignedFirstWord. A field that is not known gets a zero
        // threshold, as every field does when no aligned candidates are asked for.
        const auto number = [](BitmapFieldSearch& s, bool known, unsigned first) {
            if (!known) s.alignedThreshold = 0.0;
            s.alignedFirstWord = static_cast<uint8_t>(std::min(first, 255u));
        };
        number(f[BitmapSearch::GivenName], gnKnown, 0);
        number(f[BitmapSearch::RegGivenName], gnKnown, 0);
        number(f[BitmapSearch::Surname], snKnown, gnWords);
        number(f[BitmapSearch::RegSurname], snKnown, regGnWords);
        // A crossed field takes the numbers of the query field it reads. With given names Anna
        // Maria (words 0 and 1) and surname Schmidt (word 2), the crossed given-name search starts
        // at 2 and its surname search at 0, so a word carries one number in both readings.
        number(x[BitmapSearch::GivenName], snKnown, gnWords);
        number(x[BitmapSearch::RegGivenName], snKnown, regGnWords);
        number(x[BitmapSearch::Surname], gnKnown, 0);
        number(x[BitmapSearch::RegSurname], gnKnown, 0);
    } else {
        for (BitmapSearch* s : {&search, &crossedSearch})
            for (BitmapFieldSearch& field : s->fields) field.alignedThreshold = 0.0;
    }
    {
        qsScopedLock reader(lock_, false);
        gn_.addSearchKeys(name, f[BitmapSearch::GivenName]);
        sn_.addSearchKeys(name, f[BitmapSearch::Surname]);
        gn_.addSearchKeys(crossed, x[BitmapSearch::GivenName]);
        sn_.addSearchKeys(crossed, x[BitmapSearch::Surname]);
        // A single walk of each list serves the keys of both readings.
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
    if (aligned) {
        // Before the intersections, which join each side's lists and sort
        // them in place.
        aligned->clear();
        if (sides) sides->clear();
        alignedCandidates(search, crossedSearch, *aligned, sides, sidesFrom);
    }
    // Appends only to search.ids; the crossed reading's result goes to crossedSearch.ids below.
    intersect(search);
    // One set of working storage serves both: the bitset over the locations
    // is as long as the list.
    std::swap(search.marks, crossedSearch.marks);
    std::swap(search.found, crossedSearch.found);
    std::swap(search.scratch, crossedSearch.scratch);
    intersect(crossedSearch);
    // Swapping back hands the buffers, as grown, to search again, with marks all zero for its next
    // use.
    std::swap(search.marks, crossedSearch.marks);
    std::swap(search.found, crossedSearch.found);
    std::swap(search.scratch, crossedSearch.scratch);
}

void PnBitmapList::alignedCandidates(BitmapSearch& search, const BitmapSearch& crossedSearch,
                                     std::vector<unsigned>& out, std::vector<uint8_t>* sides, size_t sidesFrom) {
    // Entries 0 to 3 are the straight reading's fields and 4 to 7 the crossed one's, in
    // BitmapSearch field order, so l & 3 below gives the field.
    const BitmapFieldSearch* lists[8];
    for (int i = 0; i < 4; ++i) {
        lists[i] = &search.fields[i];
        lists[4 + i] = &crossedSearch.fields[i];
    }
    // Visits the locations of every aligned hit (the close ones only with closeOnly), each with
    // its query word's bit. Words from 31 on share bit 31, and a hit's range is cut at the end of
    // the ids.
    const auto each = [&lists](bool closeOnly, auto visit) {
        for (const BitmapFieldSearch* s : lists) {
            for (const AlignedHits& h : s->alignedHits) {
                if (closeOnly && !h.close) continue;
                const uint32_t bit = uint32_t(1) << std::min<unsigned>(h.word, 31);
                const size_t end = std::min(h.to, s->ids.size());
                for (size_t i = h.from; i < end; ++i) visit(s->ids[i], bit);
            }
        }
    };
    // The entries of the close hits, each with the words that found it so,
    // in a hash table by location (0: a free slot; a location is stored
    // plus 1), at most half full; a bit a location marks them, for the
    // other hits' sake.
    size_t closeIds = 0;
    // Close entries are counted with their repeats, so the count bounds the distinct locations the
    // table will hold.
    for (const BitmapFieldSearch* s : lists)
        for (const AlignedHits& h : s->alignedHits)
            if (h.close && h.to > h.from) closeIds += h.to - h.from;
    // Without a close hit there is no candidate: out, sides and the working storage stay as they
    // were.
    if (closeIds == 0) return;
    // E.g. 20 close entries give 64 slots (16, 32, then 64 ≥ 40). The table is then at most half
    // full, and a probe always reaches a free slot.
    size_t slots = 16;
    while (slots < 2 * closeIds) slots *= 2;
    std::vector<std::pair<uint32_t, uint32_t>>& table = search.wordMasks;
    table.assign(slots, std::make_pair(0u, 0u));
    const size_t mask = slots - 1;
    const auto slotOf = [&](uint32_t id) {
        // Multiplicative hashing keeps the upper bits of the product. Linear probing stops at the
        // location's own slot or at the first free one, which the caller then claims.
        size_t i = (static_cast<size_t>(id) * 0x9E3779B97F4A7C15ULL >> 32) & mask;
        while (table[i].first != 0 && table[i].first != id + 1) i = (i + 1) & mask;
        return i;
    };
    std::vector<uint64_t>& marks = search.marks;
    each(true, [&](uint32_t id, uint32_t bit) {
        const size_t w = id >> 6;
        // marks grows only as far as a close location needs; the tests below check the word index
        // against its size.
        if (w >= marks.size()) marks.resize(w + 1, 0);
        marks[w] |= uint64_t(1) << (id & 63);
        std::pair<uint32_t, uint32_t>& slot = table[slotOf(id)];
        // Stored plus 1 so that location 0 is told from a free slot. The bits of all close words
        // that find the location are ORed together.
        slot.first = id + 1;
        slot.second |= bit;
    });
    // Every hit of a marked entry adds its word (the bitset reaches as far
    // as the marked entries do) and, where the sides are told, its side.
    const bool withSides = sides && closeIds >= sidesFrom;
    std::vector<uint8_t>& sideTable = search.wordSides;
    if (withSides) {
        sideTable.assign(slots, 0);
        for (int l = 0; l < 8; ++l) {
            const BitmapFieldSearch* s = lists[l];
            const int field = l & 3;
            // The side is the stored field of the list the hit came from, whichever reading's
            // field search walked it.
            const uint8_t side = field == BitmapSearch::GivenName || field == BitmapSearch::RegGivenName
                                     ? GivenNameSide
                                     : SurnameSide;
            for (const AlignedHits& h : s->alignedHits) {
                const uint32_t bit = uint32_t(1) << std::min<unsigned>(h.word, 31);
                const size_t end = std::min(h.to, s->ids.size());
                // Close hits are walked again here; ORing their bits a second time changes
                // nothing.
                for (size_t i = h.from; i < end; ++i) {
                    const uint32_t id = s->ids[i];
                    const size_t w = id >> 6;
                    if (w < marks.size() && (marks[w] >> (id & 63) & 1)) {
                        const size_t k = slotOf(id);
                        table[k].second |= bit;
                        sideTable[k] |= side;
                    }
                }
            }
        }
    } else {
        each(false, [&](uint32_t id, uint32_t bit) {
            const size_t w = id >> 6;
            if (w < marks.size() && (marks[w] >> (id & 63) & 1)) table[slotOf(id)].second |= bit;
        });
    }
    // Two words at least, and the marks cleared for the next search.
    std::vector<uint32_t>& found = search.found;
    found.clear();
    for (const std::pair<uint32_t, uint32_t>& slot : table) {
        if (slot.first == 0) continue;
        const uint32_t id = slot.first - 1;
        // Zeroing the whole word is enough: every marked bit belongs to a location in the table,
        // so marks ends all zero, as intersect expects.
        marks[id >> 6] = 0;
        // x & (x - 1) drops the lowest bit. E.g. 0b101 gives 0b100 (two words, kept), while 0b100
        // gives 0 (one word, dropped).
        if (slot.second & (slot.second - 1)) found.push_back(id);
    }
    // The table is in hash order; sorting makes out ascending. The sides are looked up afterwards,
    // so they follow the same order.
    sortIds(found, search.scratch);
    out.insert(out.end(), found.begin(), found.end());
    if (withSides)
        for (uint32_t id : found) sides->push_back(sideTable[slotOf(id)]);
}

void PnBitmapList::intersect(BitmapSearch& search) { intersect(search, IntersectAuto); }

void PnBitmapList::intersect(BitmapSearch& search, IntersectForm form) {
    BitmapFieldSearch* f = search.fields;
    std::vector<uint32_t>& g = f[BitmapSearch::GivenName].ids;
    std::vector<uint32_t>& s = f[BitmapSearch::Surname].ids;
    const std::vector<uint32_t>& rg = f[BitmapSearch::RegGivenName].ids;
    const std::vector<uint32_t>& rs = f[BitmapSearch::RegSurname].ids;
    // The regularized ids are appended to the plain sides in place, which changes the field
    // searches' ids; a filled search is intersected once.
    g.insert(g.end(), rg.begin(), rg.end());
    s.insert(s.end(), rs.begin(), rs.end());
    // An empty side means nothing matched there, and nothing is appended.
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
        // marks only ever grows, and its bits are zero between calls; the clearing below keeps
        // that true.
        if (marks.size() < words) marks.resize(words, 0);
        for (uint32_t id : sorted) marks[id >> 6] |= uint64_t(1) << (id & 63);
        for (uint32_t id : probes) {
            const size_t w = id >> 6;
            // A probe past words lies beyond every sorted id and cannot match.
            if (w < words && (marks[w] >> (id & 63) & 1)) found.push_back(id);
        }
        for (uint32_t id : sorted) marks[id >> 6] = 0;
        // The finds come in probe order, so they are sorted to make them ascending.
        sortIds(found, search.scratch);
    } else {
        found.assign(probes.begin(), probes.end());
        sortIds(found, search.scratch);
        size_t kept = 0, k = 0;
        for (uint32_t id : found) {
            while (k < sorted.size() && sorted[k] < id) ++k;
            if (k == sorted.size()) break;
            // Writing in place is sound because kept never passes the read position.
            if (sorted[k] == id) found[kept++] = id;
        }
        found.resize(kept);
    }
    // Appended, not assigned: search.ids keeps what it already held.
    search.ids.insert(search.ids.end(), found.begin(), found.end());
}

}  // namespace questor
}  // namespace onomix
