#include "engine/Comparer.h"

#include <cstring>

#include "engine/EngineErrors.h"
#include "engine/QuestorImpl.h"
#include "runtime/pxexcept.h"

namespace onomix {
namespace questor {

namespace {

// Culture of a parameter record: -1 (not given) takes the generic defaults.
Culture parmsCulture(Culture culture) {
    if (culture == -1) return 0;
    if (culture < 0 || culture > 60) throw Exception(CultureRefused, "", culture);
    return culture;
}

bool isOrganisation(NameCategory category) { return category == 2; }

}  // namespace

Comparer::Comparer(QuestorImpl& engine)
    : gnParms_(0, 1), snParms_(0, 2), onParms_(0, 3), log_(), pnScorer_(engine, gnParms_, snParms_, log_),
      onScorer_(engine, onParms_, log_), parser_(engine) {
    log_.clear();
}

void Comparer::checkOriginal(const std::string& qGn, const std::string& qSn, const std::string& dGn,
                             const std::string& dSn, ScoreInfo& result) {
    // Written as "at least" so that a NaN score fails.
    if (result.gnScore >= gnParms_.threshold && result.snScore >= snParms_.threshold)
        pnScorer_.origScore(qGn, qSn, dGn, dSn, result);
}

ScoreInfo Comparer::score(const Name& query, const Name& data) {
    PackedName& q = q_;
    PackedName& d = d_;
    bool qHasReg = false, dHasReg = false;
    parser_.createPackedName(query, q, qReg_, qHasReg);
    parser_.createPackedName(data, d, dReg_, dHasReg);
    // A name without a regularized form is scored against an empty one, not
    // against what the last call left in the kept record.
    const PackedName& qReg = qHasReg ? qReg_ : noName_;
    const PackedName& dReg = dHasReg ? dReg_ : noName_;

    if (isOrganisation(query.category) || isOrganisation(data.category)) {
        onScorer_.parmsOn(&onParms_);
        return onScorer_.nameScore(q, d, qReg, dReg, false);
    }
    pnScorer_.parmsGn(&gnParms_);
    pnScorer_.parmsSn(&snParms_);
    // Regularized forms that are the names as written score as the names do
    // (under the regularized cap): no need to score them, unless the
    // explanation is to tell each step.
    const auto same = [](const PackedName& a, const PackedName& b) {
        return a.size() == b.size() && std::memcmp(a.store(), b.store(), a.size()) == 0;
    };
    const bool useReg = qHasReg && dHasReg && (log_.enabled() || !(same(q, qReg_) && same(d, dReg_)));
    ScoreInfo result = pnScorer_.nameScore(q, d, qReg, dReg, useReg);
    if (query.scriptType == CHINESESCRIPT && data.scriptType == CHINESESCRIPT) {
        // As the blobs of the two names would hold them, so that two names
        // and their blobs score alike.
        std::string qGn = query.origGn, qSn = query.origSn, dGn = data.origGn, dSn = data.origSn;
        PackedOrigName::cutToRecord(qSn, qGn);
        PackedOrigName::cutToRecord(dSn, dGn);
        checkOriginal(qGn, qSn, dGn, dSn, result);
    }
    return result;
}

ScoreInfo Comparer::score(const PackedName& q, const PackedName& qReg, const PackedOrigName& qOrig, const PackedName& d,
                          const PackedName& dReg, const PackedOrigName& dOrig, bool qHasReg, bool qHasOrig,
                          bool dHasReg, bool dHasOrig) {
    if (isOrganisation(q.nameCategory()) || isOrganisation(d.nameCategory())) {
        onScorer_.parmsOn(&onParms_);
        return onScorer_.nameScore(q, d, qReg, dReg, false);
    }
    pnScorer_.parmsGn(&gnParms_);
    pnScorer_.parmsSn(&snParms_);
    ScoreInfo result = pnScorer_.nameScore(q, d, qReg, dReg, qHasReg && dHasReg);
    // A blob keeps the original surname as its first part and the original
    // given name as its second, so the given name goes first here as well.
    if (qHasOrig && dHasOrig) checkOriginal(qOrig.second(), qOrig.first(), dOrig.second(), dOrig.first(), result);
    return result;
}

bool Comparer::match(const Name& query, const Name& data, ScoreInfo* info) {
    const ScoreInfo s = score(query, data);
    if (info) *info = s;
    if (isOrganisation(query.category) || isOrganisation(data.category)) return s.nmScore >= onParms_.nameThreshold;
    if (!(s.gnScore >= gnParms_.threshold && s.snScore >= snParms_.threshold)) return false;
    if (query.scriptType == CHINESESCRIPT && data.scriptType == CHINESESCRIPT && s.nmScore < snParms_.nameThreshold)
        return false;
    return s.nmScore >= gnParms_.nameThreshold || s.nmScore >= snParms_.nameThreshold;
}

bool Comparer::namesakes(const Name& query, const Name& data) {
    if (isOrganisation(query.category) || isOrganisation(data.category)) return false;
    bool qHasReg = false, dHasReg = false;
    parser_.createPackedName(query, q_, qReg_, qHasReg);
    parser_.createPackedName(data, d_, dReg_, dHasReg);
    return pnScorer_.namesakesOnly(q_, d_);
}

void setParms(CompParms* gn, CompParms* sn, Culture gnCulture, Culture snCulture, Comparer& comparer) {
    const Culture gc = parmsCulture(gnCulture);
    const Culture sc = parmsCulture(snCulture);
    // Built in full before any record of the comparer changes, so a refusal
    // leaves the comparer as it was.
    CompParms gnRecord = gn ? *gn : CompParms(gc, 1);
    CompParms onRecord = gn ? *gn : CompParms(0, 3);
    CompParms snRecord = sn ? *sn : CompParms(sc, 2);
    comparer.gnParms() = gnRecord;
    comparer.snParms() = snRecord;
    comparer.onParms() = onRecord;
}

}  // namespace questor
}  // namespace onomix
