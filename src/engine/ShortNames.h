#ifndef ONOMIX_ENGINE_SHORTNAMES_H
#define ONOMIX_ENGINE_SHORTNAMES_H

#include "runtime/export.h"

namespace onomix {
namespace questor {

// The short-names switch: true exactly when the environment variable
// ZYL_SHORT_NAMES holds "enable" (case-sensitive, nothing more or less).
// Read once per process, on first call, and the same value afterwards; safe
// to call from any number of threads at once.
ONOMIX_API bool shortNamesEnabled();

}  // namespace questor
}  // namespace onomix

#endif
