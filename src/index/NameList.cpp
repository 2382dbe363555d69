/*
 * Keeps a search list's names as packed records in four arenas (names, regularized names, original
 * names, ids) joined by one location record per entry, plus a delete map from id text to
 * locations. add checks every record and store limit first, then stores the records, then the
 * location, and last files that slot under the stored id text. Reads take a location record and
 * fetch each record it holds by offset. The delete map stores only locations and reads their id
 * text back through idTextOf, so each bucket is a vector of slots sorted by id text.
 */
#include "index/NameList.h"

#include <cstring>

#include "index/IndexErrors.h"
#include "runtime/pxexcept.h"

namespace onomix {
namespace questor {

// Bucket of an id from its last four bytes (fewer if shorter), base 256, first byte most
// significant: "XAB" gives 65 * 256 + 66 = 16706. Bytes above 0x7F are sign-extended, so the sum
// wraps modulo 2^32. The empty id is bucket 0.
uint32_t NameDeleteMap::getBucketNum(const char* id) {
    const size_t n = std::strlen(id);
    if (n == 0) return 0;
    const size_t k = n < 4 ? n : 4;
    const char* p = id + n - k;
    uint32_t bucket = 0;
    for (size_t i = 0; i < k; ++i)
        bucket = bucket * 256u + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(p[i])));
    return bucket;
}

// Binary search over [low, high) by id text; on a hit the position may be any entry of a run of
// equal ids, on a miss it is the insertion point that keeps the bucket sorted.
bool NameDeleteMap::search(const Locations& bucket, const char* id, int low, int high, int& position) const {
    while (low < high) {
        const int mid = low + (high - low) / 2;
        const int c = std::strcmp(id, text(bucket[mid]));
        if (c > 0) {
            low = mid + 1;
        } else if (c < 0) {
            high = mid;
        } else {
            position = mid;
            return true;
        }
    }
    position = high;
    return false;
}

void NameDeleteMap::insert(const char* id, uint32_t location) {
    Locations& bucket = buckets_[getBucketNum(id)];
    int position = 0;
    const bool found = search(bucket, id, 0, static_cast<int>(bucket.size()), position);
    // The same location at the found entry is not entered twice; otherwise inserting at the search
    // position keeps equal ids side by side.
    if (found && bucket[position] == location) return;
    bucket.insert(bucket.begin() + position, location);
}

// Widens the found entry to the whole run of entries with this id, as the half-open range [low,
// high).
bool NameDeleteMap::findRun(const Locations& bucket, const char* id, int& low, int& high) const {
    int position = 0;
    if (!search(bucket, id, 0, static_cast<int>(bucket.size()), position)) return false;
    low = position;
    while (low > 0 && std::strcmp(text(bucket[low - 1]), id) == 0) --low;
    high = position + 1;
    while (high < static_cast<int>(bucket.size()) && std::strcmp(text(bucket[high]), id) == 0) ++high;
    return true;
}

namespace {

// Refuses a packed name that is not one well-formed record of exactly its
// size (only such records may be read back unchecked).
void checkRecord(const PackedName* record) {
    size_t size = 0;
    const char* why = record->empty() ? "empty record" : PackedName::check(record->store(), record->size(), &size);
    // A record that passes the check but measures a size other than its header's is refused as
    // well.
    if (!why && size != record->size()) why = "record size differs from its header";
    if (why) throw Exception(PackedRecordRefused, std::string("cannot store packed name: ") + why);
}

}  // namespace

void NameDeleteMap::get(const char* id, std::vector<uint32_t>& locations) const {
    // Cleared first, so an id with no bucket or no run leaves the vector empty.
    locations.clear();
    auto found = buckets_.find(getBucketNum(id));
    if (found == buckets_.end()) return;
    const Locations& bucket = found->second;
    int low = 0, high = 0;
    if (!findRun(bucket, id, low, high)) return;
    locations.assign(bucket.begin() + low, bucket.begin() + high);
}

// Drops every location filed under the id, and the bucket itself once empty, so the map holds no
// empty vectors.
void NameDeleteMap::remove(const char* id) {
    auto found = buckets_.find(getBucketNum(id));
    if (found == buckets_.end()) return;
    Locations& bucket = found->second;
    int low = 0, high = 0;
    if (!findRun(bucket, id, low, high)) return;
    bucket.erase(bucket.begin() + low, bucket.begin() + high);
    if (bucket.empty()) buckets_.erase(found);
}

// The delete map gets idTextOf and this list, so it can turn a stored location into id text when
// comparing.
NameList::NameList(StorageStats& stats, bool keepOrig)
    : locations_(stats, location, LocationChunkSize), names_(stats, qsName, ArenaChunkSize),
      regNames_(stats, regName, ArenaChunkSize), origNames_(stats, origName, ArenaChunkSize),
      ids_(stats, origId, ArenaChunkSize), deleteMap_(&NameList::idTextOf, this), keepOrig_(keepOrig) {}

// A removed entry keeps its location record and its id bytes until an add
// reuses them, and the delete map drops its ids before that.
const char* NameList::idTextOf(const void* list, uint32_t location) {
    // Reads the id bytes at the offset held by the location record.
    const NameList* self = static_cast<const NameList*>(list);
    return reinterpret_cast<const char*>(self->ids_.get(self->locations_.get(location).idOffset));
}

