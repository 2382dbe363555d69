#ifndef ONOMIX_INDEX_KEYWALK_H
#define ONOMIX_INDEX_KEYWALK_H

#include <cstdint>

#include "index/DigraphBitmapArray.h"

namespace onomix {
namespace questor {

// Bits set in both signatures: the two ways to count them. A list search
// counts them for every stored key against every query key, most of its
// work; the library is built for any x86-64, whose first models lack a
// bit-count instruction, so a walk over the keys is made twice and the one
// the processor can run is chosen once (runKeyWalk).
struct PortableBits {
    static int common(uint64_t a, uint64_t b) { return KeyMatchBound::commonBits(a, b); }
};
struct HardwareBits {
    // Expanded to the instruction only inside the walk made for it.
    [[gnu::always_inline]] static inline int common(uint64_t a, uint64_t b) { return __builtin_popcountll(a & b); }
};

template <typename Bits>
[[gnu::always_inline]] inline bool passes(const KeyMatchBound& bound, const BitmapKeyInfo& stored) {
    return Bits::common(bound.signature, stored.signature) >= bound.need[stored.bitCount];
}

// A walk is a type with `template <typename Bits> void run() const`,
// always inline, that tests keys with passes<Bits>.
namespace keywalk {

template <typename Walk>
void portable(const Walk& w) {
    w.template run<PortableBits>();
}

#if defined(__x86_64__) && defined(__GNUC__)
template <typename Walk>
[[gnu::target("popcnt")]] void hardware(const Walk& w) {
    w.template run<HardwareBits>();
}

inline bool hasBitCount() {
    static const bool has = __builtin_cpu_supports("popcnt");
    return has;
}
#endif

}  // namespace keywalk

template <typename Walk>
void runKeyWalk(const Walk& w) {
#if defined(__x86_64__) && defined(__GNUC__)
    if (keywalk::hasBitCount()) {
        keywalk::hardware(w);
        return;
    }
#endif
    keywalk::portable(w);
}

}  // namespace questor
}  // namespace onomix

#endif
