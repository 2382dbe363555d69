#include "index/BitmapSimpleFieldList.h"

#include <algorithm>
#include <utility>

#include "index/IndexErrors.h"
#include "index/KeyWalk.h"
#include "runtime/pxexcept.h"

namespace onomix {
namespace questor {

PackedField::PackedField(const PackedName& name, NameFieldType fieldType) : name_(name) {
    // An empty record has no field to read; refuse it rather than read
    // through a null record.
    if (name.empty()) throw Exception(NoRecordToIndex, "no packed name record to index");
    const NameFieldType recordType = fieldType == 2 ? 2 : (fieldType == 3 ? 3 : 1);
    record_ = name.field(recordType);
    tokens_ = name.tokens(fieldType == 2 ? 2 : 1);
}

BitmapSimpleFieldList::BitmapSimpleFieldList(NameFieldType fieldType, bool regularized, bool compressed,
                                             bool compressedSingleToken, Variants* variants, StorageStats& stats,
                                             StorageType keyType, StorageType idType)
    : fieldType_(fieldType), regularized_(regularized), compressed_(compressed),
      compressedSingleToken_(compressedSingleToken), variants_(variants), array_(fieldType, regularized),
      filer_(stats, keyType, idType) {}

BitmapSimpleFieldList::~BitmapSimpleFieldList() {}

void BitmapSimpleFieldList::add(const PackedName& name, uint32_t id) {
    PackedField field(name, fieldType_);
    if (!field.known()) {
        // An unknown field matches anything: the empty key matches every
        // query key. A regularized list has nothing to say about it.
        if (!regularized_) filer_.addKey(BitmapSimpleKey(0, 0), id, keys_.stemIndex, keys_.stems);
        return;
    }
    std::vector<int> groups;
    const unsigned n = field.numTokens();
    for (unsigned i = 0; i < n; ++i) {
        if (!field.isStem(i)) continue;
        const BufString t = field.token(i);
        if (variants_->hasVariants(t, fieldType_)) {
            variants_->groups(t, fieldType_, AnyVariantCulture, groups);
            for (int g : groups) {
                // Another stem of this name may have filed the id under the
                // group already, and then last: an id is filed only by its
                // name's own add (its remove takes it out again), so the
                // last place is the only one to look at, where a search of
                // the whole group made every add cost the group's size.
                std::vector<uint32_t>& ids = keys_.variants[g];
                if (ids.empty() || ids.back() != id) {
                    if (ids.size() == ids.capacity())
                        ids.reserve(BitmapKeyFiler::nextIdCapacity(ids.capacity(), sizeof(uint32_t)));
                    ids.push_back(id);
                }
                filer_.countIn(bitmapRecordBytes(id));
            }
        }
        filer_.addKey(array_.simpleKey(t, false), id, keys_.stemIndex, keys_.stems);
    }
    if (compressed_ && (compressedSingleToken_ || n >= 2))
        filer_.addKey(array_.simpleKey(field.compressedText(), true), id, keys_.compressedIndex, keys_.compressed);
}

void BitmapSimpleFieldList::remove(uint32_t id, const PackedName& name) {
    removeStems(id, keys_.stems, keys_.stemIndex, name);
    removeCompressed(id, keys_.compressed, keys_.compressedIndex, name);
    remove(id, keys_.variants, name);
}

void BitmapSimpleFieldList::removeFromKey(uint32_t id, uint64_t signature, std::vector<BitmapSimpleKey>& keys,
                                          BitmapKeyIndex& index) {
    const uint32_t* found = index.find(signature);
    if (!found) return;
    const uint32_t p = *found;
    dropWhere(keys[p].ids, [id](uint32_t v) { return v == id; });
    if (keys[p].ids.empty()) dropKey(keys, index, p);
}

void BitmapSimpleFieldList::removeStems(uint32_t id, std::vector<BitmapSimpleKey>& keys, BitmapKeyIndex& index,
                                        const PackedName& name) {
    PackedField field(name, fieldType_);
    const unsigned n = field.numTokens();
    for (unsigned i = 0; i < n; ++i) {
        if (field.isStem(i)) removeFromKey(id, array_.keyInfo(field.token(i), false).signature, keys, index);
    }
    if (!field.known() && !regularized_) removeFromKey(id, 0, keys, index);
}

void BitmapSimpleFieldList::removeCompressed(uint32_t id, std::vector<BitmapSimpleKey>& keys, BitmapKeyIndex& index,
                                             const PackedName& name) {
    if (keys.empty()) return;
    PackedField field(name, fieldType_);
    removeFromKey(id, array_.keyInfo(field.compressedText(), true).signature, keys, index);
}

void BitmapSimpleFieldList::remove(uint32_t id, VariantSimpleKeys& variantKeys, const PackedName& name) {
    PackedField field(name, fieldType_);
    std::vector<int> groups;
    const unsigned n = field.numTokens();
    for (unsigned i = 0; i < n; ++i) {
        if (!field.isStem(i)) continue;
        const BufString t = field.token(i);
        if (!variants_->hasVariants(t, fieldType_)) continue;
        variants_->groups(t, fieldType_, AnyVariantCulture, groups);
        for (int g : groups) {
            auto it = variantKeys.find(g);
            if (it == variantKeys.end()) continue;
            std::vector<uint32_t>& ids = it->second;
            auto pos = std::find(ids.begin(), ids.end(), id);
            if (pos == ids.end()) continue;
            if (ids.size() == 1) {
                variantKeys.erase(it);
            } else {
                *pos = ids.back();
                ids.pop_back();
            }
        }
    }
}

void BitmapSimpleFieldList::addSearchKeys(const PackedName& query, BitmapFieldSearch& search) const {
    PackedField field(query, fieldType_);
    if (!field.known()) {
        if (!regularized_) search.queryKeys.push_back(BitmapKeyInfo(0, 0));
        return;
    }
    const unsigned n = field.numTokens();
    for (unsigned i = 0; i < n; ++i) {
        if (field.isStem(i)) search.queryKeys.push_back(array_.queryKey(field.token(i), false));
    }
    if (search.doCompressedScore && (compressedSingleToken_ || n >= 2))
        search.compressedKey = array_.queryKey(field.compressedText(), true);
    // Only the groups valid for the query field's culture count.
    if (!(search.alignedThreshold > 0.0)) {
        appendVariantMatches(field, *variants_, fieldType_, keys_.variants, search.ids);
        return;
    }
    // The same, each group noted as a hit of its word where its score makes
    // the pair one the aligned reading can use.
    const double second = std::max(search.threshold, std::min(search.alignedThreshold, search.alignedSecondThreshold));
    std::vector<int> groups;
    unsigned word = search.alignedFirstWord;
    for (unsigned i = 0; i < n; ++i) {
        if (!field.isStem(i)) continue;
        variants_->groups(field.token(i), fieldType_, field.culture(), groups);
        for (int g : groups) {
            auto it = keys_.variants.find(g);
            if (it == keys_.variants.end()) continue;
            const size_t from = search.ids.size();
            search.ids.insert(search.ids.end(), it->second.begin(), it->second.end());
            const double score = variants_->group(g).score;
            if (!(score < second))
                search.alignedHits.push_back(AlignedHits{from, search.ids.size(), static_cast<uint8_t>(word),
                                                         !(score < search.alignedThreshold)});
        }
        if (word < 255) ++word;
    }
}

namespace {

// The query keys of one search made ready for the walk.
void termBounds(const DigraphBitmapArray& array, const BitmapFieldSearch& search, std::vector<KeyMatchBound>& out) {
    out.clear();
    for (const BitmapKeyInfo& q : search.queryKeys) out.push_back(array.termKeyBound(q, search));
}

// The same at one of the search's aligned thresholds (none without one),
// never below its own.
void alignedBounds(const DigraphBitmapArray& array, BitmapFieldSearch& search, double aligned,
                   std::vector<KeyMatchBound>& out) {
    out.clear();
    if (!(search.alignedThreshold > 0.0)) return;
    const double threshold = search.threshold;
    search.threshold = std::max(threshold, aligned);
    termBounds(array, search, out);
    search.threshold = threshold;
}

// The aligned bounds of a search, made ready for the walk.
struct AlignedBounds {
    std::vector<KeyMatchBound> close, second;

