#include "engine/OrigFullnameScore.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/CompParms.h"
#include "engine/FieldScorer.h"
#include "engine/OrigVariants.h"
#include "runtime/ustring.h"

namespace onomix {
namespace questor {

namespace {

// Set of small non-negative values: a word of bits for the usual short
// patterns, a vector beyond that, so that no value ever aliases another.
class ValueSet {
public:
    explicit ValueSet(size_t n) : bits_(0), big_(n > 64 ? n : 0, 0) {}
    bool has(int v) const { return big_.empty() ? ((bits_ >> v) & 1u) != 0 : big_[static_cast<size_t>(v)] != 0; }
    void add(int v) {
        if (big_.empty())
            bits_ |= std::uint64_t(1) << v;
        else
            big_[static_cast<size_t>(v)] = 1;
    }
    void remove(int v) {
        if (big_.empty())
            bits_ &= ~(std::uint64_t(1) << v);
        else
            big_[static_cast<size_t>(v)] = 0;
    }

private:
    std::uint64_t bits_;
    std::vector<char> big_;
};

bool isArrangement(const std::vector<int>& p) {
    const int n = static_cast<int>(p.size());
    ValueSet seen(p.size());
    for (int v : p) {
        if (v < 0 || v >= n || seen.has(v)) return false;
        seen.add(v);
    }
    return true;
}

// Whether every row of the n x n 0/1 matrix can be given a column of its own
// whose cell is set (a perfect matching), by augmenting paths.
class Matcher {
public:
    Matcher(const std::vector<std::uint64_t>& rows, int n) : rows_(rows), n_(n), colOwner_(n, -1) {}

    bool perfect() {
        for (int r = 0; r < n_; ++r) {
            visited_ = 0;
            if (!augment(r)) return false;
        }
        return true;
    }

private:
    bool augment(int r) {
        for (int c = 0; c < n_; ++c) {
            const std::uint64_t bit = std::uint64_t(1) << c;
            if (!(rows_[static_cast<size_t>(r)] & bit) || (visited_ & bit)) continue;
            visited_ |= bit;
            if (colOwner_[static_cast<size_t>(c)] < 0 || augment(colOwner_[static_cast<size_t>(c)])) {
                colOwner_[static_cast<size_t>(c)] = r;
                return true;
            }
        }
        return false;
    }

    const std::vector<std::uint64_t>& rows_;
    int n_;
    std::vector<int> colOwner_;
    std::uint64_t visited_ = 0;
};

static_assert(OrigScoreMaxChars <= 64, "a matrix row must fit one 64-bit word");

}  // namespace

bool nextMatrixPattern(std::vector<int>& pattern) {
    const int n = static_cast<int>(pattern.size());
    if (n < 2 || !isArrangement(pattern)) return false;

    // Values held left of position i, kept as i moves left.
    ValueSet left(pattern.size());
    for (int k = 0; k < n - 2; ++k) left.add(pattern[static_cast<size_t>(k)]);

    for (int i = n - 2; i >= 0; --i) {
        if (i < n - 2) left.remove(pattern[static_cast<size_t>(i)]);
        int c = pattern[static_cast<size_t>(i)];
        bool found = false;
        for (;;) {
            if (i == 0) {
                if (c + 1 > n - 1) break;
                ++c;
            } else {
                c = (c + 1) % n;
                if (c == pattern[static_cast<size_t>(i - 1)]) break;
            }
            if (!left.has(c)) {
                found = true;
                break;
            }
        }
        if (!found) continue;

        pattern[static_cast<size_t>(i)] = c;
        left.add(c);
        int pos = i + 1;
        for (int step = 1; step <= n && pos < n; ++step) {
            const int v = (c + step) % n;
            if (!left.has(v)) {
                pattern[static_cast<size_t>(pos++)] = v;
                left.add(v);
            }
        }
        return true;
    }
    return false;
}

void escapeCharacters(const std::string& text, std::vector<std::string>& out) {
    out.clear();
    const std::wstring units = toWstring(text);
    for (size_t i = 0; i < units.size(); ++i) {
        const char16_t u = static_cast<char16_t>(units[i]);
        std::string escaped;
        appendUhexUnit(escaped, u);
        // A surrogate pair is one character.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF)
            appendUhexUnit(escaped, static_cast<char16_t>(units[++i]));
        out.push_back(escaped);
    }
}

double origFullnameScore(const OrigVariants& variants, Culture culture, const std::string& q, const std::string& d,
                         bool& oops) {
    oops = false;
    std::vector<std::string> qc, dc;
    escapeCharacters(q, qc);
    escapeCharacters(d, dc);
    // Texts of different lengths in characters cannot be arranged onto each
    // other; an empty query has nothing to confirm.
    if (qc.empty() || qc.size() != dc.size()) return 0.0;
    const int n = std::min(static_cast<int>(qc.size()), OrigScoreMaxChars);

    // Characters in place first: names written in the same order never need
    // more than these n look-ups.
    double diagonal[OrigScoreMaxChars];
    bool inPlace = true;
    double sum = 0.0;
    for (int i = 0; i < n; ++i) {
        diagonal[i] = variants.score(qc[static_cast<size_t>(i)], dc[static_cast<size_t>(i)], culture);
        if (diagonal[i] == 0.0) {
            inPlace = false;
            break;
        }
        sum += diagonal[i];
    }
    if (inPlace) return sum / n;

    // Which pairs score at all; the values of another order play no part.
    std::vector<std::uint64_t> rows(static_cast<size_t>(n), 0);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            if (variants.score(qc[static_cast<size_t>(i)], dc[static_cast<size_t>(j)], culture) != 0.0)
                rows[static_cast<size_t>(i)] |= std::uint64_t(1) << j;

    bool arranged = false;
    if (n <= OrigScoreEnumerationMax) {
        std::vector<int> pattern(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) pattern[static_cast<size_t>(i)] = i;
        while (!arranged && nextMatrixPattern(pattern)) {
            arranged = true;
            for (int i = 0; i < n; ++i) {
                if (!(rows[static_cast<size_t>(i)] & (std::uint64_t(1) << pattern[static_cast<size_t>(i)]))) {
                    arranged = false;
                    break;
                }
            }
        }
    } else {
        arranged = Matcher(rows, n).perfect();
    }
    if (!arranged) return 0.0;
    oops = true;
    return OrigVariants::DefaultOOPSFactor;
}

// The person scorer asks its surname field scorer, so the culture of the
// surname parameters decides which variant groups hold.
double FieldScorer::origFullnameScore(const ustring& query, const ustring& data, bool& oops) {
    return questor::origFullnameScore(origVariants_, parms_.culture, query, data, oops);
}

}  // namespace questor
}  // namespace onomix
