#include "engine/jaro.h"

#include <cstring>

Jaro::Jaro()
    : w1_(JARO_DEFAULT_W1), w2_(JARO_DEFAULT_W2), w3_(JARO_DEFAULT_W3),
      longerStringPolicy_(DEFAULT_COMMON_CHARACTER_RANGE_POLICY), prefix_(0), transpositions_(0), common_(0), score_(0),
      radius_(0), radiusAdjustment_(BASE_COMMON_RANGE_RADIUS_ADJUSTMENT) {
    std::memset(matchedShort_, 0, sizeof matchedShort_);
    std::memset(matchedLong_, 0, sizeof matchedLong_);
    std::memset(positions_, 0, sizeof positions_);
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

namespace {

// The n lowest bits set (n up to 64).
inline std::uint64_t lowBits(std::uint64_t n) { return n >= 64 ? ~std::uint64_t(0) : (std::uint64_t(1) << n) - 1; }

// Bit k set where byte k of x is 0 (k from 0 to 7).
inline std::uint64_t zeroBytes(std::uint64_t x) {
    const std::uint64_t low7 = 0x7F7F7F7F7F7F7F7FULL;
    const std::uint64_t high = ~(((x & low7) + low7) | x | low7);  // the high bit of each zero byte
    // Each high bit to one bit of the top byte: byte k's bit 8k + 7 lands at
    // bit 56 + k, and no two products overlap.
    return ((high >> 7) * 0x0102040810204080ULL) >> 56;
}

inline std::uint64_t bitCount(std::uint64_t x) {
    x = x - ((x >> 1) & 0x5555555555555555ULL);
    x = (x & 0x3333333333333333ULL) + ((x >> 2) & 0x3333333333333333ULL);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
    return (x * 0x0101010101010101ULL) >> 56;
}

// Reciprocals of the divisors 1 to 64: floor(2^32 / d) + 1. For a numerator
// n below 2^32 / 64, (n x reciprocal) >> 32 is exactly n / d rounded down:
// the reciprocal exceeds 2^32 / d by at most d / 2^32, which moves n / d up by
// less than n / 2^32 < 1 / d, never across the next integer.
struct Reciprocals {
    std::uint64_t of[65];
    Reciprocals() {
        of[0] = 0;
        for (std::uint64_t d = 1; d <= 64; ++d) of[d] = (std::uint64_t(1) << 32) / d + 1;
    }
};
const Reciprocals reciprocals;
const std::int64_t ExactNumerators = (std::int64_t(1) << 32) / 64;

// n / d for d from 1 to 64 and 0 <= n: by the reciprocal where it is exact,
// by division otherwise (weights set far above the default).
inline std::int64_t quotient(std::int64_t n, std::uint64_t d) {
    if (n >= 0 && n < ExactNumerators)
        return static_cast<std::int64_t>((static_cast<std::uint64_t>(n) * reciprocals.of[d]) >> 32);
    return n / static_cast<std::int64_t>(d);
}

}  // namespace

inline __attribute__((always_inline)) std::int64_t Jaro::diffMasks(const unsigned char* s, size_t ls,
                                                                   const unsigned char* t, size_t lt) {
    // First pass: characters in place. The prefix is the run of them from
    // the start.
    std::uint64_t inPlace = 0;
    size_t k = 0;
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    // Eight bytes at a time.
    for (; k + 8 <= ls; k += 8) {
        std::uint64_t a, b;
        std::memcpy(&a, s + k, 8);
        std::memcpy(&b, t + k, 8);
        inPlace |= zeroBytes(a ^ b) << k;
    }
#endif
    for (; k < ls; ++k) inPlace |= std::uint64_t(s[k] == t[k]) << k;
    std::uint64_t m = bitCount(inPlace);
    const std::uint64_t shortMask = lowBits(ls);
    prefix_ = inPlace == shortMask ? static_cast<int>(ls) : __builtin_ctzll(~inPlace);

    if (m == ls) {
        common_ = m;
        if (ls == lt) return static_cast<std::int64_t>(SCALE) * PRECISION_MULTIPLIER;
        return static_cast<std::int64_t>(w1_) + w3_ + quotient(static_cast<std::int64_t>(ls) * w2_, lt);
    }

    // Second pass: each unmatched character of S takes the nearest free
    // equal one of T within the radius, the left one at equal distance.
    // Its own position holds no equal free character: an equal one there was
    // matched in place.
    const std::uint64_t r = radius_ < 64 ? radius_ : 64;
    const std::uint64_t longMask = lowBits(lt);
    const std::uint64_t open = shortMask & ~inPlace;
    std::uint64_t matchedS = inPlace, matchedT = inPlace;
    if ((ls - m) * (lt - m) <= 2 * lt) {
        // Few unmatched characters on either side (names that differ by a
        // letter or two): the free characters of the window are tried
        // nearest first.
        for (std::uint64_t rest = open; rest; rest &= rest - 1) {
            const std::uint64_t i = static_cast<std::uint64_t>(__builtin_ctzll(rest));
            std::uint64_t left = lowBits(i) & ~lowBits(i > r ? i - r : 0) & ~matchedT;
            std::uint64_t right = lowBits(i + 1 + r) & longMask & ~lowBits(i + 1) & ~matchedT;
            while (left | right) {
                std::uint64_t j;
                if (left && right) {
                    const std::uint64_t l = static_cast<std::uint64_t>(63 - __builtin_clzll(left));
                    const std::uint64_t rr = static_cast<std::uint64_t>(__builtin_ctzll(right));
                    j = i - l <= rr - i ? l : rr;
                } else if (left) {
                    j = static_cast<std::uint64_t>(63 - __builtin_clzll(left));
                } else {
                    j = static_cast<std::uint64_t>(__builtin_ctzll(right));
                }
                if (t[j] == s[i]) {
                    matchedT |= std::uint64_t(1) << j;
                    matchedS |= std::uint64_t(1) << i;
                    ++m;
                    break;
                }
                left &= ~(std::uint64_t(1) << j);
                right &= ~(std::uint64_t(1) << j);
            }
        }
    } else {
        // Where each byte value stands in T (cleared again below); the
        // nearest free equal one is then found in one step.
        for (size_t j = 0; j < lt; ++j) positions_[t[j]] |= std::uint64_t(1) << j;
        for (std::uint64_t rest = open; rest; rest &= rest - 1) {
            const std::uint64_t i = static_cast<std::uint64_t>(__builtin_ctzll(rest));
            const std::uint64_t window = lowBits(i + 1 + r) & ~lowBits(i > r ? i - r : 0);
            const std::uint64_t free = positions_[s[i]] & ~matchedT & window;
            if (!free) continue;
            const std::uint64_t left = free & lowBits(i);
            const std::uint64_t right = free & ~lowBits(i + 1);
            std::uint64_t pick;
            if (left && right) {
                const std::uint64_t l = static_cast<std::uint64_t>(63 - __builtin_clzll(left));
                const std::uint64_t rr = static_cast<std::uint64_t>(__builtin_ctzll(right));
                pick = i - l <= rr - i ? l : rr;
            } else if (left) {
                pick = static_cast<std::uint64_t>(63 - __builtin_clzll(left));
            } else {
                pick = static_cast<std::uint64_t>(__builtin_ctzll(right));
            }
            matchedT |= std::uint64_t(1) << pick;
            matchedS |= std::uint64_t(1) << i;
            ++m;
        }
        for (size_t j = 0; j < lt; ++j) positions_[t[j]] = 0;
    }

    // Transpositions: matched characters of S and T side by side (both sides
    // hold m of them). When both sides' matches stand at the same
    // positions, the pairs side by side are the characters of one position:
    // equal exactly where they stand in place.
    std::uint64_t unequal = 0;
    if (matchedS == matchedT) {
        for (std::uint64_t a = matchedS & ~inPlace; a; a &= a - 1) ++unequal;
    } else {
        for (std::uint64_t a = matchedS, b = matchedT; a; a &= a - 1, b &= b - 1)
            unequal += s[__builtin_ctzll(a)] != t[__builtin_ctzll(b)];
    }
    transpositions_ = static_cast<int>(unequal / 2);
    common_ = m;

    // With nothing in common (m = 0) every numerator is 0 and so is the
    // score, as the division-free quotient of 0 is 0 for any divisor.
    const std::int64_t mm = static_cast<std::int64_t>(m);
    return quotient(w1_ * mm, ls) + quotient(w2_ * mm, lt) + quotient(w3_ * (mm - transpositions_), m);
}

std::int64_t Jaro::diffFlags(const unsigned char* s, size_t ls, const unsigned char* t, size_t lt) {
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
    return score;
}

int Jaro::jaro(const char* s1, size_t len1, const char* s2, size_t len2) {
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

    const std::int64_t score = lt <= 64 ? diffMasks(s, ls, t, lt) : diffFlags(s, ls, t, lt);
    score_ = static_cast<int>(score / PRECISION_MULTIPLIER);
    return score_;
}

int Jaro::diff(const char* s1, size_t len1, const char* s2, size_t len2) { return jaro(s1, len1, s2, len2); }
