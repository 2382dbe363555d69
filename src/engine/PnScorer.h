#ifndef ONOMIX_ENGINE_PNSCORER_H
#define ONOMIX_ENGINE_PNSCORER_H

#include <string>

#include "engine/CompParms.h"
#include "engine/FieldScorer.h"
#include "engine/NameScorer.h"
#include "engine/PackedName.h"
#include "index/PnBitmapList.h"
#include "index/StorageStats.h"
#include "runtime/export.h"

namespace onomix {
namespace questor {

class QuestorImpl;
class ScoreLog;

// Scorer of two personal names: the given names and the surnames are scored
// by a field scorer each and combined into a weighted whole-name score.
// Names written in Chinese script can be confirmed or told apart by their
// original-script texts (origScore).
//
// Two readings of a pair are scored: the straight one (given name against
// given name, surname against surname) and the crossed one, the query's
// given name and surname exchanged (PackedName::packCrossed), so that its
// surname meets the other name's given name and its given name the other
// name's surname; a name with only one of the two fields meets both fields
// of the other that way. Each field score of the crossed reading is
// multiplied by the crossFactor of its record and must reach the field's
// threshold; the crossed reading counts only where its whole-name score
// beats the straight one, so a straight score that is at least as good is
// kept exactly. When either name has neither a given name nor a surname,
// only the straight reading is scored.
//
// The parameter records and the log belong to the creator and are read at
// every call; the engine context, the records and the log must outlive the
// scorer.
class ONOMIX_API PnScorer : public NameScorer {
public:
    // Factor applied to a perfect Latin score when the original-script texts
    // match only as variants of each other.
    static const double NonExactScriptFactor;

    PnScorer(QuestorImpl& engine, CompParms& gn, CompParms& sn, ScoreLog& log);
    ~PnScorer() override;
    PnScorer(const PnScorer&) = delete;
    PnScorer& operator=(const PnScorer&) = delete;

    bool nameMatch(const PackedName& q, const PackedName& d, const PackedName& qReg, const PackedName& dReg,
                   bool useFactor, double factor, bool hasReg, ScoreInfo& info, bool& usedReg) override;
    ScoreInfo nameScore(const PackedName& q, const PackedName& d, const PackedName& qReg, const PackedName& dReg,
                        bool hasReg) override;

    // The person scorer reads the creator's records directly, so there is
    // nothing to hand over.
    virtual void parmsGn(CompParms* parms);
    virtual void parmsSn(CompParms* parms);
    virtual void parmsOn(CompParms* parms);

    // Readings for personMatch: bits of Straight and Crossed.
    enum Reading { Straight = 1, Crossed = 2, BothReadings = 3 };

    // nameMatch with the crossed query (and its regularized form) made by
    // the caller, scoring only the readings asked for: the list search asks
    // for a reading only where its candidate index retrieved the entry for
    // it. `crossed` tells whether the reading kept is the crossed one.
    bool personMatch(const PackedName& q, const PackedName& qCrossed, const PackedName& d, const PackedName& qReg,
                     const PackedName& qCrossedReg, const PackedName& dReg, bool useFactor, double factor, bool hasReg,
                     int readings, ScoreInfo& info, bool& usedReg, bool& crossed);
    // Whether a crossed reading is scored for the pair: both names have a
    // given name or a surname that is known.
    static bool crossable(const PackedName& q, const PackedName& d);
    static bool hasKnownField(const PackedName& name);
    // Whether a crossed reading can reach a name threshold at all: the most
    // it scores (the weighted mean of the two crossFactors) is not below the
    // lower of the two. When it cannot, no entry is accepted or scored
    // higher for it, and the list search spares its lookup.
    bool crossedCanMatch() const;

    // Sets info.nmScore from info.gnScore and info.snScore.
    void scoreFullName(const PackedName& q, const PackedName& d, ScoreInfo& info);
    // Checks the whole-name score of two Chinese-script names against their
    // original-script texts (UTF-8) and may rewrite info.nmScore; false when
    // the texts rule the pair out. Never changes gnScore or snScore.
    bool origScore(const std::string& qGn, const std::string& qSn, const std::string& dGn, const std::string& dSn,
                   ScoreInfo& info);
    // Whether the list search's candidate index would retrieve d for q.
    bool bitmapMatch(const PackedName& q, const PackedName& d, const PackedName& qReg, const PackedName& dReg,
                     bool hasReg);

    // True when all four fields are known, the surnames and the given names
    // are equal byte for byte, and none of the texts holds an initial: the
    // field scores are then 1 without scoring.
    static bool exactMatch(const PackedName& q, const PackedName& d);

private:
    // Field scores of one reading, each times its factor, stopping at the
    // first that fails its threshold (false).
    bool readingFields(const PackedName& q, const PackedName& d, const PackedName& qReg, const PackedName& dReg,
                       bool hasReg, double gnFactor, double snFactor, ScoreInfo& info, bool& usedReg);
    // The most a crossed reading can score: the weighted mean of the two
    // factors.
    double crossedBound() const;
    // The crossed forms of q and qReg, made again only when q changed.
    void makeCrossed(const PackedName& q, const PackedName& qReg, bool hasReg);

    CompParms* gnParms_;
    CompParms* snParms_;
    ScoreLog* scoreLog_;
    FieldScorer gnScorer_;
    FieldScorer snScorer_;
    StorageStats storageStats_;
    PnBitmapList bitmapList_;
    // The query the crossed forms were made from, byte for byte.
    std::string crossedFrom_, crossedRegFrom_;
    PackedName crossedQuery_, crossedReg_;
};

}  // namespace questor
}  // namespace onomix

#endif
