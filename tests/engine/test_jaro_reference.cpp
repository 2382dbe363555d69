// Jaro and Jaro-Winkler against the byte-flag implementation they replaced,
// kept here as the reference: every result and every state value of the
// last diff must be the same, on millions of random pairs (few letters, so
// that equal letters compete for partners; every length around the 64-byte
// word and up to the 256-byte cut; every radius setting) and on the tokens
// and compressed texts of corpus name pairs.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/jaro.h"
#include "engine/jarowinkler.h"
#include "support/name_pairs.h"
#include "support/sanitized.h"

namespace {

// Under testsupport::Sanitized the random test runs a tenth as many pairs.
const size_t RandomPairs = testsupport::Sanitized ? 300000 : 3000000;

// The implementation as it stood before the bit-parallel one, unchanged but
// for its name: matched-flag arrays, an in-place pass, then a search of the
// radius nearest first, left before right.
class ReferenceJaro {
public:
    static constexpr int SCALE = 1000;
    static constexpr int PRECISION_MULTIPLIER = 1000;
    static constexpr size_t MAX_LENGTH = 256;

    // The three weights sum to 999999, one short of SCALE * PRECISION_MULTIPLIER, so only the
    // equal-strings branch can reach 1000; any other pair tops out at 999999 / 1000 = 999.
    int w1_ = 333333, w2_ = 333333, w3_ = 333333;
    bool longerStringPolicy_ = false;
    int prefix_ = 0;
    int transpositions_ = 0;
    std::uint64_t common_ = 0;
    int score_ = 0;
    std::uint64_t radius_ = 0;
    unsigned char matchedShort_[MAX_LENGTH];
    unsigned char matchedLong_[MAX_LENGTH];
    int radiusAdjustment_ = 0;

    int diff(const char* s1, size_t len1, const char* s2, size_t len2) {
        common_ = 0;
        transpositions_ = 0;
        prefix_ = 0;
        score_ = 0;
        radius_ = 0;
        // The state fields were cleared just above, so a null or empty input returns 0 with every
        // state value zero.
        if (s1 == nullptr || s2 == nullptr || len1 == 0 || len2 == 0) return 0;
        // Bytes past the 256th never count, on either side.
        if (len1 > MAX_LENGTH) len1 = MAX_LENGTH;
        if (len2 > MAX_LENGTH) len2 = MAX_LENGTH;

        const unsigned char* s = reinterpret_cast<const unsigned char*>(s1);
        const unsigned char* t = reinterpret_cast<const unsigned char*>(s2);
        size_t ls = len1, lt = len2;
        // After this, s is the shorter text; at equal lengths s1 stays s.
        if (len2 < len1) {
            s = reinterpret_cast<const unsigned char*>(s2);
            t = reinterpret_cast<const unsigned char*>(s1);
            ls = len2;
            lt = len1;
        }

        const std::int64_t base = static_cast<std::int64_t>(longerStringPolicy_ ? lt : ls);
        // The radius is half the chosen length plus the adjustment, one less for lengths up to 3,
        // and never below 0: length 3 gives 1 - 1 = 0, length 4 gives 2, and length 10 with
        // adjustment -5 gives 0.
        std::int64_t radius = base / 2 + radiusAdjustment_;
        if (radius != 0 && base <= 3) --radius;
        if (radius < 0) radius = 0;
        radius_ = static_cast<std::uint64_t>(radius);

        // Only the first ls and lt flags are cleared, and no later loop reads past them.
        std::memset(matchedShort_, 0, ls);
        std::memset(matchedLong_, 0, lt);

        std::uint64_t m = 0;
        bool inPrefix = true;
        // The positional pass claims every equal byte at the same index before any search. prefix_
        // counts the leading run of such positions only.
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
        // When every short position matched in place, the search and the transposition count are
        // skipped. Otherwise, ls = 3 against lt = 4 scores 333333 + 333333 + 999999 / 4 = 916665,
        // so 916.
        if (m == ls) {
            if (ls == lt)
                score = static_cast<std::int64_t>(SCALE) * PRECISION_MULTIPLIER;
            else
                score = static_cast<std::int64_t>(w1_) + w3_ +
                        (static_cast<std::int64_t>(ls) * w2_) / static_cast<std::int64_t>(lt);
        } else {
            const size_t r = static_cast<size_t>(radius_);
            // Each unmatched short position takes the nearest unclaimed equal byte of the longer
            // text. At each distance the left side is tried before the right, and the first hit
            // wins. Distance 0 needs no try: an equal byte there was already claimed.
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

            // The matched bytes of both texts are walked in order and paired one for one; half the
            // unequal pairs, rounded down, are transpositions. ABCD against BACD (radius 2): C and
            // D match in place, A finds t[1] and B finds t[0]. The walk pairs A/B and B/A, so
            // there are 2 unequal and 1 transposition.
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

            // With no matches the score stays 0, and the third term never divides by zero.
            if (m > 0) {
                const std::int64_t mm = static_cast<std::int64_t>(m);
                // Each term is truncated on its own. For ABCD/BACD this gives 333333 + 333333 +
                // 999999 / 4 = 916665, so 916.
                score = (w1_ * mm) / static_cast<std::int64_t>(ls) + (w2_ * mm) / static_cast<std::int64_t>(lt) +
                        (w3_ * (mm - transpositions_)) / mm;
            }
        }

        common_ = m;
        // Dividing by 1000 truncates, so scores run from 0 to 1000.
        score_ = static_cast<int>(score / PRECISION_MULTIPLIER);
        return score_;
    }

