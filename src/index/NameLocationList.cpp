/*
 * Keeps location records in fixed-size chunks, where slot number = chunk index × chunk size +
 * position in the chunk. add first reuses the oldest freed slot; otherwise it appends to the last
 * chunk, starting a new chunk once that one is full. checkAdd runs before anything changes, so a
 * full store throws with the list untouched. Every reuse, add, remove and grow reports its bytes
 * to the shared StorageStats under this list's storage type.
 */
#include "index/NameLocationList.h"

#include <stdexcept>
#include <string>

#include "index/IndexErrors.h"
#include "runtime/pxexcept.h"

namespace onomix {
namespace questor {

NameLocationList::NameLocationList(StorageStats& stats, StorageType type, uint32_t chunkSize, uint64_t slotRange)
    : stats_(stats), type_(type), chunkSize_(chunkSize), nextSlot_(0), slotRange_(slotRange) {
    if (chunkSize_ == 0) throw std::invalid_argument("NameLocationList: chunk size 0");
    // The first chunk comes with the first record: an empty list holds
    // nothing.
}

NameLocationList::~NameLocationList() {}

NameLocationInfo& NameLocationList::get(uint32_t slot) {
    // Forwards to the const lookup so both overloads share the bounds check in find.
    return const_cast<NameLocationInfo&>(static_cast<const NameLocationList*>(this)->get(slot));
}

const NameLocationInfo& NameLocationList::get(uint32_t slot) const {
    const NameLocationInfo* record = find(slot);
    if (!record) throw std::out_of_range("NameLocationList::get: slot " + std::to_string(slot) + " not in use");
    return *record;
}

bool NameLocationList::canGrow() const {
    // The slot count, not only the slot numbers, must stay below the range.
    return (static_cast<uint64_t>(chunks_.size()) + 1) * chunkSize_ < slotRange_;
}

void NameLocationList::checkAdd() const {
    // Same decision add makes: full only when no slot is queued, the last chunk is full (or
    // absent), and no chunk can be added.
    if (freeSlots_.empty() && (chunks_.empty() || chunks_.back().size() >= chunkSize_) && !canGrow())
        throw Exception(StoreFull, "the location store is full");
}

bool NameLocationList::reuse(const NameLocationInfo& info, uint32_t& slot) {
    if (freeSlots_.empty()) return false;
    slot = freeSlots_.front();
    // A freed slot's record stays in its chunk, so the lookup succeeds and the record is
    // overwritten in place.
    NameLocationInfo& record = get(slot);
    record = info;
    record.deleted = false;
    freeSlots_.pop_front();
    stats_.reuse(type_, LocationRecordBytes);
    return true;
}

uint32_t NameLocationList::add(const NameLocationInfo& info) {
    checkAdd();
    uint32_t slot = 0;
    if (reuse(info, slot)) return slot;
    if (chunks_.empty() || chunks_.back().size() >= chunkSize_) grow();
    slot = nextSlot_++;
    chunks_.back().push_back(info);
    // The flag is cleared on the stored copy whatever the caller's record held.
    chunks_.back().back().deleted = false;
    stats_.add(type_, LocationRecordBytes);
    return slot;
}

void NameLocationList::remove(uint32_t slot) {
    NameLocationInfo& record = get(slot);
    freeSlots_.push_back(slot);
    record.deleted = true;
    stats_.remove(type_, LocationRecordBytes);
}

void NameLocationList::grow() {
    if (!canGrow()) throw Exception(StoreFull, "the location store is full");
    std::vector<NameLocationInfo> chunk;
    chunk.reserve(chunkSize_);
    chunks_.push_back(std::move(chunk));
    // The first slot of the new chunk, e.g. 200 for the third chunk of 100.
    nextSlot_ = static_cast<uint32_t>(static_cast<uint64_t>(chunkSize_) * (chunks_.size() - 1));
    // Reports the total reserved for all chunks, e.g. 100 × 28 × 3 = 8400 bytes.
    stats_.reallocate(type_, static_cast<unsigned long>(chunkSize_) * LocationRecordBytes * chunks_.size());
}

void NameLocationList::clear() {
    // Swapping with empty containers releases their capacity too.
    std::vector<std::vector<NameLocationInfo>>().swap(chunks_);
    std::deque<uint32_t>().swap(freeSlots_);
    nextSlot_ = 0;
    stats_.clear(type_);
}

uint32_t NameLocationList::size() const {
    if (chunks_.empty()) return 0;
    // Example: two full chunks of 100 and 5 records in the last give 205.
    return static_cast<uint32_t>(static_cast<uint64_t>(chunks_.size() - 1) * chunkSize_ + chunks_.back().size());
}

}  // namespace questor
}  // namespace onomix
