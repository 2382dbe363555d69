#ifndef ONOMIX_ENGINE_NAMESCORER_H
#define ONOMIX_ENGINE_NAMESCORER_H

#include "engine/PackedName.h"
#include "runtime/export.h"

namespace onomix {
namespace questor {

class BitmapNameList;
class CompParms;
struct BitmapFieldSearch;
struct BitmapSearch;

// The result of every engine score, each from 0 to 1. An organisation score
// fills nmScore alone.
struct ScoreInfo {
    double nmScore = 0.0;  // whole name
    double gnScore = 0.0;  // given name
    double snScore = 0.0;  // surname
};

// Turns two packed names into a whole-name score and field scores. The list
// search runs nameMatch on every candidate; the comparer runs nameScore for a
// direct comparison and its explanation. A scorer is used by one thread at a
// time.
class ONOMIX_API NameScorer {
public:
    // Threshold-gated test: stops as soon as a field fails its threshold and
    // writes no explanation of its own. qReg and dReg are read only when
    // hasReg is true; useFactor marks an alternative parse, whose whole-name
    // score is multiplied by factor. usedReg tells whether a regularized
    // field score was kept.
    virtual bool nameMatch(const PackedName& q, const PackedName& d, const PackedName& qReg, const PackedName& dReg,
                           bool useFactor, double factor, bool hasReg, ScoreInfo& info, bool& usedReg) = 0;
    // The full score, explained in the score log while it is enabled.
    virtual ScoreInfo nameScore(const PackedName& q, const PackedName& d, const PackedName& qReg,
                                const PackedName& dReg, bool hasReg) = 0;
    virtual ~NameScorer();
};

// Culture of a field of a packed name; the byte 255 stands for -1, "not
// given".
ONOMIX_API Culture packedCulture(const PackedName& name, NameFieldType type);

// Prepares one field search of a candidate search from a parameter record:
// field type, threshold, one stem and the initial and compressed-key
// switches, with the query keys, the compressed key and the found records
// emptied, so that a search can be prepared again for every query.
ONOMIX_API void prepareFieldSearch(BitmapFieldSearch& field, const CompParms& parms);
// All four field searches of a person search; the regularized fields search
// with the parameters of their plain fields. The search's ids stay.
ONOMIX_API void preparePersonSearch(BitmapSearch& search, const CompParms& gn, const CompParms& sn);
// All four field searches of an organisation search from its one record
// (the index reads the first). The search's ids stay.
ONOMIX_API void prepareOrganisationSearch(BitmapSearch& search, const CompParms& on);

// Whether the index would retrieve d for q with the prepared search: d is
// filed alone in the emptied index and q searched. The scorers keep a
// private index for this, to explain a comparison.
bool retrievedAlone(BitmapNameList& index, BitmapSearch& search, const PackedName& q, const PackedName& d,
                    const PackedName& qReg, const PackedName& dReg, bool hasReg);

}  // namespace questor
}  // namespace onomix

#endif
