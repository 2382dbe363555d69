#ifndef ONOMIX_INDEX_PACKEDLIST_H
#define ONOMIX_INDEX_PACKEDLIST_H

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "engine/PackedName.h"

#include "index/IndexErrors.h"
#include "index/StorageStats.h"
#include "runtime/export.h"

namespace onomix {
namespace questor {

// Offsets and slot numbers are 32 bits wide.
const uint64_t StoreAddressRange = uint64_t(1) << 32;

// Byte arena of the packed records of one storage type. Records are appended
// to fixed-capacity chunks that never move, so a record's bytes stay where
// they are while it is stored. An offset is chunk index x chunk size +
// position in the chunk. Freed space is reused only by a record of exactly
// the same size; it is neither split nor merged.
class ONOMIX_API PackedList {
public:
    // addressRange: offsets handed out stay below it (2^32; smaller only to
    // exercise the limit). A chunk is created only when all of its offsets
    // are in range.
    PackedList(StorageStats& stats, StorageType type, uint32_t chunkSize, uint64_t addressRange = StoreAddressRange);
    ~PackedList();

    PackedList(const PackedList&) = delete;
    PackedList& operator=(const PackedList&) = delete;

    // First byte of the record at offset; std::out_of_range when the offset
    // lies beyond the filled part of its chunk.
    unsigned char* get(uint32_t offset);
    const unsigned char* get(uint32_t offset) const;
    // The bytes at an offset, or null where get would throw.
    const unsigned char* find(uint32_t offset) const;
    // Filled bytes from offset to the end of its chunk (the most a record
    // stored there can span); out of range as get.
    size_t available(uint32_t offset) const;

    // Stores the record's bytes; returns its offset. A record longer than
    // chunk size - 1 is refused with QLMH069E and one that would need a
    // chunk beyond the address range with QLMH070E; nothing changes then.
    uint32_t add(const PackedData* record);
    // Frees the record at offset; the view (of the record's packed kind) is
    // attached to it to learn its size. The bytes stay until reused.
    void remove(uint32_t offset, PackedData* view);
    // The reuse step of add: a freed record of exactly this size, earliest
    // released first.
    bool reuse(const PackedData* record, uint32_t& offset);
    // Appends a chunk (QLMH070E when it would leave the address range).
    void grow();
    // Forgets every record and free entry and starts over with one chunk.
    void clear();

    // Raises what add would raise for a record of this size, without
    // storing anything, so that a caller can check several stores first.
    void checkAdd(size_t size) const;

    uint32_t chunkSize() const { return chunkSize_; }
    size_t chunkCount() const { return chunks_.size(); }
    size_t freeCount() const { return freeBySize_.size(); }

private:
    // Whether a record of this size needs a new chunk (there is none yet,
    // or it would fill the current one's last byte).
    bool needsChunk(size_t size) const;
    bool canGrow() const;

    StorageStats& stats_;
    StorageType type_;
    std::vector<std::vector<unsigned char>> chunks_;  // capacity reserved at chunkSize_, never exceeded
    uint32_t chunkSize_;
    uint32_t nextOffset_;
    std::multimap<uint32_t, uint32_t> freeBySize_;  // size -> offset, equal sizes in release order
    uint64_t addressRange_;
};

// Read on every lookup of a search and every add, so inline.
inline const unsigned char* PackedList::find(uint32_t offset) const {
    const size_t chunk = offset / chunkSize_;
    const size_t pos = offset % chunkSize_;
    if (chunk >= chunks_.size() || pos >= chunks_[chunk].size()) return nullptr;
    return chunks_[chunk].data() + pos;
}

}  // namespace questor
}  // namespace onomix

#endif
