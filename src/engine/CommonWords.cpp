#include "engine/CommonWords.h"

#include <cstring>

namespace onomix {
namespace questor {

namespace {

// The words of one length, sorted and run together: fixed-width records.
struct Group {
    size_t length;
    size_t count;
    const char* words;
};

const Group Groups[] = {
#include "engine/CommonWords.inc"
};

}  // namespace

bool commonWord(const char* text, size_t length) {
    for (const Group& g : Groups) {
        if (g.length != length) continue;
        size_t low = 0, high = g.count;
        while (low < high) {
            const size_t mid = low + (high - low) / 2;
            const int c = std::memcmp(g.words + mid * length, text, length);
            if (c == 0) return true;
            if (c < 0)
                low = mid + 1;
            else
                high = mid;
        }
        return false;
    }
    return false;
}

}  // namespace questor
}  // namespace onomix