    int diffWinkler(const char* s1, size_t len1, const char* s2, size_t len2) {
        const int jaro = diff(s1, len1, s2, len2);
        // A zero Jaro score gets no boost. ABCX against ABCY has Jaro 833 with prefix 3, giving
        // 833 + (167 * 3) / 10 = 883. The prefix is capped at 4.
        if (jaro > 0 && prefix_ > 0) {
            const int prefix = prefix_ < 4 ? prefix_ : 4;
            return jaro + ((SCALE - jaro) * prefix) / 10;
        }
        return jaro;
    }
};

// Both implementations on one pair, under one setting: results and state.
class Checker {
public:
    // The same adjustment and policy go to both implementations under test and to the reference's
    // fields, so all three compute the same radius.
    void settings(int adjustment, bool longer) {
        jaro_.setCommonRangeRadiusAdjustment(adjustment).setCommonCharacterRangeLongerString(longer);
        winkler_.setCommonRangeRadiusAdjustment(adjustment).setCommonCharacterRangeLongerString(longer);
        reference_.radiusAdjustment_ = adjustment;
        reference_.longerStringPolicy_ = longer;
    }

    // False (with a failure naming the pair) at the first difference.
    bool check(const std::string& a, const std::string& b) {
        // diffWinkler runs diff again on the same pair, so the state compared after the Winkler
        // call is that of a fresh run.
        const int expected = reference_.diff(a.data(), a.size(), b.data(), b.size());
        if (jaro_.diff(a.data(), a.size(), b.data(), b.size()) != expected || !sameState(jaro_))
            return fail(a, b, "Jaro");
        const int expectedWinkler = reference_.diffWinkler(a.data(), a.size(), b.data(), b.size());
        if (winkler_.diff(a.data(), a.size(), b.data(), b.size()) != expectedWinkler || !sameState(winkler_))
            return fail(a, b, "Jaro-Winkler");
        // Only pairs that agreed on both scores and all state are counted.
        ++checked_;
        return true;
    }

    size_t checked() const { return checked_; }

private:
    // All five state values must agree: score, prefix, transpositions, common count and radius.
    bool sameState(const Jaro& j) const {
        return j.score() == reference_.score_ && j.prefixLength() == reference_.prefix_ &&
               j.transpositions() == reference_.transpositions_ && j.commonCharacters() == reference_.common_ &&
               j.searchRadius() == reference_.radius_;
    }

    // ADD_FAILURE does not abort, so the false result is what stops each test's loop at the first
    // difference.
    bool fail(const std::string& a, const std::string& b, const char* what) {
        ADD_FAILURE() << what << " differs on [" << a << "] / [" << b << "] (adjustment "
                      << reference_.radiusAdjustment_ << ", longer " << reference_.longerStringPolicy_
                      << "): reference " << reference_.score_ << " prefix " << reference_.prefix_ << " transpositions "
                      << reference_.transpositions_ << " common " << reference_.common_;
        return false;
    }

