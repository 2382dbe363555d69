// 32-bit FNV-1a: a fixed, cheap hash of bytes. The token memo uses it for its
// slots; the name corpus, the checks and their benchmarks split their data
// with it, so a name lands on the same side in every tool and language.
#ifndef ONOMIX_RUNTIME_FNV1A_H
#define ONOMIX_RUNTIME_FNV1A_H

#include <cstdint>
#include <string>

namespace onomix {

inline std::uint32_t fnv1a(const std::string& text) {
    std::uint32_t h = 2166136261u;
    for (unsigned char c : text) h = (h ^ c) * 16777619u;
    return h;
}

}  // namespace onomix

#endif
