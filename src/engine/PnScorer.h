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
    CompParms* gnParms_;
    CompParms* snParms_;
    ScoreLog* scoreLog_;
    FieldScorer gnScorer_;
    FieldScorer snScorer_;
    StorageStats storageStats_;
    PnBitmapList bitmapList_;
};

}  // namespace questor
}  // namespace onomix

#endif
