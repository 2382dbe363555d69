#ifndef ONOMIX_INDEX_BITMAPKEYFILING_H
#define ONOMIX_INDEX_BITMAPKEYFILING_H

// Filing machinery shared by the simple and the complex field list. Both keep
// one key per distinct signature in a dense vector found through a map of
// signature -> position, and count what they hold in the same storage
// statistics; only the record filed under a key differs (a location, or a
// match record naming the stem). Internal to the index layer.

#include <cstddef>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "engine/Variants.h"
#include "engine/qsMisc.h"
#include "index/DigraphBitmapArray.h"
#include "index/SignatureIndex.h"
#include "index/StorageStats.h"

namespace onomix {
namespace questor {

// Signature -> position of its key in the key vector.
typedef SignatureIndex BitmapKeyIndex;

// What a field list files: the stem keys, whose records are locations or
// match records, and the compressed keys, whose records are locations, each
// with its signature index; and the records of every variant group.
template <typename StemKey, typename Record>
struct BitmapFieldKeys {
    std::map<int, std::vector<Record>> variants;
    BitmapKeyIndex stemIndex;
    std::vector<StemKey> stems;
    BitmapKeyIndex compressedIndex;
    std::vector<BitmapSimpleKey> compressed;

    void reserve(size_t n) {
        stems.reserve(n);
        compressed.reserve(n);
    }

    void clear() {
        stemIndex.clear();
        stems.clear();
        variants.clear();
        compressedIndex.clear();
        compressed.clear();
    }
};

// Bytes a filed record counts in the statistics: its own size, so that
// counting it out again with the same figure keeps the active bytes true.
inline unsigned long bitmapRecordBytes(uint32_t) { return 4; }
inline unsigned long bitmapRecordBytes(const BitmapIdInfo&) { return 8; }

// Files records under keys and keeps the list's statistics: keys under the
// key type, records under the id type.
class BitmapKeyFiler {
public:
    // Keys are 40 bytes in the statistics (signature, bit count, id vector).
    // Their vectors grow by half their capacity, by this many keys at least.
    static const unsigned long KeyBytes = 40;
    static const size_t MinKeyGrowth = 64;

    BitmapKeyFiler(StorageStats& stats, StorageType keyType, StorageType idType)
        : stats_(stats), keyType_(keyType), idType_(idType) {}

    // Files the record under the key of this signature, making the key when
    // the list has none yet.
    template <typename Key, typename Record>
    void addKey(const Key& key, const Record& record, BitmapKeyIndex& index, std::vector<Key>& keys) const {
        if (const uint32_t* k = index.find(key.signature)) {
            addId(record, keys[*k].ids);
            return;
        }
        grow(keys);
        // Built aside and appended last: the reserved capacity makes the
        // append safe, so a failure leaves neither a key without index entry
        // nor an index entry without key.
        Key fresh(key.signature, key.bitCount);
        addId(record, fresh.ids);
        index.set(key.signature, static_cast<uint32_t>(keys.size()));
        keys.push_back(std::move(fresh));
        stats_.add(keyType_, KeyBytes);
    }

    // Appends a record, counting it and whatever capacity its vector gained.
    // A full vector grows by an eighth (one record at least) rather than
    // doubling: most of a list's memory is in these vectors, and a smaller
    // step leaves less of it unused. The new capacity fills the heap block
    // that holds it (see blockCapacity), so the smallest vectors get their
    // room at no cost.
    template <typename Record>
    void addId(const Record& record, std::vector<Record>& records) const {
        const unsigned long bytes = bitmapRecordBytes(record);
        const size_t before = records.capacity();
        if (records.size() == before) records.reserve(nextIdCapacity(before, sizeof(Record)));
        records.push_back(record);
        stats_.add(idType_, bytes);
        if (records.capacity() > before) stats_.allocate(idType_, bytes * (records.capacity() - before));
    }

    // The capacity a full id vector grows to: an eighth more, one record at
    // least, rounded up to what the heap block of that size holds.
    static size_t nextIdCapacity(size_t capacity, size_t recordSize) {
        return blockCapacity(capacity + (capacity / 8 > 1 ? capacity / 8 : 1), recordSize);
    }

    // Records of recordSize that fit in the heap block an allocation of n of
    // them gets: blocks come in 16-byte steps of at least 32 bytes, 8 of
    // them the block's own header, so asking for less than the block holds
    // wastes the rest.
    static size_t blockCapacity(size_t n, size_t recordSize) {
        size_t block = (n * recordSize + 8 + 15) & ~static_cast<size_t>(15);
        if (block < 32) block = 32;
        return (block - 8) / recordSize;
    }

    // Counts n removed records of the record type out again.
    template <typename Record>
    void countOut(size_t n) const {
        for (size_t i = 0; i < n; ++i) stats_.remove(idType_, bitmapRecordBytes(Record()));
    }

    // Counts one record in without filing it anywhere.
    void countIn(unsigned long bytes) const { stats_.add(idType_, bytes); }

    // Forgets everything counted under the list's two storage types.
    void clear() const {
        stats_.clear(keyType_);
        stats_.clear(idType_);
    }

private:
    // Key vectors grow in steps proportional to their size, so that the
    // room left over stays a fixed share whatever the list holds; each step
    // is counted as allocated at once.
    template <typename Key>
    void grow(std::vector<Key>& keys) const {
        if (keys.size() < keys.capacity()) return;
        const size_t step = keys.capacity() / 2 > MinKeyGrowth ? keys.capacity() / 2 : MinKeyGrowth;
        keys.reserve(keys.capacity() + step);
        stats_.allocate(keyType_, KeyBytes * step);
    }

    StorageStats& stats_;
    StorageType keyType_;
    StorageType idType_;
};

// Drops every element for which drop() holds; each is overwritten by the
// last element, so the order of the rest is not kept. Returns how many went.
template <typename T, typename Pred>
size_t dropWhere(std::vector<T>& v, Pred drop) {
    size_t removed = 0;
    for (size_t i = 0; i < v.size();) {
        if (drop(v[i])) {
            v[i] = v.back();
            v.pop_back();
            ++removed;
        } else {
            ++i;
        }
    }
    return removed;
}

// Takes the key at position k out. The last key takes its place, so the
// vector stays dense and the moved key stays reachable through its
// signature.
template <typename Key>
void dropKey(std::vector<Key>& keys, BitmapKeyIndex& index, size_t k) {
    const uint64_t gone = keys[k].signature;
    if (k + 1 != keys.size()) {
        keys[k] = std::move(keys.back());
        index.set(keys[k].signature, static_cast<uint32_t>(k));
    }
    keys.pop_back();
    index.erase(gone);
}

// Query side of the variant groups: appends the records filed under every
// group that a stem of the query field belongs to in the query field's
// culture.
template <typename Field, typename Record>
void appendVariantMatches(const Field& field, const Variants& variants, NameFieldType fieldType,
                          const std::map<int, std::vector<Record>>& variantKeys, std::vector<Record>& out) {
    std::vector<int> groups;
    const Culture culture = field.culture();
    const unsigned n = field.numTokens();
    for (unsigned i = 0; i < n; ++i) {
        if (!field.isStem(i)) continue;
        variants.groups(field.token(i), fieldType, culture, groups);
        for (int g : groups) {
            auto it = variantKeys.find(g);
            if (it != variantKeys.end()) out.insert(out.end(), it->second.begin(), it->second.end());
        }
    }
}

}  // namespace questor
}  // namespace onomix

#endif
