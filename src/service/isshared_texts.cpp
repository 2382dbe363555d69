// The texts callers hand the service: admitted whole or refused, their
// format characters removed, held to the limits of a text, and read for
// letters and digits.

#include <cstdint>
#include <string>

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "runtime/TextCharacters.h"
#include "runtime/pxexcept.h"
#include "service/isshared.h"
#include "service/scoring.h"
#include "transliteration/LatinFastPath.h"

namespace onomix {

// ---- texts from callers ----

namespace {

const char* const NAME_TOO_LONG = "name too long";

// The code point at text[i] and the units it takes: a surrogate pair is one
// code point; a lone surrogate, or a value beyond UTF-16 from a caller that
// passes whole code points, stands for itself.
char32_t codePointAt(const std::wstring& text, size_t i, size_t& units) {
    const char32_t c = static_cast<char32_t>(text[i]);
    units = 1;
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size()) {
        const char32_t low = static_cast<char32_t>(text[i + 1]);
        if (low >= 0xDC00 && low <= 0xDFFF) {
            units = 2;
            return 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        }
    }
    return c;
}

size_t firstNonAscii(const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i)
        if (static_cast<unsigned char>(text[i]) >= 0x80) return i;
    return std::string::npos;
}

// No character below the soft hyphen (U+00AD) is a format character.
bool isFormat(char32_t c) { return c >= 0xAD && c <= 0x10FFFF && u_charType(static_cast<UChar32>(c)) == U_FORMAT_CHAR; }

bool isLetterOrDigit(char32_t c) {
    if (c < 0x80) return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    return c <= 0x10FFFF && u_isalnum(static_cast<UChar32>(c));
}

// Calls f for each code point of the UTF-8 text with the byte range it
// takes; a malformed sequence comes as a negative value.
template <typename F>
void eachCodePoint(const std::string& utf8, F f) {
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(utf8.data());
    const int32_t length = static_cast<int32_t>(utf8.size());
    int32_t i = 0;
    while (i < length) {
        const int32_t start = i;
        UChar32 c;
        U8_NEXT(bytes, i, length, c);
        f(c, start, i);
    }
}

}  // namespace

std::wstring ISShared::admit(const std::wstring& text) {
    std::wstring admitted(text);
    admitInPlace(admitted);
    return admitted;
}

void ISShared::admitInPlace(std::wstring& text) {
    // Counted in UTF-8 bytes as the engines get the text, and only as far
    // as the limit: refusing a long text costs no more than a short one.
    // The characters are checked in the same pass, as far as the limit: a
    // text refused as too long is refused whatever lies beyond it.
    size_t bytes = 0;
    bool mayHoldFormat = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = static_cast<char32_t>(text[i]);
        if (c - 1 < 0x7F) {
            // Every ASCII character but NUL is a text character of one byte.
            if (++bytes > MAX_TEXT_BYTES) throw PxException(PX_INVALID_PARAMETER, std::string(NAME_TOO_LONG));
            continue;
        }
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<char32_t>(text[i + 1]) - 0xDC00);
            ++i;
        }
        if (!isTextCharacter(c)) throw PxException(PX_INVALID_PARAMETER, invalidCharacterText(c));
        bytes += c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
        mayHoldFormat = mayHoldFormat || c >= 0xAD;
        if (bytes > MAX_TEXT_BYTES) throw PxException(PX_INVALID_PARAMETER, std::string(NAME_TOO_LONG));
    }
    if (mayHoldFormat) removeFormatCharacters(text);
}

void ISShared::requireCharacters(const std::wstring& text) { requireTextCharacters(text); }

namespace {

void requireFiles(const Configuration::ComparisonFiles& f) {
    for (const std::vector<std::wstring>* list : {&f.taqFiles, &f.onTermFiles, &f.snvFiles, &f.gnvFiles, &f.onvFiles})
        for (const std::wstring& path : *list) requireTextCharacters(path);
    for (const auto& n : f.nativeVarFiles) requireTextCharacters(n.second);
    for (const std::map<Culture, std::wstring>* map : {&f.pnRegFiles, &f.onRegFiles})
        for (const auto& r : *map) requireTextCharacters(r.second);
}

}  // namespace

