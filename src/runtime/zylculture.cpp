/*
 * Holds the table of built-in culture names and converts between culture numbers and those names,
 * and checks every CultureSet as it is built. Name lookup folds ASCII case only. cultureConfigName
 * and displayName read the same table and differ only for culture 0, which configuration files
 * spell Generic.
 */
#include "runtime/zylculture.h"

#include "runtime/pxexcept.h"
#include "runtime/ustring.h"

namespace onomix {

// Throwing here means no CultureSet with a bit outside VALID ever exists: bit 21 (culture 21) or
// any negative value (bit 63 set) is rejected, while 0 is accepted as the empty set.
CultureSet::CultureSet(int64_t bits) : bits_(bits) {
    if (!isValid(bits)) throw PxException(PX_INVALID_PARAMETER, "invalid culture set");
}

namespace info {

const char* const Culture::invalid = "Invalid";
const char* const Culture::generic = "Generic";

// The index is the culture number, so the entries must stay in this order and number exactly
// COUNT; the unassigned slots hold the same text as invalid.
const char* const Culture::cultureNames[Culture::COUNT] = {
    "Ambiguous",
    "Anglo",
    "Arabic",
    "Chinese",
    "Hispanic",
    "Korean",
    "Russian",
    "French",
    "German",
    "Thai",
    "Indonesian",
    "Yoruban",
    "Farsi",
    "Pakistani",
    "Indian",
    "Japanese",
    "Afghani",
    "Vietnamese",
    "SouthwestAsian",
    "European",
    "Han",
    // 21 to 40: not assigned
    "Invalid",
    "Invalid",
    "Invalid",
    "Invalid",
    "Invalid",
    "Invalid",
    "Invalid",
    "Invalid",
    "Invalid",
    "Invalid",
    "Invalid",
    "Invalid",
    "Invalid",
    "Invalid",
    "Invalid",
    "Invalid",
    "Invalid",
    "Invalid",
    "Invalid",
    "Invalid",
    "Custom1",
    "Custom2",
    "Custom3",
    "Custom4",
    "Custom5",
    "Custom6",
    "Custom7",
    "Custom8",
    "Custom9",
    "Custom10",
    "Custom11",
    "Custom12",
    "Custom13",
    "Custom14",
    "Custom15",
    "Custom16",
    "Custom17",
    "Custom18",
    "Custom19",
    "Custom20",
};

onomix::Culture Culture::cultureFromName(const std::string& name) {
    // Checked before the table, which has no Generic entry.
    if (equalsAsciiNocase(name, generic)) return 0;
    for (int c = 0; c < COUNT; ++c)
        if (equalsAsciiNocase(name, cultureNames[c])) return c;
    return -1;
}

const char* Culture::cultureConfigName(onomix::Culture culture) {
    if (culture == 0) return generic;
    if (culture > 0 && culture < COUNT) return cultureNames[culture];
    return invalid;
}

const char* Culture::displayName(onomix::Culture culture) {
    if (culture >= 0 && culture < COUNT) return cultureNames[culture];
    return invalid;
}

}  // namespace info
}  // namespace onomix
