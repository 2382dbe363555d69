// The rule by which the name corpus holds names out of every data file and
// lookup (tools/corpus/import.mjs): a romanized text whose 32-bit FNV-1a hash
// leaves remainder 1 of 10. The tests that check the data against it read
// it here.
#ifndef ONOMIX_TESTS_SUPPORT_HELD_OUT_H
#define ONOMIX_TESTS_SUPPORT_HELD_OUT_H

#include <string>

#include "runtime/fnv1a.h"

namespace heldout {

inline bool isHeldOut(const std::string& text) { return onomix::fnv1a(text) % 10 == 1; }

}  // namespace heldout

#endif
