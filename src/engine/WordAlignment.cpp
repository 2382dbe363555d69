#include "engine/WordAlignment.h"

#include <algorithm>
#include <limits>

namespace onomix {
namespace questor {

namespace {

const double Unreached = -std::numeric_limits<double>::infinity();

}  // namespace

WordAlignment::WordAlignment() : rows_(0), cols_(0), pairs_(0) { reset(0, 0); }

void WordAlignment::reset(unsigned rows, unsigned cols) {
    rows_ = std::min(rows, MaxWords);
    cols_ = std::min(cols, MaxWords);
    pairs_ = 0;
    for (unsigned r = 0; r < rows_; ++r) {
        rowPartner_[r] = -1;
        for (unsigned c = 0; c < cols_; ++c) {
            scores_[r][c] = 0.0;
            weights_[r][c] = 1.0;
        }
    }
}

double WordAlignment::align() {
    for (unsigned r = 0; r < rows_; ++r) rowPartner_[r] = -1;
    pairs_ = 0;
    if (rows_ == 0 || cols_ == 0) return 0.0;
    if (std::min(rows_, cols_) <= ExactWords)
        alignExactly();
    else
        alignGreedily();

    double total = 0.0, weightSum = 0.0;
    for (unsigned r = 0; r < rows_; ++r) {
        const int c = rowPartner_[r];
        if (c < 0) continue;
        total += scores_[r][c];
        weightSum += weights_[r][c];
        ++pairs_;
    }
    // As the field scorer does: a pair's score never exceeds its weight
    // unless a weight was cut below it, and then the plain count divides.
    if (total > weightSum) weightSum = pairs_;
    return weightSum > 0.0 ? total / weightSum : 0.0;
}

void WordAlignment::alignExactly() {
    // Subsets are taken over the shorter side; the longer side is walked
    // row by row, each of its words taking one free word of the shorter
    // side or none.
    const bool colsShorter = cols_ <= rows_;
    const unsigned walk = colsShorter ? rows_ : cols_;
    const unsigned side = colsShorter ? cols_ : rows_;
    const unsigned subsets = 1u << side;
    const auto cell = [&](unsigned w, unsigned s) { return colsShorter ? scores_[w][s] : scores_[s][w]; };

    std::fill(best_, best_ + subsets, Unreached);
    best_[0] = 0.0;
    for (unsigned w = 0; w < walk; ++w) {
        for (unsigned m = 0; m < subsets; ++m) {
            next_[m] = best_[m];
            choice_[w][m] = -1;
        }
        for (unsigned m = 0; m < subsets; ++m) {
            if (best_[m] == Unreached) continue;
            for (unsigned s = 0; s < side; ++s) {
                const unsigned bit = 1u << s;
                if (m & bit) continue;
                const double v = best_[m] + cell(w, s);
                if (v > next_[m | bit]) {
                    next_[m | bit] = v;
                    choice_[w][m | bit] = static_cast<signed char>(s);
                }
            }
        }
        std::copy(next_, next_ + subsets, best_);
    }
    // Every word of the shorter side is paired: the full subset, read back
    // row by row from the last.
    unsigned m = subsets - 1;
    for (unsigned w = walk; w-- > 0;) {
        const int s = choice_[w][m];
        if (s < 0) continue;
        if (colsShorter)
            rowPartner_[w] = s;
        else
            rowPartner_[s] = static_cast<int>(w);
        m &= ~(1u << s);
    }
}

void WordAlignment::alignGreedily() {
    bool rowFree[MaxWords], colFree[MaxWords];
    std::fill(rowFree, rowFree + MaxWords, true);
    std::fill(colFree, colFree + MaxWords, true);
    const unsigned pairs = std::min(rows_, cols_);
    for (unsigned n = 0; n < pairs; ++n) {
        int br = -1, bc = -1;
        double best = 0.0;
        for (unsigned r = 0; r < rows_; ++r) {
            if (!rowFree[r]) continue;
            for (unsigned c = 0; c < cols_; ++c) {
                if (!colFree[c]) continue;
                if (br < 0 || scores_[r][c] > best) {
                    best = scores_[r][c];
                    br = static_cast<int>(r);
                    bc = static_cast<int>(c);
                }
            }
        }
        rowPartner_[br] = bc;
        rowFree[br] = false;
        colFree[bc] = false;
    }
}

}  // namespace questor
}  // namespace onomix
