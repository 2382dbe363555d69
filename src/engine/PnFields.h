// The two fields of a person's name and the state of a field, as the files
// the person scorer is split into read them.
#ifndef ONOMIX_ENGINE_PNFIELDS_H
#define ONOMIX_ENGINE_PNFIELDS_H

#include "engine/NameInfo.h"
#include "engine/PackedName.h"

namespace onomix {
namespace questor {
namespace pnfields {

constexpr NameFieldType GivenName = 1;
constexpr NameFieldType Surname = 2;

inline int fieldState(const PackedName& name, NameFieldType type) {
    return name.fieldByte(type, PackedName::fieldState);
}

// Whether the field holds a text of its own.
inline bool known(const PackedName& name, NameFieldType type) { return fieldState(name, type) == FIELD_KNOWN; }

}  // namespace pnfields
}  // namespace questor
}  // namespace onomix

#endif
