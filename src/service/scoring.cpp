#include "service/scoring.h"

#include <cstdio>

#include "engine/PreprocessedName.h"
#include "runtime/pxexcept.h"

namespace onomix {

namespace {

void checkCulture(Culture culture, const char* field) {
    if (info::Culture::isValid(culture) || culture == -1) return;
    char text[64];
    std::snprintf(text, sizeof text, "invalid %s culture code: %d", field, culture);
    throw PxException(PX_INVALID_PARAMETER, std::string(text));
}

void appendPart(std::wstring& out, const std::wstring& part) {
    if (part.empty()) return;
    if (!out.empty()) out += L' ';
    out += part;
}

}  // namespace

Name::Name() : category(UNKNOWNSET), scriptType(NOSCRIPT), surnameCulture(-1), givenNameCulture(-1), nameCulture(-1) {}

Name::Name(NameCategorySet category, const std::wstring& fullName, const std::wstring& surname,
           const std::wstring& givenName, const std::wstring& givenNameTaq, const std::wstring& surnameTaq,
           const std::wstring& originalSurname, const std::wstring& originalGivenName, ScriptType scriptType,
           Culture nameCulture, Culture surnameCulture, Culture givenNameCulture, CultureSet nameCultureSet,
           CultureSet surnameCultureSet, CultureSet givenNameCultureSet)
    : Name() {
    set(category, fullName, surname, givenName, givenNameTaq, surnameTaq, originalSurname, originalGivenName,
        scriptType, nameCulture, surnameCulture, givenNameCulture, nameCultureSet, surnameCultureSet,
        givenNameCultureSet);
}

Name::Name(const std::wstring& surname, const std::wstring& givenName, const std::wstring& originalSurname,
           const std::wstring& originalGivenName, ScriptType scriptType, Culture surnameCulture,
           Culture givenNameCulture, CultureSet surnameCultureSet, CultureSet givenNameCultureSet)
    : Name() {
    set(PERSONALSET, std::wstring(), surname, givenName, std::wstring(), std::wstring(), originalSurname,
        originalGivenName, scriptType, -1, surnameCulture, givenNameCulture, NOTSPECIFIEDSET, surnameCultureSet,
        givenNameCultureSet);
}

Name::~Name() = default;

void Name::set(NameCategorySet category_, const std::wstring& fullName_, const std::wstring& surname_,
               const std::wstring& givenName_, const std::wstring& givenNameTaq_, const std::wstring& surnameTaq_,
               const std::wstring& originalSurname_, const std::wstring& originalGivenName_, ScriptType scriptType_,
               Culture nameCulture_, Culture surnameCulture_, Culture givenNameCulture_, CultureSet nameCultureSet_,
               CultureSet surnameCultureSet_, CultureSet givenNameCultureSet_) {
    // Everything is checked before anything is stored: a caller that catches
    // the refusal still holds the name it had.
    checkCulture(nameCulture_, "name");
    checkCulture(surnameCulture_, "surname");
    checkCulture(givenNameCulture_, "given name");

    // Copied before any field changes, since the arguments may be this
    // name's own fields (a caller swapping given name and surname).
    std::wstring full = fullName_, sn = surname_, gn = givenName_, gnTaq = givenNameTaq_, snTaq = surnameTaq_,
                 origSn = originalSurname_, origGn = originalGivenName_;
    if (full.empty()) {
        full = gnTaq;
        appendPart(full, gn);
        appendPart(full, sn);
        appendPart(full, snTaq);
    }

    category = category_;
    fullName.swap(full);
    surname.swap(sn);
    givenName.swap(gn);
    givenNameTaq.swap(gnTaq);
    surnameTaq.swap(snTaq);
    nameCulture = nameCulture_;
    surnameCulture = surnameCulture_;
    givenNameCulture = givenNameCulture_;
    nameCultureSet = nameCultureSet_;
    surnameCultureSet = surnameCultureSet_;
    givenNameCultureSet = givenNameCultureSet_;
    originalSurname.swap(origSn);
    originalGivenName.swap(origGn);
    scriptType = scriptType_;
}

QueryName::QueryName() : parseScore(0), altParse(false) {}

QueryName::QueryName(const std::wstring& surname, const std::wstring& givenName, const std::wstring& givenNameTaq,
                     const std::wstring& surnameTaq, const std::wstring& originalSurname,
                     const std::wstring& originalGivenName, ScriptType scriptType, Culture nameCulture,
                     Culture givenNameCulture, Culture surnameCulture, CultureSet nameCultureSet,
                     CultureSet givenNameCultureSet, CultureSet surnameCultureSet, int parseScore, bool altParse)
    : parseScore(parseScore), altParse(altParse) {
    set(PERSONALSET, std::wstring(), surname, givenName, givenNameTaq, surnameTaq, originalSurname, originalGivenName,
        scriptType, nameCulture, surnameCulture, givenNameCulture, nameCultureSet, surnameCultureSet,
        givenNameCultureSet);
}

QueryName::~QueryName() = default;

int PreprocessedName::version() { return questor::PreprocessedName::version(); }

}  // namespace onomix
