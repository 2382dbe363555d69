#ifndef ONOMIX_ENGINE_BYTEKEYINDEX_H
#define ONOMIX_ENGINE_BYTEKEYINDEX_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace onomix {
namespace questor {

// The entries of a cache of bounded size by the bytes of their keys (an
// Entry's `from`), the caller handing in each key's hash. Open addressing
// in a table at most half full, an entry taken out by moving the ones after
// it back, so that a lookup reads one slot and compares one key in full
// where a general hash map would walk a bucket list and hash again.
// Entries whose hashes are equal are told apart by their keys, compared in
// full: a hash only decides where an entry is looked for.
template <class Entry>
class ByteKeyIndex {
public:
    // Room for `most` entries at once. The table is made by the first
    // insert: a scorer made for one search or one compare may never meet a
    // name that needs it.
    explicit ByteKeyIndex(size_t most) : most_(most) {}

    Entry* find(std::uint64_t hash, std::string_view key) const {
        if (size_ == 0) return nullptr;
        for (size_t i = hash & mask_;; i = (i + 1) & mask_) {
            const Slot& s = slots_[i];
            if (!s.entry) return nullptr;
            if (s.hash == hash && std::string_view(s.entry->from) == key) return s.entry;
        }
    }
    // An entry whose key is not in the index yet; no more than the room
    // asked for.
    void insert(std::uint64_t hash, Entry* entry) {
        if (slots_.empty()) {
            size_t slots = 8;
            while (slots < 2 * most_) slots *= 2;
            slots_.assign(slots, Slot{0, nullptr});
            mask_ = slots - 1;
        }
        size_t i = hash & mask_;
        while (slots_[i].entry) i = (i + 1) & mask_;
        slots_[i] = Slot{hash, entry};
        ++size_;
    }
    // An entry of the index, inserted with `hash`.
    void erase(std::uint64_t hash, const Entry* entry) {
        size_t i = hash & mask_;
        while (slots_[i].entry != entry) i = (i + 1) & mask_;
        // Each entry after the hole up to the next free slot moves back into
        // it unless its own slot lies cyclically after the hole and no later
        // than where it stands.
        for (size_t j = (i + 1) & mask_; slots_[j].entry; j = (j + 1) & mask_) {
            const size_t home = slots_[j].hash & mask_;
            const bool staysAfterHole = i <= j ? (i < home && home <= j) : (i < home || home <= j);
            if (staysAfterHole) continue;
            slots_[i] = slots_[j];
            i = j;
        }
        slots_[i] = Slot{0, nullptr};
        --size_;
    }
    void clear() {
        if (size_ == 0) return;
        std::fill(slots_.begin(), slots_.end(), Slot{0, nullptr});
        size_ = 0;
    }
    size_t size() const { return size_; }

private:
    struct Slot {
        std::uint64_t hash;
        Entry* entry;
    };
    size_t most_;
    std::vector<Slot> slots_;
    size_t mask_ = 0;
    size_t size_ = 0;
};

// A hash of a packed name's record (PackedName's layout) read from its name
// text, eight bytes at a time, and its length: records of one text differ
// in few other ways (the same parse under other cultures), and where they
// do the index compares them in full. The last word read runs past the
// text into the record's own bytes after it (its 0 byte and three field
// records of ten bytes), which are as much the record's as the text. A
// record too short for that is hashed byte by byte, whole.
inline std::uint64_t packedTextHash(const unsigned char* record, size_t size) {
    constexpr std::uint64_t Mul = 0x9E3779B97F4A7C15ull;
    const auto mix = [](std::uint64_t h, std::uint64_t w) {
        h = (h ^ w) * Mul;
        return h ^ (h >> 31);
    };
    std::uint64_t h = mix(0x243F6A8885A308D3ull, size);
    const size_t beg = 3, end = size >= 3 ? record[2] : 0;
    if (size < 3 || end < beg || end + 8 > size) {
        for (size_t i = 0; i < size; ++i) h = mix(h, record[i]);
    } else {
        for (size_t i = beg; i < end; i += 8) {
            std::uint64_t w;
            std::memcpy(&w, record + i, 8);
            h = mix(h, w);
        }
    }
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ull;
    return h ^ (h >> 32);
}

}  // namespace questor
}  // namespace onomix

#endif