    AlignedBounds(const DigraphBitmapArray& array, BitmapFieldSearch& search) {
        alignedBounds(array, search, search.alignedThreshold, close);
        alignedBounds(array, search, std::min(search.alignedThreshold, search.alignedSecondThreshold), second);
    }

    // Notes the ids just put in `search.ids` from `from` on, which query
    // key b matched, where they are hits of the aligned reading. The empty
    // key holds no word. A key that passes a bound passes every bound of a
    // lower threshold: the close bound is tested only after the second one.
    // Kept out of the walk's loop, which tests every stored key against
    // every query key and matches few.
    [[gnu::noinline]] void note(const BitmapSimpleKey& k, size_t b, size_t from, BitmapFieldSearch& search) const {
        if (close.empty() || k.bitCount == 0 || !second[b].matches(k)) return;
        const unsigned word = search.alignedFirstWord + static_cast<unsigned>(b);
        search.alignedHits.push_back(
            AlignedHits{from, search.ids.size(), static_cast<uint8_t>(word < 255 ? word : 255), close[b].matches(k)});
    }
};

// One walk over a list's keys for the two searches.
struct TwoWalk {
    const std::vector<BitmapSimpleKey>& stems;
    const std::vector<BitmapSimpleKey>& compressed;
    const std::vector<KeyMatchBound>& bounds1;
    const std::vector<KeyMatchBound>& bounds2;
    const AlignedBounds& aligned1;
    const AlignedBounds& aligned2;
    const KeyMatchBound& compressed1;
    const KeyMatchBound& compressed2;
    bool withCompressed;
    BitmapFieldSearch& first;
    BitmapFieldSearch& second;

