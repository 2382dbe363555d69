#include "engine/PnScorer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "engine/BufString.h"
#include "engine/PnFields.h"
#include "engine/QuestorImpl.h"
#include "engine/ScoreLog.h"
#include "runtime/ustring.h"

namespace onomix {
namespace questor {

const double PnScorer::NonExactScriptFactor = 0.98;

namespace {

using namespace pnfields;

// The field's text as a view into the packed record.
BufString fieldView(const PackedName& name, NameFieldType type) {
    return BufString(name.text(name.fieldByte(type, PackedName::fieldTextBeg)),
                     name.text(name.fieldByte(type, PackedName::fieldTextEnd)));
}

std::string trimmed(const std::string& text) {
    ustring t(text);
    t.trim(" \t\r\n");
    return t;
}

}  // namespace

PnScorer::PnScorer(QuestorImpl& engine, CompParms& gn, CompParms& sn, ScoreLog& log)
    : engine_(&engine), gnParms_(&gn), snParms_(&sn), scoreLog_(&log), gnScorer_(GivenName, engine, gn, log),
      snScorer_(Surname, engine, sn, log), storageStats_(),
      bitmapList_(&engine.variants(), engine.compressedBitsig(), engine.compressedSingleToken(), storageStats_,
                  pnIndexKey, pnIndexId) {}

PnScorer::~PnScorer() {}

void PnScorer::parmsGn(CompParms*) {}
void PnScorer::parmsSn(CompParms*) {}
void PnScorer::parmsOn(CompParms*) {}

bool PnScorer::exactMatch(const PackedName& q, const PackedName& d) {
    if (!known(q, GivenName) || !known(q, Surname) || !known(d, GivenName) || !known(d, Surname)) return false;
    const BufString qSn = fieldView(q, Surname), dSn = fieldView(d, Surname);
    const BufString qGn = fieldView(q, GivenName), dGn = fieldView(d, GivenName);
    if (qSn != dSn || qGn != dGn) return false;
    return !FieldScorer::containsInitial(qSn) && !FieldScorer::containsInitial(qGn) &&
           !FieldScorer::containsInitial(dSn) && !FieldScorer::containsInitial(dGn);
}

bool PnScorer::hasKnownField(const PackedName& name) { return known(name, GivenName) || known(name, Surname); }

bool PnScorer::crossable(const PackedName& q, const PackedName& d) { return hasKnownField(q) && hasKnownField(d); }

double PnScorer::crossedBound() const {
    const double total = gnParms_->weight + snParms_->weight;
    if (total == 0.0) return 0.0;
    return (gnParms_->weight * gnParms_->crossFactor + snParms_->weight * snParms_->crossFactor) / total;
}

bool PnScorer::crossedCanMatch() const {
    const double threshold = std::min(gnParms_->nameThreshold, snParms_->nameThreshold);
    return !(crossedBound() < threshold);
}

void PnScorer::makeCrossed(const PackedName& q, const PackedName& qReg, bool hasReg) {
    // A list search scores one query against every candidate: the crossed
    // forms are made once for it. Compared byte for byte, as a caller may
    // hand in another query in the same buffer.
    const auto same = [](const CrossedFrom& from, const PackedName& p) {
        return from.size == p.size() && std::memcmp(from.bytes, p.store(), p.size()) == 0;
    };
    // Copied into storage of their own: a record never exceeds it.
    const auto keep = [](CrossedFrom& from, const PackedName& p) {
        from.size = std::min(p.size(), PackedName::MaxSize);
        std::memcpy(from.bytes, p.store(), from.size);
    };
    if (crossedQuery_.empty() || !same(crossedFrom_, q)) {
        crossedQuery_.packCrossed(q);
        keep(crossedFrom_, q);
    }
    if (hasReg && !qReg.empty() && (crossedReg_.empty() || !same(crossedRegFrom_, qReg))) {
        crossedReg_.packCrossed(qReg);
        keep(crossedRegFrom_, qReg);
    }
}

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
        if (single && tokens == 1 && record[PackedName::fieldNumStems] == 1 && entry[PackedName::tokenType] == 1)
            single[f] = static_cast<int>(n);
        for (unsigned t = 0; t < tokens; ++t, entry += PackedName::TokenEntrySize) {
            if (entry[PackedName::tokenType] == 1) out[n++] = {f, t};
        }
    };
    field(GivenName);
    field(Surname);
    return n;
}

}  // namespace

