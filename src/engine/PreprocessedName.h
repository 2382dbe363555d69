#ifndef ONOMIX_ENGINE_PREPROCESSEDNAME_H
#define ONOMIX_ENGINE_PREPROCESSEDNAME_H

// The preprocessed-name blob, version 1: a name packed once for repeated
// comparison. Callers keep these bytes and hand them back later (also from
// Java), so the layout is fixed by its version:
//   0            version, 1
//   1            category of the name
//   2            surname culture
//   3            given-name culture
//   4            L1, byte size of the packed name
//   5            the packed name (L1 bytes)
//   5 + L1       L2, byte size of the regularized packed name; 0 when none
//   6 + L1       the regularized packed name (L2 bytes)
//   6 + L1 + L2  1 when a packed original name follows, else 0
//   7 + L1 + L2  the packed original name (its own byte 2 plus 8 bytes)
// and nothing after it. Cultures are single bytes; -1 (not given) is 255.
//
// Lengths are single bytes and are never written wrapped. A packed name or
// regularized packed name longer than 255 bytes (possible for a person whose
// two fields are both long and have many tokens) is refused with QLMH081E:
// shortening it would change how the name scores, and a caller is better
// served by an error than by a blob that compares differently from the name.
// The original-script record always fits its length byte because it cuts
// long texts itself (at most 255 bytes in all, at character boundaries; see
// PackedOrigName). A blob can therefore hold less of a long original than the
// name had, and the engine compares originals as the record holds them on
// every path, so that a blob compares as its name does.
//
// Reading checks the whole blob before anything is attached: the version,
// the total length, L1, L2, the original-record flag and, inside each record,
// every position, span and token count. A blob that fails is refused with
// QLMH080E, so no read ever passes the end of the bytes given.

#include <cstddef>
#include <string>
#include <vector>

#include "engine/PackedName.h"
#include "engine/PackedOrigName.h"
#include "engine/qsMisc.h"
#include "runtime/export.h"

namespace onomix {
namespace questor {

class ONOMIX_API PreprocessedName : public std::vector<unsigned char> {
public:
    using std::vector<unsigned char>::vector;

    static int version() { return 1; }

    // The blob of an already packed name. `regularized` and `original` may be
    // null (or empty) when the name has no such form. Throws QLMH081E when a
    // packed name does not fit its length byte, QLMH080E for an empty packed
    // name or a culture or category that does not fit its byte.
    static PreprocessedName write(NameCategory category, Culture snCulture, Culture gnCulture, const PackedName& packed,
                                  const PackedName* regularized, const PackedOrigName* original);

    // Checks a blob and attaches the records to its bytes without copying
    // them; the records must not outlive the bytes. hasReg and hasOrig tell
    // whether the blob holds a regularized form and an original-script
    // record (the records stay unchanged when it does not). A blob that fails
    // the checks is refused with QLMH080E before any record is changed.
    static void attach(const unsigned char* bytes, size_t length, PackedName& packed, PackedName& regularized,
                       bool& hasReg, PackedOrigName& original, bool& hasOrig);
    static void attach(const PreprocessedName& blob, PackedName& packed, PackedName& regularized, bool& hasReg,
                       PackedOrigName& original, bool& hasOrig) {
        attach(blob.data(), blob.size(), packed, regularized, hasReg, original, hasOrig);
    }

    // Empty when the bytes are a well-formed blob, otherwise what is wrong.
    static std::string check(const unsigned char* bytes, size_t length);
};

}  // namespace questor
}  // namespace onomix

#endif
