#ifndef ONOMIX_ENGINE_ENGINEERRORS_H
#define ONOMIX_ENGINE_ENGINEERRORS_H

// Every message identifier the comparison engine raises (component letter H),
// with the level it is raised at and what it means. Raise them by name:
//
//   throw Exception(CultureRefused, line);
//
// The candidate index shares the letter and keeps its own identifiers in
// index/IndexErrors.h. One number may stand for related faults found at
// different places; where the level differs, each level has a name of its own.
//
// Tables that refuse a single entry keep the identifier as their last error
// (false from add, the text from the facade's error accessors) and raise it
// when a loader's line is refused.

#include "runtime/pxexcept.h"

namespace onomix {
namespace questor {

// QLMH000E: what a table's error text reads before it refused anything.
constexpr MessageId NoTableError{'H', 0, 2};

// ----------------------------------------------------------------- files
// QLMH002E: a reference, variant, term or native-script file cannot be
// opened or read. Message: the path.
constexpr MessageId FileUnreadable{'H', 2, 1};
// QLMH002E at level 0: a regularization rules file cannot be opened.
// Message: the path.
constexpr MessageId RuleFileUnreadable{'H', 2, 0};
// QLMH003E: a reference file whose "[version]" section holds no version line
// (a section header stands where it should be). Message: the path and the
// header found.
constexpr MessageId RefFileNoVersionLine{'H', 3, 1};

// ----------------------------------------------------------------- values
// QLMH012E: a factor, weight or score outside 0 to 1 (also not a number).
// Message: the file line; empty for a refused single entry; the parameter
// name in a parameter record's validation text.
constexpr MessageId ValueOutOfRange{'H', 12, 2};
// QLMH014E: a parameter record for a field type other than 1 to 3 (built or
// reset from the defaults). Detail: the field type.
constexpr MessageId ParmsFieldTypeRefused{'H', 14, 1};
// QLMH014E at level 2: a copy of a default record asked for a field type
// other than 1 to 3. Detail: the field type.
constexpr MessageId DefaultParmsFieldTypeRefused{'H', 14, 2};
// QLMH015E: a culture outside 0-20 and 41-60, or a culture field of a file
// line that does not read as one. Message: the line or the entry; for single
// values an empty message (or the number as text) with the culture as
// detail.
constexpr MessageId CultureRefused{'H', 15, 2};
// QLMH016E: a TAQ type field that is not one of 0, 3-7, 9-12. Message: the
// line.
constexpr MessageId TaqTypeRefused{'H', 16, 2};
// QLMH020E: a TAQ factor kind other than 1 (differ) or 2 (unpaired).
// Message: the line.
constexpr MessageId TaqFactorKindRefused{'H', 20, 2};
// QLMH021E: a title, affix or qualifier that cleans to nothing. Message: ","
// and the culture.
constexpr MessageId TaqBlank{'H', 21, 2};
// QLMH060E: a TAQ position field other than "E", "F" or "L". Message: the
// line.
constexpr MessageId TokenPositionRefused{'H', 60, 2};
// QLMH061E: a variant name that cleans to nothing. Message: the line.
constexpr MessageId VariantBlankName{'H', 61, 2};
// QLMH062E: a variant group without names.
constexpr MessageId VariantNoNames{'H', 62, 2};
// QLMH063E: a variant group without cultures. Message: the line.
constexpr MessageId VariantNoCulture{'H', 63, 2};
// QLMH064E: a variant line with fewer than two names. Message: the line.
constexpr MessageId VariantTooFewNames{'H', 64, 2};
// QLMH065E: a weighted term that cleans to nothing. Message: "," and the
// culture.
constexpr MessageId TermBlank{'H', 65, 2};
// QLMH068E: native-script variants offered for a script other than Chinese.
// Detail: the script type.
constexpr MessageId UnsupportedNativeScript{'H', 68, 2};

// ----------------------------------------------------------------- records
// QLMH080E: bytes that are not a well-formed packed name, packed original
// name or preprocessed-name blob, or a parse result that cannot be packed.
// Message: what is wrong.
constexpr MessageId PackedRecordRefused{'H', 80, 2};
// QLMH081E: a packed name longer than the 255 bytes its length byte in a
// preprocessed-name blob can tell. Detail: its size.
constexpr MessageId NameTooLongForBlob{'H', 81, 2};

}  // namespace questor
}  // namespace onomix

#endif
