// The two fields of a person's name and the state of a field, as the files
// the person scorer is split into read them.
#ifndef ONOMIX_ENGINE_PNFIELDS_H
#define ONOMIX_ENGINE_PNFIELDS_H

#include "engine/FieldScorer.h"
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

// The stems of a known field (0 for a field not known), counted by their
// tokens as the aligned reading collects them.
inline unsigned knownStemCount(const PackedName& name, NameFieldType type) {
    const unsigned char* record = name.field(type);
    if (record[PackedName::fieldState] != FIELD_KNOWN) return 0;
    const unsigned tokens = record[PackedName::fieldNumTokens];
    const unsigned char* entry = name.token(type, 0);
    unsigned n = 0;
    for (unsigned t = 0; t < tokens; ++t, entry += PackedName::TokenEntrySize) n += entry[PackedName::tokenType] == 1;
    return n;
}

// The field's score, from the regularized names where the pair has both and
// they score higher; usedReg is set when they do and left alone otherwise.
inline double bestFieldScore(FieldScorer& scorer, const PackedName& q, const PackedName& d, const PackedName& qReg,
                             const PackedName& dReg, bool hasReg, bool& usedReg) {
    double score = scorer.fieldScore(q, d, false);
    if (hasReg && !qReg.empty() && !dReg.empty() && scorer.regularizedMayExceed(score, q, d, qReg, dReg)) {
        const double reg = scorer.fieldScore(qReg, dReg, true);
        if (reg > score) {
            score = reg;
            usedReg = true;
        }
    }
    return score;
}

}  // namespace pnfields
}  // namespace questor
}  // namespace onomix

#endif
