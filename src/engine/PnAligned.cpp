// The aligned reading of a person pair: the words of both names paired
// whatever field they stand in (WordAlignment), each pair scored by the
// field its data word stands in and held to that field's threshold; with the
// bounds that let a compare or a search spare it, and the pairs of single
// words the straight and crossed readings found to fail.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "engine/PnFields.h"
#include "engine/PnScorer.h"
#include "engine/ScoreLog.h"

namespace onomix {
namespace questor {

using namespace pnfields;

double PnScorer::alignedFactor() const {
    const double total = gnParms_->weight + snParms_->weight;
    if (total == 0.0) return 0.0;
    return (gnParms_->weight * gnParms_->alignedFactor + snParms_->weight * snParms_->alignedFactor) / total;
}

double PnScorer::movedWordFactor() const { return (1.0 + alignedFactor()) / 2.0; }

double PnScorer::alignedBound(unsigned nq, unsigned nd) const {
    double bound = movedWordFactor();
    const double missing = std::max(gnParms_->missingStemFactor, snParms_->missingStemFactor);
    for (unsigned n = nq > nd ? nq - nd : nd - nq; n > 0; --n) bound *= missing;
    return bound;
}

double PnScorer::alignedReach(const PackedName& q, const PackedName& d, const PackedName& qReg, const PackedName& dReg,
                              bool hasReg) const {
    double reach = alignedBound(wordCount(q), wordCount(d));
    // The regularized forms may hold another number of words.
    if (hasReg && !qReg.empty() && !dReg.empty())
        reach = std::max(reach, alignedBound(wordCount(qReg), wordCount(dReg)));
    return reach;
}

bool PnScorer::alignedCanMatch() const {
    const double threshold = std::min(gnParms_->nameThreshold, snParms_->nameThreshold);
    return !(alignedFactor() < threshold);
}

double PnScorer::alignedPairThreshold() const {
    const double factor = movedWordFactor();
    if (!(factor > 0.0)) return 1.0;
    return std::min(gnParms_->nameThreshold, snParms_->nameThreshold) / factor;
}

double PnScorer::alignedSecondPairThreshold() const { return std::max(0.0, 2.0 * alignedPairThreshold() - 1.0); }

unsigned PnScorer::wordCount(const PackedName& name) {
    unsigned n = 0;
    if (known(name, GivenName)) n += name.fieldByte(GivenName, PackedName::fieldNumStems);
    if (known(name, Surname)) n += name.fieldByte(Surname, PackedName::fieldNumStems);
    return n;
}

bool PnScorer::alignable(const PackedName& q, const PackedName& d) { return wordCount(q) >= 2 && wordCount(d) >= 2; }

namespace {

// The stems of the known fields, given names first; their number (at most
// the tokens of two fields). Where `single` is given, single[field] takes
// the place among them of the field's word where the field holds one token
// and that token is its one stem, -1 where it does not.
// Whether a known field's record and first token entry make a field of one
// token that is its one stem.
bool singleStem(const unsigned char* record, const unsigned char* entry) {
    return record[PackedName::fieldNumTokens] == 1 && record[PackedName::fieldNumStems] == 1 &&
           entry[PackedName::tokenType] == 1;
}

template <typename Word>
unsigned collectWords(const PackedName& name, Word* out, int* single = nullptr) {
    unsigned n = 0;
    // Each field's record and entries are found once.
    const auto field = [&](NameFieldType f) {
        const unsigned char* record = name.field(f);
        if (single) single[f] = -1;
        if (record[PackedName::fieldState] != FIELD_KNOWN) return;
        const unsigned tokens = record[PackedName::fieldNumTokens];
        const unsigned char* entry = name.token(f, 0);
        if (single && singleStem(record, entry)) single[f] = static_cast<int>(n);
        for (unsigned t = 0; t < tokens; ++t, entry += PackedName::TokenEntrySize) {
            if (entry[PackedName::tokenType] == 1) out[n++] = {f, t};
        }
    };
    field(GivenName);
    field(Surname);
    return n;
}

}  // namespace

namespace {

// The token of the aligned word k of a name (the stems of its known given
// names, then of its surname); null past its words.
const unsigned char* alignedToken(const PackedName& name, unsigned k) {
    for (NameFieldType f : {GivenName, Surname}) {
        const unsigned char* record = name.field(f);
        if (record[PackedName::fieldState] != FIELD_KNOWN) continue;
        const unsigned tokens = record[PackedName::fieldNumTokens];
        const unsigned char* entry = name.token(f, 0);
        for (unsigned t = 0; t < tokens; ++t, entry += PackedName::TokenEntrySize) {
            if (entry[PackedName::tokenType] != 1) continue;
            if (k-- == 0) return entry;
        }
    }
    return nullptr;
}

// Whether the aligned word k is the same word in both forms of a name: the
// same text and flags (all a pair's score reads of it).
bool sameWord(const PackedName& plain, const PackedName& reg, unsigned k) {
    const unsigned char* a = alignedToken(plain, k);
    const unsigned char* b = alignedToken(reg, k);
    if (!a || !b) return false;
    const char* pa = plain.text(a[PackedName::tokenTextBeg]);
    const char* pb = reg.text(b[PackedName::tokenTextBeg]);
    const size_t la = static_cast<size_t>(plain.text(a[PackedName::tokenTextEnd]) - pa);
    const size_t lb = static_cast<size_t>(reg.text(b[PackedName::tokenTextEnd]) - pb);
    return la == lb && a[PackedName::tokenHasVars] == b[PackedName::tokenHasVars] &&
           a[PackedName::tokenIsTerm] == b[PackedName::tokenIsTerm] && std::memcmp(pa, pb, la) == 0;
}

// Whether each field holds as many stems in both forms: the aligned places
// then stand in the same fields.
bool sameShape(const PackedName& plain, const PackedName& reg) {
    for (NameFieldType f : {GivenName, Surname})
        if (plain.fieldByte(f, PackedName::fieldState) != reg.fieldByte(f, PackedName::fieldState) ||
            plain.fieldByte(f, PackedName::fieldNumStems) != reg.fieldByte(f, PackedName::fieldNumStems))
            return false;
    return true;
}

}  // namespace

void PnScorer::carryPairs(const PackedName& q, const PackedName& d, const PackedName& qReg, const PackedName& dReg,
                          const FailingPairs& pairs, bool queryWord, unsigned word, FailingPairs& out) {
    out.any = false;
    if (word >= WordAlignment::MaxWords || !sameShape(q, qReg) || !sameShape(d, dReg)) return;
    if (!(queryWord ? sameWord(q, qReg, word) : sameWord(d, dReg, word))) return;
    std::fill(std::begin(out.rows), std::end(out.rows), 0u);
    if (queryWord) {
        for (std::uint32_t bits = pairs.rows[word]; bits != 0; bits &= bits - 1) {
            const unsigned c = static_cast<unsigned>(__builtin_ctz(bits));
            if (sameWord(d, dReg, c)) out.rows[word] |= std::uint32_t{1} << c;
        }
        out.any = out.rows[word] != 0;
    } else {
        for (unsigned r = 0; r < WordAlignment::MaxWords; ++r) {
            if (!(pairs.rows[r] >> word & 1u) || !sameWord(q, qReg, r)) continue;
            out.rows[r] = std::uint32_t{1} << word;
            out.any = true;
        }
    }
}

bool PnScorer::alignedGivesUp(const PackedName& q, const PackedName& d, unsigned failing) const {
    // Two words against two, every word of both paired: a word whose two
    // pairs fail (qf and f, the fields of q's word and of d's) leaves the
    // reading at 0. One of them is crossed, so the bits alone rule most
    // pairs out before the records are read.
    const auto bit = [failing](NameFieldType qf, NameFieldType f) {
        return (failing & ((qf == f ? FailingStraight : FailingCrossed) << f)) != 0;
    };
    const auto alone = [](bool gg, bool gs, bool sg, bool ss) {
        return (gg && gs) || (sg && ss) || (gg && sg) || (gs && ss);
    };
    if (!alone(bit(GivenName, GivenName), bit(GivenName, Surname), bit(Surname, GivenName), bit(Surname, Surname)))
        return false;
    const auto single = [](const PackedName& name, NameFieldType f) {
        const unsigned char* record = name.field(f);
        return record[PackedName::fieldState] == FIELD_KNOWN && singleStem(record, name.token(f, 0));
    };
    if (!single(q, GivenName) || !single(q, Surname) || !single(d, GivenName) || !single(d, Surname)) return false;
    // The pairs whose bits tell, as alignedWords reads them.
    const auto fails = [&](NameFieldType qf, NameFieldType f) { return singlePairFails(q, qf, d, f, failing); };
    return alone(fails(GivenName, GivenName), fails(GivenName, Surname), fails(Surname, GivenName),
                 fails(Surname, Surname));
}

double PnScorer::alignedWords(const PackedName& q, const PackedName& d, bool regularized, double target, int* unpaired,
                              int first, unsigned failing, const FailingPairs* pairs) {
    if (unpaired) *unpaired = -1;
    int qSingle[3], dSingle[3];
    // Where a field is said to fail, its single words are found as well.
    const unsigned nq = collectWords(q, queryWords_, failing != 0 ? qSingle : nullptr);
    const unsigned nd = collectWords(d, dataWords_, failing != 0 ? dSingle : nullptr);
    if (nq < 2 || nd < 2) return 0.0;
    const unsigned rows = std::min(nq, WordAlignment::MaxWords), cols = std::min(nd, WordAlignment::MaxWords);
    // The words of the shorter name are scored one by one against all of
    // the longer one's: each must find a partner that passes its gate, and
    // the best partners so far must leave the mean room to reach `need`.
    const bool queryShorter = rows <= cols;
    const unsigned outer = queryShorter ? rows : cols, inner = queryShorter ? cols : rows;
    // Pairs known to fail their gates: of single words, of a field of one
    // word on both sides whose straight score failed, or of a data field of
    // one word whose crossed score failed against the query's field of one
    // word it met there, where that score bounds its pair's from above; and
    // the pairs a contradiction scored (`pairs`). Such a pair is scored only
    // where its word finds a partner elsewhere (the pairing reads every
    // score). known[o]: a bit for each word of the longer side whose pair
    // with the shorter side's word o is known to fail.
    std::uint32_t known[WordAlignment::MaxWords];
    unsigned knownCount = 0;
    if (failing != 0 || pairs) {
        std::fill(known, known + outer, 0u);
        const auto mark = [&](unsigned r, unsigned c) {
            const unsigned o = queryShorter ? r : c, i = queryShorter ? c : r;
            if (o < outer && i < inner && !(known[o] >> i & 1u)) {
                known[o] |= std::uint32_t{1} << i;
                ++knownCount;
            }
        };
        if (failing != 0) {
            for (NameFieldType f : {GivenName, Surname}) {
                for (const unsigned kind : {FailingStraight, FailingCrossed}) {
                    const NameFieldType qf = kind == FailingStraight ? f : (f == GivenName ? Surname : GivenName);
                    if (qSingle[qf] < 0 || dSingle[f] < 0 || !singlePairFails(q, qf, d, f, failing)) continue;
                    mark(static_cast<unsigned>(qSingle[qf]), static_cast<unsigned>(dSingle[f]));
                }
            }
        }
        if (pairs) {
            for (unsigned r = 0; r < rows; ++r)
                for (std::uint32_t bits = pairs->rows[r]; bits != 0; bits &= bits - 1)
                    mark(r, static_cast<unsigned>(__builtin_ctz(bits)));
        }
    }
    if (knownCount != 0) {
        // A word all of whose pairs fail leaves the reading at 0 wherever it
        // comes in the order, as does one of the longer side where the sides
        // are as long (every word of both is paired then): nothing is scored.
        const std::uint32_t allInner = inner >= 32 ? ~std::uint32_t{0} : (std::uint32_t{1} << inner) - 1;
        std::uint32_t everyOuter = allInner;
        for (unsigned o = 0; o < outer; ++o) {
            if (known[o] == allInner) {
                if (unpaired) *unpaired = static_cast<int>(o);
                return 0.0;
            }
            everyOuter &= known[o];
        }
        if (outer == inner && everyOuter != 0) return 0.0;
    }
    // Every cell the pairing reads is scored below before it aligns: a
    // reading given up after its first word clears none.
    alignment_.resize(nq, nd);
    // The least mean of the pairs that can still reach the target, the
    // words the counts leave unpaired costing the least they can.
    const double factor = alignedFactor();
    // movedWordFactor() of the factor at hand.
    const double moved = factor > 0.0 ? (1.0 + factor) / 2.0 / factor : 1.0;
    double need = target / moved;
    const double missing = std::max(gnParms_->missingStemFactor, snParms_->missingStemFactor);
    for (unsigned n = nq > nd ? nq - nd : nd - nq; n > 0 && need > 0.0; --n)
        need = missing > 0.0 ? need / missing : 2.0;
    // Two words against two whose one pairing is known to fail pair by
    // pair (two such pairs share no word: a word with two ended the reading
    // above), scored whole (no target: the best pairs bound nothing): that
    // pairing sums under the two data words' gates, which the other reaches
    // where each of its pairs passes. Its pairs then take 0, unscored: the
    // pairing stays the other, and no score of theirs is read (below).
    const bool spareCrossing = !(need > 0.0) && rows == 2 && cols == 2 && knownCount == 2;
    // One word's pairs: its best pair, whether one passes its gate and
    // whether all weigh 1.
    const auto scoreWord = [&](unsigned o, double& best, bool& passes, bool& unit) {
        best = 0.0;
        passes = false;
        unit = true;
        const auto scorePair = [&](unsigned i) {
            const unsigned r = queryShorter ? o : i, c = queryShorter ? i : o;
            const Word& qw = queryWords_[r];
            const Word& dw = dataWords_[c];
            double weight = 1.0;
            const double pair = alignedPair(q, qw.field, qw.index, d, dw.field, dw.index, weight, gates_[r][c]);
            alignment_.set(r, c, pair, weight);
            if (weight != 1.0) unit = false;
            if (!(pair < gates_[r][c])) passes = true;
            best = std::max(best, pair);
        };
        // The longer side's words whose pairs with word o are known to fail
        // come last, and only where another passes.
        const std::uint32_t spared = knownCount != 0 ? known[o] : 0;
        for (unsigned i = 0; i < inner; ++i)
            if (!(spared >> i & 1u)) scorePair(i);
        if (passes && !spareCrossing)
            for (std::uint32_t bits = spared; bits != 0; bits &= bits - 1)
                scorePair(static_cast<unsigned>(__builtin_ctz(bits)));
    };
    // Without a word to start from, the word with the most pairs known to
    // fail: it has the fewest left to score.
    if (first < 0 && knownCount != 0) {
        int most = 0;
        for (unsigned o = 0; o < outer; ++o) {
            int n = 0;
            for (std::uint32_t bits = known[o]; bits != 0; bits &= bits - 1) ++n;
            if (n > most) {
                most = n;
                first = static_cast<int>(o);
            }
        }
    }
    // A word without a partner leaves the reading at 0 wherever it comes in
    // the order; scored first, its pairs are kept for its turn, so that the
    // give-up below sees what it would in the plain order.
    double firstBest = 0.0;
    bool firstUnit = true;
    const bool early = first >= 0 && static_cast<unsigned>(first) < outer;
    if (early) {
        bool passes = false;
        scoreWord(static_cast<unsigned>(first), firstBest, passes, firstUnit);
        if (!passes) {
            if (unpaired) *unpaired = first;
            return 0.0;
        }
    }
    double bestSum = 0.0;
    bool unitWeights = true;
    for (unsigned o = 0; o < outer; ++o) {
        double best = firstBest;
        bool passes = true, unit = firstUnit;
        if (!early || o != static_cast<unsigned>(first)) scoreWord(o, best, passes, unit);
        if (!unit) unitWeights = false;
        if (!passes) {
            if (unpaired) *unpaired = static_cast<int>(o);
            return 0.0;
        }
        bestSum += best;
        // With weights of 1 the mean is the sum over the pairs; a word's
        // pair scores at most its best.
        if (unitWeights && need > 0.0 && (bestSum + (outer - o - 1)) / outer < need) return 0.0;
    }
    if (spareCrossing) {
        // Every word passed: the pairs known to fail take 0, unscored.
        for (unsigned o = 0; o < outer; ++o)
            for (std::uint32_t bits = known[o]; bits != 0; bits &= bits - 1) {
                const unsigned i = static_cast<unsigned>(__builtin_ctz(bits));
                alignment_.set(queryShorter ? o : i, queryShorter ? i : o, 0.0, 1.0);
            }
    }
    double score = alignment_.align();
    // Each pair must reach the threshold of the field whose rules scored
    // it, as each field of the straight reading must: two names that share
    // a word or two are not brought together by the rest of their words
    // scoring anything at all.
    for (unsigned r = 0; r < rows; ++r) {
        const int c = alignment_.partnerOfRow(r);
        if (c >= 0 && alignment_.score(r, static_cast<unsigned>(c)) < gates_[r][c]) return 0.0;
    }

    // Every word left without a partner costs the missing-stem factor of
    // the field it stands in, as a stem one field has more than the other.
    bool dataPaired[WordAlignment::MaxWords] = {};
    unsigned paired = 0, across = 0;
    for (unsigned r = 0; r < nq; ++r) {
        const int c = r < rows ? alignment_.partnerOfRow(r) : -1;
        if (c >= 0) {
            dataPaired[c] = true;
            ++paired;
            if (queryWords_[r].field != dataWords_[c].field) ++across;
        } else
            score *= (queryWords_[r].field == GivenName ? gnParms_ : snParms_)->missingStemFactor;
    }
    for (unsigned c = 0; c < nd; ++c) {
        if (c >= cols || !dataPaired[c])
            score *= (dataWords_[c].field == GivenName ? gnParms_ : snParms_)->missingStemFactor;
    }
    // Titles, affixes and qualifiers count as in the straight reading: a
    // pair told apart by them (JR against SR) is not brought together by
    // reading its words across the fields.
    gnScorer_.scoreTaqs(q, d, score);
    snScorer_.scoreTaqs(q, d, score);
    // One word read in the other field, every other pair where it stands
    // (a family word among the given names): the reading holds to the
    // fields but for that word, and its factor counts half.
    if (across == 1 && paired >= 3) score *= moved;
    if (regularized) score = std::min(score, std::min(gnParms_->regularizeScoreMax, snParms_->regularizeScoreMax));
    return score;
}

bool PnScorer::alignedReading(const PackedName& q, const PackedName& d, const PackedName& qReg, const PackedName& dReg,
                              bool hasReg, ScoreInfo& info, bool& usedReg, double target, unsigned failing,
                              const FailingPairs* pairs) {
    if (!alignable(q, d)) return false;
    usedReg = false;
    const double factor = alignedFactor();
    // The score before the factor that reaches the target.
    const double before = factor > 0.0 ? target / factor : 2.0;
    int unpaired = -1;
    double score = alignedWords(q, d, false, before, &unpaired, -1, failing, pairs && pairs->any ? pairs : nullptr);
    if (hasReg && !qReg.empty() && !dReg.empty()) {
        // The regularized forms are capped: below the cap they may still
        // score higher.
        const double cap = std::min(gnParms_->regularizeScoreMax, snParms_->regularizeScoreMax);
        if (score < cap) {
            // A pair of the plain forms known to fail fails in the
            // regularized forms where both its words stand there unchanged:
            // those of the word the plain forms left alone, which the
            // regularized ones read first.
            FailingPairs regPairs;
            if (pairs && pairs->any && unpaired >= 0)
                carryPairs(q, d, qReg, dReg, *pairs, wordCount(q) <= wordCount(d), static_cast<unsigned>(unpaired),
                           regPairs);
            const double reg = alignedWords(qReg, dReg, true, std::max(before, score), nullptr, unpaired, failing,
                                            regPairs.any ? &regPairs : nullptr);
            if (reg > score) {
                score = reg;
                usedReg = true;
            }
        }
    }
    score *= factor;
    info.nmScore = info.gnScore = info.snScore = score;
    return true;
}

void PnScorer::explainAligned(const PackedName& q, const PackedName& d, bool regularized, const ScoreInfo& info) {
    ScoreLog& log = *scoreLog_;
    log.disable();
    const double words = alignedWords(q, d, regularized, 0.0);
    log.enable();
    const unsigned nq = collectWords(q, queryWords_);
    const unsigned nd = collectWords(d, dataWords_);
    std::string pairs, unpaired;
    bool dataPaired[WordAlignment::MaxWords] = {};
    for (unsigned r = 0; r < nq; ++r) {
        const int c = r < alignment_.rows() ? alignment_.partnerOfRow(r) : -1;
        const std::string qText = q.tokenText(queryWords_[r].field, queryWords_[r].index);
        if (c < 0) {
            unpaired += (unpaired.empty() ? "" : " ") + qText;
            continue;
        }
        dataPaired[c] = true;
        pairs += (pairs.empty() ? "" : " ") + qText + "/" + d.tokenText(dataWords_[c].field, dataWords_[c].index);
    }
    for (unsigned c = 0; c < nd; ++c) {
        if (c < alignment_.cols() && dataPaired[c]) continue;
        unpaired += (unpaired.empty() ? "" : " ") + d.tokenText(dataWords_[c].field, dataWords_[c].index);
    }
    ScoreLog::Entry e(WhyAlignedWordsId);
    e.set(WhyPairs, pairs).set(WhyUnpaired, unpaired).set(WhyRegularized, regularized);
    e.set(WhyScore, words).set(WhyFactor, alignedFactor()).set(WhyScoreNm, info.nmScore);
    log.append(e);
}

}  // namespace questor
}  // namespace onomix
