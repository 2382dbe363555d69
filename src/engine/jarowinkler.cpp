/*
 * Raises a Jaro score by a tenth of its gap to 1000 for each shared prefix byte, counting at most
 * four: 800 with prefix 4 gives 880.
 */
#include "engine/jarowinkler.h"

int JaroWinkler::diff(const char* s1, size_t len1, const char* s2, size_t len2) {
    const int jaro = Jaro::jaro(s1, len1, s2, len2);
    if (jaro > 0 && prefix_ > 0) {
        const int prefix = prefix_ < MAX_PREFIX ? prefix_ : MAX_PREFIX;
        return jaro + ((SCALE - jaro) * prefix) / 10;
    }
    return jaro;
}
