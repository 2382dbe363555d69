#include "transliteration/LatinFastPath.h"

#include <memory>

#include <unicode/normalizer2.h>
#include <unicode/translit.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "transliteration/LatinTransliteratorModule.h"
#include "transliteration/TranslitUtils.h"

namespace onomix {
namespace xlit {

namespace {

// The second part of the rules starts after this step.
const char* const SECOND_PART = "::Null;";

bool isWs(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v'; }
bool isDelim(char c) { return isWs(c) || c == ',' || c == '-'; }
bool isSymbol(char c) {
    switch (c) {
    case '@':
    case '$':
    case '%':
    case '&':
    case '+':
    case '=':
    case '.':
    case '/':
    case '\'':
    case '#':
        return true;
    default:
        return isDelim(c);
    }
}
// Blanks, hyphens and plus signs: what a comma or a hyphen takes with it.
bool isJoiner(char c) { return isWs(c) || c == '-' || c == '+'; }
bool isJoinerOrComma(char c) { return isJoiner(c) || c == ','; }

template <typename Test>
size_t runOf(const std::string& s, size_t i, Test test) {
    while (i < s.size() && test(s[i])) ++i;
    return i;
}

}  // namespace

const LatinFastPath& LatinFastPath::instance() {
    static const LatinFastPath table;
    return table;
}

LatinFastPath::LatinFastPath() : table_(0x250 + 0x100, Entry{0, UNREAD}) {
    // The first part of the rules alone, as ICU compiles it.
    const std::string rules(LATIN_VRX);
    const size_t end = rules.find(SECOND_PART);
    if (end == std::string::npos) return;
    std::unique_ptr<icu::Transliterator> firstPart(
        TranslitUtils::createTransliteratorFromRules("Latin-VRX-first-part", rules.substr(0, end)));
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfkd = icu::Normalizer2::getNFKDInstance(status);
    if (!firstPart || U_FAILURE(status)) return;

    for (uint32_t c = 0; c < 0x1F00; c = c == 0x24F ? 0x1E00 : c + 1) {
        // The middle dot is read by its neighbours (the Catalan L·L).
        if (c == 0x00B7) continue;
        // A decomposition that starts with a combining mark could reorder
        // with the marks of the character before it.
        icu::UnicodeString decomposed;
        nfkd->normalize(icu::UnicodeString(static_cast<UChar32>(c)), decomposed, status);
        if (U_FAILURE(status)) return;
        if (!decomposed.isEmpty() && u_getCombiningClass(decomposed.char32At(0)) != 0) continue;

        icu::UnicodeString text(static_cast<UChar32>(c));
        firstPart->transliterate(text);
        std::string ascii;
        bool plain = text.length() < UNREAD;
        for (int32_t i = 0; plain && i < text.length(); ++i) {
            plain = text.charAt(i) < 0x80;
            ascii += static_cast<char>(text.charAt(i));
        }
        if (!plain || pool_.size() + ascii.size() > 0xFFFF) continue;
        table_[slot(c)] = Entry{static_cast<uint16_t>(pool_.size()), static_cast<uint8_t>(ascii.size())};
        pool_ += ascii;
    }
}

bool LatinFastPath::reads(uint32_t c) const { return inRange(c) && table_[slot(c)].length != UNREAD; }

bool LatinFastPath::transliterate(const std::wstring& text, std::string& result) const {
    thread_local std::string firstPart;
    firstPart.clear();
    for (wchar_t unit : text)
        if (unit < 0 || !first(static_cast<uint32_t>(unit), firstPart)) return false;
    tidy(firstPart, result);
    return true;
}

bool LatinFastPath::transliterate(const std::string& utf8, std::string& result) const {
    thread_local std::string firstPart;
    firstPart.clear();
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(utf8.data());
    const int32_t length = static_cast<int32_t>(utf8.size());
    if (static_cast<size_t>(length) != utf8.size()) return false;
    for (int32_t i = 0; i < length;) {
        UChar32 c;
        U8_NEXT(bytes, i, length, c);
        if (c < 0 || !first(static_cast<uint32_t>(c), firstPart)) return false;
    }
    tidy(firstPart, result);
    return true;
}

bool LatinFastPath::isOwnTransliteration(const std::wstring& text) const {
    thread_local std::string latin;
    if (!transliterate(text, latin) || latin.size() != text.size()) return false;
    for (size_t i = 0; i < text.size(); ++i)
        if (static_cast<wchar_t>(static_cast<unsigned char>(latin[i])) != text[i]) return false;
    return true;
}

// The rules after "::Null", in their order; at each place the first that
// matches replaces what it matched and the reading goes on after the
// replacement (what it wrote is not read again). $eos before "{" is the
// start of the text, after "}" its end; "+" and "*" take as much as they
// can.
//   $eos { $symbol+ } $eos > ;                              a text of symbols only
//   $eos { $delim+ > ;                                      delimiters at the start
//   $delim+ } $eos > ;                                      delimiters at the end
//   [$ws+ $hyphen+]* $comma [$ws+ $hyphen+ $comma+]* > \,;
//   $ws* $hyphen [$ws+ $hyphen+]* > \-;
//   $ws+ > ' ';
// (Inside brackets "+" is the plus sign itself.)
void LatinFastPath::tidy(const std::string& in, std::string& out) {
    out.clear();
    size_t i = 0;
    const size_t n = in.size();
    while (i < n) {
        // Nothing written yet: the reading is still at the start.
        if (out.empty()) {
            const size_t symbols = runOf(in, i, isSymbol);
            if (symbols > i && symbols == n) return;
            const size_t delims = runOf(in, i, isDelim);
            if (delims > i) {
                i = delims;
                continue;
            }
        }
        const size_t delims = runOf(in, i, isDelim);
        if (delims > i && delims == n) return;
        const size_t beforeComma = runOf(in, i, isJoiner);
        if (beforeComma < n && in[beforeComma] == ',') {
            out += ',';
            i = runOf(in, beforeComma + 1, isJoinerOrComma);
            continue;
        }
        const size_t blanks = runOf(in, i, isWs);
        if (blanks < n && in[blanks] == '-') {
            out += '-';
            i = runOf(in, blanks + 1, isJoiner);
            continue;
        }
        if (blanks > i) {
            out += ' ';
            i = blanks;
            continue;
        }
        out += in[i++];
    }
}

}  // namespace xlit
}  // namespace onomix
