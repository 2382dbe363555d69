#include "engine/jaro.h"

#include <cstring>

Jaro::Jaro()
    : w1_(JARO_DEFAULT_W1), w2_(JARO_DEFAULT_W2), w3_(JARO_DEFAULT_W3),
      longerStringPolicy_(DEFAULT_COMMON_CHARACTER_RANGE_POLICY), prefix_(0), transpositions_(0), common_(0), score_(0),
      radius_(0), radiusAdjustment_(BASE_COMMON_RANGE_RADIUS_ADJUSTMENT) {
    std::memset(matchedShort_, 0, sizeof matchedShort_);
    std::memset(matchedLong_, 0, sizeof matchedLong_);
}

Jaro::Jaro(const Jaro& other) : Jaro() {
    w1_ = other.w1_;
    w2_ = other.w2_;
    w3_ = other.w3_;
    longerStringPolicy_ = other.longerStringPolicy_;
    radiusAdjustment_ = other.radiusAdjustment_;
}

Jaro& Jaro::operator=(const Jaro& other) {
    w1_ = other.w1_;
    w2_ = other.w2_;
    w3_ = other.w3_;
    longerStringPolicy_ = other.longerStringPolicy_;
    radiusAdjustment_ = other.radiusAdjustment_;
    return *this;
}

Jaro::~Jaro() {}

Jaro& Jaro::setCommonRangeRadiusAdjustment(int adjustment) {
    radiusAdjustment_ = adjustment;
    return *this;
}

Jaro& Jaro::setCommonCharacterRangeLongerString(bool longer) {
    longerStringPolicy_ = longer;
    return *this;
}

int Jaro::diff(const char* s1, size_t len1, const char* s2, size_t len2) {
    common_ = 0;
    transpositions_ = 0;
    prefix_ = 0;
    score_ = 0;
    radius_ = 0;
    if (s1 == nullptr || s2 == nullptr || len1 == 0 || len2 == 0) return 0;
    // The flag arrays bound what can be compared.
    if (len1 > MAX_LENGTH) len1 = MAX_LENGTH;
    if (len2 > MAX_LENGTH) len2 = MAX_LENGTH;

    // S is the shorter string (the first when both are equally long).
    const unsigned char* s = reinterpret_cast<const unsigned char*>(s1);
    const unsigned char* t = reinterpret_cast<const unsigned char*>(s2);
    size_t ls = len1, lt = len2;
    if (len2 < len1) {
        s = reinterpret_cast<const unsigned char*>(s2);
        t = reinterpret_cast<const unsigned char*>(s1);
        ls = len2;
        lt = len1;
    }

    const std::int64_t base = static_cast<std::int64_t>(longerStringPolicy_ ? lt : ls);
    std::int64_t radius = base / 2 + radiusAdjustment_;
    if (radius != 0 && base <= 3) --radius;
    // A negative adjustment must not wrap into an unbounded search.
    if (radius < 0) radius = 0;
    radius_ = static_cast<std::uint64_t>(radius);

    std::memset(matchedShort_, 0, ls);
    std::memset(matchedLong_, 0, lt);

    // First pass: characters in place. The prefix is the run of them from
    // the start.
    std::uint64_t m = 0;
    bool inPrefix = true;
    for (size_t i = 0; i < ls; ++i) {
        if (s[i] == t[i]) {
            matchedShort_[i] = 1;
            matchedLong_[i] = 1;
            ++m;
            if (inPrefix) ++prefix_;
        } else {
            inPrefix = false;
        }
    }

    std::int64_t score = 0;
    if (m == ls) {
        if (ls == lt)
            score = static_cast<std::int64_t>(SCALE) * PRECISION_MULTIPLIER;
        else
            score = static_cast<std::int64_t>(w1_) + w3_ +
                    (static_cast<std::int64_t>(ls) * w2_) / static_cast<std::int64_t>(lt);
    } else {
        // Second pass: each unmatched character of S looks for an unmatched
        // equal one in T, nearest first and left before right.
        const size_t r = static_cast<size_t>(radius_);
        for (size_t i = 0; i < ls; ++i) {
            if (matchedShort_[i]) continue;
            for (size_t k = 1; k <= r; ++k) {
                if (i >= k && !matchedLong_[i - k] && t[i - k] == s[i]) {
                    matchedShort_[i] = 1;
                    matchedLong_[i - k] = 1;
                    ++m;
                    break;
                }
                if (i + k < lt && !matchedLong_[i + k] && t[i + k] == s[i]) {
                    matchedShort_[i] = 1;
                    matchedLong_[i + k] = 1;
                    ++m;
                    break;
                }
            }
        }

        // Transpositions: matched characters of S and T side by side.
        std::uint64_t unequal = 0;
        size_t j = 0;
        for (size_t i = 0; i < ls; ++i) {
            if (!matchedShort_[i]) continue;
            while (j < lt && !matchedLong_[j]) ++j;
            if (j < lt) {
                if (s[i] != t[j]) ++unequal;
                ++j;
            }
        }
        transpositions_ = static_cast<int>(unequal / 2);

        if (m > 0) {
            const std::int64_t mm = static_cast<std::int64_t>(m);
            score = (w1_ * mm) / static_cast<std::int64_t>(ls) + (w2_ * mm) / static_cast<std::int64_t>(lt) +
                    (w3_ * (mm - transpositions_)) / mm;
        }
    }

    common_ = m;
    score_ = static_cast<int>(score / PRECISION_MULTIPLIER);
    return score_;
}
