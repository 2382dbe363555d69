// Anchor of the shared object: the library's code lives in the static layers
// under src/<folder>/, which CMake links whole into libonomix.so.
#include "runtime/export.h"

extern "C" ONOMIX_API const char* onomix_build_id() { return "onomix"; }
