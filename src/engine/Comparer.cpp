#include "engine/Comparer.h"

#include <cstring>

#include "engine/EngineErrors.h"
#include "engine/PreprocessedName.h"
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

// Two records of the same bytes. A regularized form that is its name as
// written scores at most what the name does (the regularized cap is the only
// difference), so scoring it can change nothing.
bool sameRecord(const PackedName& a, const PackedName& b) {
    return a.size() == b.size() && std::memcmp(a.store(), b.store(), a.size()) == 0;
}

}  // namespace

Comparer::Comparer(QuestorImpl& engine)
    : gnParms_(0, 1), snParms_(0, 2), onParms_(0, 3), log_(), pnScorer_(engine, gnParms_, snParms_, log_),
      onScorer_(engine, onParms_, log_), parser_(engine) {
    log_.clear();
}

void Comparer::checkOriginal(const std::string& qGn, const std::string& qSn, const std::string& dGn,
                             const std::string& dSn, ScoreInfo& result) {
    if (fieldsPass(result)) pnScorer_.origScore(qGn, qSn, dGn, dSn, result);
}

bool Comparer::fieldsPass(const ScoreInfo& result) const {
    // Written as "at least" so that a NaN score fails.
    return result.gnScore >= gnParms_.threshold && result.snScore >= snParms_.threshold;
}

void makeNameForms(const Parser& parser, const Name& name, NameForms& forms) {
    forms.category = name.category;
    forms.gnCulture = name.gnCulture;
    forms.snCulture = name.snCulture;
    forms.scriptType = name.scriptType;
    forms.hasReg = false;
    parser.createPackedName(name, forms.packed, forms.regularized, forms.hasReg);
    forms.origGn.clear();
    forms.origSn.clear();
    if (name.scriptType == CHINESESCRIPT) {
        // As the blob of the name would hold them, so that two names and
        // their blobs score alike.
        forms.origGn = name.origGn;
        forms.origSn = name.origSn;
        PackedOrigName::cutToRecord(forms.origSn, forms.origGn);
    }
}

void reculturedForms(const NameForms& forms, Culture gnCulture, Culture snCulture, NameForms& out) {
    out.packed.packRecultured(forms.packed, gnCulture, snCulture);
    // Where the cultures have no rules the regularized form is not read
    // (see NameForms), so its store is left for the next one.
    if (forms.hasReg) out.regularized.packRecultured(forms.regularized, gnCulture, snCulture);
    out.hasReg = forms.hasReg;
    out.category = forms.category;
    out.gnCulture = gnCulture;
    out.snCulture = snCulture;
    out.scriptType = forms.scriptType;
    out.origGn = forms.origGn;
    out.origSn = forms.origSn;
}

void Comparer::makeForms(const Name& name, NameForms& forms) { makeNameForms(parser_, name, forms); }

ScoreInfo Comparer::score(const Name& query, const Name& data) {
    makeForms(query, q_);
    makeForms(data, d_);
    return score(q_, d_);
}

ScoreInfo Comparer::score(const NameForms& query, const NameForms& data) {
    const PackedName& q = query.packed;
    const PackedName& d = data.packed;
    // A name without a regularized form is scored against an empty one.
    const PackedName& qReg = query.hasReg ? query.regularized : noName_;
    const PackedName& dReg = data.hasReg ? data.regularized : noName_;

    if (isOrganisation(query.category) || isOrganisation(data.category)) {
        onScorer_.parmsOn(&onParms_);
        return onScorer_.nameScore(q, d, qReg, dReg, false);
    }
    pnScorer_.parmsGn(&gnParms_);
    pnScorer_.parmsSn(&snParms_);
    // Regularized forms that are the names as written score as the names do
    // (under the regularized cap): no need to score them, unless the
    // explanation is to tell each step.
    const bool useReg = query.hasReg && data.hasReg &&
                        (log_.enabled() || !(sameRecord(q, query.regularized) && sameRecord(d, data.regularized)));
    ScoreInfo result = pnScorer_.nameScore(q, d, qReg, dReg, useReg);
    if (query.scriptType == CHINESESCRIPT && data.scriptType == CHINESESCRIPT)
        checkOriginal(query.origGn, query.origSn, data.origGn, data.origSn, result);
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
    // As for two names: regularized forms that are the names as written
    // cannot score higher than they do.
    const bool useReg = qHasReg && dHasReg && (log_.enabled() || !(sameRecord(q, qReg) && sameRecord(d, dReg)));
    ScoreInfo result = pnScorer_.nameScore(q, d, qReg, dReg, useReg);
    // A blob keeps the original surname as its first part and the original
    // given name as its second, so the given name goes first here as well.
    // The texts are copied out of the records only where they are read.
    if (qHasOrig && dHasOrig && fieldsPass(result))
        checkOriginal(qOrig.second(), qOrig.first(), dOrig.second(), dOrig.first(), result);
    return result;
}

void Comparer::attachBlobs(const unsigned char* query, size_t queryLength, const unsigned char* data,
                           size_t dataLength) {
    PreprocessedName::attach(query, queryLength, blobQ_, blobQReg_, blobQHasReg_, blobQOrig_, blobQHasOrig_);
    PreprocessedName::attach(data, dataLength, blobD_, blobDReg_, blobDHasReg_, blobDOrig_, blobDHasOrig_);
    // A form the blob does not hold reads as none, never as the last blob's.
    if (!blobQHasReg_) blobQReg_.freeStore();
    if (!blobDHasReg_) blobDReg_.freeStore();
    if (!blobQHasOrig_ && !blobQOrig_.empty()) blobQOrig_ = PackedOrigName();
    if (!blobDHasOrig_ && !blobDOrig_.empty()) blobDOrig_ = PackedOrigName();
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
    makeForms(query, q_);
    makeForms(data, d_);
    return namesakes(q_, d_);
}

bool Comparer::namesakes(const NameForms& query, const NameForms& data) {
    if (isOrganisation(query.category) || isOrganisation(data.category)) return false;
    return pnScorer_.namesakesOnly(query.packed, data.packed);
}

void setParms(CompParms* gn, CompParms* sn, Culture gnCulture, Culture snCulture, Comparer& comparer) {
    const Culture gc = parmsCulture(gnCulture);
    const Culture sc = parmsCulture(snCulture);
    if (gn && sn) {
        // Nothing left to refuse: the caller's records are copied straight
        // in, without a record of each made first.
        comparer.gnParms() = *gn;
        comparer.snParms() = *sn;
        comparer.onParms() = *gn;
        return;
    }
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
