#include "engine/OnScorer.h"

#include "engine/QuestorImpl.h"
#include "engine/ScoreLog.h"

namespace onomix {
namespace questor {

namespace {

const NameFieldType WholeName = 3;

}  // namespace

OnScorer::OnScorer(QuestorImpl& engine, CompParms& on, ScoreLog& log)
    : onParms_(&on), onScorer_(WholeName, engine, on, log), scoreLog_(&log), storageStats_(),
      bitmapList_(&engine.variants(), engine.compressedBitsig(), storageStats_, onIndexKey, onIndexId) {}

OnScorer::~OnScorer() {}

void OnScorer::parmsGn(CompParms*) {}
void OnScorer::parmsSn(CompParms*) {}

void OnScorer::parmsOn(CompParms* parms) {
    if (parms && parms != onParms_) *onParms_ = *parms;
}

bool OnScorer::nameMatch(const PackedName& q, const PackedName& d, const PackedName&, const PackedName&, bool, double,
                         bool, ScoreInfo& info, bool& usedReg) {
    info.nmScore = onScorer_.fieldScore(q, d, false);
    usedReg = true;
    return info.nmScore >= onParms_->nameThreshold;
}

ScoreInfo OnScorer::nameScore(const PackedName& q, const PackedName& d, const PackedName& qReg, const PackedName& dReg,
                              bool hasReg) {
    ScoreLog& log = *scoreLog_;
    if (log.enabled()) {
        log.log(WhyComparingOrgNamesId, LogPair(WhyQuery, q.fieldText(WholeName)),
                LogPair(WhyData, d.fieldText(WholeName)));
        const bool found = bitmapMatch(q, d, qReg, dReg, hasReg);
        log.log(WhyBitmapKeysId, LogPair(WhyMatch, found));
    }
    ScoreInfo info;
    info.nmScore = onScorer_.fieldScore(q, d, hasReg);
    if (log.enabled()) log.log(WhyScoreOrgId, LogPair(WhyScore, info.nmScore));
    return info;
}

bool OnScorer::bitmapMatch(const PackedName& q, const PackedName& d, const PackedName& qReg, const PackedName& dReg,
                           bool hasReg) {
    BitmapSearch search;
    prepareOrganisationSearch(search, *onParms_);
    return retrievedAlone(bitmapList_, search, q, d, qReg, dReg, hasReg);
}

}  // namespace questor
}  // namespace onomix
