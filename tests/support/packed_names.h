#ifndef ONOMIX_TESTS_SUPPORT_PACKED_NAMES_H
#define ONOMIX_TESTS_SUPPORT_PACKED_NAMES_H

// Parse records written by hand and the packed names made from them, for
// tests and benchmarks that want packed names whose every token type and flag
// they decide themselves, without running the parser.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/NameInfo.h"
#include "engine/PackedName.h"

namespace packtest {

using onomix::questor::Culture;
using onomix::questor::FIELD_KNOWN;
using onomix::questor::FIELD_NONE;
using onomix::questor::FieldState;
using onomix::questor::NameFieldInfo;
using onomix::questor::NameFieldType;
using onomix::questor::NameInfo;
using onomix::questor::PackedName;
using onomix::questor::TokenInfo;

// One token: its type (1 a stem, otherwise a TAQ type) and its two flags.
// A bare type converts, so that `{9, 1, 1}` lists the types of three words.
struct Tok {
    Tok(int tokenType = 1, bool hasVars = false, bool isTerm = false) : type(tokenType), vars(hasVars), term(isTerm) {}
    int type;
    bool vars;
    bool term;
};
inline Tok stem(bool vars = false, bool term = false) { return Tok(1, vars, term); }
inline Tok taq(int type, bool vars = false) { return Tok(type, vars, false); }

// A field of blank-separated words, one token each, typed by `toks` (stems
// where none is given); the stem count follows from the types. Nothing else
// is worked out: the field is known, has no TAQ flag and its compressed span
// is the whole text.
inline NameFieldInfo plainField(NameFieldType type, Culture culture, const std::string& text,
                                const std::vector<Tok>& toks = {}) {
    NameFieldInfo f;
    f.fieldType = type;
    f.culture = culture;
    f.text = text;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find(' ', pos);
        if (end == std::string::npos) end = text.size();
        TokenInfo t;
        t.textBeg = static_cast<std::uint32_t>(pos);
        t.textEnd = static_cast<std::uint32_t>(end);
        t.group = static_cast<std::int32_t>(f.tokens.size());
        const Tok k = f.tokens.size() < toks.size() ? toks[f.tokens.size()] : Tok();
        t.type = k.type;
        t.hasVars = k.vars;
        t.isTerm = k.term;
        f.tokens.push_back(t);
        pos = end + 1;
    }
    f.numTokens = static_cast<std::uint32_t>(f.tokens.size());
    for (const TokenInfo& t : f.tokens)
        if (t.type == 1) ++f.numStems;
    f.numCompTokens = f.numTokens;
    f.compTextBeg = 0;
    f.compTextEnd = static_cast<std::uint32_t>(text.size());
    return f;
}

// A field as the parser leaves it: a plain field whose empty text is the
// state NONE, with the TAQ flag set when a token is no stem and the
// compressed span without leading and trailing TAQs of types 5, 6, 9 and 10.
inline NameFieldInfo field(NameFieldType type, Culture culture, const std::string& text,
                           const std::vector<Tok>& toks = {}, FieldState state = FIELD_KNOWN) {
    NameFieldInfo f = plainField(type, culture, text, toks);
    f.state = text.empty() && state == FIELD_KNOWN ? FIELD_NONE : state;
    f.hasTaqs = f.numStems < f.numTokens;
    auto trimmed = [](int ty) { return ty == 5 || ty == 6 || ty == 9 || ty == 10; };
    if (f.tokens.size() >= 2) {
        size_t i = 0;
        while (i + 1 < f.tokens.size() && trimmed(f.tokens[i].type)) {
            f.compTextBeg = f.tokens[i + 1].textBeg;
            --f.numCompTokens;
            ++i;
        }
        size_t j = f.tokens.size() - 1;
        while (j > 0 && trimmed(f.tokens[j].type)) {
            f.compTextEnd = f.tokens[j - 1].textEnd;
            --f.numCompTokens;
            --j;
        }
    }
    return f;
}

// A field written FNU/LNU (unknown) or NFN/NLN (none): one empty stem token.
inline NameFieldInfo placeholder(NameFieldType type, const std::string& text, FieldState state) {
    NameFieldInfo f;
    f.fieldType = type;
    f.text = text;
    f.state = state;
    f.tokens.resize(1);
    f.numTokens = 1;
    f.numStems = 1;
    f.compTextEnd = static_cast<std::uint32_t>(text.size());
    f.numCompTokens = 1;
    return f;
}

// The whole-name record as the parser derives it from the two fields.
inline void fillWholeName(NameInfo& info) {
    NameFieldInfo& nm = info.name;
    nm = NameFieldInfo();
    nm.fieldType = 3;
    nm.state = (info.category != 1 && info.gn.text.empty()) ? FIELD_NONE : FIELD_KNOWN;
    nm.hasTaqs = info.gn.hasTaqs || info.sn.hasTaqs;
    nm.numTokens = info.gn.numTokens + info.sn.numTokens;
    nm.numStems = info.gn.numStems + info.sn.numStems;
    nm.numCompTokens = info.gn.numCompTokens + info.sn.numCompTokens;
    nm.compTextBeg = info.gn.compTextBeg;
    nm.compTextEnd = info.category == 1 ? info.sn.compTextEnd : info.gn.compTextEnd;
}

inline NameInfo personInfo(const NameFieldInfo& gn, const NameFieldInfo& sn) {
    NameInfo info;
    info.category = 1;
    info.gn = gn;
    info.sn = sn;
    fillWholeName(info);
    return info;
}

inline NameInfo organisationInfo(const NameFieldInfo& on) {
    NameInfo info;
    info.category = 2;
    info.gn = on;
    fillWholeName(info);
    return info;
}

inline PackedName packed(const NameInfo& info) {
    PackedName p;
    p.pack(info);
    return p;
}

inline PackedName person(const NameFieldInfo& gn, const NameFieldInfo& sn) { return packed(personInfo(gn, sn)); }

// A person with the given-name field only (the surname is none), and the
// other way round.
inline PackedName givenName(const NameFieldInfo& gn) { return person(gn, field(2, 0, "")); }
inline PackedName surname(const NameFieldInfo& sn) { return person(field(1, 0, ""), sn); }

inline PackedName organisation(const NameFieldInfo& on) { return packed(organisationInfo(on)); }

}  // namespace packtest

#endif
