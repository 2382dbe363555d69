#ifndef ONOMIX_INDEX_BITMAPNAMELIST_H
#define ONOMIX_INDEX_BITMAPNAMELIST_H

#include <utility>
#include <vector>

#include "engine/PackedName.h"
#include "index/DigraphBitmapArray.h"
#include "runtime/export.h"

namespace onomix {
namespace questor {

// State of one candidate search, owned by the caller. The caller prepares
// the four field searches (threshold, flags, empty result vectors) before
// every search; an index appends the ids of its candidates to `ids`.
// Concurrent searches need one BitmapSearch each.
struct BitmapSearch {
    enum Field { GivenName = 0, Surname = 1, RegGivenName = 2, RegSurname = 3 };

    // Given name, surname, regularized given name, regularized surname. A
    // person search uses all four, an organisation search the first only.
    BitmapFieldSearch fields[4];
    std::vector<unsigned> ids;

    // Working storage of the intersection and filtering steps, kept from
    // search to search so that a warm search allocates nothing: a bit a
    // location (all clear between searches), the ids found, and room for
    // sorting.
    std::vector<uint64_t> marks;
    // The words of the query that hit an entry (a bit each), by entry.
    std::vector<std::pair<uint32_t, uint32_t>> wordMasks;
    // The sides of the entry those words hit, slot by slot (where they are
    // told: PnBitmapList::alignedCandidates).
    std::vector<uint8_t> wordSides;
    std::vector<uint32_t> found;
    std::vector<uint32_t> scratch;
    std::vector<BitmapIdInfo> recordScratch;
};

// A candidate index: which stored names of a list can possibly match a
// query name. Every implementation carries its own first-in-first-out
// reader/writer lock, so any thread may call any operation: searches share
// the index, a change works alone, and everyone is served in order of
// arrival.
class ONOMIX_API BitmapNameList {
public:
    virtual void add(const PackedName& name, const PackedName& regName, bool hasReg, unsigned id) = 0;
    virtual void remove(unsigned id, const PackedName& name, const PackedName& regName, bool hasReg) = 0;
    virtual void search(const PackedName& name, const PackedName& regName, bool hasReg, BitmapSearch& search) = 0;
    virtual void reserve(unsigned long count) = 0;
    virtual void clear() = 0;
    virtual ~BitmapNameList();
};

// Sorts ids ascending in time linear in their number (a radix sort on the
// bits the ids use; short vectors by comparison). scratch is working room.
ONOMIX_API void sortIds(std::vector<uint32_t>& ids, std::vector<uint32_t>& scratch);

// Sorts match records as sortBitmapInfoIdStem orders them (by id, then by
// stem ordinal, both descending), in linear time; scratch is working room.
ONOMIX_API void sortIdInfos(std::vector<BitmapIdInfo>& records, std::vector<BitmapIdInfo>& scratch);

// Whether value occurs in ids[from, to) of an ascending vector.
ONOMIX_API bool s_search(const std::vector<unsigned>& ids, unsigned value, unsigned long from, unsigned long to);

// Ordering of the organisation search's match records: by id descending,
// then by stem ordinal descending.
ONOMIX_API bool sortBitmapInfoIdStem(const BitmapIdInfo& a, const BitmapIdInfo& b);

}  // namespace questor
}  // namespace onomix

#endif