    Jaro jaro_;
    JaroWinkler winkler_;
    ReferenceJaro reference_;
    size_t checked_ = 0;
};

std::string randomText(onomix::namegen::Random& random, size_t length, unsigned letters) {
    std::string s(length, 'A');
    // Each byte is one of the first `letters` capitals from A.
    for (char& c : s) c = static_cast<char>('A' + random.below(letters));
    return s;
}

size_t randomLength(onomix::namegen::Random& random) {
    // Half the draws (cases 4 to 7) give token lengths from 1 to 16.
    switch (random.below(8)) {
    case 0:
        // Lengths 0 to 3 reach the empty early return and, at adjustment 0, radius 0.
        return random.below(4);  // the shortest, radius 0
    case 1:
        return 60 + random.below(10);  // around the 64-byte word
    case 2:
        return 64;
    case 3:
        // Up to 299, so both texts can be cut at 256.
        return random.below(300);  // up to past the 256-byte cut
    default:
        return 1 + random.below(16);  // name tokens
    }
}

TEST(JaroReference, RandomPairsAgreeWithTheReference) {
    onomix::namegen::Random random(12345);
    Checker checker;
    // 0 appears three times to weight the default. -5 clamps short radii to 0, and 40 exceeds half
    // of any length.
    const int adjustments[] = {0, 0, 0, -1, 1, 2, -5, 40};
    for (size_t n = 0; n < RandomPairs; ++n) {
        // Settings change every 1000 pairs, and the longer-string policy is chosen one time in
        // four.
        if (n % 1000 == 0) checker.settings(adjustments[random.below(8)], random.below(4) == 0);
        // Half the pairs use at most 4 letters, so equal letters compete for partners.
        const unsigned letters = 1 + static_cast<unsigned>(random.below(random.below(2) ? 4 : 26));
        std::string a = randomText(random, randomLength(random), letters);
        std::string b;
        if (random.below(3) == 0) {
            // A relative of a: a few letters changed, dropped or moved.
            b = a;
            const size_t edits = 1 + random.below(4);
            // Erasures can empty b. The loop then stops, so no position is ever drawn in an empty
            // string.
            for (size_t e = 0; e < edits && !b.empty(); ++e) {
                const size_t at = random.below(b.size());
                switch (random.below(3)) {
                case 0:
                    b[at] = static_cast<char>('A' + random.below(letters));
                    break;
                case 1:
                    b.erase(at, 1);
                    break;
                default:
                    // A swap drawn at the last position does nothing.
                    if (at + 1 < b.size()) std::swap(b[at], b[at + 1]);
                }
            }
        } else {
            b = randomText(random, randomLength(random), letters);
        }
        if (!checker.check(a, b)) return;
    }
    // Reached only when no pair failed.
    EXPECT_EQ(checker.checked(), RandomPairs);
}

TEST(JaroReference, BytesAboveAsciiAndNulAgreeWithTheReference) {
    onomix::namegen::Random random(99);
    Checker checker;
    for (size_t n = 0; n < 200000; ++n) {
        std::string a(randomLength(random), '\0'), b(randomLength(random), '\0');
        // About a third of the bytes are NUL and the rest are 250 to 255. Lengths are passed
        // explicitly, so NUL is an ordinary byte here.
        for (char& c : a) c = static_cast<char>(random.below(3) == 0 ? 0 : 250 + random.below(6));
        for (char& c : b) c = static_cast<char>(random.below(3) == 0 ? 0 : 250 + random.below(6));
        if (!checker.check(a, b)) return;
    }
}

// Every token pair of a name pair, both ways round, and the two texts
// without blanks (as the compressed score compares them).
TEST(JaroReference, CorpusNamePairsAgreeWithTheReference) {
    // The fixed seed keeps the pair sequence the same from run to run.
    namepairs::PairMaker maker(ONOMIX_NAME_CORPUS_DIR, ONOMIX_SAMPLE_DIR, 31337);
    Checker checker;
    auto tokens = [](const std::string& text) {
        std::vector<std::string> out;
        std::string word;
        // The appended blank flushes the last word; runs of blanks yield no empty tokens.
        for (char c : text + " ") {
            if (c == ' ') {
                if (!word.empty()) out.push_back(word);
                word.clear();
            } else {
                word += c;
            }
        }
        return out;
    };
    auto compressed = [](const std::string& a, const std::string& b) {
        std::string s;
        // Given names and surname are joined and every blank is dropped.
        for (char c : a + b)
            if (c != ' ') s += c;
        return s;
    };
    for (size_t n = 0; n < 200000; ++n) {
        const namepairs::Pair p = maker.next();
        // All four pairings of query and data fields are tried, each token pair in both orders.
        for (const std::string* q : {&p.query.gn, &p.query.sn})
            for (const std::string* d : {&p.data.gn, &p.data.sn})
                for (const std::string& x : tokens(*q))
                    for (const std::string& y : tokens(*d))
                        if (!checker.check(x, y) || !checker.check(y, x)) return;
        if (!checker.check(compressed(p.query.gn, p.query.sn), compressed(p.data.gn, p.data.sn))) return;
    }
    // The count depends on how many tokens the corpus names hold, so only a lower bound is
    // checked.
    EXPECT_GT(checker.checked(), 400000u);
}

}  // namespace
