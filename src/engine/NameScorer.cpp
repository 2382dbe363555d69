#include "engine/NameScorer.h"

#include "engine/CompParms.h"
#include "index/DigraphBitmapArray.h"

namespace onomix {
namespace questor {

NameScorer::~NameScorer() {}

Culture packedCulture(const PackedName& name, NameFieldType type) {
    const int c = static_cast<int>(name.fieldByte(type, PackedName::fieldCulture));
    return c == 255 ? -1 : c;
}

void prepareFieldSearch(BitmapFieldSearch& field, const CompParms& parms) {
    field.fieldType = parms.fieldType;
    field.threshold = parms.threshold;
    field.stems = 1;
    field.initialOnInitial = parms.initialOnInitialScore > 0;
    field.initialOnToken = parms.initialOnTokenScore > 0;
    field.doCompressedScore = parms.doCompressedScore;
}

}  // namespace questor
}  // namespace onomix
