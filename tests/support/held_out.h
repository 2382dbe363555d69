// The rule by which the name corpus holds names out of every data file and
// lookup (tools/corpus/import.mjs): a romanized text whose 32-bit FNV-1a hash
// leaves remainder 1 of 10. The tests that check the data against it read
// it here.
#ifndef ONOMIX_TESTS_SUPPORT_HELD_OUT_H
#define ONOMIX_TESTS_SUPPORT_HELD_OUT_H

#include <cstdint>
#include <string>

namespace heldout {

inline std::uint32_t fnv1a(const std::string& text) {
    std::uint32_t h = 2166136261u;
    for (unsigned char c : text) {
        h ^= c;
        h *= 16777619u;
    }
    return h;
}

inline bool isHeldOut(const std::string& text) { return fnv1a(text) % 10 == 1; }

}  // namespace heldout

#endif
