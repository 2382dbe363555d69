// The scoring service on any text a caller may send, in each form of name
// creation (a text; a text of known category; surname and given name; with
// title and qualifier parts), with the sample's modules, filter and
// reference data. Three promises:
// - a text is either refused with a coded error, or the name made of it
//   compares with itself (a name the service makes, it accepts);
// - a text holding a value that is no character (a NUL, a lone surrogate)
//   is refused as such, never read up to it or without it, and every
//   refusal is a short text;
// - format characters put anywhere change nothing: the same name, or the
//   same refusal.
//
// Input: a byte choosing the form and the category, a byte placing the
// format characters, then the texts as UTF-8, separated by '|'.

#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "runtime/Configuration.h"
#include "runtime/TextCharacters.h"
#include "runtime/pxexcept.h"
#include "runtime/ustring.h"
#include "service/scoring.h"

using namespace onomix;

namespace {

Scoring& service() {
    static Scoring* s = [] {
        const std::string sample = ONOMIX_SOURCE_DIR "/data/sample/";
        Configuration c;
        for (const char* script :
             {"cyrillic", "greek", "arabic", "hebrew", "devanagari", "thai", "hangul", "kana", "han"})
            c.transliterationModules.push_back(toWstring(sample + "translit/" + script + ".rules"));
        c.sievraRules = toWstring(sample + "filter_words.rules:" + sample + "filter_main.rules");
        c.customCultures.push_back(toWstring(sample + "custom_cultures.ini"));
        Configuration::ComparisonFiles& f = c.comparisonFiles;
        f.taqFiles.push_back(toWstring(sample + "taqs.txt"));
        f.snvFiles.push_back(toWstring(sample + "surnames.txt"));
        f.gnvFiles.push_back(toWstring(sample + "given_names.txt"));
        f.onvFiles.push_back(toWstring(sample + "organisations.txt"));
        f.onTermFiles.push_back(toWstring(sample + "organisation_terms.txt"));
        c.maxThreads = 0;
        return new Scoring(c);
    }();
    return *s;
}

// Format characters of several kinds, two of them beyond the first plane
// (surrogate pairs).
const std::wstring MARKS[] = {L"\u200F",
                              L"\u200E",
                              L"\u202B",
                              L"\u202C",
                              L"\u2066",
                              L"\u2069",
                              L"\u00AD",
                              L"\u200B",
                              L"\u200D",
                              L"\uFEFF",
                              L"\u061C",
                              L"\u2060",
                              std::wstring{wchar_t(0xDB40), wchar_t(0xDC41)},
                              std::wstring{wchar_t(0xD834), wchar_t(0xDD73)}};

// Up to four marks into the text at places taken from the seed: between
// characters, never between the two halves of a surrogate pair.
std::wstring marked(std::wstring text, unsigned seed) {
    const unsigned count = 1 + seed % 4;
    for (unsigned i = 0; i < count; ++i) {
        seed = seed * 1103515245u + 12345u;
        size_t at = (seed >> 8) % (text.size() + 1);
        if (at > 0 && at < text.size() && text[at] >= 0xDC00 && text[at] <= 0xDFFF && text[at - 1] >= 0xD800 &&
            text[at - 1] <= 0xDBFF)
            --at;
        text.insert(at, MARKS[(seed >> 20) % (sizeof MARKS / sizeof MARKS[0])]);
    }
    return text;
}

// The text cut to leave room for four marks of four UTF-8 bytes each under
// the limit of a raw text, counted as the service counts it.
std::wstring withinRawLimit(std::wstring text) {
    size_t bytes = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char32_t c = static_cast<char32_t>(text[i]);
        bytes += c < 0x80 ? 1 : c < 0x800 ? 2 : (c >= 0xD800 && c <= 0xDFFF) ? 2 : c < 0x10000 ? 3 : 4;
        if (bytes > 4096 - 16) {
            text.resize(i);
            break;
        }
    }
    return text;
}

