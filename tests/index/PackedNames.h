#ifndef ONOMIX_TESTS_INDEX_PACKEDNAMES_H
#define ONOMIX_TESTS_INDEX_PACKEDNAMES_H

// Packed names for the name-store tests, built from a parse result written
// by hand: every blank-separated word of a field is one stem token.

#include <string>

#include "engine/NameInfo.h"
#include "engine/PackedName.h"
#include "support/packed_names.h"

namespace indextest {

inline onomix::questor::NameFieldInfo field(int type, const std::string& text) {
    return packtest::plainField(type, 0, text);
}

// A person: the record is 34 + text length + 5 per token bytes long, the
// text being the given name, a blank and the surname.
inline onomix::questor::PackedName person(const std::string& gn, const std::string& sn) {
    onomix::questor::NameInfo info;
    info.category = 1;
    info.gn = field(1, gn);
    info.sn = field(2, sn);
    info.name.fieldType = 3;
    info.name.numTokens = info.gn.numTokens + info.sn.numTokens;
    info.name.numStems = info.name.numTokens;
    onomix::questor::PackedName packed;
    packed.pack(info);
    return packed;
}

inline onomix::questor::PackedName organisation(const std::string& text) {
    onomix::questor::NameInfo info;
    info.category = 2;
    info.gn = field(3, text);
    info.name = field(3, text);
    info.name.tokens.clear();
    onomix::questor::PackedName packed;
    packed.pack(info);
    return packed;
}

}  // namespace indextest

#endif
