// Names from caller text: creation, validation, the engine's forms, search
// analysis and categorisation.

#include <algorithm>

#include "parser/ParseNameImpl.h"
#include "runtime/pxexcept.h"
#include "runtime/ustring.h"
#include "service/iscoring.h"

namespace onomix {

namespace {

const Culture CHINESE = 3;
const char* const BLANK_NAME = "blank name";
const int64_t CHINESE_SET = int64_t(1) << CHINESE;
const int CREATE_THRESHOLD = 70;

std::wstring wide(const std::string& utf8) { return toWstring(utf8); }

bool isAscii(const std::string& text) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

// The UTF-8 text of a wide one, into a string that keeps its room.
void utf8Into(const std::wstring& text, std::string& out) {
    out.resize(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] < 0 || text[i] >= 0x80) {
            out = ustring(text);
            return;
        }
        out[i] = static_cast<char>(text[i]);
    }
}

// Puts a transliteration into a field of a name, unless the field holds it
// already (a name createName made holds its Latin texts): then the field is
// left as it is, with no conversion.
void setLatin(std::wstring& field, const std::string& latin) {
    bool same = field.size() == latin.size();
    for (size_t i = 0; same && i < latin.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(latin[i]);
        same = c < 0x80 && field[i] == static_cast<wchar_t>(c);
    }
    if (!same) field = wide(latin);
}

std::string text(const parser::ParsedName& name, parser::FieldType type) {
    return name.field(type).getTransformedText();
}

// The person a Chinese-script text names: surname and given name as the
// transliteration split them, the text itself as original surname.
Name chineseName(const std::wstring& original, const std::string& surname, const std::string& givenName) {
    return Name(PERSONALSET, L"", wide(surname), wide(givenName), L"", L"", original, L"", CHINESESCRIPT, -1, CHINESE,
                CHINESE, NOTSPECIFIEDSET, CHINESE_SET, CHINESE_SET);
}

void markChinese(QueryName& q) {
    q.scriptType = CHINESESCRIPT;
    q.nameCulture = q.surnameCulture = q.givenNameCulture = CHINESE;
    q.nameCultureSet = q.surnameCultureSet = q.givenNameCultureSet = CultureSet(CHINESE_SET);
}

QueryName organisationReading(const std::wstring& text) {
    QueryName q(text, L"", L"", L"", L"", L"", NOSCRIPT, -1, -1, -1, NOTSPECIFIEDSET, NOTSPECIFIEDSET, NOTSPECIFIEDSET,
                100, false);
    q.category = ORGANIZATIONSET;
    return q;
}

// Periods between letters become blanks, those that end a word go; the ends
// are trimmed. "J.R." and "J. R." both give "J R".
std::string normalise(const std::string& part) {
    ustring out;
    for (size_t i = 0; i < part.size(); ++i) {
        if (part[i] != '.') {
            out += part[i];
        } else if (i + 1 < part.size() && part[i + 1] != ' ') {
            out += ' ';
        }
    }
    out.trim(white);
    return out;
}

// The texts of a name to be: refused when none holds a letter or a digit.
void requireText(const std::string& first, const std::string& second) {
    if (!ISShared::hasLetterOrDigit(first) && !ISShared::hasLetterOrDigit(second))
        throw PxException(PX_INVALID_PARAMETER, std::string(BLANK_NAME));
}

// A part of a name as the name holds it: one without a letter or digit
// (blanks, say) is no part, so that the other part keeps its place.
std::wstring partText(const std::wstring& part) {
    std::wstring text = ISShared::admit(part);
    if (!ISShared::hasLetterOrDigit(text)) text.clear();
    return text;
}

}  // namespace

Name IScoring::createName(const std::wstring& surname, const std::wstring& givenName, const std::wstring& givenNameTaq,
                          const std::wstring& surnameTaq, Culture surnameCulture, Culture givenNameCulture) {
    const std::wstring surnameText = partText(surname), givenNameText = partText(givenName),
                       givenNameTaqText = ISShared::admit(givenNameTaq), surnameTaqText = ISShared::admit(surnameTaq);
    // Scratch of this thread, as below: the Latin texts are needed only
    // until the name holds them.
    thread_local std::string sn, gn, gnTaq, snTaq;
    bool chinese;
    latinCore(surnameText, givenNameText, sn, gn, chinese);
    latin(givenNameTaqText, gnTaq);
    latin(surnameTaqText, snTaq);
    Culture nameCulture = -1;
    if (chinese) {
        if (givenNameCulture == -1) givenNameCulture = CHINESE;
        if (surnameCulture == -1) surnameCulture = nameCulture = CHINESE;
    }
    Name name(PERSONALSET, L"", wide(sn), wide(gn), wide(gnTaq), wide(snTaq), surnameText, givenNameText,
              chinese ? CHINESESCRIPT : NOSCRIPT, nameCulture, surnameCulture, givenNameCulture, NOTSPECIFIEDSET,
              NOTSPECIFIEDSET, NOTSPECIFIEDSET);
    requireLetters(name);
    ISShared::checkLengths(name);
    return name;
}

