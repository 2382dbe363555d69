#ifndef ONOMIX_INDEX_PNBITMAPLIST_H
#define ONOMIX_INDEX_PNBITMAPLIST_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/PackedName.h"
#include "engine/Variants.h"
#include "index/BitmapNameList.h"
#include "index/BitmapSimpleFieldList.h"
#include "index/StorageStats.h"
#include "index/qsScopedLock.h"
#include "runtime/export.h"

namespace onomix {
namespace questor {

// Candidate index of person names: given names, surnames and their
// regularized forms in four field lists. A stored name is a candidate when
// it matches the query on the given-name side (plain or regularized) and on
// the surname side.
class ONOMIX_API PnBitmapList : public BitmapNameList {
public:
    PnBitmapList(Variants* variants, bool compressedBitsig, bool compressedSingleToken, StorageStats& stats,
                 StorageType keyType, StorageType idType);
    ~PnBitmapList() override;

    // Files name in the plain lists and, when hasReg, regName in the
    // regularized ones. A failure may leave some of the lists changed.
    void add(const PackedName& name, const PackedName& regName, bool hasReg, unsigned id) override;
    void remove(unsigned id, const PackedName& name, const PackedName& regName, bool hasReg) override;
    // Appends the ids found on both sides, ascending (an id found several
    // times on the larger side stays repeated).
    void search(const PackedName& name, const PackedName& regName, bool hasReg, BitmapSearch& search) override;

    // Bits of the fields of a stored entry that aligned hits found it in
    // (in the plain or the regularized list of that field). The sides are
    // told only where the close hits number `sidesFrom` at least
    // (SidesFrom unless the caller asks otherwise: keeping them costs more
    // than the readings they spare in a small search); otherwise `sides`
    // is left empty.
    enum AlignedSides : uint8_t { GivenNameSide = 1, SurnameSide = 2 };
    static constexpr size_t SidesFrom = 4096;

    // search() of a person query and of its crossed reading (crossed and
    // crossedReg: the query with its given name and surname exchanged) at
    // once: each field list is walked once for both, and each search gets
    // the ids search() alone would append it. The intersections borrow the
    // working storage of `search`.
    //
    // With `aligned`, it also receives the candidates of the person scorer's
    // aligned reading (the words of the query matched across the fields):
    // the entries that two words of the query find, in whichever field list
    // and from whichever field of the query, one of them close (its stored
    // word key or variant group at the field searches' alignedThreshold),
    // the other at their alignedSecondThreshold at least; ascending, each
    // once. The empty key (an entry's field that is not known, which every
    // word matches) and the compressed keys find no word; a word found in
    // the plain and in the regularized lists is one word. The walks are the
    // same: between them the two readings look every word of a known query
    // field up in both field lists. Without `aligned` the field searches'
    // aligned thresholds are cleared.
    //
    // With `sides` as well, each aligned candidate's entry in it (in the
    // same order, where they are told) tells which fields of the entry the
    // hits that made it a candidate stand in (AlignedSides): hits on one
    // side alone come from one word of the entry where that field holds
    // only one.
    void searchReadings(const PackedName& name, const PackedName& regName, const PackedName& crossed,
                        const PackedName& crossedReg, bool hasReg, BitmapSearch& search, BitmapSearch& crossedSearch,
                        std::vector<unsigned>* aligned = nullptr, std::vector<uint8_t>* sides = nullptr,
                        size_t sidesFrom = SidesFrom);
    // The aligned candidates from the field searches of a straight and a
    // crossed search, as their walks left them (before the intersections),
    // appended to `out` ascending, and with `sides` their sides, in the same
    // order. Uses the working storage of `search`.
    static void alignedCandidates(BitmapSearch& search, const BitmapSearch& crossedSearch, std::vector<unsigned>& out,
                                  std::vector<uint8_t>* sides = nullptr, size_t sidesFrom = SidesFrom);
    void reserve(unsigned long count) override;
    void clear() override;

    // The index's lock: its size is the number of operations waiting or
    // working (diagnostics); an entry taken on it from outside joins the
    // same first-in-first-out order as the index's own operations.
    qsLockQueue& lockQueue() { return lock_; }

    const BitmapSimpleFieldList& givenNames() const { return gn_; }
    const BitmapSimpleFieldList& surnames() const { return sn_; }
    const BitmapSimpleFieldList& regGivenNames() const { return regGn_; }
    const BitmapSimpleFieldList& regSurnames() const { return regSn_; }

    // The intersection step of a search: unites each side with its
    // regularized ids, sorts the smaller side in place, then appends the ids
    // of the other side found in it, ascending (an id repeated on the other
    // side stays repeated). Linear in the number of ids.
    static void intersect(BitmapSearch& search);
    // The same in a chosen form (the benchmark compares them): a bitset over
    // the locations, or a merge of the sorted sides; the automatic choice
    // takes the bitset unless the ids lie far apart.
    enum IntersectForm { IntersectAuto, IntersectBitset, IntersectMerge };
    static void intersect(BitmapSearch& search, IntersectForm form);

private:
    qsLockQueue lock_;
    BitmapSimpleFieldList gn_;
    BitmapSimpleFieldList sn_;
    BitmapSimpleFieldList regGn_;
    BitmapSimpleFieldList regSn_;
};

}  // namespace questor
}  // namespace onomix

#endif
