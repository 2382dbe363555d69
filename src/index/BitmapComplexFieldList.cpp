#include "index/BitmapComplexFieldList.h"

#include <utility>
#include <vector>

#include "index/BitmapSimpleFieldList.h"
#include "index/KeyWalk.h"

namespace onomix {
namespace questor {

namespace {

// Removes the id from every key; a key left empty is dropped and the key
// moved into its place is looked at again. Returns how many records went.
template <typename Key, typename Pred>
size_t removeFromKeys(std::vector<Key>& keys, BitmapKeyIndex& index, Pred drop) {
    size_t removed = 0;
    for (size_t k = 0; k < keys.size();) {
        removed += dropWhere(keys[k].ids, drop);
        if (keys[k].ids.empty())
            dropKey(keys, index, k);
        else
            ++k;
    }
    return removed;
}

}  // namespace

BitmapComplexFieldList::BitmapComplexFieldList(NameFieldType fieldType, bool compressed, Variants* variants,
                                               StorageStats& stats, StorageType keyType, StorageType idType)
    : fieldType_(fieldType), compressed_(compressed), variants_(variants), array_(fieldType, false),
      filer_(stats, keyType, idType) {}

BitmapComplexFieldList::~BitmapComplexFieldList() {}

void BitmapComplexFieldList::add(const PackedName& name, uint32_t id) {
    PackedField field(name, fieldType_);
    if (!field.known()) {
        BitmapIdInfo info = {id, 0, 0};
        filer_.addKey(BitmapComplexKey(0, 0), info, keys_.stemIndex, keys_.stems);
        return;
    }
    std::vector<int> groups;
    const unsigned n = field.numTokens();
    const uint8_t stems = static_cast<uint8_t>(field.numStems());
    for (unsigned i = 0; i < n; ++i) {
        if (!field.isStem(i)) continue;
        const BufString t = field.token(i);
        const BitmapIdInfo info = {id, stems, static_cast<uint8_t>(i)};
        if (variants_->hasVariants(t, fieldType_)) {
            variants_->groups(t, fieldType_, AnyVariantCulture, groups);
            for (int g : groups) filer_.addId(info, keys_.variants[g]);
        }
        filer_.addKey(array_.complexKey(t, false), info, keys_.stemIndex, keys_.stems);
    }
    if (compressed_)
        filer_.addKey(array_.simpleKey(field.compressedText(), true), id, keys_.compressedIndex, keys_.compressed);
}

void BitmapComplexFieldList::remove(uint32_t id) {
    remove(id, keys_.stems);
    remove(id, keys_.compressed);
    remove(id, keys_.variants);
}

void BitmapComplexFieldList::remove(uint32_t id, std::vector<BitmapComplexKey>& keys) {
    // A record was counted with its own 8 bytes when it was filed; counting
    // it out with the same size keeps the active bytes true.
    filer_.countOut<BitmapIdInfo>(
        removeFromKeys(keys, keys_.stemIndex, [id](const BitmapIdInfo& r) { return r.id == id; }));
}

void BitmapComplexFieldList::remove(uint32_t id, std::vector<BitmapSimpleKey>& keys) {
    filer_.countOut<uint32_t>(removeFromKeys(keys, keys_.compressedIndex, [id](uint32_t v) { return v == id; }));
}

void BitmapComplexFieldList::remove(uint32_t id, VariantComplexKeys& variantKeys) {
    for (auto& group : variantKeys) dropWhere(group.second, [id](const BitmapIdInfo& r) { return r.id == id; });
}

void BitmapComplexFieldList::addSearchKeys(const PackedName& query, BitmapFieldSearch& search) const {
    PackedField field(query, fieldType_);
    if (!field.known()) {
        search.queryKeys.push_back(BitmapKeyInfo(0, 0));
        return;
    }
    const unsigned n = field.numTokens();
    for (unsigned i = 0; i < n; ++i) {
        if (field.isStem(i)) search.queryKeys.push_back(array_.queryKey(field.token(i), false));
    }
    if (search.doCompressedScore) search.compressedKey = array_.queryKey(field.compressedText(), true);
    appendVariantMatches(field, *variants_, fieldType_, keys_.variants, search.idInfos);
}

namespace {

// The walk of one search over the list's keys: each stored key against
// every query key, then the compressed keys.
struct ComplexWalk {
    const std::vector<BitmapComplexKey>& stems;
    const std::vector<BitmapSimpleKey>& compressed;
    const std::vector<KeyMatchBound>& bounds;
    const KeyMatchBound& compressedBound;
    std::vector<BitmapIdInfo>& infos;
    std::vector<uint32_t>& ids;

    template <typename Bits>
    [[gnu::always_inline]] inline void run() const {
        for (const BitmapComplexKey& k : stems) {
            for (const KeyMatchBound& b : bounds) {
                if (passes<Bits>(b, k)) infos.insert(infos.end(), k.ids.begin(), k.ids.end());
            }
        }
        for (const BitmapSimpleKey& c : compressed) {
            if (passes<Bits>(compressedBound, c)) ids.insert(ids.end(), c.ids.begin(), c.ids.end());
        }
    }
};

}  // namespace

void BitmapComplexFieldList::getMatches(BitmapFieldSearch& search) const {
    // Every query key meets thousands of stored keys: it is made ready for
    // them once.
    std::vector<KeyMatchBound> bounds;
    for (const BitmapKeyInfo& q : search.queryKeys) bounds.push_back(array_.termKeyBound(q, search));
    // No test for a missing compressed query key: signature 0 scores 0
    // against every stored key and so finds nothing above a positive threshold.
    const KeyMatchBound compressed = array_.compressedKeyBound(search.compressedKey, search);
    runKeyWalk(ComplexWalk{keys_.stems, keys_.compressed, bounds, compressed, search.idInfos, search.ids});
}

void BitmapComplexFieldList::reserve(size_t n) { keys_.reserve(n); }

void BitmapComplexFieldList::clear() {
    keys_.clear();
    filer_.clear();
}

}  // namespace questor
}  // namespace onomix
