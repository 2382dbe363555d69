#include "engine/DefaultParmsTable.h"

#include <string>

#include "engine/EngineErrors.h"
#include "runtime/pxexcept.h"

namespace onomix {
namespace questor {

namespace {

// The culture goes into the message, as the engine's own tables report it.
void checkCulture(Culture culture) {
    if (culture < 0 || culture >= DefaultParmsTable::Cultures) throw Exception(CultureRefused, std::to_string(culture));
}

}  // namespace

DefaultParmsTable::DefaultParmsTable() {
    // As the engine fills its own tables: the working records carry over
    // from culture to culture, so the unassigned cultures 21-40 repeat
    // culture 20.
    CompParms working[3];
    for (int c = 0; c < Cultures; ++c) {
        for (int f = 0; f < 3; ++f) {
            if (isValidCulture(c)) working[f].setHCDefaults(c, f + 1);
            records_[f][c] = working[f];
        }
    }
}

const CompParms& DefaultParmsTable::record(Culture culture, NameFieldType fieldType) const {
    if (fieldType < 1 || fieldType > 3) throw Exception(DefaultParmsFieldTypeRefused, "", fieldType);
    checkCulture(culture);
    return records_[fieldType - 1][culture];
}

void DefaultParmsTable::set(const CompParms& parms) {
    if (parms.fieldType < 1 || parms.fieldType > 3) return;
    checkCulture(parms.culture);
    CompParms& kept = records_[parms.fieldType - 1][parms.culture];
    kept = parms;
    kept.message.clear();
}

}  // namespace questor
}  // namespace onomix
