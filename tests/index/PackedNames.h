#ifndef ONOMIX_TESTS_INDEX_PACKEDNAMES_H
#define ONOMIX_TESTS_INDEX_PACKEDNAMES_H

// Packed names for the name-store tests, built from a parse result written
// by hand: every blank-separated word of a field is one stem token.

#include <string>

#include "engine/NameInfo.h"
#include "engine/PackedName.h"

namespace indextest {

inline onomix::questor::NameFieldInfo field(int type, const std::string& text)
{
    onomix::questor::NameFieldInfo f;
    f.fieldType = type;
    f.text = text;
    f.state = onomix::questor::FIELD_KNOWN;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find(' ', pos);
        if (end == std::string::npos)
            end = text.size();
        onomix::questor::TokenInfo t;
        t.textBeg = static_cast<uint32_t>(pos);
        t.textEnd = static_cast<uint32_t>(end);
        f.tokens.push_back(t);
        pos = end + 1;
    }
    f.numTokens = f.numStems = f.numCompTokens = static_cast<uint32_t>(f.tokens.size());
    f.compTextBeg = 0;
    f.compTextEnd = static_cast<uint32_t>(text.size());
    return f;
}

// A person: the record is 34 + text length + 5 per token bytes long, the
// text being the given name, a blank and the surname.
inline onomix::questor::PackedName person(const std::string& gn, const std::string& sn)
{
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

inline onomix::questor::PackedName organisation(const std::string& text)
{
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