Name IScoring::createName(const std::wstring& surname, const std::wstring& givenName, Culture surnameCulture,
                          Culture givenNameCulture) {
    return createName(surname, givenName, L"", L"", surnameCulture, givenNameCulture);
}

Name IScoring::createName(NameCategorySet category, const std::wstring& fullName) {
    const std::wstring text = ISShared::admit(fullName);
    thread_local std::string first, second;
    bool chinese;
    latinCore(text, first, second, chinese);
    return createFromLatin(category, text, first, second, chinese);
}

Name IScoring::createFromLatin(NameCategorySet category, const std::wstring& original, const std::string& first,
                               const std::string& second, bool chinese, const std::string* readable) {
    // Each kind of name is built where it is returned: no copy of its texts.
    const auto person = [&] {
        NPData parsed;
        std::string buffer;
        shared.parse(readable ? *readable : withoutNicknames(original, first, buffer), CREATE_THRESHOLD, parsed);
        // A text the parser finds no name in keeps its parts empty.
        std::string sn, gn, title, qualifier;
        if (const parser::ParsedName* reading = parsed.reading(0)) {
            sn = text(*reading, parser::FT_SURNAME);
            gn = text(*reading, parser::FT_GIVEN_NAMES);
            title = text(*reading, parser::FT_TITLE);
            qualifier = text(*reading, parser::FT_QUALIFIER);
        }
        return Name(category, wide(first), wide(sn), wide(gn), wide(title), wide(qualifier), original, L"", NOSCRIPT,
                    -1, -1, -1, NOTSPECIFIEDSET, NOTSPECIFIEDSET, NOTSPECIFIEDSET);
    };
    const auto organisation = [&] {
        const std::wstring latin = wide(first);
        return Name(ORGANIZATIONSET, latin, latin, L"", L"", L"", original, L"", NOSCRIPT, -1, -1, -1, NOTSPECIFIEDSET,
                    NOTSPECIFIEDSET, NOTSPECIFIEDSET);
    };
    const bool asOrganisation = !chinese && !(category & PERSONALSET);
    Name name = chinese ? chineseName(original, first, second) : asOrganisation ? organisation() : person();
    requireLetters(name);
    // The parse may make a field longer than the text it read, and the full
    // name joins the parts: held to the limits a comparison holds it to. An
    // organisation's fields are the Latin text itself, which the
    // transliteration checked already; where that text is ASCII its wide
    // form counts the same bytes and words, so it is not counted again.
    if (!(asOrganisation && isAscii(first))) ISShared::checkLengths(name);
    return name;
}

Name IScoring::createName(const std::wstring& fullName) {
    const std::wstring text = ISShared::admit(fullName);
    thread_local std::string first, second;
    bool chinese;
    latinCore(text, first, second, chinese);
    if (chinese) return createFromLatin(PERSONALSET, text, first, second, chinese);
    // The filter and the parse read the same text without its nicknames.
    std::string buffer;
    const std::string& readable = withoutNicknames(text, first, buffer);
    sievra::CategoryData d{-1, nullptr, -1};
    shared.categorize(readable, d);
    NameCategorySet category = ORGANIZATIONSET;
    if (d.category == sievra::PERSON)
        category = PERSONALSET;
    else if (d.category == sievra::UNKNOWN || d.category == sievra::BOTH)
        category = BOTHSET;
    return createFromLatin(category, text, first, second, chinese, &readable);
}

