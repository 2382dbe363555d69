#include "service/NameLayout.h"

#include "runtime/ustring.h"

namespace onomix {

namespace {

bool isApostrophe(wchar_t c) { return c == L'\'' || c == 0x2019 || c == 0x2018 || c == L'`' || c == 0x02BC; }

bool isWordCharacter(wchar_t c) {
    if (c >= L'A' && c <= L'Z') return true;
    if (c >= L'a' && c <= L'z') return true;
    if (c >= L'0' && c <= L'9') return true;
    // Letters beyond ASCII (a transliteration leaves few) count as letters.
    return c > 0x7f && c != 0x00a0 && c != 0x2019 && c != 0x2018 && c != 0x02bc && !(c >= 0x2000 && c <= 0x206f);
}

}  // namespace

namespace {

// The words of a text, as wordsOf counts them, appended to `out` from entry
// `used` on; the entries past them keep their storage for the next text.
// Returns the number of entries in use. A word of ASCII letters and digits
// (nearly every word a transliteration leaves) is written as it is read;
// one with another character goes through the UTF-8 conversion.
size_t appendWords(const std::wstring& text, std::vector<std::string>& out, size_t used) {
    size_t at = 0;
    const size_t n = text.size();
    while (at < n) {
        while (at < n && !isWordCharacter(text[at]) && !isApostrophe(text[at])) ++at;
        if (at == n) break;
        if (used == out.size()) out.emplace_back();
        std::string& word = out[used];
        word.clear();
        const size_t from = at;
        bool ascii = true, any = false;
        for (; at < n; ++at) {
            const wchar_t c = text[at];
            if (isApostrophe(c)) continue;
            if (!isWordCharacter(c)) break;
            any = true;
            if (c < 0x80)
                word += static_cast<char>((c >= L'a' && c <= L'z') ? c - L'a' + L'A' : c);
            else
                ascii = false;
        }
        if (!any) continue;
        ++used;
        if (ascii) continue;
        std::wstring wide;
        for (size_t i = from; i < at; ++i) {
            const wchar_t c = text[i];
            if (isApostrophe(c)) continue;
            wide += (c >= L'a' && c <= L'z') ? static_cast<wchar_t>(c - L'a' + L'A') : c;
        }
        word = ustring(wide);
    }
    return used;
}

}  // namespace

void NameLayout::wordsOf(const std::wstring& text, std::vector<std::string>& out) {
    out.resize(appendWords(text, out, 0));
}

bool NameLayout::givenNameFirst(const Name& name) {
    const std::wstring& text = name.fullName;
    const std::wstring& given = name.givenName;
    const auto upper = [](wchar_t c) { return (c >= L'a' && c <= L'z') ? static_cast<wchar_t>(c - L'a' + L'A') : c; };
    // The first word of each: past what is no word character, up to the
    // next break, apostrophes skipped.
    size_t t = 0, g = 0;
    while (t < text.size() && !isWordCharacter(text[t])) ++t;
    while (g < given.size() && !isWordCharacter(given[g])) ++g;
    if (g == given.size()) return false;
    for (;;) {
        while (t < text.size() && isApostrophe(text[t])) ++t;
        while (g < given.size() && isApostrophe(given[g])) ++g;
        const bool textEnds = t == text.size() || !isWordCharacter(text[t]);
        const bool givenEnds = g == given.size() || !isWordCharacter(given[g]);
        if (textEnds || givenEnds) return textEnds && givenEnds;
        if (upper(text[t]) != upper(given[g])) return false;
        ++t;
        ++g;
    }
}

NameLayout::Kind NameLayout::kind() const {
    if (start == 0) return GivenFirst;
    if (start + given == words.size()) return SurnameFirst;
    return Turned;
}

bool NameLayout::of(const Name& name, NameLayout& out) {
    if (!(name.category & PERSONALSET) || name.scriptType != NOSCRIPT) return false;
    if (!name.originalGivenName.empty() || name.fullName.empty()) return false;
    // The fields' words, given name first, in scratch of this thread: a
    // name is laid out on every miss of the cache of compared names.
    thread_local std::vector<std::string> expected;
    const size_t given = appendWords(name.givenName, expected, 0);
    if (given == 0) return false;
    const size_t fieldWords = appendWords(name.surname, expected, given);
    if (fieldWords == given) return false;
    // A text that lays out holds as many words as its fields: room for them
    // at once rather than growing into it word by word.
    out.words.reserve(fieldWords);
    wordsOf(name.fullName, out.words);
    const size_t n = out.words.size();
    if (fieldWords != n) return false;
    out.comma = name.fullName.find(L',') != std::wstring::npos;
    out.given = static_cast<unsigned>(given);
    // The start from which the words, taken round the end, are the given
    // name and then the surname.
    for (size_t start = 0; start < n; ++start) {
        bool same = true;
        for (size_t i = 0; i < n && same; ++i) same = out.words[(start + i) % n] == expected[i];
        if (same) {
            out.start = static_cast<unsigned>(start);
            return true;
        }
    }
    return false;
}

bool NameLayout::readAs(const NameLayout& model, NameLayout& out) const {
    if (comma) return false;
    const unsigned n = static_cast<unsigned>(words.size());
    out = *this;
    if (n == model.words.size()) {
        out.start = model.start;
        out.given = model.given;
    } else {
        const unsigned surnameCount = model.surnameWords();
        if (surnameCount >= n || model.kind() == Turned) return false;
        out.given = n - surnameCount;
        out.start = model.kind() == GivenFirst ? 0 : surnameCount;
    }
    return !out.sameReading(*this);
}

bool NameLayout::turned(NameLayout& out) const {
    const unsigned n = static_cast<unsigned>(words.size());
    if (comma || n < 2) return false;
    out = *this;
    const unsigned surnameCount = surnameWords();
    if (kind() == GivenFirst) {
        out.start = surnameCount;
    } else {
        out.start = 0;
    }
    out.given = n - surnameCount;
    return !out.sameReading(*this);
}

void NameLayout::fields(std::string& givenName, std::string& surname) const {
    givenName.clear();
    surname.clear();
    const size_t n = words.size();
    for (size_t i = 0; i < n; ++i) {
        std::string& field = i < given ? givenName : surname;
        if (!field.empty()) field += ' ';
        field += words[(start + i) % n];
    }
}

}  // namespace onomix
