// Word-pair scores of one list search, kept by the texts and flags of the
// two words. A search scores one query against thousands of candidates that
// were retrieved because they share its words: the same pair of a query word
// and a candidate word is scored again and again, where the weakest words of
// a contradiction and the aligned reading's pairs are looked for.
#ifndef ONOMIX_ENGINE_WORDPAIRMEMO_H
#define ONOMIX_ENGINE_WORDPAIRMEMO_H

#include <cstdint>
#include <cstring>
#include <memory>

namespace onomix {
namespace questor {

// A slot a hash of the key, the newest pair taking it (4,096 slots of 80
// bytes, made on the first clear). A pair's score is a function of its key
// only while the scorers' parameters and the engine's tables stay as they
// are: the owner clears the memo whenever either may have changed (a list
// search clears it when it starts).
class WordPairMemo {
public:
    // Longer words are scored each time: their pairs are rare.
    static constexpr unsigned MaxWord = 24;
    static constexpr unsigned Slots = 4096;  // a power of two

    // One word of a pair: its text and the token bytes that the pair's
    // score reads besides the text (variants flags, term mark).
    struct Word {
        const char* text;
        unsigned size;
        unsigned char hasVars;
        unsigned char isTerm;
    };

    // A pair as the memo keeps it: the field, both words' flags and sizes,
    // then each text in MaxWord bytes, the rest zero, compared and hashed a
    // word of 64 bits at a time.
    struct Key {
        static constexpr unsigned Words = 1 + 2 * MaxWord / 8;
        std::uint64_t w[Words];
    };

    // Writes the key of the pair; false where a word is too long to keep.
    static bool makeKey(int field, const Word& q, const Word& d, Key& key) {
        if (q.size > MaxWord || d.size > MaxWord) return false;
        std::memset(&key, 0, sizeof key);
        unsigned char head[8] = {static_cast<unsigned char>(field),
                                 q.hasVars,
                                 q.isTerm,
                                 d.hasVars,
                                 d.isTerm,
                                 static_cast<unsigned char>(q.size),
                                 static_cast<unsigned char>(d.size),
                                 0};
        std::memcpy(&key.w[0], head, sizeof head);
        std::memcpy(reinterpret_cast<char*>(&key.w[1]), q.text, q.size);
        std::memcpy(reinterpret_cast<char*>(&key.w[1 + MaxWord / 8]), d.text, d.size);
        return true;
    }

    // Forgets every pair; the slots are made on the first clear.
    void clear() {
        if (!slots_) slots_.reset(new Slot[Slots]());
        if (++generation_ == 0) {
            // The count went round: slots of the old generations are made
            // empty, so that none reads as current.
            for (unsigned s = 0; s < Slots; ++s) slots_[s].generation = 0;
            generation_ = 1;
        }
    }

    bool enabled() const { return slots_ != nullptr; }

    // The score and weight kept for the pair; false when it is not kept (or
    // the memo was never cleared).
    bool find(const Key& key, double& score, double& weight) const {
        if (!slots_) return false;
        const Slot& slot = slots_[slotOf(key)];
        if (slot.generation != generation_ || std::memcmp(slot.key.w, key.w, sizeof key.w) != 0) return false;
        score = slot.score;
        weight = slot.weight;
        return true;
    }

    void keep(const Key& key, double score, double weight) {
        if (!slots_) return;
        Slot& slot = slots_[slotOf(key)];
        slot.key = key;
        slot.generation = generation_;
        slot.score = score;
        slot.weight = weight;
    }

    // The same through the words (a test's convenience).
    bool find(int field, const Word& q, const Word& d, double& score, double& weight) const {
        Key key;
        return makeKey(field, q, d, key) && find(key, score, weight);
    }
    void keep(int field, const Word& q, const Word& d, double score, double weight) {
        Key key;
        if (makeKey(field, q, d, key)) keep(key, score, weight);
    }

private:
    struct Slot {
        Key key;
        std::uint32_t generation;
        double score, weight;
    };

    static unsigned slotOf(const Key& key) {
        std::uint64_t h = 0x9e3779b97f4a7c15ULL;
        for (std::uint64_t w : key.w) {
            h ^= w;
            h *= 0xff51afd7ed558ccdULL;
            h ^= h >> 32;
        }
        return static_cast<unsigned>(h & (Slots - 1));
    }

    std::unique_ptr<Slot[]> slots_;
    std::uint32_t generation_ = 0;
};

}  // namespace questor
}  // namespace onomix

#endif
