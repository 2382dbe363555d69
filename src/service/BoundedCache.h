#ifndef ONOMIX_SERVICE_BOUNDEDCACHE_H
#define ONOMIX_SERVICE_BOUNDEDCACHE_H

// A cache of values made from a text key, shared by every thread that calls
// a service: work that depends on one name alone (its validation, its packed
// and regularized forms, its sound form) is done once for the name rather
// than once for every pair it takes part in. It holds at most `capacity`
// values; a full part of it forgets the value it took first. The values are
// read only once made, so a caller keeps the one it found for as long as it
// needs it, whatever the cache does meanwhile.
//
// The keys are spread over parts with a lock each, held only to find or
// store a value, never while one is made: two threads that miss one key at
// once both make the value, and the later one is kept.

#include <array>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace onomix {

template <typename Value>
class BoundedCache {
public:
    explicit BoundedCache(size_t capacity) : perPart_(capacity / Parts > 0 ? capacity / Parts : 1) {}
    BoundedCache(const BoundedCache&) = delete;
    BoundedCache& operator=(const BoundedCache&) = delete;

    // The value stored under the key, or null.
    std::shared_ptr<const Value> find(const std::string& key) const { return find(Key(key)); }

    // Stores the value under the key (replacing one stored meanwhile) and
    // returns it.
    std::shared_ptr<const Value> store(const std::string& key, std::shared_ptr<const Value> value) {
        return store(Key(key), std::move(value));
    }

    // The value under the key, made by `make` (which returns a Value) when
    // none is stored. Whatever `make` throws passes and nothing is stored.
    template <typename Make>
    std::shared_ptr<const Value> get(const std::string& key, Make make) {
        const Key k(key);
        if (std::shared_ptr<const Value> found = find(k)) return found;
        return store(k, std::make_shared<const Value>(make()));
    }

    size_t size() const {
        size_t n = 0;
        for (const Part& part : parts_) {
            std::lock_guard<std::mutex> lock(part.mutex);
            n += part.values.size();
        }
        return n;
    }

    size_t capacity() const { return perPart_ * Parts; }

private:
    static constexpr size_t Parts = 16;

    // A key with its hash, worked out once for the part and the map.
    struct Key {
        explicit Key(const std::string& t) : text(&t), hash(std::hash<std::string>()(t)) {}
        const std::string* text;
        size_t hash;
    };
    struct Stored {
        std::string text;
        size_t hash;
        bool operator==(const Stored& o) const { return hash == o.hash && text == o.text; }
    };
    struct StoredHash {
        size_t operator()(const Stored& s) const { return s.hash; }
    };

    struct Part {
        mutable std::mutex mutex;
        std::unordered_map<Stored, std::shared_ptr<const Value>, StoredHash> values;
        // The keys in the order they were stored, the first to go in front
        // (the map's nodes, and so its keys, stay where they are).
        std::deque<const Stored*> order;
    };

    std::shared_ptr<const Value> find(const Key& key) const {
        const Part& part = parts_[key.hash % Parts];
        thread_local Stored probe;
        probe.text.assign(*key.text);
        probe.hash = key.hash;
        std::lock_guard<std::mutex> lock(part.mutex);
        const auto found = part.values.find(probe);
        return found == part.values.end() ? nullptr : found->second;
    }

    std::shared_ptr<const Value> store(const Key& key, std::shared_ptr<const Value> value) {
        Part& part = parts_[key.hash % Parts];
        Stored stored{*key.text, key.hash};
        std::lock_guard<std::mutex> lock(part.mutex);
        const auto found = part.values.find(stored);
        if (found != part.values.end()) {
            found->second = value;
            return value;
        }
        if (part.values.size() >= perPart_) {
            part.values.erase(part.values.find(*part.order.front()));
            part.order.pop_front();
        }
        const auto placed = part.values.emplace(std::move(stored), value).first;
        part.order.push_back(&placed->first);
        return value;
    }

    const size_t perPart_;
    std::array<Part, Parts> parts_;
};

}  // namespace onomix

#endif
