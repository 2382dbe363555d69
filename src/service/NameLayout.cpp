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

void NameLayout::wordsOf(const std::wstring& text, std::vector<std::string>& out) {
    out.clear();
    std::wstring word;
    const auto flush = [&] {
        if (word.empty()) return;
        out.push_back(ustring(word));
        word.clear();
    };
    for (wchar_t c : text) {
        if (isApostrophe(c)) continue;
        if (isWordCharacter(c)) {
            word += (c >= L'a' && c <= L'z') ? static_cast<wchar_t>(c - L'a' + L'A') : c;
        } else {
            flush();
        }
    }
    flush();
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
    std::vector<std::string> given, surname;
    wordsOf(name.givenName, given);
    wordsOf(name.surname, surname);
    if (given.empty() || surname.empty()) return false;
    wordsOf(name.fullName, out.words);
    const size_t n = out.words.size();
    if (given.size() + surname.size() != n) return false;
    out.comma = name.fullName.find(L',') != std::wstring::npos;
    out.given = static_cast<unsigned>(given.size());
    // The start from which the words, taken round the end, are the given
    // name and then the surname.
    for (size_t start = 0; start < n; ++start) {
        bool same = true;
        for (size_t i = 0; i < n && same; ++i) {
            const std::string& expected = i < given.size() ? given[i] : surname[i - given.size()];
            same = out.words[(start + i) % n] == expected;
        }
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