double PnScorer::keptPairScore(FieldScorer& scorer, const PackedName& q, NameFieldType qField, unsigned qi,
                               const PackedName& d, NameFieldType dField, unsigned di, double& weight) {
    // An explained score logs its pairs as they are scored.
    if (scoreLog_->enabled()) return scorer.wordScore(q, qField, qi, d, dField, di, weight);
    const auto word = [](const PackedName& name, NameFieldType field, unsigned index) {
        const unsigned char* token = name.token(field, index);
        const char* begin = name.text(token[PackedName::tokenTextBeg]);
        return WordPairMemo::Word{begin, static_cast<unsigned>(name.text(token[PackedName::tokenTextEnd]) - begin),
                                  token[PackedName::tokenHasVars], token[PackedName::tokenIsTerm]};
    };
    WordPairMemo::Key key;
    if (!WordPairMemo::makeKey(scorer.fieldType(), word(q, qField, qi), word(d, dField, di), key))
        return scorer.wordScore(q, qField, qi, d, dField, di, weight);
    double score = 0.0;
    if (wordPairs_.find(key, score, weight)) return score;
    score = scorer.wordScore(q, qField, qi, d, dField, di, weight);
    wordPairs_.keep(key, score, weight);
    return score;
}

double PnScorer::alignedWords(const PackedName& q, const PackedName& d, bool regularized, double target,
                              int* unpaired, int first, unsigned failing) {
    if (unpaired) *unpaired = -1;
    int qSingle[3], dSingle[3];
    // Where a field is said to fail, its single words are found as well.
    const unsigned nq = collectWords(q, queryWords_, failing != 0 ? qSingle : nullptr);
    const unsigned nd = collectWords(d, dataWords_, failing != 0 ? dSingle : nullptr);
    if (nq < 2 || nd < 2) return 0.0;
    // Every cell the pairing reads is scored below before it aligns: a
    // reading given up after its first word clears none.
    alignment_.resize(nq, nd);
    const unsigned rows = alignment_.rows(), cols = alignment_.cols();
    // The least mean of the pairs that can still reach the target, the
    // words the counts leave unpaired costing the least they can.
    const double factor = alignedFactor();
    // movedWordFactor() of the factor at hand.
    const double moved = factor > 0.0 ? (1.0 + factor) / 2.0 / factor : 1.0;
    double need = target / moved;
    const double missing = std::max(gnParms_->missingStemFactor, snParms_->missingStemFactor);
    for (unsigned n = nq > nd ? nq - nd : nd - nq; n > 0 && need > 0.0; --n)
        need = missing > 0.0 ? need / missing : 2.0;
    // The words of the shorter name are scored one by one against all of
    // the longer one's: each must find a partner that passes its gate, and
    // the best partners so far must leave the mean room to reach `need`.
    const bool queryShorter = rows <= cols;
    const unsigned outer = queryShorter ? rows : cols, inner = queryShorter ? cols : rows;
    // A field of one word on both sides whose straight score failed, where
    // that score bounds its pair's from above: the pair fails its gate, and
    // is scored only where the word finds a partner elsewhere (the pairing
    // reads every score). Such a field holds one word on each side, so a
    // word of the shorter name has one such pair at most: skipOuter[k] and
    // skipInner[k], the words' places on the shorter and the longer side.
    unsigned skips = 0, skipOuter[2], skipInner[2];
    if (failing != 0) {
        for (NameFieldType f : {GivenName, Surname}) {
            if (!(failing & (1u << f)) || qSingle[f] < 0 || dSingle[f] < 0) continue;
            // The field's matrix reads variants of other cultures as well,
            // which may score a pair under the measure of letters the word
            // pair takes.
            const CompParms& parms = *(f == GivenName ? gnParms_ : snParms_);
            if (parms.matchVariants && PackedName::hasVariants(q.token(f, 0)) &&
                PackedName::hasVariants(d.token(f, 0)))
                continue;
            const unsigned o = static_cast<unsigned>(queryShorter ? qSingle[f] : dSingle[f]);
            const unsigned i = static_cast<unsigned>(queryShorter ? dSingle[f] : qSingle[f]);
            if (o < outer && i < inner) {
                skipOuter[skips] = o;
                skipInner[skips] = i;
                ++skips;
            }
        }
    }
    // The place of the longer side's word whose pair with word o fails, -1
    // where none does.
    const auto skipOf = [&](unsigned o) {
        for (unsigned k = 0; k < skips; ++k)
            if (skipOuter[k] == o) return static_cast<int>(skipInner[k]);
        return -1;
    };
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
        const int skip = skips != 0 ? skipOf(o) : -1;
        for (unsigned i = 0; i < inner; ++i)
            if (static_cast<int>(i) != skip) scorePair(i);
        if (passes && skip >= 0) scorePair(static_cast<unsigned>(skip));
    };
    // Without a word to start from, the word of a pair known to fail: it
    // has the fewest pairs left to score.
    if (first < 0 && skips != 0) {
        first = static_cast<int>(skipOuter[0]);
        if (skips > 1 && skipOuter[1] < skipOuter[0]) first = static_cast<int>(skipOuter[1]);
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
                              bool hasReg, ScoreInfo& info, bool& usedReg, double target, unsigned failing) {
    if (!alignable(q, d)) return false;
    usedReg = false;
    const double factor = alignedFactor();
    // The score before the factor that reaches the target.
    const double before = factor > 0.0 ? target / factor : 2.0;
    int unpaired = -1;
    double score = alignedWords(q, d, false, before, &unpaired, -1, failing);
    if (hasReg && !qReg.empty() && !dReg.empty()) {
        // The regularized forms are capped: below the cap they may still
        // score higher.
        const double cap = std::min(gnParms_->regularizeScoreMax, snParms_->regularizeScoreMax);
        if (score < cap) {
            const double reg = alignedWords(qReg, dReg, true, std::max(before, score), nullptr, unpaired, failing);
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

bool PnScorer::readingFields(const PackedName& q, const PackedName& d, const PackedName& qReg, const PackedName& dReg,
                             bool hasReg, double gnFactor, double snFactor, ScoreInfo& info, bool& usedReg,
                             double threshold, double nameFactor) {
    if (exactMatch(q, d)) {
        info.gnScore = 1.0 * gnFactor;
        info.snScore = 1.0 * snFactor;
        return info.snScore >= snParms_->threshold && info.gnScore >= gnParms_->threshold;
    }
    if (contradicts(q, d))
        return contradictingReading(q, d, qReg, dReg, hasReg, gnFactor, snFactor, info, usedReg, threshold, nameFactor);
    // The surname first: a candidate that fails on it costs no given-name
    // score.
    info.snScore = bestFieldScore(snScorer_, q, d, qReg, dReg, hasReg, usedReg) * snFactor;
    if (info.snScore < snParms_->threshold) return false;
    // A reading whose given names could score no higher than 1 and still
    // leave the whole name under the threshold is not scored further.
    if (threshold > 0.0 && weightedName(gnFactor, info.snScore) * nameFactor < threshold) return false;
    info.gnScore = bestFieldScore(gnScorer_, q, d, qReg, dReg, hasReg, usedReg) * gnFactor;
    return !(info.gnScore < gnParms_->threshold);
}

bool PnScorer::contradictingReading(const PackedName& q, const PackedName& d, const PackedName& qReg,
                                    const PackedName& dReg, bool hasReg, double gnFactor, double snFactor,
                                    ScoreInfo& info, bool& usedReg, double threshold, double nameFactor) {
    contradicted_ = true;
    // Only a reading whose fields both reach their thresholds counts.
    if (!contradictionFields(q, d, qReg, dReg, hasReg, gnFactor, snFactor, info, usedReg, true, threshold, nameFactor))
        return false;
    return !(info.snScore < snParms_->threshold) && !(info.gnScore < gnParms_->threshold);
}

bool PnScorer::nameMatch(const PackedName& q, const PackedName& d, const PackedName& qReg, const PackedName& dReg,
                         bool useFactor, double factor, bool hasReg, ScoreInfo& info, bool& usedReg) {
    int kept = 0;
    if (!crossable(q, d))
        return personMatch(q, q, d, qReg, qReg, dReg, useFactor, factor, hasReg, Straight, info, usedReg, kept);
    makeCrossed(q, qReg, hasReg);
    return personMatch(q, crossedQuery_, d, qReg, hasReg && !qReg.empty() ? crossedReg_ : qReg, dReg, useFactor, factor,
                       hasReg, AllReadings, info, usedReg, kept);
}

bool PnScorer::personMatch(const PackedName& q, const PackedName& qCrossed, const PackedName& d, const PackedName& qReg,
                           const PackedName& qCrossedReg, const PackedName& dReg, bool useFactor, double factor,
                           bool hasReg, int readings, ScoreInfo& info, bool& usedReg, int& kept, bool bounded) {
    usedReg = false;
    kept = 0;
    bool matched = false;
    const double threshold = std::min(gnParms_->nameThreshold, snParms_->nameThreshold);
    // A bounded call lets a reading that cannot reach the threshold give up:
    // it would not be kept (a reading under the threshold makes no match)
    // and the readings after it are tried as they would be.
    const double readingThreshold = bounded ? threshold : 0.0;
    const double nameFactor = useFactor && factor != 1.0 ? factor : 1.0;
    // Whether a reading that counts read a word moved between the fields.
    bool moved = false;
    if (readings & Straight) {
        contradicted_ = false;
        // A caller's word that the names contradict stands in for asking
        // again, not for the exact match that readingFields checks first.
        matched = ((readings & StraightContradicts) && !exactMatch(q, d))
                      ? contradictingReading(q, d, qReg, dReg, hasReg, 1.0, 1.0, info, usedReg, readingThreshold,
                                             nameFactor)
                      : readingFields(q, d, qReg, dReg, hasReg, 1.0, 1.0, info, usedReg, readingThreshold, nameFactor);
        if (matched) {
            scoreFullName(q, d, info);
            if (useFactor && factor != 1.0) info.nmScore *= factor;
            kept = Straight;
            moved = contradicted_;
        }
    }
    if ((readings & Crossed) && crossable(q, d)) {
        // The crossed reading cannot beat a straight score of its bound.
        double bound = crossedBound();
        if (useFactor && factor != 1.0) bound *= factor;
        if (!matched || info.nmScore < bound) {
            ScoreInfo x;
            bool xReg = false;
            contradicted_ = false;
            const bool read = ((readings & CrossedContradicts) && !exactMatch(qCrossed, d))
                                  ? contradictingReading(qCrossed, d, qCrossedReg, dReg, hasReg, gnParms_->crossFactor,
                                                         snParms_->crossFactor, x, xReg, readingThreshold, nameFactor)
                                  : readingFields(qCrossed, d, qCrossedReg, dReg, hasReg, gnParms_->crossFactor,
                                                  snParms_->crossFactor, x, xReg, readingThreshold, nameFactor);
            if (read) {
                scoreFullName(qCrossed, d, x);
                if (useFactor && factor != 1.0) x.nmScore *= factor;
                if (!matched || x.nmScore > info.nmScore) {
                    info = x;
                    usedReg = xReg;
                    matched = true;
                    kept = Crossed;
                    moved = contradicted_;
                }
            }
        }
    }
    if ((readings & Aligned) && (!(matched && info.nmScore >= threshold) || moved)) {
        // Tried only where the other readings do not match, or where the one
        // that counts moved a word between the fields (which the aligned
        // reading may find paired where it stands: a family word read into
        // the given names), and only where its best score could reach the
        // threshold and the score kept.
        const double target = matched ? std::max(threshold, info.nmScore) : threshold;
        double bound = alignedReach(q, d, qReg, dReg, hasReg);
        if (useFactor && factor != 1.0) bound *= factor;
        if (!(bound < target) && alignable(q, d)) {
            ScoreInfo a;
            bool aReg = false;
            const double alt = useFactor && factor != 1.0 ? factor : 1.0;
            alignedReading(q, d, qReg, dReg, hasReg, a, aReg, alt > 0.0 ? target / alt : 2.0);
            if (useFactor && factor != 1.0) a.nmScore *= factor;
            // A pair no reading matches keeps what the others left in info;
            // namesakes keep what the spelled readings gave them.
            if (a.nmScore >= threshold && !(matched && !(a.nmScore > info.nmScore)) &&
                !namesakesOnly(aReg ? qReg : q, aReg ? dReg : d)) {
                info = a;
                usedReg = aReg;
                matched = true;
                kept = Aligned;
            }
        }
    }
    if (!matched) return false;
    return info.nmScore >= gnParms_->nameThreshold || info.nmScore >= snParms_->nameThreshold;
}

ScoreInfo PnScorer::nameScore(const PackedName& q, const PackedName& d, const PackedName& qReg, const PackedName& dReg,
                              bool hasReg) {
    ScoreInfo info;
    // Whether the score kept read a word moved between the fields.
    bool moved = false;
    unsigned straightFailing = 0;
    ScoreLog& log = *scoreLog_;
    if (log.enabled())
        log.log(WhyComparingNamesId, LogPair(WhyQuerySn, q.fieldText(Surname)),
                LogPair(WhyDataSn, d.fieldText(Surname)), LogPair(WhyQueryGn, q.fieldText(GivenName)),
                LogPair(WhyDataGn, d.fieldText(GivenName)));

    if (exactMatch(q, d)) {
        info.gnScore = 1.0;
        info.snScore = 1.0;
        if (log.enabled()) log.log(WhyExactMatchId, LogPair(WhyScore, 1.0));
    } else {
        if (log.enabled()) {
            if (hasReg)
                log.log(WhyRegNameId, LogPair(WhyQuerySn, qReg.fieldText(Surname)),
                        LogPair(WhyDataSn, dReg.fieldText(Surname)), LogPair(WhyQueryGn, qReg.fieldText(GivenName)),
                        LogPair(WhyDataGn, dReg.fieldText(GivenName)));
            log.log(WhyCulturesId, LogPair(WhyQuerySnCulture, packedCulture(q, Surname)),
                    LogPair(WhyDataSnCulture, packedCulture(d, Surname)),
                    LogPair(WhyQueryGnCulture, packedCulture(q, GivenName)),
                    LogPair(WhyDataGnCulture, packedCulture(d, GivenName)));
            const bool found = bitmapMatch(q, d, qReg, dReg, hasReg);
            log.log(WhyBitmapKeysId, LogPair(WhyMatch, found));
        }

        // A pair whose words contradict takes its fields from the reading
        // that moves them: the fields as they stand are scored only to be
        // explained.
        const bool contradicting = contradicts(q, d);
        if (!contradicting || log.enabled()) {
            info.snScore = snScorer_.fieldScore(q, d, false);
            info.gnScore = gnScorer_.fieldScore(q, d, false);
            if (hasReg) {
                // A field whose plain forms score at least the regularized
                // forms' cap keeps that score, as does one the regularized
                // forms leave as it was: its regularized forms are not scored.
                const auto regularized = [&](FieldScorer& scorer, double& score, const char* usedReg,
                                             const char* usedPlain) {
                    const double r =
                        scorer.regularizedMayExceed(score, q, d, qReg, dReg) ? scorer.fieldScore(qReg, dReg, true) : 0.0;
                    const bool better = r > score;
                    if (better) score = r;
                    if (log.enabled()) log.log(better ? usedReg : usedPlain, LogPair(WhyScore, score));
                };
                regularized(snScorer_, info.snScore, WhyUseRegSnId, WhyUseOrigSnId);
                regularized(gnScorer_, info.gnScore, WhyUseRegGnId, WhyUseOrigGnId);
            }
        }
        if (!contradicting) {
            // A field whose straight score, the regularized forms' included,
            // stays under its threshold (one under the regularized cap, which
            // lowers no score under it) tells the aligned reading that the
            // pair of its single words fails there too.
            const auto fails = [](double score, const CompParms& p) {
                return score < p.threshold && !(p.threshold > p.regularizeScoreMax);
            };
            if (fails(info.gnScore, *gnParms_)) straightFailing |= 1u << GivenName;
            if (fails(info.snScore, *snParms_)) straightFailing |= 1u << Surname;
        }
        if (contradicting) {
            // The fields as they stand are explained above; a word of each
            // name without a partner moves them (PnContradiction.cpp).
            bool reg = false;
            contradictionFields(q, d, qReg, dReg, hasReg, 1.0, 1.0, info, reg);
            moved = true;
        }
    }
    scoreFullName(q, d, info);
    if (crossable(q, d) && info.nmScore < crossedBound()) {
        // The crossed reading is scored without explaining its steps: only
        // when it wins does the explanation say what it scored.
        makeCrossed(q, qReg, hasReg);
        const bool logging = log.enabled();
        if (logging) log.disable();
        ScoreInfo x;
        bool xReg = false;
        contradicted_ = false;
        // It counts only where it scores above the straight reading: the
        // least whole-name score above that one is its threshold.
        const double beat = std::nextafter(info.nmScore, std::numeric_limits<double>::infinity());
        const bool matched = readingFields(crossedQuery_, d, hasReg && !qReg.empty() ? crossedReg_ : qReg, dReg, hasReg,
                                           gnParms_->crossFactor, snParms_->crossFactor, x, xReg, beat);
        if (matched) scoreFullName(crossedQuery_, d, x);
        if (logging) log.enable();
        if (matched && x.nmScore > info.nmScore) {
            info = x;
            moved = contradicted_;
            if (logging) {
                // Each pair as it was scored: the query's surname against the
                // data's given name, its given name against the surname.
                ScoreLog::Entry e(WhyCrossedFieldsId);
                e.set(WhyQuerySn, q.fieldText(Surname)).set(WhyDataGn, d.fieldText(GivenName));
                e.set(WhyQueryGn, q.fieldText(GivenName)).set(WhyDataSn, d.fieldText(Surname));
                e.set(WhyFactorGn, gnParms_->crossFactor).set(WhyFactorSn, snParms_->crossFactor);
                e.set(WhyScoreGn, x.gnScore).set(WhyScoreSn, x.snScore).set(WhyScoreNm, x.nmScore);
                log.append(e);
            }
        }
    }
    if ((moved || info.nmScore < std::min(gnParms_->nameThreshold, snParms_->nameThreshold)) && alignable(q, d) &&
        info.nmScore < alignedReach(q, d, qReg, dReg, hasReg)) {
        // As the crossed reading: explained only when it wins.
        const bool logging = log.enabled();
        if (logging) log.disable();
        ScoreInfo a;
        bool aReg = false;
        // Only a score above the one kept counts: a form that cannot reach
        // it may be given up early.
        alignedReading(q, d, qReg, dReg, hasReg, a, aReg, info.nmScore, straightFailing);
        if (logging) log.enable();
        if (a.nmScore > info.nmScore && !namesakesOnly(aReg ? qReg : q, aReg ? dReg : d)) {
            info = a;
            if (logging) explainAligned(aReg ? qReg : q, aReg ? dReg : d, aReg, info);
        }
    }
    if (log.enabled())
        log.log(WhyScoresId, LogPair(WhyScoreNm, info.nmScore), LogPair(WhyWeightGn, gnParms_->weight),
                LogPair(WhyScoreGn, info.gnScore), LogPair(WhyWeightSn, snParms_->weight),
                LogPair(WhyScoreSn, info.snScore));
    return info;
}

double PnScorer::weightedName(double gn, double sn) const {
    const double total = gnParms_->weight + snParms_->weight;
    return total == 0.0 ? 0.0 : (gnParms_->weight * gn + snParms_->weight * sn) / total;
}

void PnScorer::scoreFullName(const PackedName& q, const PackedName& d, ScoreInfo& info) {
    ScoreLog& log = *scoreLog_;
    if (fieldState(q, GivenName) == FIELD_NONE && fieldState(q, Surname) == FIELD_NONE &&
        fieldState(d, GivenName) == FIELD_NONE && fieldState(d, Surname) == FIELD_NONE) {
        info.nmScore = 1.0;
        if (log.enabled()) log.log(WhyBlankNamesId, LogPair(WhyScore, 1.0));
    } else if (!known(q, GivenName) && !known(d, Surname)) {
        info.nmScore = 0.0;
        if (log.enabled()) log.log(WhyUnknownGnSnId, LogPair(WhyScore, 0.0));
    } else if (!known(q, Surname) && !known(d, GivenName)) {
        info.nmScore = 0.0;
        if (log.enabled()) log.log(WhyUnknownSnGnId, LogPair(WhyScore, 0.0));
    } else {
        // Two fields that both weigh nothing make no name score, not a
        // division by zero.
        info.nmScore = weightedName(info.gnScore, info.snScore);
    }
}

bool PnScorer::origScore(const std::string& qGn, const std::string& qSn, const std::string& dGn, const std::string& dSn,
                         ScoreInfo& info) {
    ScoreLog& log = *scoreLog_;
    const std::string q = trimmed(qSn) + trimmed(qGn);
    const std::string d = trimmed(dSn) + trimmed(dGn);
    if (q.empty() && d.empty()) return true;
    if (q.size() != d.size()) {
        info.nmScore = 0.0;
        if (log.enabled()) log.log(WhyNonMatchHanScriptId, LogPair(WhyScoreNm, info.nmScore));
        return false;
    }
    if (q == d) {
        if (log.enabled()) log.log(WhyExactScriptMatchId, LogPair(WhyScoreNm, info.nmScore));
        return true;
    }
    bool oops = false;
    const double s = snScorer_.origFullnameScore(q, d, oops);
    if (info.nmScore == 1.0 && s == 1.0) {
        if (log.enabled()) log.log(WhyExactScriptMatchId, LogPair(WhyScoreNm, info.nmScore));
        return true;
    }
    if (s < snParms_->nameThreshold) {
        info.nmScore = s;
        if (log.enabled()) log.log(WhyNonMatchHanScriptId, LogPair(WhyScoreNm, info.nmScore));
        return false;
    }
    if (oops) {
        info.nmScore = s;
        if (log.enabled()) log.log(WhyOOPSScriptScoreId, LogPair(WhyScoreNm, info.nmScore));
        return true;
    }
    if (info.nmScore == 1.0 && s < 1.0) {
        info.nmScore = NonExactScriptFactor;
        if (log.enabled())
            log.log(WhyNonExactScriptId, LogPair(WhyFactor, NonExactScriptFactor), LogPair(WhyScoreNm, info.nmScore));
    }
    return true;
}

bool PnScorer::bitmapMatch(const PackedName& q, const PackedName& d, const PackedName& qReg, const PackedName& dReg,
                           bool hasReg) {
    BitmapSearch search;
    preparePersonSearch(search, *gnParms_, *snParms_);
    return retrievedAlone(bitmapList_, search, q, d, qReg, dReg, hasReg);
}

}  // namespace questor
}  // namespace onomix
