#ifndef ONOMIX_ENGINE_TEXTFILTER_H
#define ONOMIX_ENGINE_TEXTFILTER_H

#include <cstddef>
#include <cstdint>
#include <vector>

namespace onomix {
namespace questor {

// Two bits set for every text a table holds, taken from the text's hash.
// The parser and the scorers ask the reference tables about every word and
// phrase of every name, and most are in none of them; a clear bit answers
// "no" from a few kilobytes that stay in cache, where the table itself is a
// cache miss on every lookup in a large load or search. The filter may say
// "maybe" for a text the table lacks (near 1 in 60 at sixteen bits a text),
// never "no" for one it holds, so a table that drops a text may keep its
// bits.
class TextFilter {
public:
    bool mayHold(std::uint64_t hash) const {
        const std::uint64_t mask = words_.size() * 64 - 1;
        return bit(hash & mask) && bit((hash >> 32) & mask);
    }

    // After a text of this hash was added to a table keyed by its texts
    // (an unordered map with the same hash): a table grown past the
    // filter's size gets a larger filter of all its keys.
    template <typename Table, typename Hash>
    void added(std::uint64_t hash, const Table& table, const Hash& hashOf) {
        if (table.size() * BitsPerText <= words_.size() * 64) {
            add(hash);
            return;
        }
        size_t words = MinWords;
        while (words * 64 < table.size() * BitsPerText) words *= 2;
        words_.assign(words, 0);
        for (const auto& entry : table) add(hashOf(entry.first));
    }

private:
    void add(std::uint64_t hash) {
        const std::uint64_t mask = words_.size() * 64 - 1;
        set(hash & mask);
        set((hash >> 32) & mask);
    }

    static constexpr size_t BitsPerText = 16;
    static constexpr size_t MinWords = 8;  // a power of two

    bool bit(std::uint64_t b) const { return (words_[b >> 6] >> (b & 63)) & 1; }
    void set(std::uint64_t b) { words_[b >> 6] |= std::uint64_t(1) << (b & 63); }

    std::vector<std::uint64_t> words_ = std::vector<std::uint64_t>(MinWords);
};

}  // namespace questor
}  // namespace onomix

#endif
