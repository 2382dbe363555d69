#include "engine/PnScorer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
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

// The least double above a score: the library's nextafter costs a call
// for what one more in its bits does to a positive finite number.
double nextAbove(double x) {
    if (x == 0.0) return std::numeric_limits<double>::denorm_min();
    if (!(x > 0.0) || !(x < std::numeric_limits<double>::infinity()))
        return std::nextafter(x, std::numeric_limits<double>::infinity());
    std::uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    ++bits;
    std::memcpy(&x, &bits, sizeof x);
    return x;
}

// A field score (before any factor of its reading) that tells the aligned
// reading its pair of single words fails its gate: under the threshold,
// which the regularized cap does not exceed (a capped score stays under a
// threshold only where the score it capped did).
bool fieldFails(double score, const CompParms& parms) {
    return score < parms.threshold && !(parms.threshold > parms.regularizeScoreMax);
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
    // Asked of every pair and of its crossed reading, most of which differ
    // in a field's length: the records are read once and the lengths
    // compared before the texts.
    const unsigned char* qGn = q.field(GivenName);
    const unsigned char* qSn = q.field(Surname);
    const unsigned char* dGn = d.field(GivenName);
    const unsigned char* dSn = d.field(Surname);
    if (qGn[PackedName::fieldState] != FIELD_KNOWN || qSn[PackedName::fieldState] != FIELD_KNOWN ||
        dGn[PackedName::fieldState] != FIELD_KNOWN || dSn[PackedName::fieldState] != FIELD_KNOWN)
        return false;
    const auto length = [](const unsigned char* f) {
        return static_cast<int>(f[PackedName::fieldTextEnd]) - static_cast<int>(f[PackedName::fieldTextBeg]);
    };
    if (length(qSn) != length(dSn) || length(qGn) != length(dGn)) return false;
    const BufString qSnText = fieldView(q, Surname), dSnText = fieldView(d, Surname);
    const BufString qGnText = fieldView(q, GivenName), dGnText = fieldView(d, GivenName);
    if (qSnText != dSnText || qGnText != dGnText) return false;
    return !FieldScorer::containsInitial(qSnText) && !FieldScorer::containsInitial(qGnText) &&
           !FieldScorer::containsInitial(dSnText) && !FieldScorer::containsInitial(dGnText);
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

bool PnScorer::readingFields(const PackedName& q, const PackedName& d, const PackedName& qReg, const PackedName& dReg,
                             bool hasReg, double gnFactor, double snFactor, ScoreInfo& info, bool& usedReg,
                             double threshold, double nameFactor, unsigned* failing) {
    if (exactMatch(q, d)) {
        info.gnScore = 1.0 * gnFactor;
        info.snScore = 1.0 * snFactor;
        return info.snScore >= snParms_->threshold && info.gnScore >= gnParms_->threshold;
    }
    if (contradicts(q, d))
        return contradictingReading(q, d, qReg, dReg, hasReg, gnFactor, snFactor, info, usedReg, threshold, nameFactor);
    // The surname first: a candidate that fails on it costs no given-name
    // score.
    const std::uint64_t snOther = snScorer_.otherCultureReads();
    const double sn = bestFieldScore(snScorer_, q, d, qReg, dReg, hasReg, usedReg);
    if (failing && fieldFails(sn, *snParms_))
        *failing |= failingStraight(snScorer_.otherCultureReads() == snOther) << Surname;
    info.snScore = sn * snFactor;
    if (info.snScore < snParms_->threshold) return false;
    // A reading whose given names could score no higher than 1 and still
    // leave the whole name under the threshold is not scored further.
    if (threshold > 0.0 && weightedName(gnFactor, info.snScore) * nameFactor < threshold) return false;
    const std::uint64_t gnOther = gnScorer_.otherCultureReads();
    const double gn = bestFieldScore(gnScorer_, q, d, qReg, dReg, hasReg, usedReg);
    if (failing && fieldFails(gn, *gnParms_))
        *failing |= failingStraight(gnScorer_.otherCultureReads() == gnOther) << GivenName;
    info.gnScore = gn * gnFactor;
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

namespace {

// Whether q read crossed (its fields exchanged) may contradict d: more
// stems than d in one field and fewer in the other. Where it cannot, the
// crossed reading moves no word and mostly ends on its first field.
bool crossedMayMoveWords(const PackedName& q, const PackedName& d) {
    const auto stems = [](const PackedName& name, NameFieldType f) {
        return static_cast<int>(name.fieldByte(f, PackedName::fieldNumStems));
    };
    return PnScorer::aheadInDifferentFields(stems(q, Surname) - stems(d, GivenName),
                                            stems(q, GivenName) - stems(d, Surname));
}

}  // namespace

// Kept inline: nameScore reads it in two places, one of them on every pair.
[[gnu::always_inline]] inline bool PnScorer::crossedReading(const PackedName& q, const PackedName& d,
                                                            const PackedName& qReg, const PackedName& dReg, bool hasReg,
                                                            double beat, ScoreInfo& x, unsigned& failing, bool& moved,
                                                            bool record) {
    makeCrossed(q, qReg, hasReg);
    if (record) recordPairs(crossedQuery_, true, q, d);
    bool xReg = false;
    contradicted_ = false;
    unsigned crossedFailing = 0;
    const bool matched =
        readingFields(crossedQuery_, d, hasReg && !qReg.empty() ? crossedReg_ : qReg, dReg, hasReg,
                      gnParms_->crossFactor, snParms_->crossFactor, x, xReg, beat, 1.0, &crossedFailing);
    // The crossed reading's field f met the query's other field.
    failing |= crossedFailing * FailingCrossed;
    recorder_.pairs = nullptr;
    if (matched) scoreFullName(crossedQuery_, d, x);
    moved = contradicted_;
    return matched;
}

ScoreInfo PnScorer::nameScore(const PackedName& q, const PackedName& d, const PackedName& qReg, const PackedName& dReg,
                              bool hasReg) {
    ScoreInfo info;
    // Whether the score kept read a word moved between the fields.
    bool moved = false;
    // The pairs of single words the straight and crossed readings found to
    // fail their gates (alignedWords).
    unsigned failing = 0;
    // Whether the crossed reading was read before the straight one (which
    // then settled the two).
    bool crossedFirst = false;
    // And the pairs of words the contradictions below found to fail
    // (recorded only where no step is explained).
    failingPairs_.any = false;
    recorder_.pairs = nullptr;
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
        const std::uint64_t gnOther = gnScorer_.otherCultureReads(), snOther = snScorer_.otherCultureReads();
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
            if (fieldFails(info.gnScore, *gnParms_))
                failing |= failingStraight(gnScorer_.otherCultureReads() == gnOther) << GivenName;
            if (fieldFails(info.snScore, *snParms_))
                failing |= failingStraight(snScorer_.otherCultureReads() == snOther) << Surname;
        }
        if (contradicting) {
            // The fields as they stand are explained above; a word of each
            // name without a partner moves them (PnContradiction.cpp).
            // Moving words on both sides costs the most of any reading: where
            // the crossed reading moves none (names written in the other
            // order mostly), a quiet compare reads it first, and where it
            // matches, the straight reading is read only as far as it may
            // still reach the crossed score (it counts where it scores as
            // much or more). The scores are those of the other order.
            bool reg = false;
            moved = true;
            if (!log.enabled() && crossable(q, d) && !crossedMayMoveWords(q, d)) {
                crossedFirst = true;
                ScoreInfo x;
                bool xMoved = false;
                const bool xMatched =
                    crossedReading(q, d, qReg, dReg, hasReg, nextAbove(0.0), x, failing, xMoved, true);
                recordPairs(q, false, q, d);
                // (The crossed reading is tried only where the straight one
                // stays under its bound, which its own score never exceeds.)
                const bool bounds = xMatched && !(x.nmScore > crossedBound());
                if (!contradictionFields(q, d, qReg, dReg, hasReg, 1.0, 1.0, info, reg, false,
                                         bounds ? x.nmScore : 0.0)) {
                    // The straight reading stays under the crossed one.
                    info = x;
                    moved = xMoved;
                } else {
                    scoreFullName(q, d, info);
                    if (xMatched && info.nmScore < crossedBound() && x.nmScore > info.nmScore) {
                        info = x;
                        moved = xMoved;
                    }
                }
            } else {
                if (!log.enabled()) recordPairs(q, false, q, d);
                contradictionFields(q, d, qReg, dReg, hasReg, 1.0, 1.0, info, reg);
            }
            recorder_.pairs = nullptr;
        }
    }
    if (!crossedFirst) scoreFullName(q, d, info);
    if (!crossedFirst && crossable(q, d) && info.nmScore < crossedBound()) {
        // The crossed reading is scored without explaining its steps: only
        // when it wins does the explanation say what it scored.
        const bool logging = log.enabled();
        if (logging) log.disable();
        ScoreInfo x;
        bool xMoved = false;
        // It counts only where it scores above the straight reading: the
        // least whole-name score above that one is its threshold.
        const bool matched =
            crossedReading(q, d, qReg, dReg, hasReg, nextAbove(info.nmScore), x, failing, xMoved, !logging);
        if (logging) log.enable();
        if (matched && x.nmScore > info.nmScore) {
            info = x;
            moved = xMoved;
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
    // An explained compare tells its aligned reading nothing of the pairs
    // known to fail: it scores them all, where a quiet compare must come to
    // the same scores. An aligned reading whose forms both leave a word
    // without a pair that can pass scores 0, which beats no score.
    if (log.enabled()) failing = 0;
    if ((moved || info.nmScore < std::min(gnParms_->nameThreshold, snParms_->nameThreshold)) &&
        !(failing != 0 && alignedGivesUp(q, d, failing) &&
          (!hasReg || qReg.empty() || dReg.empty() || alignedGivesUp(qReg, dReg, failing))) &&
        alignable(q, d) && info.nmScore < alignedReach(q, d, qReg, dReg, hasReg)) {
        // As the crossed reading: explained only when it wins.
        const bool logging = log.enabled();
        if (logging) log.disable();
        ScoreInfo a;
        bool aReg = false;
        // Only a score above the one kept counts: a form that cannot reach
        // it may be given up early.
        alignedReading(q, d, qReg, dReg, hasReg, a, aReg, info.nmScore, failing,
                       failingPairs_.any ? &failingPairs_ : nullptr);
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
