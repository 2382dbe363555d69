#ifndef ONOMIX_INDEX_SIGNATUREINDEX_H
#define ONOMIX_INDEX_SIGNATUREINDEX_H

// Signature -> key position, as an open-addressing hash table with linear
// probing. A tree map spends a heap node of 64 bytes on every key; this
// table keeps 12 bytes a slot in two flat arrays and stays at most three
// quarters full. Erasing shifts the following entries of the probe run back,
// so no tombstones build up under adds and removes. Internal to the index
// layer.

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <utility>

namespace onomix {
namespace questor {

class SignatureIndex {
public:
    // The one value a slot cannot hold: it marks the slot free.
    static const uint32_t FreeSlot = 0xFFFFFFFFu;

    SignatureIndex() : capacity_(0), size_(0) {}
    SignatureIndex(const SignatureIndex& other) : capacity_(0), size_(0) { *this = other; }
    SignatureIndex(SignatureIndex&& other) noexcept
        : keys_(std::move(other.keys_)), values_(std::move(other.values_)), capacity_(other.capacity_),
          size_(other.size_) {
        other.capacity_ = 0;
        other.size_ = 0;
    }
    SignatureIndex& operator=(const SignatureIndex& other) {
        if (this == &other) return *this;
        SignatureIndex copy;
        copy.allocate(other.capacity_);
        for (size_t i = 0; i < other.capacity_; ++i) {
            copy.keys_[i] = other.keys_[i];
            copy.values_[i] = other.values_[i];
        }
        copy.size_ = other.size_;
        swap(copy);
        return *this;
    }
    SignatureIndex& operator=(SignatureIndex&& other) noexcept {
        SignatureIndex gone(std::move(other));
        swap(gone);
        return *this;
    }

    void swap(SignatureIndex& other) noexcept {
        keys_.swap(other.keys_);
        values_.swap(other.values_);
        std::swap(capacity_, other.capacity_);
        std::swap(size_, other.size_);
    }

    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    // Slots held; 0 until the first insert.
    size_t capacity() const { return capacity_; }

    // The value filed under the key, or null.
    const uint32_t* find(uint64_t key) const {
        if (size_ == 0) return nullptr;
        const size_t mask = capacity_ - 1;
        for (size_t i = slotOf(key);; i = (i + 1) & mask) {
            if (values_[i] == FreeSlot) return nullptr;
            if (keys_[i] == key) return &values_[i];
        }
    }
    uint32_t* find(uint64_t key) { return const_cast<uint32_t*>(static_cast<const SignatureIndex*>(this)->find(key)); }

    size_t count(uint64_t key) const { return find(key) ? 1 : 0; }

    uint32_t at(uint64_t key) const {
        const uint32_t* v = find(key);
        if (!v) throw std::out_of_range("signature not in index");
        return *v;
    }

    // Files the value under the key, replacing what was there. Returns true
    // when the key is new. The free-slot marker is refused.
    bool set(uint64_t key, uint32_t value) {
        if (value == FreeSlot) throw std::invalid_argument("signature index value out of range");
        if (uint32_t* v = find(key)) {
            *v = value;
            return false;
        }
        if ((size_ + 1) * 4 > capacity_ * 3) rehash(capacity_ ? capacity_ * 2 : InitialCapacity);
        place(key, value);
        ++size_;
        return true;
    }

    // Takes the key out; false when it was not there.
    bool erase(uint64_t key) {
        if (size_ == 0) return false;
        const size_t mask = capacity_ - 1;
        size_t hole = slotOf(key);
        for (;; hole = (hole + 1) & mask) {
            if (values_[hole] == FreeSlot) return false;
            if (keys_[hole] == key) break;
        }
        // Pull back every later entry of the run that may sit in the hole:
        // one whose home slot is not cyclically within (hole, j].
        for (size_t j = (hole + 1) & mask; values_[j] != FreeSlot; j = (j + 1) & mask) {
            const size_t home = slotOf(keys_[j]);
            const bool between = hole <= j ? (hole < home && home <= j) : (hole < home || home <= j);
            if (between) continue;
            keys_[hole] = keys_[j];
            values_[hole] = values_[j];
            hole = j;
        }
        values_[hole] = FreeSlot;
        --size_;
        return true;
    }

    // Forgets every entry and gives the slots back.
    void clear() {
        keys_.reset();
        values_.reset();
        capacity_ = 0;
        size_ = 0;
    }

    // Entries in slot order, as (signature, value) pairs.
    class const_iterator {
    public:
        typedef std::forward_iterator_tag iterator_category;
        typedef std::pair<uint64_t, uint32_t> value_type;
        typedef std::ptrdiff_t difference_type;
        typedef const value_type* pointer;
        typedef value_type reference;

        const_iterator(const SignatureIndex* owner, size_t slot) : owner_(owner), slot_(slot) { skipFree(); }
        value_type operator*() const { return value_type(owner_->keys_[slot_], owner_->values_[slot_]); }
        const_iterator& operator++() {
            ++slot_;
            skipFree();
            return *this;
        }
        bool operator==(const const_iterator& o) const { return slot_ == o.slot_; }
        bool operator!=(const const_iterator& o) const { return slot_ != o.slot_; }

    private:
        void skipFree() {
            while (slot_ < owner_->capacity_ && owner_->values_[slot_] == FreeSlot) ++slot_;
        }
        const SignatureIndex* owner_;
        size_t slot_;
    };

    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, capacity_); }

private:
    static const size_t InitialCapacity = 8;

    // Signatures are bitmaps whose low bits alone spread badly: mix all 64
    // bits before taking the slot.
    size_t slotOf(uint64_t key) const {
        key ^= key >> 33;
        key *= 0xff51afd7ed558ccdULL;
        key ^= key >> 33;
        key *= 0xc4ceb9fe1a85ec53ULL;
        key ^= key >> 33;
        return static_cast<size_t>(key) & (capacity_ - 1);
    }

    void allocate(size_t capacity) {
        keys_.reset(capacity ? new uint64_t[capacity] : nullptr);
        values_.reset(capacity ? new uint32_t[capacity] : nullptr);
        for (size_t i = 0; i < capacity; ++i) values_[i] = FreeSlot;
        capacity_ = capacity;
    }

    // Places a key known to be absent; the table has a free slot.
    void place(uint64_t key, uint32_t value) {
        const size_t mask = capacity_ - 1;
        size_t i = slotOf(key);
        while (values_[i] != FreeSlot) i = (i + 1) & mask;
        keys_[i] = key;
        values_[i] = value;
    }

    void rehash(size_t capacity) {
        std::unique_ptr<uint64_t[]> oldKeys(std::move(keys_));
        std::unique_ptr<uint32_t[]> oldValues(std::move(values_));
        const size_t oldCapacity = capacity_;
        try {
            allocate(capacity);
        } catch (...) {
            keys_ = std::move(oldKeys);
            values_ = std::move(oldValues);
            capacity_ = oldCapacity;
            throw;
        }
        for (size_t i = 0; i < oldCapacity; ++i)
            if (oldValues[i] != FreeSlot) place(oldKeys[i], oldValues[i]);
    }

    std::unique_ptr<uint64_t[]> keys_;
    std::unique_ptr<uint32_t[]> values_;
    size_t capacity_;
    size_t size_;
};

}  // namespace questor
}  // namespace onomix

#endif
