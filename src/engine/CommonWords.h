#ifndef ONOMIX_ENGINE_COMMONWORDS_H
#define ONOMIX_ENGINE_COMMONWORDS_H

#include <cstddef>

#include "runtime/export.h"

namespace onomix {
namespace questor {

// Whether a text in capitals (letters A to Z only) is a common English word
// of a general dictionary (WordNet 3.0; words it also writes as
// abbreviations, AIDS or CAD, are none): such a word of a name is read as
// a word, never as an abbreviation of other words.
ONOMIX_API bool commonWord(const char* text, size_t length);

}  // namespace questor
}  // namespace onomix

#endif
