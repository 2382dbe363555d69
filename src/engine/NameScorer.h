#ifndef ONOMIX_ENGINE_NAMESCORER_H
#define ONOMIX_ENGINE_NAMESCORER_H

#include "engine/PackedName.h"
#include "runtime/export.h"

namespace onomix {
namespace questor {

class CompParms;
struct BitmapFieldSearch;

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
Culture packedCulture(const PackedName& name, NameFieldType type);

// Prepares one field search of a scorer's diagnostic candidate search from a
// parameter record: field type, threshold, one stem and the initial and
// compressed-key switches; the key and result lists stay empty.
void prepareFieldSearch(BitmapFieldSearch& field, const CompParms& parms);

}  // namespace questor
}  // namespace onomix

#endif
