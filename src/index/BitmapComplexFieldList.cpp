#include "index/BitmapComplexFieldList.h"

#include <utility>

#include "index/BitmapSimpleFieldList.h"

namespace onomix {
namespace questor {

namespace {

const unsigned long KeyBytes = 40;
const size_t KeyGrowth = 100000;
const unsigned long IdBytes = 4;
const unsigned long IdInfoBytes = 8;

// Drops every element for which drop() holds; each is overwritten by the
// last element, so the order of the rest is not kept. Returns how many went.
template <typename T, typename Pred>
size_t dropWhere(std::vector<T>& v, Pred drop)
{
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

// Removes the id from every key; a key left empty is replaced by the last
// key, whose new position is entered under its signature, and the same
// position is looked at again.
template <typename Key, typename Pred>
size_t removeFromKeys(std::vector<Key>& keys, std::map<uint64_t, uint32_t>& index, Pred drop)
{
    size_t removed = 0;
    for (size_t k = 0; k < keys.size();) {
        removed += dropWhere(keys[k].ids, drop);
        if (!keys[k].ids.empty()) {
            ++k;
            continue;
        }
        const uint64_t gone = keys[k].signature;
        if (k + 1 != keys.size()) {
            keys[k] = std::move(keys.back());
            index[keys[k].signature] = static_cast<uint32_t>(k);
        }
        keys.pop_back();
        index.erase(gone);
    }
    return removed;
}

}  // namespace

BitmapComplexFieldList::BitmapComplexFieldList(NameFieldType fieldType, bool compressed, Variants* variants,
                                               StorageStats& stats, StorageType keyType, StorageType idType)
    : fieldType_(fieldType),
      compressed_(compressed),
      variants_(variants),
      array_(fieldType, false),
      stats_(stats),
      keyType_(keyType),
      idType_(idType)
{
}

BitmapComplexFieldList::~BitmapComplexFieldList() {}

void BitmapComplexFieldList::add(const PackedName& name, uint32_t id)
{
    PackedField field(name, fieldType_);
    if (!field.known()) {
        BitmapIdInfo info = {id, 0, 0};
        addKey(BitmapComplexKey(0, 0), info, stemIndex_, stemKeys_);
        return;
    }
    std::vector<int> groups;
    const unsigned n = field.numTokens();
    const uint8_t stems = static_cast<uint8_t>(field.numStems());
    for (unsigned i = 0; i < n; ++i) {
        if (!field.isStem(i))
            continue;
        const BufString t = field.token(i);
        const BitmapIdInfo info = {id, stems, static_cast<uint8_t>(i)};
        if (variants_->hasVariants(t, fieldType_)) {
            variants_->groups(t, fieldType_, AnyVariantCulture, groups);
            for (int g : groups)
                addId(info, variantKeys_[g]);
        }
        addKey(array_.complexKey(t, false), info, stemIndex_, stemKeys_);
    }
    if (compressed_)
        addKey(array_.simpleKey(field.compressedText(), true), id, compressedIndex_, compressedKeys_);
}

void BitmapComplexFieldList::addKey(const BitmapComplexKey& key, const BitmapIdInfo& info,
                                    std::map<uint64_t, uint32_t>& index, std::vector<BitmapComplexKey>& keys)
{
    auto it = index.find(key.signature);
    if (it != index.end()) {
        addId(info, keys[it->second].ids);
        return;
    }
    grow(keys);
    BitmapComplexKey fresh(key.signature, key.bitCount);
    addId(info, fresh.ids);
    index.emplace(key.signature, static_cast<uint32_t>(keys.size()));
    keys.push_back(std::move(fresh));
    stats_.add(keyType_, KeyBytes);
}

void BitmapComplexFieldList::addKey(const BitmapSimpleKey& key, uint32_t id, std::map<uint64_t, uint32_t>& index,
                                    std::vector<BitmapSimpleKey>& keys)
{
    auto it = index.find(key.signature);
    if (it != index.end()) {
        addId(id, keys[it->second].ids);
        return;
    }
    grow(keys);
    BitmapSimpleKey fresh(key.signature, key.bitCount);
    addId(id, fresh.ids);
    index.emplace(key.signature, static_cast<uint32_t>(keys.size()));
    keys.push_back(std::move(fresh));
    stats_.add(keyType_, KeyBytes);
}

void BitmapComplexFieldList::addId(const BitmapIdInfo& info, std::vector<BitmapIdInfo>& infos)
{
    const size_t before = infos.capacity();
    infos.push_back(info);
    stats_.add(idType_, IdInfoBytes);
    if (infos.capacity() > before)
        stats_.allocate(idType_, IdInfoBytes * (infos.capacity() - before));
}

void BitmapComplexFieldList::addId(uint32_t id, std::vector<uint32_t>& ids)
{
    const size_t before = ids.capacity();
    ids.push_back(id);
    stats_.add(idType_, IdBytes);
    if (ids.capacity() > before)
        stats_.allocate(idType_, IdBytes * (ids.capacity() - before));
}

void BitmapComplexFieldList::grow(std::vector<BitmapComplexKey>& keys)
{
    if (keys.size() < keys.capacity())
        return;
    keys.reserve(keys.capacity() + KeyGrowth);
    stats_.allocate(keyType_, KeyBytes * KeyGrowth);
}

void BitmapComplexFieldList::grow(std::vector<BitmapSimpleKey>& keys)
{
    if (keys.size() < keys.capacity())
        return;
    keys.reserve(keys.capacity() + KeyGrowth);
    stats_.allocate(keyType_, KeyBytes * KeyGrowth);
}

void BitmapComplexFieldList::remove(uint32_t id)
{
    remove(id, stemKeys_);
    remove(id, compressedKeys_);
    remove(id, variantKeys_);
}

void BitmapComplexFieldList::remove(uint32_t id, std::vector<BitmapComplexKey>& keys)
{
    // A record was counted with its own 8 bytes when it was filed; counting
    // it out with the same size keeps the active bytes true.
    const size_t removed =
        removeFromKeys(keys, stemIndex_, [id](const BitmapIdInfo& r) { return r.id == id; });
    for (size_t i = 0; i < removed; ++i)
        stats_.remove(idType_, IdInfoBytes);
}

void BitmapComplexFieldList::remove(uint32_t id, std::vector<BitmapSimpleKey>& keys)
{
    const size_t removed = removeFromKeys(keys, compressedIndex_, [id](uint32_t v) { return v == id; });
    for (size_t i = 0; i < removed; ++i)
        stats_.remove(idType_, IdBytes);
}

void BitmapComplexFieldList::remove(uint32_t id, VariantComplexKeys& variantKeys)
{
    for (auto& group : variantKeys)
        dropWhere(group.second, [id](const BitmapIdInfo& r) { return r.id == id; });
}

void BitmapComplexFieldList::addSearchKeys(const PackedName& query, BitmapFieldSearch& search) const
{
    PackedField field(query, fieldType_);
    if (!field.known()) {
        search.queryKeys.push_back(BitmapKeyInfo(0, 0));
        return;
    }
    const unsigned n = field.numTokens();
    for (unsigned i = 0; i < n; ++i) {
        if (field.isStem(i))
            search.queryKeys.push_back(array_.queryKey(field.token(i), false));
    }
    if (search.doCompressedScore)
        search.compressedKey = array_.queryKey(field.compressedText(), true);
    std::vector<int> groups;
    const Culture culture = field.culture();
    for (unsigned i = 0; i < n; ++i) {
        if (!field.isStem(i))
            continue;
        variants_->groups(field.token(i), fieldType_, culture, groups);
        for (int g : groups) {
            auto it = variantKeys_.find(g);
            if (it != variantKeys_.end())
                search.idInfos.insert(search.idInfos.end(), it->second.begin(), it->second.end());
        }
    }
}

void BitmapComplexFieldList::getMatches(BitmapFieldSearch& search) const
{
    std::vector<BitmapIdInfo>& infos = search.idInfos;
    for (const BitmapComplexKey& k : stemKeys_) {
        for (const BitmapKeyInfo& q : search.queryKeys) {
            if (array_.termKeyMatch(q, k, search))
                infos.insert(infos.end(), k.ids.begin(), k.ids.end());
        }
    }
    // No test for a missing compressed query key: signature 0 scores 0
    // against every stored key and so finds nothing above a positive threshold.
    std::vector<uint32_t>& ids = search.ids;
    for (const BitmapSimpleKey& c : compressedKeys_) {
        if (array_.compressedKeyMatch(search.compressedKey, c, search))
            ids.insert(ids.end(), c.ids.begin(), c.ids.end());
    }
}

void BitmapComplexFieldList::reserve(size_t n)
{
    stemKeys_.reserve(n);
    compressedKeys_.reserve(n);
}

void BitmapComplexFieldList::clear()
{
    stemIndex_.clear();
    stemKeys_.clear();
    variantKeys_.clear();
    compressedIndex_.clear();
    compressedKeys_.clear();
    stats_.clear(keyType_);
    stats_.clear(idType_);
}

}  // namespace questor
}  // namespace onomix
