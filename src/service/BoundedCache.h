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
    std::shared_ptr<const Value> find(const std::string& key) const {
        const Part& part = partOf(key);
        std::lock_guard<std::mutex> lock(part.mutex);
        const auto found = part.values.find(key);
        return found == part.values.end() ? nullptr : found->second;
    }

    // Stores the value under the key (replacing one stored meanwhile) and
    // returns it.
    std::shared_ptr<const Value> store(const std::string& key, std::shared_ptr<const Value> value) {
        Part& part = partOf(key);
        std::lock_guard<std::mutex> lock(part.mutex);
        const auto found = part.values.find(key);
        if (found != part.values.end()) {
            found->second = value;
            return value;
        }
        if (part.values.size() >= perPart_) {
            part.values.erase(part.order.front());
            part.order.pop_front();
        }
        part.values.emplace(key, value);
        part.order.push_back(key);
        return value;
    }

    // The value under the key, made by `make` (which returns a Value) when
    // none is stored. Whatever `make` throws passes and nothing is stored.
    template <typename Make>
    std::shared_ptr<const Value> get(const std::string& key, Make make) {
        if (std::shared_ptr<const Value> found = find(key)) return found;
        return store(key, std::make_shared<const Value>(make()));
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

    struct Part {
        mutable std::mutex mutex;
        std::unordered_map<std::string, std::shared_ptr<const Value>> values;
        // The keys in the order they were stored, the first to go in front.
        std::deque<std::string> order;
    };

    Part& partOf(const std::string& key) { return parts_[std::hash<std::string>()(key) % Parts]; }
    const Part& partOf(const std::string& key) const { return parts_[std::hash<std::string>()(key) % Parts]; }

    const size_t perPart_;
    std::array<Part, Parts> parts_;
};

}  // namespace onomix

#endif
