#ifndef ONOMIX_ENGINE_JAROWINKLER_H
#define ONOMIX_ENGINE_JAROWINKLER_H

#include "engine/jaro.h"

// Jaro similarity raised by the common prefix of the two strings (at most
// four bytes count). Unlike the textbook form, every Jaro score above 0 gets
// the boost, not only those above 0.7.
class ONOMIX_API JaroWinkler : public Jaro {
public:
    // Longest prefix that raises the score.
    static constexpr int MAX_PREFIX = 4;

    int diff(const char* s1, size_t len1, const char* s2, size_t len2) override;
};

#endif
