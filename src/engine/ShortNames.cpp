#include "engine/ShortNames.h"

#include <cstdlib>
#include <cstring>

namespace onomix {
namespace questor {

namespace {

bool readShortNames() {
    const char* value = std::getenv("ZYL_SHORT_NAMES");
    return value != nullptr && std::strcmp(value, "enable") == 0;
}

}  // namespace

bool shortNamesEnabled() {
    // A function-local static is initialised exactly once, and concurrent
    // first callers wait for that initialisation to finish.
    static const bool enabled = readShortNames();
    return enabled;
}

}  // namespace questor
}  // namespace onomix
