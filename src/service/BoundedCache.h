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

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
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

    // What an entry costs besides its key and value: the nodes of the map
    // and the order, the value's count of owners, the allocator's headers.
    static constexpr size_t EntryCost = 160;

    explicit BoundedCache(size_t entries, size_t bytes = SIZE_MAX, Measure measure = ownObject, size_t parts = 16)
        : entries_(entries > 0 ? entries : 1), bytes_(bytes), measure_(measure ? measure : ownObject),
          parts_(parts > 0 ? parts : 1) {}
    BoundedCache(const BoundedCache&) = delete;
    BoundedCache& operator=(const BoundedCache&) = delete;

    // A key with its hash, worked out once for the part and the map; a
    // caller that looks a key up and then stores under it hashes it once.
    // It points at the caller's text, which must stay as it is meanwhile.
    struct Key {
        explicit Key(const std::string& t) : text(&t), hash(std::hash<std::string>()(t)) {}
        const std::string* text;
        size_t hash;

    private:
        friend class BoundedCache;
        // A stored text, whose hash its entry keeps.
        Key(const std::string& t, size_t h) : text(&t), hash(h) {}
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
        const auto found = part.index.find(key);
        if (found == part.index.end()) return nullptr;
        part.order.splice(part.order.begin(), part.order, found->second);
        return found->second->value;
    }

    std::shared_ptr<const Value> store(const Key& key, std::shared_ptr<const Value> value) {
        // The stored copy of the key holds just its text, whatever room the
        // caller's string has.
        const size_t keyBytes = key.text->size() < 16 ? 0 : key.text->size() + 1;
        const size_t bytes = EntryCost + keyBytes + measure_(*value);
        if (bytes > bytes_) return value;
        const size_t at = key.hash % parts_.size();
        Part& part = parts_[at];
        std::shared_ptr<const Value> replaced;
        {
            std::lock_guard<std::mutex> lock(part.mutex);
            const auto found = part.index.find(key);
            if (found != part.index.end()) {
                Entry& entry = *found->second;
                held_.fetch_add(bytes, std::memory_order_relaxed);
                held_.fetch_sub(entry.bytes, std::memory_order_relaxed);
                replaced = std::move(entry.value);
                entry.value = value;
                entry.bytes = bytes;
                part.order.splice(part.order.begin(), part.order, found->second);
            } else {
                part.order.push_front(Entry{*key.text, key.hash, value, bytes});
                part.index.emplace(Key(part.order.front().text, key.hash), part.order.begin());
                count_.fetch_add(1, std::memory_order_relaxed);
                held_.fetch_add(bytes, std::memory_order_relaxed);
            }
        }
        trim(at, key);
        return value;
    }

    // The value under the key, made by `make` (which returns a Value) when
    // none is stored. Whatever `make` throws passes and nothing is stored.
    template <typename Make>
    std::shared_ptr<const Value> get(const std::string& key, Make make) {
        const Key k(key);
        if (std::shared_ptr<const Value> found = find(k)) return found;
        return store(k, std::make_shared<const Value>(make()));
    }

    size_t size() const { return count_.load(std::memory_order_relaxed); }
    // The bytes held as the bound counts them.
    size_t bytes() const { return held_.load(std::memory_order_relaxed); }
    size_t capacity() const { return entries_; }
    size_t byteCapacity() const { return bytes_; }

private:
    static size_t ownObject(const Value&) { return sizeof(Value); }

    struct Entry {
        std::string text;
        size_t hash;
        std::shared_ptr<const Value> value;
        size_t bytes;
    };
    // The map's keys point at the text of their entry in the order (whose
    // nodes stay where they are), or at the caller's key for a lookup.
    struct KeyHash {
        size_t operator()(const Key& k) const { return k.hash; }
    };
    struct KeyEqual {
        bool operator()(const Key& a, const Key& b) const { return a.hash == b.hash && *a.text == *b.text; }
    };
    using Order = std::list<Entry>;

    struct Part {
        mutable std::mutex mutex;
        // The most recently used in front.
        mutable Order order;
        std::unordered_map<Key, typename Order::iterator, KeyHash, KeyEqual> index;
    };

    bool over() const {
        return count_.load(std::memory_order_relaxed) > entries_ || held_.load(std::memory_order_relaxed) > bytes_;
    }

    // Forgets values while the cache is over a bound, the least recently
    // used of part `at` first, never the key just stored. The values go
    // once no lock is held: the last owner of a large one frees it.
    void trim(size_t at, const Key& kept) {
        if (!over()) return;
        std::vector<std::shared_ptr<const Value>> forgotten;
        for (size_t idle = 0; idle < parts_.size() && over(); at = (at + 1) % parts_.size()) {
            Part& part = parts_[at];
            std::lock_guard<std::mutex> lock(part.mutex);
            bool any = false;
            while (over() && !part.order.empty()) {
                Entry& last = part.order.back();
                if (last.hash == kept.hash && last.text == *kept.text) break;
                part.index.erase(Key(last.text, last.hash));
                count_.fetch_sub(1, std::memory_order_relaxed);
                held_.fetch_sub(last.bytes, std::memory_order_relaxed);
                forgotten.push_back(std::move(last.value));
                part.order.pop_back();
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
