#ifndef ONOMIX_INDEX_INDEXERRORS_H
#define ONOMIX_INDEX_INDEXERRORS_H

// Every message identifier the candidate index and the list search raise
// (component letter H, shared with the engine, whose own identifiers are in
// engine/EngineErrors.h), with the level it is raised at and what it means.
// Raise them by name:
//
//   throw Exception(StoreFull, "the location store is full");
//
// Locks and threads fail with the runtime's QLML001E (ThreadingError).

#include "runtime/pxexcept.h"

namespace onomix {
namespace questor {

// QLMH007E: storing or indexing a name in a search list failed; what was
// stored for it is taken out again. Detail: the count of names the list
// added before it.
constexpr MessageId ListAddFailed{'H', 7, 0};
// QLMH008E: a search list refused a blank name. Not thrown: the list keeps
// the bare identifier as its last error message (errMsg).
constexpr MessageId ListBlankName{'H', 8, 0};
// QLMH012E: a searcher's alternative-parse score factor outside 0 to 1 or
// not a number. Message: "alternate score factor".
constexpr MessageId AltScoreFactorRefused{'H', 12, 2};
// QLMH066E: a digraph that the selected digraph map does not hold, or a
// digraph table that cannot be built. Message: the digraph or the table row.
constexpr MessageId InvalidDigraph{'H', 66, 0};
// QLMH069E: a record longer than an arena chunk can hold. Message: the store
// and the sizes.
constexpr MessageId StoreRecordTooLarge{'H', 69, 2};
// QLMH070E: a store whose offsets or slot numbers would pass 32 bits.
// Message: which store.
constexpr MessageId StoreFull{'H', 70, 0};
// QLMH080E at level 0: an index handed no packed name to file (the engine's
// identifier for records that are not well formed).
constexpr MessageId NoRecordToIndex{'H', 80, 0};

}  // namespace questor
}  // namespace onomix

#endif
