#ifndef ONOMIX_TESTS_INDEX_TEST_BITMAP_NAMES_H
#define ONOMIX_TESTS_INDEX_TEST_BITMAP_NAMES_H

// Packed names for the candidate-index tests, built from parse records
// written by hand: every blank-separated word of a field is one token, a
// stem unless the test gives it another type.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/NameInfo.h"
#include "engine/PackedName.h"
#include "index/DigraphBitmapArray.h"
#include "support/packed_names.h"

namespace bitmaptest {

using onomix::questor::BitmapFieldSearch;
using onomix::questor::FieldState;
using onomix::questor::NameFieldInfo;
using onomix::questor::NameInfo;
using onomix::questor::PackedName;

// types[i] is the token type of word i (1 stem; missing entries are stems).
// The field keeps the state given, even with an empty text; it has no TAQ
// flag and its compressed span is the whole text.
inline NameFieldInfo field(int type, const std::string& text, int culture = 0,
                           FieldState state = onomix::questor::FIELD_KNOWN, const std::vector<int>& types = {}) {
    NameFieldInfo f = packtest::plainField(type, culture, text, std::vector<packtest::Tok>(types.begin(), types.end()));
    f.state = state;
    return f;
}

inline PackedName person(const NameFieldInfo& gn, const NameFieldInfo& sn) {
    NameInfo info;
    info.category = 1;
    info.gn = gn;
    info.sn = sn;
    info.name.fieldType = 3;
    info.name.numTokens = gn.numTokens + sn.numTokens;
    info.name.numStems = gn.numStems + sn.numStems;
    info.name.compTextEnd = static_cast<uint32_t>(sn.text.size());
    PackedName packed;
    packed.pack(info);
    return packed;
}

inline PackedName person(const std::string& gn, const std::string& sn, int gnCulture = 0, int snCulture = 0) {
    return person(field(1, gn, gnCulture), field(2, sn, snCulture));
}

// An organisation: its tokens stand in the given-name list, its counts and
// compressed span in the whole-name record.
inline PackedName organisation(const NameFieldInfo& org) {
    NameInfo info;
    info.category = 2;
    info.gn = org;
    info.name = org;
    info.name.tokens.clear();
    info.name.text.clear();
    PackedName packed;
    packed.pack(info);
    return packed;
}

inline PackedName organisation(const std::string& text, int culture = 0) {
    return organisation(field(3, text, culture));
}

inline BitmapFieldSearch fieldSearch(int fieldType, double threshold, bool doCompressedScore = false,
                                     bool initialOnInitial = false, bool initialOnToken = false) {
    BitmapFieldSearch s;
    s.fieldType = fieldType;
    s.threshold = threshold;
    s.doCompressedScore = doCompressedScore;
    s.initialOnInitial = initialOnInitial;
    s.initialOnToken = initialOnToken;
    return s;
}

template <typename T>
std::vector<T> sorted(std::vector<T> v) {
    std::sort(v.begin(), v.end());
    return v;
}

}  // namespace bitmaptest

#endif