void IScoring::validateName(Name& name, Culture defaultSurnameCulture, Culture defaultGivenNameCulture) {
    admit(name);
    if (name.scriptType == CHINESESCRIPT) {
        // Not transliterated: the engine reads these texts as they are.
        for (const std::wstring* t : {&name.fullName, &name.surname, &name.givenName}) ISShared::checkLength(*t);
        return;
    }
    // Scratch of this thread: the Latin texts are needed only until the
    // name holds them.
    thread_local std::string first, second, full, gnTaq, snTaq;
    bool chinese;

    if (!(name.category & PERSONALSET)) {
        if (!name.fullName.empty() && name.originalSurname.empty()) name.originalSurname = name.fullName;
        name.originalGivenName.clear();
        latinCore(name.fullName, first, second, chinese);
        if (chinese) {
            name.category = PERSONALSET;
            name.surname = wide(first);
            name.givenName = wide(second);
            name.fullName.clear();
            name.scriptType = CHINESESCRIPT;
            name.surnameCulture = name.givenNameCulture = CHINESE;
            name.surnameCultureSet = name.givenNameCultureSet = CultureSet(CHINESE_SET);
            return;
        }
        setLatin(name.fullName, first);
        name.scriptType = NOSCRIPT;
        name.surnameCulture = name.givenNameCulture = name.nameCulture = 0;
        return;
    }

    latinCore(name.surname, name.givenName, first, second, chinese);
    if (chinese) {
        name.scriptType = CHINESESCRIPT;
        name.originalSurname = name.surname;
        name.originalGivenName = name.givenName;
        name.surname = wide(first);
        name.givenName = wide(second);
        name.fullName.clear();
        if (name.surnameCulture == -1) {
            name.surnameCulture = CHINESE;
            name.surnameCultureSet = CultureSet(CHINESE_SET);
        }
        if (name.givenNameCulture == -1) {
            name.givenNameCulture = CHINESE;
            name.givenNameCultureSet = CultureSet(CHINESE_SET);
        }
        name.category = PERSONALSET;
        return;
    }

    // Every text is transliterated before the name changes, so a text no
    // module handles leaves the name as it was.
    latin(name.fullName, full);
    latin(name.givenNameTaq, gnTaq);
    latin(name.surnameTaq, snTaq);
    if (name.originalSurname.empty() && name.originalGivenName.empty()) {
        if (!name.surname.empty() || !name.givenName.empty()) {
            name.originalSurname = name.surname;
            name.originalGivenName = name.givenName;
        } else {
            name.originalSurname = name.fullName;
        }
    }
    setLatin(name.fullName, full);
    setLatin(name.surname, first);
    setLatin(name.givenName, second);
    setLatin(name.givenNameTaq, gnTaq);
    setLatin(name.surnameTaq, snTaq);
    name.scriptType = NOSCRIPT;
    if (name.surnameCulture == -1) name.surnameCulture = defaultSurnameCulture;
    if (name.givenNameCulture == -1) name.givenNameCulture = defaultGivenNameCulture;
    if (name.surnameCulture != -1 && name.givenNameCulture != -1) return;

    NCData decided;
    shared.classify(first, second, decided);
    if (name.surnameCulture == -1) {
        name.surnameCulture = decided.surnameCulture;
        name.surnameCultureSet = decided.surnameCultureSet;
    }
    if (name.givenNameCulture == -1) {
        name.givenNameCulture = decided.givenNameCulture;
        name.givenNameCultureSet = decided.givenNameCultureSet;
    }
    if (name.nameCulture == -1) {
        name.nameCulture = decided.nameCulture;
        name.nameCultureSet = decided.nameCultureSet;
    }
    if (name.surnameCulture == 0) name.surnameCulture = decided.nameCulture;
    if (name.givenNameCulture == 0) name.givenNameCulture = decided.nameCulture;
}

questor::Name IScoring::createQSName(const Name& name) const {
    questor::Name q;
    createQSName(name, q);
    return q;
}

void IScoring::createQSName(const Name& name, questor::Name& q) const {
    if (name.category & PERSONALSET) {
        utf8Into(name.givenName, q.gn);
        utf8Into(name.surname, q.sn);
        q.gnCulture = name.givenNameCulture;
        q.snCulture = name.surnameCulture;
        q.category = 1;
        utf8Into(name.originalGivenName, q.origGn);
        utf8Into(name.originalSurname, q.origSn);
        q.scriptType = name.scriptType;
    } else {
        utf8Into(name.fullName, q.gn);
        q.sn.clear();
        q.gnCulture = q.snCulture = 0;
        q.category = 2;
        utf8Into(name.originalSurname, q.origGn);
        q.origSn.clear();
        q.scriptType = NOSCRIPT;
    }
}

