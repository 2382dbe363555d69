/*
 * Holds the helpers the scorers share: reading a field's culture from its packed bytes, resetting
 * the field searches of a candidate search from parameter records, and testing whether a candidate
 * search would find one given name. The prepare functions must run before retrievedAlone, which
 * searches with whatever the search holds.
 */
#include "engine/NameScorer.h"

#include "engine/CompParms.h"
#include "index/BitmapNameList.h"
#include "index/DigraphBitmapArray.h"

namespace onomix {
namespace questor {

NameScorer::~NameScorer() {}

Culture packedCulture(const PackedName& name, NameFieldType type) {
    const int c = static_cast<int>(name.fieldByte(type, PackedName::fieldCulture));
    // A byte cannot hold -1, so 255 stands for it: a stored 255 reads back as -1 and 7 as 7.
    return c == 255 ? -1 : c;
}

void prepareFieldSearch(BitmapFieldSearch& field, const CompParms& parms) {
    field.fieldType = parms.fieldType;
    field.queryKeys.clear();
    field.ids.clear();
    field.idInfos.clear();
    field.compressedKey = BitmapQueryKey();
    // Aligned state is zeroed too, so nothing from the previous query's search carries over.
    field.alignedThreshold = field.alignedSecondThreshold = 0.0;
    field.alignedFirstWord = 0;
    field.alignedHits.clear();
    field.threshold = parms.threshold;
    field.stems = 1;
    // A zero initial score switches initial matching off rather than scoring initials at zero.
    field.initialOnInitial = parms.initialOnInitialScore > 0;
    field.initialOnToken = parms.initialOnTokenScore > 0;
    field.doCompressedScore = parms.doCompressedScore;
}

void preparePersonSearch(BitmapSearch& search, const CompParms& gn, const CompParms& sn) {
    prepareFieldSearch(search.fields[BitmapSearch::GivenName], gn);
    prepareFieldSearch(search.fields[BitmapSearch::Surname], sn);
    prepareFieldSearch(search.fields[BitmapSearch::RegGivenName], gn);
    prepareFieldSearch(search.fields[BitmapSearch::RegSurname], sn);
}

void prepareOrganisationSearch(BitmapSearch& search, const CompParms& on) {
    // Every field, regularized ones included, takes the same record.
    for (BitmapFieldSearch& field : search.fields) prepareFieldSearch(field, on);
}

bool retrievedAlone(BitmapNameList& index, BitmapSearch& search, const PackedName& q, const PackedName& d,
                    const PackedName& qReg, const PackedName& dReg, bool hasReg) {
    // Emptying first leaves d as the index's only record, so any id found means d itself was
    // retrieved; whatever the index held before is lost.
    index.clear();
    index.add(d, dReg, hasReg, 0);
    index.search(q, qReg, hasReg, search);
    return !search.ids.empty();
}

}  // namespace questor
}  // namespace onomix
