#include "index/BitmapSimpleFieldList.h"

#include <algorithm>
#include <utility>

#include "runtime/pxexcept.h"

namespace onomix {
namespace questor {

namespace {

// Keys are 40 bytes in the statistics (signature, bit count, id vector) and
// their vectors grow by this many keys at a time.
const unsigned long KeyBytes = 40;
const size_t KeyGrowth = 100000;
const unsigned long IdBytes = 4;

}  // namespace

PackedField::PackedField(const PackedName& name, NameFieldType fieldType) : name_(name)
{
    // An empty record has no field to read; refuse it rather than read
    // through a null record.
    if (name.empty())
        throw Exception(0, 'H', PackedRecordRefused, "no packed name record to index");
    const NameFieldType recordType = fieldType == 2 ? 2 : (fieldType == 3 ? 3 : 1);
    record_ = name.field(recordType);
    tokens_ = name.tokens(fieldType == 2 ? 2 : 1);
}

BitmapSimpleFieldList::BitmapSimpleFieldList(NameFieldType fieldType, bool regularized, bool compressed,
                                             bool compressedSingleToken, Variants* variants, StorageStats& stats,
                                             StorageType keyType, StorageType idType)
    : fieldType_(fieldType),
      regularized_(regularized),
      compressed_(compressed),
      compressedSingleToken_(compressedSingleToken),
      variants_(variants),
      array_(fieldType, regularized),
      stats_(stats),
      keyType_(keyType),
      idType_(idType)
{
}

BitmapSimpleFieldList::~BitmapSimpleFieldList() {}

void BitmapSimpleFieldList::add(const PackedName& name, uint32_t id)
{
    PackedField field(name, fieldType_);
    if (!field.known()) {
        // An unknown field matches anything: the empty key matches every
        // query key. A regularized list has nothing to say about it.
        if (!regularized_)
            addKey(BitmapSimpleKey(0, 0), id, stemIndex_, stemKeys_);
        return;
    }
    std::vector<int> groups;
    const unsigned n = field.numTokens();
    for (unsigned i = 0; i < n; ++i) {
        if (!field.isStem(i))
            continue;
        const BufString t = field.token(i);
        if (variants_->hasVariants(t, fieldType_)) {
            variants_->groups(t, fieldType_, AnyVariantCulture, groups);
            for (int g : groups) {
                std::vector<uint32_t>& ids = variantKeys_[g];
                if (std::find(ids.begin(), ids.end(), id) == ids.end())
                    ids.push_back(id);
                stats_.add(idType_, IdBytes);
            }
        }
        addKey(array_.simpleKey(t, false), id, stemIndex_, stemKeys_);
    }
    if (compressed_ && (compressedSingleToken_ || n >= 2))
        addKey(array_.simpleKey(field.compressedText(), true), id, compressedIndex_, compressedKeys_);
}

void BitmapSimpleFieldList::addKey(const BitmapSimpleKey& key, uint32_t id, std::map<uint64_t, uint32_t>& index,
                                   std::vector<BitmapSimpleKey>& keys)
{
    auto it = index.find(key.signature);
    if (it != index.end()) {
        addId(id, keys[it->second].ids);
        return;
    }
    grow(keys);
    // Built aside and appended last: the reserved capacity makes the append
    // safe, so a failure leaves neither a key without index entry nor an
    // index entry without key.
    BitmapSimpleKey fresh(key.signature, key.bitCount);
    addId(id, fresh.ids);
    index.emplace(key.signature, static_cast<uint32_t>(keys.size()));
    keys.push_back(std::move(fresh));
    stats_.add(keyType_, KeyBytes);
}

void BitmapSimpleFieldList::addId(uint32_t id, std::vector<uint32_t>& ids)
{
    const size_t before = ids.capacity();
    ids.push_back(id);
    stats_.add(idType_, IdBytes);
    if (ids.capacity() > before)
        stats_.allocate(idType_, IdBytes * (ids.capacity() - before));
}

void BitmapSimpleFieldList::grow(std::vector<BitmapSimpleKey>& keys)
{
    if (keys.size() < keys.capacity())
        return;
    keys.reserve(keys.capacity() + KeyGrowth);
    stats_.allocate(keyType_, KeyBytes * KeyGrowth);
}

void BitmapSimpleFieldList::remove(uint32_t id, const PackedName& name)
{
    removeStems(id, stemKeys_, stemIndex_, name);
    removeCompressed(id, compressedKeys_, compressedIndex_, name);
    remove(id, variantKeys_, name);
}

void BitmapSimpleFieldList::removeFromKey(uint32_t id, uint64_t signature, std::vector<BitmapSimpleKey>& keys,
                                          std::map<uint64_t, uint32_t>& index)
{
    auto it = index.find(signature);
    if (it == index.end())
        return;
    const uint32_t p = it->second;
    std::vector<uint32_t>& ids = keys[p].ids;
    for (size_t i = 0; i < ids.size();) {
        if (ids[i] == id) {
            ids[i] = ids.back();
            ids.pop_back();
        } else {
            ++i;
        }
    }
    if (!ids.empty())
        return;
    // The last key takes the emptied key's place, so the vector stays dense
    // and the moved key stays reachable through its signature.
    if (p + 1 != keys.size()) {
        keys[p] = std::move(keys.back());
        index[keys[p].signature] = p;
    }
    keys.pop_back();
    index.erase(signature);
}

void BitmapSimpleFieldList::removeStems(uint32_t id, std::vector<BitmapSimpleKey>& keys,
                                        std::map<uint64_t, uint32_t>& index, const PackedName& name)
{
    PackedField field(name, fieldType_);
    const unsigned n = field.numTokens();
    for (unsigned i = 0; i < n; ++i) {
        if (field.isStem(i))
            removeFromKey(id, array_.keyInfo(field.token(i), false).signature, keys, index);
    }
    if (!field.known() && !regularized_)
        removeFromKey(id, 0, keys, index);
}

void BitmapSimpleFieldList::removeCompressed(uint32_t id, std::vector<BitmapSimpleKey>& keys,
                                             std::map<uint64_t, uint32_t>& index, const PackedName& name)
{
    if (keys.empty())
        return;
    PackedField field(name, fieldType_);
    removeFromKey(id, array_.keyInfo(field.compressedText(), true).signature, keys, index);
}

void BitmapSimpleFieldList::remove(uint32_t id, VariantSimpleKeys& variantKeys, const PackedName& name)
{
    PackedField field(name, fieldType_);
    std::vector<int> groups;
    const unsigned n = field.numTokens();
    for (unsigned i = 0; i < n; ++i) {
        if (!field.isStem(i))
            continue;
        const BufString t = field.token(i);
        if (!variants_->hasVariants(t, fieldType_))
            continue;
        variants_->groups(t, fieldType_, AnyVariantCulture, groups);
        for (int g : groups) {
            auto it = variantKeys.find(g);
            if (it == variantKeys.end())
                continue;
            std::vector<uint32_t>& ids = it->second;
            auto pos = std::find(ids.begin(), ids.end(), id);
            if (pos == ids.end())
                continue;
            if (ids.size() == 1) {
                variantKeys.erase(it);
            } else {
                *pos = ids.back();
                ids.pop_back();
            }
        }
    }
}

void BitmapSimpleFieldList::addSearchKeys(const PackedName& query, BitmapFieldSearch& search) const
{
    PackedField field(query, fieldType_);
    if (!field.known()) {
        if (!regularized_)
            search.queryKeys.push_back(BitmapKeyInfo(0, 0));
        return;
    }
    const unsigned n = field.numTokens();
    for (unsigned i = 0; i < n; ++i) {
        if (field.isStem(i))
            search.queryKeys.push_back(array_.queryKey(field.token(i), false));
    }
    if (search.doCompressedScore && (compressedSingleToken_ || n >= 2))
        search.compressedKey = array_.queryKey(field.compressedText(), true);
    // Only the groups valid for the query field's culture count.
    std::vector<int> groups;
    const Culture culture = field.culture();
    for (unsigned i = 0; i < n; ++i) {
        if (!field.isStem(i))
            continue;
        variants_->groups(field.token(i), fieldType_, culture, groups);
        for (int g : groups) {
            auto it = variantKeys_.find(g);
            if (it != variantKeys_.end())
                search.ids.insert(search.ids.end(), it->second.begin(), it->second.end());
        }
    }
}

void BitmapSimpleFieldList::getMatches(BitmapFieldSearch& search) const
{
    std::vector<uint32_t>& out = search.ids;
    for (const BitmapKeyInfo& q : search.queryKeys) {
        for (const BitmapSimpleKey& k : stemKeys_) {
            if (array_.termKeyMatch(q, k, search))
                out.insert(out.end(), k.ids.begin(), k.ids.end());
        }
    }
    if (search.compressedKey.signature != 0) {
        for (const BitmapSimpleKey& c : compressedKeys_) {
            if (array_.compressedKeyMatch(search.compressedKey, c, search))
                out.insert(out.end(), c.ids.begin(), c.ids.end());
        }
    }
}

void BitmapSimpleFieldList::reserve(size_t n)
{
    stemKeys_.reserve(n);
    compressedKeys_.reserve(n);
}

void BitmapSimpleFieldList::clear()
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
