#ifndef ONOMIX_ENGINE_JARO_H
#define ONOMIX_ENGINE_JARO_H

// Jaro similarity of two byte strings, computed in integers: the three terms
// of the formula are weighted on a scale whose sum is 1000000 and the result
// is cut down to 0..1000. Jaro and JaroWinkler stand outside namespace
// onomix.
//
// Each string is read up to its first 256 bytes (the size of the matched-flag
// arrays); a longer string is compared by that prefix. diff allocates nothing
// and costs O(n x radius) for strings of n bytes.

#include <cstddef>
#include <cstdint>

#include "runtime/export.h"

class ONOMIX_API Jaro {
public:
    // Top of the result scale and the factor between the internal scale of a
    // million and the result scale.
    static constexpr int SCALE = 1000;
    static constexpr int PRECISION_MULTIPLIER = 1000;
    // Weights of m / |shorter|, m / |longer| and (m - t) / m.
    static constexpr int JARO_DEFAULT_W1 = 333333;
    static constexpr int JARO_DEFAULT_W2 = 333333;
    static constexpr int JARO_DEFAULT_W3 = 333333;
    // Radius from the shorter string, no adjustment.
    static constexpr bool DEFAULT_COMMON_CHARACTER_RANGE_POLICY = false;
    static constexpr int BASE_COMMON_RANGE_RADIUS_ADJUSTMENT = 0;
    // Longest string prefix that is compared.
    static constexpr size_t MAX_LENGTH = 256;

    Jaro();
    // Copies the weights and the two settings; the state of the last diff is
    // not carried over.
    Jaro(const Jaro& other);
    Jaro& operator=(const Jaro& other);
    virtual ~Jaro();

    Jaro& setCommonRangeRadiusAdjustment(int adjustment);
    int getCommonRangeRadiusAdjustment() const { return radiusAdjustment_; }
    Jaro& setCommonCharacterRangeLongerString(bool longer);
    bool isCommonCharacterRangeLongerString() const { return longerStringPolicy_; }

    // Similarity 0..1000; 0 when either string is null or empty.
    virtual int diff(const char* s1, size_t len1, const char* s2, size_t len2);

    // State of the last diff.
    int prefixLength() const { return prefix_; }
    int transpositions() const { return transpositions_; }
    std::uint64_t commonCharacters() const { return common_; }
    int score() const { return score_; }
    std::uint64_t searchRadius() const { return radius_; }

protected:
    int w1_;
    int w2_;
    int w3_;
    bool longerStringPolicy_;
    int prefix_;
    int transpositions_;
    std::uint64_t common_;
    int score_;
    std::uint64_t radius_;
    unsigned char matchedShort_[MAX_LENGTH];
    unsigned char matchedLong_[MAX_LENGTH];
    int radiusAdjustment_;
};

#endif