void IScoring::addTaqs(Name& name) {
    if (!name.givenNameTaq.empty()) {
        name.givenName = name.givenName.empty() ? name.givenNameTaq : name.givenNameTaq + L" " + name.givenName;
        name.givenNameTaq.clear();
    }
    if (!name.surnameTaq.empty()) {
        name.surname = name.surname.empty() ? name.surnameTaq : name.surname + L" " + name.surnameTaq;
        name.surnameTaq.clear();
    }
}

PreprocessedName IScoring::createPreprocessedName(const Name& name) {
    Name copy(name);
    validateName(copy, -1, -1);
    const questor::PreprocessedName bytes = engine.createPreprocessedName(createQSName(copy));
    PreprocessedName result;
    result.reserve(1024);
    result.assign(bytes.begin(), bytes.end());
    return result;
}

// ---- texts of the public operations ----

void IScoring::admit(Name& name) {
    for (std::wstring* t : {&name.fullName, &name.surname, &name.givenName, &name.givenNameTaq, &name.surnameTaq,
                            &name.originalSurname, &name.originalGivenName})
        ISShared::admitInPlace(*t);
}

void IScoring::latin(const std::wstring& text, std::string& result) {
    shared.transliterate(text, result);
    shared.checkLatin(result);
}

void IScoring::latinCore(const std::wstring& text, std::string& first, std::string& second, bool& split) {
    shared.transliterateCore(text, first, second, split);
    shared.checkLatin(first);
    shared.checkLatin(second);
}

void IScoring::latinCore(const std::wstring& surname, const std::wstring& givenName, std::string& first,
                         std::string& second, bool& split) {
    shared.transliterateCore(surname, givenName, first, second, split);
    shared.checkLatin(first);
    shared.checkLatin(second);
}

const std::string& IScoring::withoutNicknames(const std::wstring& original, const std::string& first,
                                              std::string& buffer) {
    const std::string text = ustring(original);
    if (!parser::mayHoldNickname(text)) return first;
    const std::string stripped = parser::withoutNicknames(text);
    if (stripped == text) return first;
    latin(wide(stripped), buffer);
    return buffer;
}

void IScoring::requireLetters(const Name& name) {
    if (ISShared::hasLetterOrDigit(name.fullName) || ISShared::hasLetterOrDigit(name.surname) ||
        ISShared::hasLetterOrDigit(name.givenName))
        return;
    throw PxException(PX_INVALID_PARAMETER, std::string(BLANK_NAME));
}

// ---- search analysis ----

void IScoring::appendReading(const parser::ParsedName& reading, const std::wstring& original, bool altParse,
                             std::vector<QueryName>& result, ISShared::Scratch& scratch) {
    const std::string sn = text(reading, parser::FT_SURNAME), gn = text(reading, parser::FT_GIVEN_NAMES);
    if (sn.empty() && gn.empty()) return;
    NCData d;
    shared.classify(sn, gn, d, &scratch);
    result.push_back(QueryName(wide(sn), wide(gn), wide(text(reading, parser::FT_TITLE)),
                               wide(text(reading, parser::FT_QUALIFIER)), original, L"", NOSCRIPT, d.nameCulture,
                               d.givenNameCulture, d.surnameCulture, d.nameCultureSet, d.givenNameCultureSet,
                               d.surnameCultureSet, static_cast<int>(reading.validity * 100), altParse));
}

void IScoring::analyzeForSearch(const std::wstring& fullName, int threshold, std::vector<QueryName>& result) {
    analyzeForSearch(fullName, threshold, true, result);
}

void IScoring::analyzeForSearch(const std::wstring& fullName, int threshold, bool useFilter,
                                std::vector<QueryName>& result) {
    const std::wstring text = ISShared::admit(fullName);
    std::string first, second;
    bool chinese;
    latinCore(text, first, second, chinese);
    requireText(first, second);
    analyzeLatin(text, first, second, chinese, threshold, useFilter, result);
}

