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

namespace bitmaptest {

using onomix::questor::BitmapFieldSearch;
using onomix::questor::FieldState;
using onomix::questor::NameFieldInfo;
using onomix::questor::NameInfo;
using onomix::questor::PackedName;
using onomix::questor::TokenInfo;

// types[i] is the token type of word i (1 stem; missing entries are stems).
inline NameFieldInfo field(int type, const std::string& text, int culture = 0,
                           FieldState state = onomix::questor::FIELD_KNOWN, const std::vector<int>& types = {})
{
    NameFieldInfo f;
    f.fieldType = type;
    f.text = text;
    f.state = state;
    f.culture = culture;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find(' ', pos);
        if (end == std::string::npos)
            end = text.size();
        TokenInfo t;
        t.textBeg = static_cast<uint32_t>(pos);
        t.textEnd = static_cast<uint32_t>(end);
        t.type = f.tokens.size() < types.size() ? types[f.tokens.size()] : 1;
        f.tokens.push_back(t);
        pos = end + 1;
    }
    f.numTokens = f.numCompTokens = static_cast<uint32_t>(f.tokens.size());
    f.numStems = static_cast<uint32_t>(
        std::count_if(f.tokens.begin(), f.tokens.end(), [](const TokenInfo& t) { return t.type == 1; }));
    f.compTextBeg = 0;
    f.compTextEnd = static_cast<uint32_t>(text.size());
    return f;
}

inline PackedName person(const NameFieldInfo& gn, const NameFieldInfo& sn)
{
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

inline PackedName person(const std::string& gn, const std::string& sn, int gnCulture = 0, int snCulture = 0)
{
    return person(field(1, gn, gnCulture), field(2, sn, snCulture));
}

// An organisation: its tokens stand in the given-name list, its counts and
// compressed span in the whole-name record.
inline PackedName organisation(const NameFieldInfo& org)
{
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

inline PackedName organisation(const std::string& text, int culture = 0)
{
    return organisation(field(3, text, culture));
}

inline BitmapFieldSearch fieldSearch(int fieldType, double threshold, bool doCompressedScore = false,
                                     bool initialOnInitial = false, bool initialOnToken = false)
{
    BitmapFieldSearch s;
    s.fieldType = fieldType;
    s.threshold = threshold;
    s.doCompressedScore = doCompressedScore;
    s.initialOnInitial = initialOnInitial;
    s.initialOnToken = initialOnToken;
    return s;
}

template <typename T>
std::vector<T> sorted(std::vector<T> v)
{
    std::sort(v.begin(), v.end());
    return v;
}

}  // namespace bitmaptest

#endif