// The UTF-8 text as wide text, its NUL bytes kept (the conversion stops at
// the first).
std::wstring wideWithNuls(const std::string& utf8) {
    std::wstring text;
    size_t from = 0;
    for (size_t nul = utf8.find('\0'); nul != std::string::npos; nul = utf8.find('\0', from)) {
        text += toWstring(utf8.substr(from, nul - from)) + L'\0';
        from = nul + 1;
    }
    return text + toWstring(utf8.substr(from));
}

std::string describe(const Name& n) {
    std::string s = std::to_string(n.category);
    for (const std::wstring* t : {&n.fullName, &n.surname, &n.givenName, &n.givenNameTaq, &n.surnameTaq,
                                  &n.originalSurname, &n.originalGivenName})
        s += "|" + std::string(ustring(*t));
    for (long long v :
         {static_cast<long long>(n.scriptType), static_cast<long long>(n.nameCulture),
          static_cast<long long>(n.surnameCulture), static_cast<long long>(n.givenNameCulture),
          static_cast<long long>(n.nameCultureSet.value()), static_cast<long long>(n.surnameCultureSet.value()),
          static_cast<long long>(n.givenNameCultureSet.value())})
        s += "|" + std::to_string(v);
    return s;
}

// The name, or the text of the coded error that refused it ("!" first).
// Anything else thrown is a finding.
std::string create(unsigned form, const std::vector<std::wstring>& t, Name& name) {
    static const NameCategorySet categories[] = {PERSONALSET, ORGANIZATIONSET, BOTHSET, UNKNOWNSET};
    try {
        switch (form % 4) {
        case 0:
            name = service().createName(t[0]);
            break;
        case 1:
            name = service().createName(categories[(form / 4) % 4], t[0]);
            break;
        case 2:
            name = service().createName(t[0], t[1], -1, -1);
            break;
        default:
            name = service().createName(t[0], t[1], t[2], t[3], -1, -1);
            break;
        }
    } catch (const PxException& e) {
        return std::string("!") + e.what();
    } catch (const Exception& e) {
        // The name filter's own errors pass unchanged; they are coded too.
        return std::string("!") + e.what();
    }
    return describe(name);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Reader in(data, size);
    const unsigned form = in.byte();
    const unsigned seed = in.byte();
    // Texts keep their NUL bytes, as the binding passes them (refused); each
    // is kept short enough that its marks never take it over the service's
    // length limit of a raw text, but long enough to reach every other one.
    const std::string rest = in.rest();
    std::vector<std::wstring> texts(4);
    size_t from = 0;
    for (size_t i = 0; i < texts.size() && from <= rest.size(); ++i) {
        size_t to = rest.find('|', from);
        if (to == std::string::npos || i + 1 == texts.size()) to = rest.size();
        texts[i] = withinRawLimit(wideWithNuls(rest.substr(from, to - from)));
        from = to + 1;
    }

    Name name;
    const std::string plain = create(form, texts, name);
    static const size_t used[] = {1, 1, 2, 4};
    for (size_t i = 0; i < used[form % 4]; ++i) {
        char32_t bad = 0;
        if (findInvalidCharacter(texts[i], bad) != std::wstring::npos &&
            plain.find("invalid character in name") == std::string::npos) {
            fprintf(stderr, "a text with U+%04X was not refused as such: %s\n", static_cast<unsigned>(bad),
                    plain.c_str());
            FUZZ_CHECK(false);
        }
    }
    if (plain[0] == '!') FUZZ_CHECK(plain.size() <= 300);
    if (plain[0] != '!') {
        CompareData d;
        try {
            service().compare(name, name, L"", false, d);
        } catch (const std::exception& e) {
            fprintf(stderr, "a created name does not compare: %s\n%s\n", e.what(), plain.c_str());
            FUZZ_CHECK(false);
        }
        FUZZ_CHECK(d.nameScore >= 0 && d.nameScore <= 100);
    }

    std::vector<std::wstring> withMarks;
    for (size_t i = 0; i < texts.size(); ++i) withMarks.push_back(marked(texts[i], seed + 31 * unsigned(i)));
    Name other;
    const std::string marks = create(form, withMarks, other);
    if (marks != plain) {
        fprintf(stderr, "format characters changed the name:\n%s\n%s\n", plain.c_str(), marks.c_str());
        FUZZ_CHECK(false);
    }
    return 0;
}
