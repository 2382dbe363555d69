#ifndef ONOMIX_ENGINE_NAMEINFO_H
#define ONOMIX_ENGINE_NAMEINFO_H

// The engine's plain name records: the name a caller hands to the engine and
// the parse results from which the packed byte form is written. None of them
// is polymorphic; each owns its members, so copying one copies its texts and
// tokens.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/qsMisc.h"

namespace onomix {
namespace questor {

// A name as the engine takes it. For an organisation, gn holds the
// organisation name, origGn its original-script text, and sn and origSn stay
// empty. Only script type 1 (Chinese) gives a name an original-script record.
struct Name {
    typedef onomix::ScriptType ScriptType;

    std::string gn;
    std::string sn;
    Culture gnCulture = 0;
    Culture snCulture = 0;
    NameCategory category = 0;  // 1 person, 2 organisation
    std::string origGn;
    std::string origSn;
    ScriptType scriptType = 0;  // 0 none, 1 Chinese, 2 Japanese
};

// State of a parsed field.
enum FieldState : std::int32_t {
    FIELD_UNKNOWN = 0,  // written FNU or LNU (or blank under mapBlanksToUnknown)
    FIELD_KNOWN = 1,    // a text of its own
    FIELD_NONE = 2      // written NFN or NLN, or blank
};

// One token of a parsed field. Offsets are bytes into the field's text, end
// exclusive.
struct TokenInfo {
    std::uint32_t textBeg = 0;
    std::uint32_t textEnd = 0;
    // Index (in the token list as first built) of the first token of the
    // phrase this token belongs to.
    std::int32_t group = 0;
    TokenType type = 1;            // 1 stem, otherwise a TAQ type
    TokenPosition position = 'E';  // 'E', 'F' or 'L'
    bool hasVars = false;
    bool isTerm = false;
    bool inPhrase = false;
    // A word of letters an organisation's caller wrote with small letters in
    // a text written in both cases (Tgc in "Tgc Holdings"): such a word is
    // no abbreviation. Every other token, and every token of a text written
    // in one case, leaves it false.
    bool lowered = false;
};

// One parsed field.
struct NameFieldInfo {
    NameFieldType fieldType = 0;  // 1 given name, 2 surname, 3 organisation or whole name
    Culture culture = 0;
    FieldState state = FIELD_KNOWN;
    bool hasTaqs = false;
    std::uint32_t numTokens = 0;  // tokens after phrases are merged
    std::uint32_t numStems = 0;   // those of them of type 1
    std::vector<TokenInfo> tokens;
    std::string text;  // the cleaned field text
    // Span of the text without leading and trailing TAQs of types 5, 6, 9
    // and 10.
    std::uint32_t compTextBeg = 0;
    std::uint32_t compTextEnd = 0;
    std::uint32_t numCompTokens = 0;
};

// The parse result of one name.
struct NameInfo {
    NameCategory category = 0;  // 1 personal, 2 organisation
    NameFieldInfo gn;           // given name; for an organisation the organisation field
    NameFieldInfo sn;           // surname; empty for an organisation
    NameFieldInfo name;         // whole name: counts and span, no text and no tokens
};

// Limits the parser keeps so that every offset fits the single bytes of the
// packed form.
const std::uint32_t MaxFieldTextBytes = 120;
const std::uint32_t MaxFieldTokens = 16;

}  // namespace questor
}  // namespace onomix

#endif