uint32_t NameList::add(const PackedName* name, const PackedName* regName, const std::string& id, int scriptType,
                       bool altParse, const std::string& origGn, const std::string& origSn, bool chineseOrig) {
    // The id record is read straight from the caller's text (up to its first
    // NUL, as a C string): attaching copies nothing and the arena only reads.
    PackedId idRecord;
    idRecord.pack(const_cast<unsigned char*>(reinterpret_cast<const unsigned char*>(id.c_str())));

    // An original name is stored only when the list keeps them and at least one of its two parts
    // is given.
    const bool storeOrig = keepOrig_ && (!origGn.empty() || !origSn.empty());
    PackedOrigName orig;
    if (storeOrig) orig.pack(origGn, origSn, name->nameCategory());

    // Refuse before storing anything, so that a refused entry leaves no
    // records behind in the other arenas. The packed records are checked
    // here once: searches read them back without checking them again.
    checkRecord(name);
    if (regName) checkRecord(regName);
    names_.checkAdd(name->size());
    if (regName) regNames_.checkAdd(regName->size());
    if (storeOrig) origNames_.checkAdd(orig.size());
    try {
        ids_.checkAdd(idRecord.size());
    } catch (const Exception& e) {
        // Said of the id as its caller knows it, not of the store.
        if (!e.is(StoreRecordTooLarge)) throw;
        // The longest id that fits: a chunk less one byte less the id record's own overhead
        // (record size minus id length).
        const size_t most = ArenaChunkSize - 1 - (idRecord.size() - id.size());
        throw Exception(StoreRecordTooLarge, "id: too long to store: " + std::to_string(id.size()) +
                                                 " bytes, at most " + std::to_string(most));
    }
    // Locations are checked last: once this passes, no store below should refuse.
    locations_.checkAdd();

    // Zeroed, so the flags for a regularized or original name stay false when none is stored.
    NameLocationInfo info = {};
    info.nameOffset = names_.add(name);
    if (regName) {
        info.regNameOffset = regNames_.add(regName);
        info.hasReg = true;
    }
    info.idOffset = ids_.add(&idRecord);
    info.scriptType = scriptType;
    info.altParse = altParse;
    info.deleted = false;
    if (storeOrig) {
        info.origNameOffset = origNames_.add(&orig);
        info.hasOrig = true;
        info.chineseOrig = chineseOrig;
    }
    const uint32_t slot = locations_.add(info);
    // Files the slot under the id as stored in the arena, which stays readable after the caller's
    // string is gone.
    deleteMap_.insert(reinterpret_cast<const char*>(ids_.get(info.idOffset)), slot);
    return slot;
}

void NameList::prefetchInfo(uint32_t location) const {
    // Only a hint; an unknown location yields no record and no prefetch.
    if (const NameLocationInfo* info = locations_.find(location)) __builtin_prefetch(info);
}

void NameList::prefetchRecords(uint32_t location) const {
    const NameLocationInfo* info = locations_.find(location);
    // Deleted entries are not fetched.
    if (!info || info->deleted) return;
    // A packed person is some 60 to 150 bytes long: its first two lines.
    const auto record = [](const unsigned char* bytes) {
        if (!bytes) return;
        __builtin_prefetch(bytes);
        __builtin_prefetch(bytes + 64);
    };
    record(names_.find(info->nameOffset));
    if (info->hasReg) record(regNames_.find(info->regNameOffset));
}

void NameList::getPackedName(const NameLocationInfo& info, PackedName& name) const {
    name.packStored(names_.get(info.nameOffset));
}

bool NameList::getPackedRegName(const NameLocationInfo& info, PackedName& name) const {
    if (!info.hasReg) return false;
    name.packStored(regNames_.get(info.regNameOffset));
    return true;
}

bool NameList::getPackedOrigName(const NameLocationInfo& info, PackedOrigName& name) const {
    if (!info.hasOrig) return false;
    // The bytes available from the offset bound the read of the original name.
    name.pack(origNames_.get(info.origNameOffset), origNames_.available(info.origNameOffset));
    return true;
}

void NameList::getPackedId(const NameLocationInfo& info, PackedId& id) { id.pack(ids_.get(info.idOffset)); }

// Releases each record the info's flags say is present, the location last. The delete map is not
// touched here.
void NameList::remove(NameLocationInfo& info, uint32_t location) {
    PackedName nameView;
    names_.remove(info.nameOffset, &nameView);
    if (info.hasReg) {
        PackedName regView;
        regNames_.remove(info.regNameOffset, &regView);
    }
    if (info.hasOrig) {
        PackedOrigName origView;
        origNames_.remove(info.origNameOffset, &origView);
    }
    PackedId idView;
    ids_.remove(info.idOffset, &idView);
    locations_.remove(location);
}

// One line per entry not deleted: category, id, original text when stored, name text, then
// regularized text or nothing.
void NameList::dump(std::ostream& os) {
    const uint32_t n = locations_.size();
    for (uint32_t slot = 0; slot < n; ++slot) {
        const NameLocationInfo& info = locations_.get(slot);
        if (info.deleted) continue;
        PackedName name;
        getPackedName(info, name);
        PackedId id;
        getPackedId(info, id);
        os << name.nameCategory() << ',' << id.text() << ',';
        PackedOrigName orig;
        if (getPackedOrigName(info, orig)) os << orig.text() << ',';
        os << name.nameText() << ',';
        PackedName reg;
        if (getPackedRegName(info, reg)) os << reg.nameText();
        os << std::endl;
    }
}

// Empties every arena, the location store and the delete map together, so no location is left
// pointing into cleared records.
void NameList::clear() {
    names_.clear();
    regNames_.clear();
    origNames_.clear();
    ids_.clear();
    locations_.clear();
    deleteMap_.clear();
}

}  // namespace questor
}  // namespace onomix
