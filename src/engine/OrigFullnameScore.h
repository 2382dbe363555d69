#ifndef ONOMIX_ENGINE_ORIGFULLNAMESCORE_H
#define ONOMIX_ENGINE_ORIGFULLNAMESCORE_H

// Character-level score of two full names written in Chinese script. Two
// names whose Latin forms match are confirmed or told apart by their
// characters: each query character is paired with a data character and the
// pair scored through the native-script variant groups.
//
// The names are compared character by character, a character being one code
// point: a character outside the basic plane (CJK Extension B and beyond) is
// one character and is looked up under its own escaped form, as its variant
// group stores it.

#include <string>
#include <vector>

#include "engine/qsMisc.h"
#include "runtime/export.h"

namespace onomix {
namespace questor {

class OrigVariants;

// Longest text whose characters are compared; later characters are ignored.
const int OrigScoreMaxChars = 50;
// Up to this many characters the other character orders are tried one by
// one in the order of nextMatrixPattern (at most 120 orders, a few
// microseconds); above it the question "is there any order in which every
// character has a partner" is answered by a bipartite matching, which gives
// the same answer without trying n! orders.
const int OrigScoreEnumerationMax = 5;

// Advances `pattern`, an arrangement of 0..n-1, to the next arrangement of a
// cyclic enumeration: from 0,1,2 the calls give 021, 120, 102, 201, 210 and
// then false. Starting from 0,1,...,n-1 every arrangement is visited exactly
// once. Returns false, leaving the pattern unchanged, after the last one, for
// n below 2, and for a vector that is not an arrangement of 0..n-1.
ONOMIX_API bool nextMatrixPattern(std::vector<int>& pattern);

// The escaped form (ustring::uhex) of every character of a UTF-8 text, one
// entry per code point. Bytes that are not UTF-8 become '?' characters, as
// the escaping does for whole words.
ONOMIX_API void escapeCharacters(const std::string& text, std::vector<std::string>& out);

// Native-script score of two UTF-8 full names under a culture:
// - every character paired in place with a non-zero score: the mean of the
//   pair scores, `oops` false;
// - otherwise, when some other order gives every character a partner with a
//   non-zero score: OrigVariants::DefaultOOPSFactor (0.86), `oops` true;
// - otherwise 0. An empty query, or texts with different numbers of
//   characters, score 0. Only the first OrigScoreMaxChars characters of
//   either text take part.
ONOMIX_API double origFullnameScore(const OrigVariants& variants, Culture culture, const std::string& q,
                                    const std::string& d, bool& oops);

}  // namespace questor
}  // namespace onomix

#endif
