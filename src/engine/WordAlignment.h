#ifndef ONOMIX_ENGINE_WORDALIGNMENT_H
#define ONOMIX_ENGINE_WORDALIGNMENT_H

// The best one-to-one pairing of the words of two names, from a matrix of
// word-pair scores: every word of the shorter name is paired with a word of
// the longer one, no word twice, so that the pairs' scores add up to the
// most. The person scorer's aligned reading uses it to match words whatever
// field they stand in.
//
// Pairings of up to ExactWords words on the shorter side are searched
// exactly (over the subsets of the shorter side, row by row); longer ones
// take the best free pair first until every word of the shorter side has a
// partner, as the field scorer's matrix does. The object keeps its matrix
// and working storage as members and allocates nothing.

#include "runtime/export.h"

namespace onomix {
namespace questor {

class ONOMIX_API WordAlignment {
public:
    // Words of a name that take part; further words find no partner.
    static constexpr unsigned MaxWords = 16;
    static constexpr unsigned ExactWords = 8;

    WordAlignment();

    // Starts a matrix of `rows` words (one name) by `cols` words (the
    // other), each at most MaxWords; every cell scores 0 with weight 1.
    void reset(unsigned rows, unsigned cols);
    // Starts a matrix as reset does but leaves its cells as they were: for
    // a caller that sets every cell before it aligns (a reading that gives
    // up after a word or two would otherwise clear cells it never reads).
    // Kept inline: such a reading pays little more than its pairs' scores.
    void resize(unsigned rows, unsigned cols) {
        rows_ = rows < MaxWords ? rows : MaxWords;
        cols_ = cols < MaxWords ? cols : MaxWords;
        pairs_ = 0;
        for (unsigned r = 0; r < rows_; ++r) rowPartner_[r] = -1;
    }
    unsigned rows() const { return rows_; }
    unsigned cols() const { return cols_; }
    // A pair's score (its term weight already applied) and its weight. Kept
    // inline, as resize; the bound on MaxWords lets the compiler see every
    // store inside the matrix.
    void set(unsigned row, unsigned col, double score, double weight) {
        if (row >= rows_ || col >= cols_ || row >= MaxWords || col >= MaxWords) return;
        scores_[row][col] = score;
        weights_[row][col] = weight;
    }
    double score(unsigned row, unsigned col) const { return scores_[row][col]; }

    // Pairs the words and returns the mean score of the pairs, weighted as
    // the field scorer weighs its pairs (the sum of the scores over the sum
    // of the pairs' weights). 0 when either name has no word.
    double align();
    // After align: the column paired with a row, -1 for a row left alone.
    int partnerOfRow(unsigned row) const { return rowPartner_[row]; }
    // After align: the number of pairs.
    unsigned pairs() const { return pairs_; }

private:
    void alignExactly();
    void alignGreedily();

    unsigned rows_, cols_, pairs_;
    double scores_[MaxWords][MaxWords];
    double weights_[MaxWords][MaxWords];
    int rowPartner_[MaxWords];
    // The exact search: the best sum for each subset of the shorter side
    // used by the rows so far, and the column each row took to reach a
    // subset (-1: none), for reading the pairing back.
    double best_[1u << ExactWords];
    double next_[1u << ExactWords];
    signed char choice_[MaxWords][1u << ExactWords];
};

}  // namespace questor
}  // namespace onomix

#endif
