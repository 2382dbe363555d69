#ifndef ONOMIX_ENGINE_DEFAULTPARMSTABLE_H
#define ONOMIX_ENGINE_DEFAULTPARMSTABLE_H

#include "engine/CompParms.h"
#include "engine/qsMisc.h"
#include "runtime/export.h"

namespace onomix {
namespace questor {

// The default comparison parameters of one owner (a scoring service, or an
// embedded datalist): one record per field type (1 given name, 2 surname,
// 3 organisation name) and culture (0-60), laid out as the engine's own
// defaults and starting as their compiled-in values, so that cultures
// 21-40 repeat culture 20, its number included.
//
// Unlike the engine's process-wide tables, a table belongs to its owner:
// what one service's defaults file sets, no other service of the process
// sees, and nothing of it stays when the service goes. The owner fills its
// table while it starts up, before any call reads it; afterwards any number
// of threads read it without a lock.
class ONOMIX_API DefaultParmsTable {
public:
    static const int Cultures = 61;

    // The compiled-in values.
    DefaultParmsTable();

    // The record of the culture and field type; its message is empty.
    // QLMH014E (detail: the field type) for a field type other than 1-3,
    // QLMH015E (message: the culture) for a culture outside 0-60.
    const CompParms& record(Culture culture, NameFieldType fieldType) const;
    // Replaces the record of parms.culture in the table of parms.fieldType
    // with every field of parms but its message. A field type other than 1-3
    // changes nothing; a culture outside 0-60 throws QLMH015E.
    void set(const CompParms& parms);

private:
    CompParms records_[3][Cultures];
};

}  // namespace questor
}  // namespace onomix

#endif
