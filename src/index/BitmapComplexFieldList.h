#ifndef ONOMIX_INDEX_BITMAPCOMPLEXFIELDLIST_H
#define ONOMIX_INDEX_BITMAPCOMPLEXFIELDLIST_H

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "engine/PackedName.h"
#include "engine/Variants.h"
#include "engine/qsMisc.h"
#include "index/BitmapKeyFiling.h"
#include "index/DigraphBitmapArray.h"
#include "index/StorageStats.h"
#include "runtime/export.h"

namespace onomix {
namespace questor {

// Variant group number -> match records filed under it (one per stem token
// of a name in the group; groups may be left empty by removals).
typedef std::map<int, std::vector<BitmapIdInfo>> VariantComplexKeys;

// Candidate index of the whole-name field (organisation names, or person
// names filed in organisation form). Like the simple list, but a stem filing
// records which stem of the stored name produced it (BitmapIdInfo), so that
// the organisation index can ask for several different stems to match; and
// an entry is removed by its location alone.
//
// No lock of its own: the owning OnBitmapList serialises writers against
// readers.
class ONOMIX_API BitmapComplexFieldList {
public:
    BitmapComplexFieldList(NameFieldType fieldType, bool compressed, Variants* variants, StorageStats& stats,
                           StorageType keyType, StorageType idType);
    ~BitmapComplexFieldList();
    BitmapComplexFieldList(const BitmapComplexFieldList&) = delete;
    BitmapComplexFieldList& operator=(const BitmapComplexFieldList&) = delete;

    void add(const PackedName& name, uint32_t id);
    // Takes every filing of the location out, whatever name it came from.
    void remove(uint32_t id);

    // Stem and variant matches go to the search's idInfos, compressed
    // matches to its ids.
    void addSearchKeys(const PackedName& query, BitmapFieldSearch& search) const;
    void getMatches(BitmapFieldSearch& search) const;

    void reserve(size_t n);
    void clear();

    NameFieldType fieldType() const { return fieldType_; }

    // Read-only views for diagnostics and tests.
    const std::vector<BitmapComplexKey>& stemKeys() const { return keys_.stems; }
    const std::vector<BitmapSimpleKey>& compressedKeys() const { return keys_.compressed; }
    const BitmapKeyIndex& stemIndex() const { return keys_.stemIndex; }
    const BitmapKeyIndex& compressedIndex() const { return keys_.compressedIndex; }
    const VariantComplexKeys& variantKeys() const { return keys_.variants; }

private:
    void remove(uint32_t id, std::vector<BitmapComplexKey>& keys);
    void remove(uint32_t id, std::vector<BitmapSimpleKey>& keys);
    void remove(uint32_t id, VariantComplexKeys& variantKeys);

    NameFieldType fieldType_;
    bool compressed_;
    Variants* variants_;
    DigraphBitmapArray array_;
    BitmapFieldKeys<BitmapComplexKey, BitmapIdInfo> keys_;
    BitmapKeyFiler filer_;
};

}  // namespace questor
}  // namespace onomix

#endif
