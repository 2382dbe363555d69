#ifndef ONOMIX_ENGINE_NAMEFORMS_H
#define ONOMIX_ENGINE_NAMEFORMS_H

// What a comparison reads of one name: its packed form, its regularized form
// (the spelling rules of its cultures applied) and, for a name of Chinese
// script, its original texts as a record holds them. Made once
// (Questor::nameForms), they can be scored against any number of other
// names without parsing or regularizing the name again; they are read only,
// so one set serves several threads at once.

#include <string>

#include "engine/NameInfo.h"
#include "engine/PackedName.h"

namespace onomix {
namespace questor {

struct NameForms {
    NameCategory category = 0;
    // The cultures the name was given (-1 when none was), which pick the
    // parameter records of a comparison that brings none.
    Culture gnCulture = 0;
    Culture snCulture = 0;
    ScriptType scriptType = 0;
    PackedName packed;
    // Meaningful only where hasReg is set.
    PackedName regularized;
    bool hasReg = false;
    // The original texts cut as a record holds them (PackedOrigName::
    // cutToRecord), for names of Chinese script only.
    std::string origGn, origSn;
};

}  // namespace questor
}  // namespace onomix

#endif
