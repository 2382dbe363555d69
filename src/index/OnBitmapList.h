#ifndef ONOMIX_INDEX_ONBITMAPLIST_H
#define ONOMIX_INDEX_ONBITMAPLIST_H

#include <cstddef>
#include <vector>

#include "engine/PackedName.h"
#include "engine/Variants.h"
#include "index/BitmapComplexFieldList.h"
#include "index/BitmapNameList.h"
#include "index/OnBitmapListInitials.h"
#include "index/StorageStats.h"
#include "index/qsScopedLock.h"
#include "runtime/export.h"

namespace onomix {
namespace questor {

// Candidate index of organisation names (or of person names filed in
// organisation form): one whole-name field list. For a query of two or more
// stems, a stored name of two or more stems is a candidate only when at
// least two different stems of it matched. Besides, names are filed under
// their initials and stored abbreviations under their letters (see
// OnBitmapListInitials): their hits are candidates without the stem rule.
class ONOMIX_API OnBitmapList : public BitmapNameList {
public:
    OnBitmapList(Variants* variants, bool compressedBitsig, StorageStats& stats, StorageType keyType,
                 StorageType idType);
    ~OnBitmapList() override;

    // regName and hasReg are not read: organisations have no regularized form.
    void add(const PackedName& name, const PackedName& regName, bool hasReg, unsigned id) override;
    // Removes every filing of id; the names are not needed.
    void remove(unsigned id, const PackedName& name, const PackedName& regName, bool hasReg) override;
    // Appends the compressed-key hits, then the stem hits that pass the
    // stem rule, by descending id, then the initials hits. Uses the first
    // field search only.
    void search(const PackedName& name, const PackedName& regName, bool hasReg, BitmapSearch& search) override;
    void reserve(unsigned long count) override;
    void clear() override;

    // Writes "id,stems,ordinal" per record to standard output (diagnostics).
    void dump(const std::vector<BitmapIdInfo>& records);

    qsLockQueue& lockQueue() { return lock_; }
    const BitmapComplexFieldList& names() const { return list_; }
    const OnBitmapListInitials& initials() const { return initials_; }

    // The filtering step of a search over the first field search's records
    // (sorted in place), with its stem count as the query's stem count.
    static void filter(BitmapSearch& search);

private:
    qsLockQueue lock_;
    BitmapComplexFieldList list_;
    OnBitmapListInitials initials_;
};

}  // namespace questor
}  // namespace onomix

#endif
