#ifndef ONOMIX_INDEX_BITMAPSIMPLEFIELDLIST_H
#define ONOMIX_INDEX_BITMAPSIMPLEFIELDLIST_H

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

// Variant group number -> locations filed under it, each location once.
typedef std::map<int, std::vector<uint32_t>> VariantSimpleKeys;

// Candidate index of one field of person names (given name or surname).
// Every stored entry is filed under the signature of each of its stem
// tokens, under one compressed signature of the whole field and under every
// variant group of its stems. Equal signatures share one key, so a query is
// tested against the distinct signatures of the list, not against entries.
//
// No lock of its own: the owning index keeps writers (add, remove, reserve,
// clear) alone and lets readers (addSearchKeys, getMatches) share the list.
class ONOMIX_API BitmapSimpleFieldList {
public:
    BitmapSimpleFieldList(NameFieldType fieldType, bool regularized, bool compressed, bool compressedSingleToken,
                          Variants* variants, StorageStats& stats, StorageType keyType, StorageType idType);
    ~BitmapSimpleFieldList();
    BitmapSimpleFieldList(const BitmapSimpleFieldList&) = delete;
    BitmapSimpleFieldList& operator=(const BitmapSimpleFieldList&) = delete;

    // Files the entry. A signature failure (QLMH066E) leaves the filings made
    // before it in place.
    void add(const PackedName& name, uint32_t id);
    // Takes the entry out again; name must be the packed name it was added with.
    void remove(uint32_t id, const PackedName& name);

    // Query side: the query keys, the compressed key and the locations of
    // the variant groups the query's stems share with the list.
    void addSearchKeys(const PackedName& query, BitmapFieldSearch& search) const;
    // Appends the locations of every stored key that matches a query key and
    // of every compressed key that matches the compressed query key.
    void getMatches(BitmapFieldSearch& search) const;
    // getMatches of two searches of the list (a person query read straight
    // and crossed) in one pass over the stored keys: each search gets the
    // locations getMatches alone would append it, though not in the same
    // order.
    void getMatches(BitmapFieldSearch& first, BitmapFieldSearch& second) const;

    void reserve(size_t n);
    void clear();

    NameFieldType fieldType() const { return fieldType_; }
    bool regularized() const { return regularized_; }

    // Read-only views for diagnostics and tests.
    const std::vector<BitmapSimpleKey>& stemKeys() const { return keys_.stems; }
    const std::vector<BitmapSimpleKey>& compressedKeys() const { return keys_.compressed; }
    const BitmapKeyIndex& stemIndex() const { return keys_.stemIndex; }
    const BitmapKeyIndex& compressedIndex() const { return keys_.compressedIndex; }
    const VariantSimpleKeys& variantKeys() const { return keys_.variants; }

private:
    void removeStems(uint32_t id, std::vector<BitmapSimpleKey>& keys, BitmapKeyIndex& index, const PackedName& name);
    void removeCompressed(uint32_t id, std::vector<BitmapSimpleKey>& keys, BitmapKeyIndex& index,
                          const PackedName& name);
    void remove(uint32_t id, VariantSimpleKeys& variantKeys, const PackedName& name);
    static void removeFromKey(uint32_t id, uint64_t signature, std::vector<BitmapSimpleKey>& keys,
                              BitmapKeyIndex& index);

    NameFieldType fieldType_;
    bool regularized_;
    bool compressed_;
    bool compressedSingleToken_;
    Variants* variants_;
    DigraphBitmapArray array_;
    BitmapFieldKeys<BitmapSimpleKey, uint32_t> keys_;
    BitmapKeyFiler filer_;
};

// How the field lists read one field of a packed name: the field record (the
// surname record for field type 2, the whole-name record for 3, the
// given-name record otherwise) and its tokens (from the first surname token
// for field type 2, else from the first token record on).
class ONOMIX_API PackedField {
public:
    PackedField(const PackedName& name, NameFieldType fieldType);

    bool known() const { return record_[PackedName::fieldState] == 1; }
    Culture culture() const { return record_[PackedName::fieldCulture]; }
    unsigned numStems() const { return record_[PackedName::fieldNumStems]; }
    unsigned numTokens() const { return record_[PackedName::fieldNumTokens]; }
    bool isStem(unsigned i) const { return tokens_[i * PackedName::TokenEntrySize + PackedName::tokenType] == 1; }
    BufString token(unsigned i) const {
        const unsigned char* t = tokens_ + i * PackedName::TokenEntrySize;
        return BufString(name_.text(t[PackedName::tokenTextBeg]), name_.text(t[PackedName::tokenTextEnd]));
    }
    BufString compressedText() const {
        return BufString(name_.text(record_[PackedName::fieldCompTextBeg]),
                         name_.text(record_[PackedName::fieldCompTextEnd]));
    }

private:
    const PackedName& name_;
    const unsigned char* record_;
    const unsigned char* tokens_;
};

}  // namespace questor
}  // namespace onomix

#endif