void IScoring::analyzeLatin(const std::wstring& original, const std::string& first, const std::string& second,
                            bool chinese, int threshold, bool useFilter, std::vector<QueryName>& result,
                            ISShared::Scratch* scratch) {
    if (chinese) {
        const size_t start = result.size();
        analyzeForSearch(wide(first), wide(second), threshold, result);
        // The two-part analysis may have emptied the list.
        for (size_t i = std::min(start, result.size()); i < result.size(); ++i) {
            result[i].originalSurname = original;
            result[i].originalGivenName.clear();
            markChinese(result[i]);
        }
        return;
    }
    std::string buffer;
    const std::string& readable = withoutNicknames(original, first, buffer);
    if (useFilter) {
        sievra::CategoryData d{-1, nullptr, -1};
        shared.categorize(readable, d);
        if (d.category != sievra::PERSON && !first.empty()) result.push_back(organisationReading(wide(first)));
        if (d.category == sievra::ORGANIZATION) return;
    }
    ISShared::Scratch own(shared);
    ISShared::Scratch& use = scratch ? *scratch : own;
    NPData parsed;
    shared.parse(readable, threshold, parsed, &use);
    for (size_t i = 0; i < parsed.count(); ++i) {
        const parser::ParsedName* re = i < parsed.readings.size() ? parsed.readings[i].get() : nullptr;
        // A re-parse that replaces the written order comes first; an
        // alternative one after the written order.
        if (re && !re->alternative) appendReading(*re, original, true, result, use);
        appendReading(parsed.names->names[i], original, false, result, use);
        if (re && re->alternative) appendReading(*re, original, true, result, use);
    }
}

void IScoring::analyzeForSearch(const std::wstring& surname, const std::wstring& givenName, int threshold,
                                std::vector<QueryName>& result) {
    const std::wstring surnameText = ISShared::admit(surname), givenNameText = ISShared::admit(givenName);
    std::string sn, gn;
    bool chinese;
    latinCore(surnameText, givenNameText, sn, gn, chinese);
    requireText(sn, gn);
    const size_t start = result.size();
    // The parse of the two parts and the decision of the caller's own split
    // read the same words.
    ISShared::Scratch scratch(shared);
    {
        // The two parts as one text: not a text of the caller's, so not
        // held to the limits of one.
        const std::wstring joined = wide(gn) + L" " + wide(sn);
        std::string first, second;
        bool split;
        shared.transliterateCore(joined, first, second, split);
        analyzeLatin(joined, first, second, split, threshold, false, result, &scratch);
    }

    const std::wstring plainSn = wide(normalise(sn)), plainGn = wide(normalise(gn));
    bool reproduced = false;
    for (size_t i = start; i < result.size(); ++i) {
        QueryName& q = result[i];
        q.originalSurname = surnameText;
        q.originalGivenName = givenNameText;
        if (chinese) markChinese(q);
        const bool same = q.surname == plainSn && q.givenName == plainGn;
        q.altParse = !same;
        reproduced = reproduced || same;
    }
    if (reproduced) return;

    // The caller's own split, when no reading reproduced it; alone with
    // threshold 0.
    if (threshold == 0) result.clear();
    if (chinese) {
        QueryName q(plainSn, plainGn, L"", L"", surnameText, givenNameText, CHINESESCRIPT, CHINESE, CHINESE, CHINESE,
                    CHINESE_SET, CHINESE_SET, CHINESE_SET, 0, false);
        result.push_back(q);
        return;
    }
    NCData d;
    shared.classify(sn, gn, d, &scratch);
    result.push_back(QueryName(plainSn, plainGn, L"", L"", surnameText, givenNameText, NOSCRIPT, d.nameCulture,
                               d.givenNameCulture, d.surnameCulture, d.nameCultureSet, d.givenNameCultureSet,
                               d.surnameCultureSet, 0, false));
}

void IScoring::analyzeForSearch(NameCategorySet category, const std::wstring& fullName, int threshold,
                                std::vector<QueryName>& result) {
    if (category == UNKNOWNSET) {
        analyzeForSearch(fullName, threshold, true, result);
        return;
    }
    const std::wstring text = ISShared::admit(fullName);
    std::string transliterated;
    latin(text, transliterated);
    requireText(transliterated, std::string());
    if (category & ORGANIZATIONSET) result.push_back(organisationReading(wide(transliterated)));
    if (category & PERSONALSET) analyzeForSearch(text, threshold, false, result);
}

void IScoring::categorize(const std::wstring& text, CategorizeData& result) {
    // Held to the limits of every caller's text; the filter then reads its
    // transliteration as ever.
    const std::wstring admitted = ISShared::admit(text);
    std::string first, second;
    bool split;
    latinCore(admitted, first, second, split);
    sievra::CategoryData d{-1, nullptr, -1};
    // As createName asks: a nickname in quotes or brackets does not decide.
    std::string buffer;
    shared.categorizeLatin(split ? first : withoutNicknames(admitted, first, buffer), split, d);
    result.category = d.category;
    result.rule = d.label ? toWstring(d.label) : std::wstring();
    result.score = d.score;
}

}  // namespace onomix