void ISShared::requireCharacters(const Configuration& c) {
    for (const std::wstring* text : {&c.sievraRules, &c.compParmsDefaults}) requireTextCharacters(*text);
    for (const std::wstring& module : c.transliterationModules) requireTextCharacters(module);
    for (const std::wstring& path : c.customCultures) requireTextCharacters(path);
    for (const auto& token : c.customTokens) requireTextCharacters(token.first);
    for (const auto& text : c.cultureTexts) requireTextCharacters(text.second);
    requireFiles(c.comparisonFiles);
    for (const auto& s : c.strategies) requireTextCharacters(s.first);
    for (const auto& d : c.datalists) {
        requireTextCharacters(d.first);
        requireTextCharacters(d.second.compParmsDefaults);
        requireFiles(d.second.comparisonFiles);
        for (const auto& server : d.second.servers) requireTextCharacters(server.host);
        for (const auto& list : d.second.lists) requireTextCharacters(list.file);
    }
}

void ISShared::removeFormatCharacters(std::wstring& text) {
    size_t kept = 0, units = 1;
    for (size_t i = 0; i < text.size(); i += units) {
        if (isFormat(codePointAt(text, i, units))) continue;
        for (size_t k = 0; k < units; ++k) text[kept++] = text[i + k];
    }
    text.resize(kept);
}

void ISShared::removeFormatCharacters(std::string& utf8) {
    std::string kept;
    bool removed = false;
    eachCodePoint(utf8, [&](UChar32 c, int32_t start, int32_t end) {
        if (c >= 0 && isFormat(static_cast<char32_t>(c))) {
            removed = true;
            return;
        }
        kept.append(utf8, static_cast<size_t>(start), static_cast<size_t>(end - start));
    });
    if (removed) utf8.swap(kept);
}

void ISShared::checkLatin(const std::string& latin) {
    const size_t unread = firstNonAscii(latin);
    if (unread != std::string::npos) {
        // A module leaves a character it tolerates but has no rule for as
        // it was. What a module made is never run through the modules again
        // (rules that lengthen their own output would lengthen it at every
        // run): only the built-in Latin table may still read it, as
        // validating the name for a comparison does. Anything else is
        // refused as the transliterator refuses a character no module
        // tolerates, at its place (in UTF-16 units: all before it is ASCII).
        thread_local std::string again;
        if (!xlit::LatinFastPath::instance().transliterate(latin, again) || firstNonAscii(again) != std::string::npos)
            throw PxException(PX_TRANSLITERATION,
                              std::string(Exception(2, 'T', 49, "", static_cast<int>(unread)).what()));
    }
    checkLength(latin);
}

void ISShared::checkLength(const std::string& text) {
    if (!withinLimits(text)) throw PxException(PX_INVALID_PARAMETER, std::string(NAME_TOO_LONG));
}

void ISShared::checkLength(const std::wstring& text) {
    if (!withinLimits(text)) throw PxException(PX_INVALID_PARAMETER, std::string(NAME_TOO_LONG));
}

bool ISShared::withinLimits(const std::string& text) {
    if (text.size() > MAX_LATIN_BYTES) return false;
    size_t words = 0;
    bool inWord = false;
    eachCodePoint(text, [&](UChar32 c, int32_t, int32_t) {
        const bool letter = c >= 0 && isLetterOrDigit(static_cast<char32_t>(c));
        if (letter && !inWord) ++words;
        inWord = letter;
    });
    return words <= MAX_LATIN_WORDS;
}

bool ISShared::withinLimits(const std::wstring& text) {
    // The same count on the UTF-8 form, without making it.
    size_t bytes = 0, words = 0, units = 1;
    bool inWord = false;
    for (size_t i = 0; i < text.size(); i += units) {
        const char32_t c = codePointAt(text, i, units);
        bytes += c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
        if (bytes > MAX_LATIN_BYTES) return false;
        const bool letter = isLetterOrDigit(c);
        if (letter && !inWord) ++words;
        inWord = letter;
    }
    return words <= MAX_LATIN_WORDS;
}

void ISShared::checkLengths(const Name& name) {
    for (const std::wstring* t : {&name.fullName, &name.surname, &name.givenName, &name.givenNameTaq, &name.surnameTaq})
        checkLength(*t);
}

bool ISShared::hasLetterOrDigit(const std::string& utf8) {
    bool found = false;
    eachCodePoint(utf8, [&](UChar32 c, int32_t, int32_t) {
        found = found || (c >= 0 && isLetterOrDigit(static_cast<char32_t>(c)));
    });
    return found;
}

bool ISShared::hasLetterOrDigit(const std::wstring& text) {
    size_t units = 1;
    for (size_t i = 0; i < text.size(); i += units)
        if (isLetterOrDigit(codePointAt(text, i, units))) return true;
    return false;
}

}  // namespace onomix