    template <typename Bits>
    [[gnu::always_inline]] inline void run() const {
        std::vector<uint32_t>& out1 = first.ids;
        std::vector<uint32_t>& out2 = second.ids;
        for (const BitmapSimpleKey& k : stems) {
            // A stored key that passes an aligned bound passes the plain one
            // (its threshold is not lower): they are tested only then.
            for (const KeyMatchBound& b : bounds1) {
                if (!passes<Bits>(b, k)) continue;
                const size_t from = out1.size();
                out1.insert(out1.end(), k.ids.begin(), k.ids.end());
                aligned1.note(k, static_cast<size_t>(&b - bounds1.data()), from, first);
            }
            for (const KeyMatchBound& b : bounds2) {
                if (!passes<Bits>(b, k)) continue;
                const size_t from = out2.size();
                out2.insert(out2.end(), k.ids.begin(), k.ids.end());
                aligned2.note(k, static_cast<size_t>(&b - bounds2.data()), from, second);
            }
        }
        if (!withCompressed) return;
        for (const BitmapSimpleKey& c : compressed) {
            if (passes<Bits>(compressed1, c)) out1.insert(out1.end(), c.ids.begin(), c.ids.end());
            if (passes<Bits>(compressed2, c)) out2.insert(out2.end(), c.ids.begin(), c.ids.end());
        }
    }
};

// One search alone: each query key's stored keys in turn, then the
// compressed ones.
struct OneWalk {
    const std::vector<BitmapSimpleKey>& stems;
    const std::vector<BitmapSimpleKey>& compressed;
    const std::vector<KeyMatchBound>& bounds;
    const KeyMatchBound* compressedBound;  // none without a compressed key
    std::vector<uint32_t>& out;

    template <typename Bits>
    [[gnu::always_inline]] inline void run() const {
        for (const KeyMatchBound& bound : bounds) {
            for (const BitmapSimpleKey& k : stems) {
                if (passes<Bits>(bound, k)) out.insert(out.end(), k.ids.begin(), k.ids.end());
            }
        }
        if (!compressedBound) return;
        for (const BitmapSimpleKey& c : compressed) {
            if (passes<Bits>(*compressedBound, c)) out.insert(out.end(), c.ids.begin(), c.ids.end());
        }
    }
};

}  // namespace

void BitmapSimpleFieldList::getMatches(BitmapFieldSearch& search) const {
    // Every query key meets thousands of stored keys: it is made ready for
    // them once.
    std::vector<KeyMatchBound> bounds;
    termBounds(array_, search, bounds);
    KeyMatchBound compressed;
    const bool withCompressed = search.compressedKey.signature != 0;
    if (withCompressed) compressed = array_.compressedKeyBound(search.compressedKey, search);
    runKeyWalk(OneWalk{keys_.stems, keys_.compressed, bounds, withCompressed ? &compressed : nullptr, search.ids});
}

void BitmapSimpleFieldList::getMatches(BitmapFieldSearch& first, BitmapFieldSearch& second) const {
    // The stored keys outnumber the query keys by thousands: reading each
    // stored key once for both searches halves the walk through the lists,
    // the compressed one above all (a key for every distinct field).
    std::vector<KeyMatchBound> bounds1, bounds2;
    termBounds(array_, first, bounds1);
    termBounds(array_, second, bounds2);
    const AlignedBounds aligned1(array_, first), aligned2(array_, second);
    const bool compressed1 = first.compressedKey.signature != 0, compressed2 = second.compressedKey.signature != 0;
    // A search without a compressed key matches nothing with it: a bound of
    // 65 common bits everywhere.
    KeyMatchBound none;
    none.signature = 0;
    for (uint8_t& n : none.need) n = 65;
    const KeyMatchBound c1 = compressed1 ? array_.compressedKeyBound(first.compressedKey, first) : none;
    const KeyMatchBound c2 = compressed2 ? array_.compressedKeyBound(second.compressedKey, second) : none;
    runKeyWalk(TwoWalk{keys_.stems, keys_.compressed, bounds1, bounds2, aligned1, aligned2, c1, c2,
                       compressed1 || compressed2, first, second});
}

void BitmapSimpleFieldList::reserve(size_t n) { keys_.reserve(n); }

void BitmapSimpleFieldList::clear() {
    keys_.clear();
    filer_.clear();
}

}  // namespace questor
}  // namespace onomix
