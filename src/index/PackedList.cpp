/*
 * Keeps the packed records of one storage type in chunks, each reserved at chunkSize_ bytes and
 * never filled past it, so the bytes get returns stay where they are while their record is stored.
 * add runs checkAdd first, so a refused record changes nothing. It then tries reuse of a freed
 * slot of equal size before appending to the last chunk, growing one when needed. remove only
 * files the offset as free, and every step reports its bytes to stats_ under type_.
 */
#include "index/PackedList.h"

#include <cstring>
#include <stdexcept>
#include <string>

#include "index/IndexErrors.h"
#include "runtime/pxexcept.h"

namespace onomix {
namespace questor {

namespace {

std::string typeName(StorageType type) {
    std::string name = StorageTypeNames[type];
    // Drops the entry's trailing spaces; an entry of spaces only gives npos + 1, that is 0, and so
    // an empty name.
    name.erase(name.find_last_not_of(' ') + 1);
    return name;
}

}  // namespace

PackedList::PackedList(StorageStats& stats, StorageType type, uint32_t chunkSize, uint64_t addressRange)
    : stats_(stats), type_(type), chunkSize_(chunkSize), nextOffset_(0), addressRange_(addressRange) {
    // A zero size would divide by zero in find and available.
    if (chunkSize_ == 0) throw std::invalid_argument("PackedList: chunk size 0");
    // The first chunk comes with the first record: an empty store holds
    // nothing.
}

PackedList::~PackedList() {}

unsigned char* PackedList::get(uint32_t offset) {
    return const_cast<unsigned char*>(static_cast<const PackedList*>(this)->get(offset));
}

const unsigned char* PackedList::get(uint32_t offset) const {
    const unsigned char* bytes = find(offset);
    if (!bytes)
        throw std::out_of_range("PackedList::get: offset " + std::to_string(offset) + " beyond the stored records");
    return bytes;
}

// get only raises out_of_range for an offset past the filled bytes. E.g. chunk size 100, with 40
// bytes filled in the second chunk, gives 10 for offset 130.
size_t PackedList::available(uint32_t offset) const {
    get(offset);
    return chunks_[offset / chunkSize_].size() - offset % chunkSize_;
}

bool PackedList::needsChunk(size_t size) const {
    // The last byte of a chunk is never filled. With chunk size 8 and 5 bytes in, a 2-byte record
    // fits (5 + 2 + 1 = 8) and a 3-byte one opens a chunk, so nextOffset_ stays inside its chunk's
    // offsets.
    return chunks_.empty() || chunks_.back().size() + size + 1 > chunkSize_;
}

// E.g. chunk size 2^20 under a range of 2^32 allows 4096 chunks, as 4097 × 2^20 exceeds the range.
bool PackedList::canGrow() const {
    // Every offset of the new chunk, up to its last byte, must be in range.
    return (static_cast<uint64_t>(chunks_.size()) + 1) * chunkSize_ <= addressRange_;
}

void PackedList::checkAdd(size_t size) const {
    if (size > static_cast<size_t>(chunkSize_) - 1)
        throw Exception(StoreRecordTooLarge, "record too large for the " + typeName(type_) +
                                                 " store: " + std::to_string(size) + " bytes, at most " +
                                                 std::to_string(chunkSize_ - 1));
    // reuse will take a freed slot of exactly this size, so no room is needed.
    if (freeBySize_.count(static_cast<uint32_t>(size))) return;
    if (needsChunk(size) && !canGrow()) throw Exception(StoreFull, "the " + typeName(type_) + " store is full");
}

bool PackedList::reuse(const PackedData* record, uint32_t& offset) {
    if (freeBySize_.empty()) return false;
    const size_t size = record->size();
    if (size > UINT32_MAX) return false;
    auto it = freeBySize_.find(static_cast<uint32_t>(size));
    if (it == freeBySize_.end()) return false;
    offset = it->second;
    if (size) std::memcpy(get(offset), record->store(), size);
    freeBySize_.erase(it);
    stats_.reuse(type_, size);
    return true;
}

uint32_t PackedList::add(const PackedData* record) {
    const size_t size = record->size();
    checkAdd(size);
    uint32_t offset = 0;
    if (reuse(record, offset)) return offset;
    // A record never spans two chunks: the rest of a full chunk stays empty.
    if (needsChunk(size)) grow();
    std::vector<unsigned char>& current = chunks_.back();
    offset = nextOffset_;
    nextOffset_ += static_cast<uint32_t>(size);
    if (size) current.insert(current.end(), record->store(), record->store() + size);
    stats_.add(type_, size);
    return offset;
}

void PackedList::remove(uint32_t offset, PackedData* view) {
    // The size is read from the bytes themselves, so offset must be where a record of the view's
    // kind starts.
    view->pack(get(offset));
    const size_t size = view->size();
    freeBySize_.insert(std::make_pair(static_cast<uint32_t>(size), offset));
    stats_.remove(type_, size);
}

void PackedList::grow() {
    if (!canGrow()) throw Exception(StoreFull, "the " + typeName(type_) + " store is full");
    std::vector<unsigned char> chunk;
    chunk.reserve(chunkSize_);
    // Chunks moved when the outer vector grows keep their buffers, and inserts stay within the
    // reserved capacity, so no record's bytes move.
    chunks_.push_back(std::move(chunk));  // moving keeps the chunk's bytes where they are
    nextOffset_ = static_cast<uint32_t>(static_cast<uint64_t>(chunkSize_) * (chunks_.size() - 1));
    stats_.reallocate(type_, static_cast<unsigned long>(chunkSize_) * chunks_.size());
}

void PackedList::clear() {
    // Swapping with an empty vector frees the chunks' memory, which clear() would keep.
    std::vector<std::vector<unsigned char>>().swap(chunks_);
    freeBySize_.clear();
    nextOffset_ = 0;
    stats_.clear(type_);
}

}  // namespace questor
}  // namespace onomix
