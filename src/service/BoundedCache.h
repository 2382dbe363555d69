#ifndef ONOMIX_SERVICE_BOUNDEDCACHE_H
#define ONOMIX_SERVICE_BOUNDEDCACHE_H

// A cache of values made from a text key, shared by every thread that calls
// a service: work that depends on one name alone (its validation, its packed
// and regularized forms, its sound form) is done once for the name rather
// than once for every pair it takes part in. The values are read only once
// made, so a caller keeps the one it found for as long as it needs it,
// whatever the cache does meanwhile.
//
// It holds at most `entries` values and at most `bytes` bytes of keys and
// values, as the value's measure and a fixed cost an entry count them: a
// stream of long names costs no more memory than one of short names. When
// either bound is passed it forgets the value used least recently, so a
// working set that fits is served whole however often it is cycled, and a
// stream of names seen once does not push out the names that keep coming
// back. A value too large for the byte bound alone is handed back without
// being stored.
//
// The keys are spread over parts with a lock each, held only to find, store
// or forget values, never while one is made: two threads that miss one key
// at once both make the value, and the later one is kept. The bounds are
// the whole cache's, not a part's: a part that a working set fills more
// than its share does not forget values while the cache has room. Each
// part keeps its own order of use; the cache forgets the least recent of
// the part that just grew (then of the next part, when that one holds
// nothing else), which with keys spread evenly over parts comes close to
// forgetting the least recent of all.
//
// An entry is one block: the value made by the cache (get, create) lies in
// it with its key's bytes, its place in the order of use and in its part's
// table, and the count of its owners. Names never seen before each add an
// entry, and every block is given back when the entry is forgotten or the
// cache goes, so what an entry costs besides its value is paid on every
// such name: the thread that gives a block back keeps it for the next
// entry it makes (Spares).

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace onomix {

// Bytes a string holds outside its own object (none while its text fits the
// object's own buffer).
template <typename Char>
size_t heapBytes(const std::basic_string<Char>& s) {
    const size_t inPlace = 16 / sizeof(Char);
    return s.capacity() < inPlace ? 0 : (s.capacity() + 1) * sizeof(Char);
}

template <typename Value>
class BoundedCache {
public:
    // The bytes a value holds, its own object included (null: its object's
    // size).
    using Measure = size_t (*)(const Value&);

    // What an entry costs besides its key and value: its place in the order
    // and the table, the value's count of owners, the allocator's headers.
    static constexpr size_t EntryCost = 160;

    explicit BoundedCache(size_t entries, size_t bytes = SIZE_MAX, Measure measure = ownObject, size_t parts = 16)
        : entries_(entries > 0 ? entries : 1), bytes_(bytes), measure_(measure ? measure : ownObject),
          parts_(parts > 0 ? parts : 1) {}
    BoundedCache(const BoundedCache&) = delete;
    BoundedCache& operator=(const BoundedCache&) = delete;
    ~BoundedCache() {
        // Each stored entry holds its own block; values handed out keep
        // theirs.
        for (Part& part : parts_)
            for (Node* node = part.newest; node != nullptr;) {
                Node* const next = node->older;
                std::shared_ptr<void> life = std::move(node->life);
                node = next;
            }
    }

    // A key with its hash, worked out once for the part and the table; a
    // caller that looks a key up and then stores under it hashes it once.
    // It points at the caller's text, which must stay as it is meanwhile.
    struct Key {
        explicit Key(const std::string& t) : text(&t), hash(std::hash<std::string>()(t)) {}
        const std::string* text;
        size_t hash;
    };

    // The value stored under the key, or null; a value found counts as used.
    std::shared_ptr<const Value> find(const std::string& key) const { return find(Key(key)); }

    // Stores the value under the key (replacing one stored meanwhile) and
    // returns it.
    std::shared_ptr<const Value> store(const std::string& key, std::shared_ptr<const Value> value) {
        return store(Key(key), std::move(value));
    }

    std::shared_ptr<const Value> find(const Key& key) const {
        const Part& part = parts_[key.hash % parts_.size()];
        std::lock_guard<std::mutex> lock(part.mutex);
        Node* const node = part.lookup(key, parts_.size());
        if (node == nullptr) return nullptr;
        part.toFront(node);
        return std::shared_ptr<const Value>(node->life, node->value);
    }

    std::shared_ptr<const Value> store(const Key& key, std::shared_ptr<const Value> value) {
        // A value made elsewhere: its entry's block holds a count of it.
        Node* node = nullptr;
        std::shared_ptr<Outside> block = allocateBlock<Outside>(key, node);
        block->held = value;
        node->value = value.get();
        insert(key, node, std::move(block));
        return value;
    }

    // The value under the key, made by `make` (which returns a Value) when
    // none is stored. Whatever `make` throws passes and nothing is stored.
    template <typename Make>
    std::shared_ptr<const Value> get(const std::string& key, Make make) {
        const Key k(key);
        if (std::shared_ptr<const Value> found = find(k)) return found;
        Node* node = nullptr;
        std::shared_ptr<Inside> block = allocateBlock<Inside>(k, node, FromMake(), make);
        return stored(k, node, std::move(block));
    }

    // Makes a value for the key in the block its entry takes: `fill` is
    // handed a Value as its default constructor leaves it, and the value is
    // then stored as store stores one (a value stored meanwhile under the
    // key is replaced). Whatever `fill` throws passes and nothing is stored.
    template <typename Fill>
    std::shared_ptr<const Value> create(const Key& key, Fill fill) {
        Node* node = nullptr;
        std::shared_ptr<Inside> block = allocateBlock<Inside>(key, node);
        fill(block->value);
        return stored(key, node, std::move(block));
    }

    size_t size() const { return count_.load(std::memory_order_relaxed); }
    // The bytes held as the bound counts them.
    size_t bytes() const { return held_.load(std::memory_order_relaxed); }
    size_t capacity() const { return entries_; }
    size_t byteCapacity() const { return bytes_; }

private:
    static size_t ownObject(const Value&) { return sizeof(Value); }

    struct Node {
        // The order of use, the most recent at the part's `newest`.
        Node* newer = nullptr;
        Node* older = nullptr;
        // The next entry of the same table slot.
        Node* chain = nullptr;
        size_t hash = 0;
        size_t bytes = 0;
        const char* key = nullptr;
        size_t keySize = 0;
        const Value* value = nullptr;
        // The entry's block, held while the entry is stored (the block
        // holds itself until the cache forgets it).
        std::shared_ptr<void> life;

        bool is(const Key& k) const {
            return hash == k.hash && keySize == k.text->size() && std::memcmp(key, k.text->data(), keySize) == 0;
        }
    };
    // A value the cache made, in its entry's block.
    struct FromMake {};
    struct Inside {
        Node node;
        Value value;
        Inside() : value() {}
        template <typename Make>
        Inside(FromMake, Make& make) : value(make()) {}
    };
    // A value made elsewhere.
    struct Outside {
        Node node;
        std::shared_ptr<const Value> held;
    };

    static constexpr size_t Granule = 128;
    // The blocks of entries a thread freed last, kept for the next entries it
    // makes. A stream of names never seen before stores an entry and forgets
    // one for each name, and the entry of a compared name is large enough
    // that the allocator would take its slow way for each block, both when
    // it is freed and when one is asked for (and then first gather the small
    // blocks that the forgotten value's texts gave back). A block serves an
    // entry that fits in it without wasting more than Slack bytes (the
    // first kept that does); the oldest kept goes when another comes. A
    // thread holds at most Kept blocks of each kind of entry until it ends.
    template <typename T>
    class Spares {
    public:
        static constexpr size_t Kept = 2;
        static constexpr size_t Slack = 2 * Granule;

        static void* take(size_t room) {
            for (Block& b : state().blocks)
                // A free place has no room: its difference wraps past Slack.
                if (b.room - room <= Slack) {
                    void* const at = b.at;
                    b = Block{nullptr, 0};
                    return at;
                }
            return ::operator new(room);
        }
        static void keep(void* at, size_t room) {
            State& s = state();
            // A block freed while the thread ends (by a cache that goes after
            // the thread's own objects) is not kept.
            if (s.ended) {
                ::operator delete(at);
                return;
            }
            if (!s.watched) {
                // Frees the blocks kept once the thread ends.
                thread_local Watch watch;
                s.watched = true;
            }
            Block* slot = nullptr;
            for (Block& b : s.blocks)
                if (b.room == 0) {
                    slot = &b;
                    break;
                }
            if (slot == nullptr) {
                slot = &s.blocks[s.next];
                s.next = (s.next + 1) % Kept;
                ::operator delete(slot->at);
            }
            *slot = Block{at, room};
        }

    private:
        struct Block {
            void* at;
            size_t room;
        };
        // Plain data, so that it is there however late in the thread's end a
        // block is freed.
        struct State {
            Block blocks[Kept];
            size_t next;
            bool watched;
            bool ended;
        };
        static State& state() {
            static thread_local State s{};
            return s;
        }
        struct Watch {
            ~Watch() {
                State& s = state();
                s.ended = true;
                for (Block& b : s.blocks) {
                    ::operator delete(b.at);
                    b = Block{nullptr, 0};
                }
            }
        };
    };

    // Allocates a block of `Block` with room behind it for the key's bytes,
    // so that the key, the entry and the count of owners take one
    // allocation.
    template <typename T>
    struct KeyRoom {
        using value_type = T;
        size_t extra;
        char** keyAt;
        KeyRoom(size_t e, char** k) : extra(e), keyAt(k) {}
        template <typename U>
        KeyRoom(const KeyRoom<U>& other) : extra(other.extra), keyAt(other.keyAt) {}
        T* allocate(size_t n) {
            char* const p = static_cast<char*>(Spares<T>::take(roomOf(n)));
            if (keyAt != nullptr) *keyAt = p + n * sizeof(T);
            return reinterpret_cast<T*>(p);
        }
        void deallocate(T* p, size_t n) { Spares<T>::keep(p, roomOf(n)); }
        // Whole granules, so that a block freed serves the next entry whose
        // key is a little longer.
        size_t roomOf(size_t n) const { return (n * sizeof(T) + extra + Granule - 1) / Granule * Granule; }
        template <typename U>
        bool operator==(const KeyRoom<U>&) const {
            return true;
        }
        template <typename U>
        bool operator!=(const KeyRoom<U>&) const {
            return false;
        }
    };

    template <typename Block, typename... Args>
    static std::shared_ptr<Block> allocateBlock(const Key& key, Node*& node, Args&&... args) {
        char* keyAt = nullptr;
        const size_t keySize = key.text->size();
        std::shared_ptr<Block> block =
            std::allocate_shared<Block>(KeyRoom<Block>(keySize, &keyAt), std::forward<Args>(args)...);
        if (keySize != 0) std::memcpy(keyAt, key.text->data(), keySize);
        node = &block->node;
        node->key = keyAt;
        node->keySize = keySize;
        node->hash = key.hash;
        return block;
    }

    struct Part {
        mutable std::mutex mutex;
        mutable Node* newest = nullptr;
        mutable Node* oldest = nullptr;
        // Slots of entries by hash (a power of two of them), grown as the
        // part fills.
        std::vector<Node*> table;
        size_t count = 0;

        // Which slot: the hash's rest once the part's choice is taken out,
        // so that the keys of one part spread over its slots.
        Node** slot(size_t hash, size_t parts) {
            return &table[(hash / parts) & (table.size() - 1)];
        }
        Node* lookup(const Key& key, size_t parts) const {
            if (table.empty()) return nullptr;
            for (Node* n = table[(key.hash / parts) & (table.size() - 1)]; n != nullptr; n = n->chain)
                if (n->is(key)) return n;
            return nullptr;
        }
        void toFront(Node* n) const {
            if (newest == n) return;
            unlinkOrder(n);
            pushFront(n);
        }
        void pushFront(Node* n) const {
            n->newer = nullptr;
            n->older = newest;
            if (newest != nullptr) newest->newer = n;
            newest = n;
            if (oldest == nullptr) oldest = n;
        }
        void unlinkOrder(Node* n) const {
            (n->newer != nullptr ? n->newer->older : newest) = n->older;
            (n->older != nullptr ? n->older->newer : oldest) = n->newer;
            n->newer = n->older = nullptr;
        }
        void link(Node* n, size_t parts) {
            if (count + 1 > table.size()) grow(parts);
            Node** s = slot(n->hash, parts);
            n->chain = *s;
            *s = n;
            ++count;
            pushFront(n);
        }
        // Takes the entry out of the table and the order; its block is the
        // caller's to release.
        std::shared_ptr<void> unlink(Node* n, size_t parts) {
            for (Node** s = slot(n->hash, parts); *s != nullptr; s = &(*s)->chain)
                if (*s == n) {
                    *s = n->chain;
                    break;
                }
            --count;
            unlinkOrder(n);
            return std::move(n->life);
        }
        void grow(size_t parts) {
            std::vector<Node*> entries;
            entries.reserve(count);
            for (Node* head : table)
                for (Node* n = head; n != nullptr; n = n->chain) entries.push_back(n);
            table.assign(table.empty() ? 16 : table.size() * 2, nullptr);
            for (Node* n : entries) {
                Node** s = slot(n->hash, parts);
                n->chain = *s;
                *s = n;
            }
        }
    };

    // Stores the value of a block the cache made and hands it out.
    std::shared_ptr<const Value> stored(const Key& key, Node* node, std::shared_ptr<Inside> block) {
        node->value = &block->value;
        std::shared_ptr<const Value> value(block, &block->value);
        insert(key, node, std::move(block));
        return value;
    }

    // The entries one trim forgets, released once it holds no lock. A store
    // mostly forgets one or two, which take no allocation of their own.
    class Forgotten {
    public:
        void add(std::shared_ptr<void> block) {
            if (few_ < sizeof first_ / sizeof first_[0])
                first_[few_++] = std::move(block);
            else
                rest_.push_back(std::move(block));
        }

    private:
        std::shared_ptr<void> first_[4];
        size_t few_ = 0;
        std::vector<std::shared_ptr<void>> rest_;
    };

    bool over() const {
        return count_.load(std::memory_order_relaxed) > entries_ || held_.load(std::memory_order_relaxed) > bytes_;
    }

    // Stores the entry of a block just made (replacing an entry of the same
    // key) unless its value alone passes the byte bound, then trims.
    void insert(const Key& key, Node* node, std::shared_ptr<void> block) {
        // The stored copy of the key counts just its text, as a string of
        // its own would hold it.
        const size_t keyBytes = node->keySize < 16 ? 0 : node->keySize + 1;
        const size_t bytes = EntryCost + keyBytes + measure_(*node->value);
        if (bytes > bytes_) return;
        node->bytes = bytes;
        node->life = std::move(block);
        const size_t at = key.hash % parts_.size();
        Part& part = parts_[at];
        std::shared_ptr<void> replaced;
        {
            std::lock_guard<std::mutex> lock(part.mutex);
            if (Node* const old = part.lookup(key, parts_.size())) {
                held_.fetch_sub(old->bytes, std::memory_order_relaxed);
                count_.fetch_sub(1, std::memory_order_relaxed);
                replaced = part.unlink(old, parts_.size());
            }
            part.link(node, parts_.size());
            count_.fetch_add(1, std::memory_order_relaxed);
            held_.fetch_add(bytes, std::memory_order_relaxed);
        }
        trim(at, key);
    }

    // Forgets values while the cache is over a bound, the least recently
    // used of part `at` first, never the key just stored. The values go
    // once no lock is held: the last owner of a large one frees it.
    void trim(size_t at, const Key& kept) {
        if (!over()) return;
        Forgotten forgotten;
        for (size_t idle = 0; idle < parts_.size() && over(); at = (at + 1) % parts_.size()) {
            Part& part = parts_[at];
            std::lock_guard<std::mutex> lock(part.mutex);
            bool any = false;
            while (over() && part.oldest != nullptr) {
                Node* const last = part.oldest;
                if (last->is(kept)) break;
                count_.fetch_sub(1, std::memory_order_relaxed);
                held_.fetch_sub(last->bytes, std::memory_order_relaxed);
                forgotten.add(part.unlink(last, parts_.size()));
                any = true;
            }
            idle = any ? 0 : idle + 1;
        }
    }

    const size_t entries_;
    const size_t bytes_;
    const Measure measure_;
    std::vector<Part> parts_;
    std::atomic<size_t> count_{0};
    std::atomic<size_t> held_{0};
};

}  // namespace onomix

#endif
