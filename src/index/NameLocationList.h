#ifndef ONOMIX_INDEX_NAMELOCATIONLIST_H
#define ONOMIX_INDEX_NAMELOCATIONLIST_H

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "index/PackedList.h"
#include "index/StorageStats.h"
#include "runtime/export.h"

namespace onomix {
namespace questor {

// Location record of one stored entry: where its records lie in the arenas
// of the name store, and its flags. Its slot number is the entry's location.
struct NameLocationInfo {
    uint32_t nameOffset;
    uint32_t regNameOffset;   // 0 when hasReg is false
    uint32_t origNameOffset;  // 0 when hasOrig is false
    uint32_t idOffset;
    int32_t scriptType;
    bool altParse;
    bool deleted;  // removed; the slot waits for reuse
    bool hasOrig;
    bool hasReg;
    bool chineseOrig;  // false whenever hasOrig is false
};

// Bytes a location record counts in the storage statistics.
const unsigned long LocationRecordBytes = 28;
static_assert(sizeof(NameLocationInfo) == LocationRecordBytes, "a location record takes 28 bytes");

// Location records in fixed-capacity chunks that never move. Freed slots
// are handed out again first-in-first-out.
class ONOMIX_API NameLocationList {
public:
    // slotRange: slot numbers and the slot count stay below it (2^32;
    // smaller only to exercise the limit).
    NameLocationList(StorageStats& stats, StorageType type, uint32_t chunkSize, uint64_t slotRange = StoreAddressRange);
    ~NameLocationList();

    NameLocationList(const NameLocationList&) = delete;
    NameLocationList& operator=(const NameLocationList&) = delete;

    // std::out_of_range for a slot beyond the records of its chunk.
    NameLocationInfo& get(uint32_t slot);
    const NameLocationInfo& get(uint32_t slot) const;
    // The record of a slot in use, or null: never throws.
    const NameLocationInfo* find(uint32_t slot) const;

    // Stores the record (its deleted flag cleared) and returns its slot;
    // QLMH070E, with nothing changed, when no slot is left in range.
    uint32_t add(const NameLocationInfo& info);
    // Marks a slot in use as deleted and queues it for reuse. A slot must
    // not be removed twice.
    void remove(uint32_t slot);
    // The reuse step of add: the slot at the front of the queue.
    bool reuse(const NameLocationInfo& info, uint32_t& slot);
    void grow();
    void clear();

    // Raises what add would raise, without storing anything.
    void checkAdd() const;

    // Slots handed out since construction or the last clear, removed ones
    // included.
    uint32_t size() const;
    size_t chunkCount() const { return chunks_.size(); }

private:
    bool canGrow() const;

    StorageStats& stats_;
    StorageType type_;
    std::vector<std::vector<NameLocationInfo>> chunks_;  // capacity reserved at chunkSize_, never exceeded
    uint32_t chunkSize_;
    uint32_t nextSlot_;
    std::deque<uint32_t> freeSlots_;
    uint64_t slotRange_;
};

// Read on every lookup of a search and every add, so inline.
inline const NameLocationInfo* NameLocationList::find(uint32_t slot) const {
    const size_t chunk = slot / chunkSize_;
    const size_t pos = slot % chunkSize_;
    if (chunk >= chunks_.size() || pos >= chunks_[chunk].size()) return nullptr;
    return &chunks_[chunk][pos];
}

}  // namespace questor
}  // namespace onomix

#endif
