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
    // Never destroyed: calls still running while the process exits read it.
    static const LatinFastPath* table = new LatinFastPath();
    return *table;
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
    // The first part goes straight into the result, which the second part
    // mostly leaves as it is.
    result.clear();
    for (wchar_t unit : text)
        if (unit < 0 || !first(static_cast<uint32_t>(unit), result)) return false;
    tidyInPlace(result);
    return true;
}

bool LatinFastPath::transliterate(const char16_t* units, int32_t length, std::string& result) const {
    result.clear();
    for (int32_t i = 0; i < length; ++i)
        if (!first(units[i], result)) return false;
    tidyInPlace(result);
    return true;
}

bool LatinFastPath::transliterate(const std::string& utf8, std::string& result) const {
    // The result may be the text itself: the first part then goes aside.
    thread_local std::string aside;
    std::string& firstPart = &result == &utf8 ? aside : result;
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(utf8.data());
    const int32_t length = static_cast<int32_t>(utf8.size());
    if (static_cast<size_t>(length) != utf8.size()) return false;
    firstPart.clear();
    for (int32_t i = 0; i < length;) {
        UChar32 c;
        U8_NEXT(bytes, i, length, c);
        if (c < 0 || !first(static_cast<uint32_t>(c), firstPart)) return false;
    }
    tidyInPlace(firstPart);
    if (&firstPart != &result) result.swap(firstPart);
    return true;
}

void LatinFastPath::tidyInPlace(std::string& text) {
    if (leftAsIs(text)) return;
    thread_local std::string tidied;
    tidy(text, tidied);
    text.swap(tidied);
}

// What the rules below make of the text is the text itself when it holds
// a character that is no symbol (so that it is not a text of symbols
// only), does not start or end with a delimiter, and has its delimiters
// alone, each a blank, comma or hyphen between characters that are neither
// delimiters nor plus signs: no rule then finds a run to shorten, and each
// delimiter stays as it was. Any other text goes through the rules.
bool LatinFastPath::leftAsIs(const std::string& text) {
    const size_t n = text.size();
    if (n == 0) return true;
    if (isDelim(text[0]) || isDelim(text[n - 1])) return false;
    bool someNonSymbol = false;
    for (size_t i = 0; i < n; ++i) {
        const char c = text[i];
        if (isDelim(c)) {
            // Not at either end (above): both neighbours are there.
            if (c != ' ' && c != ',' && c != '-') return false;
            if (isJoinerOrComma(text[i - 1]) || isJoinerOrComma(text[i + 1])) return false;
        } else if (!someNonSymbol && !isSymbol(c)) {
            someNonSymbol = true;
        }
    }
    return someNonSymbol;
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

// ---------------------------------------------------------------------------

namespace {

const char* const TAIL = "Latin-VRX";

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

}  // namespace

bool LatinTailTransliterator::splitTail(const std::string& rules, std::string& head) {
    // The end of the last statement: trailing blanks and whole comment lines
    // go.
    size_t end = rules.size();
    for (;;) {
        while (end > 0 && isBlank(rules[end - 1])) --end;
        const size_t lineStart = rules.rfind('\n', end == 0 ? 0 : end - 1);
        const size_t first = lineStart == std::string::npos ? 0 : lineStart + 1;
        size_t k = first;
        while (k < end && isBlank(rules[k])) ++k;
        if (k < end && rules[k] == '#') {
            end = first;
            continue;
        }
        break;
    }
    // "::", blanks, the id, blanks, ";".
    size_t i = end;
    if (i == 0 || rules[i - 1] != ';') return false;
    --i;
    while (i > 0 && isBlank(rules[i - 1])) --i;
    const size_t idLength = std::char_traits<char>::length(TAIL);
    if (i < idLength || rules.compare(i - idLength, idLength, TAIL) != 0) return false;
    i -= idLength;
    while (i > 0 && isBlank(rules[i - 1])) --i;
    if (i < 2 || rules.compare(i - 2, 2, "::") != 0) return false;
    const size_t statement = i - 2;
    // Before it on its line: nothing, or a statement's ";" (no comment that
    // could hold the step as its text).
    size_t j = statement;
    while (j > 0 && rules[j - 1] != '\n' && isBlank(rules[j - 1])) --j;
    if (j > 0 && rules[j - 1] != '\n' && rules[j - 1] != ';') return false;
    const size_t lineStart = rules.rfind('\n', statement == 0 ? 0 : statement - 1);
    const size_t first = lineStart == std::string::npos || statement == 0 ? 0 : lineStart + 1;
    if (rules.find('#', first) < statement) return false;
    head = rules.substr(0, statement);
    // A step with a filter ("::[...] ID;", or "::[...];" for all steps).
    for (size_t at = head.find("::"); at != std::string::npos; at = head.find("::", at + 2)) {
        size_t k = at + 2;
        while (k < head.size() && isBlank(head[k])) ++k;
        if (k < head.size() && head[k] == '[') return false;
    }
    // Rules before it, not blanks and comments only.
    for (size_t k = 0; k < head.size(); ++k) {
        if (isBlank(head[k])) continue;
        if (head[k] == '#') {
            k = head.find('\n', k);
            if (k == std::string::npos) break;
            continue;
        }
        return true;
    }
    return false;
}

icu::Transliterator* LatinTailTransliterator::create(const std::string& id, const std::string& rules) {
    std::string head;
    if (!splitTail(rules, head)) return nullptr;
    std::unique_ptr<icu::Transliterator> whole(TranslitUtils::createLockFreeFromRules(id, rules));
    std::unique_ptr<icu::Transliterator> first, tail;
    try {
        first.reset(TranslitUtils::createLockFreeFromRules(id + "-head", head));
        tail.reset(TranslitUtils::createTransliteratorFromID(TAIL));
    } catch (...) {
        // Rules that compile whole but not cut: they stay whole.
        return whole.release();
    }
    if (!whole || !first || !tail) TranslitUtils::checkStatus(U_MEMORY_ALLOCATION_ERROR);
    return new LatinTailTransliterator(id, whole.release(), first.release(), tail.release());
}

LatinTailTransliterator::LatinTailTransliterator(const std::string& id, icu::Transliterator* whole,
                                                 icu::Transliterator* head, icu::Transliterator* tail)
    : icu::Transliterator(TranslitUtils::stdStringToUString(id), nullptr),
      whole_(whole),
      head_(head),
      tail_(tail),
      table_(LatinFastPath::instance()) {}

LatinTailTransliterator::LatinTailTransliterator(const LatinTailTransliterator& other)
    : icu::Transliterator(other),
      whole_(other.whole_->clone()),
      head_(other.head_->clone()),
      tail_(other.tail_->clone()),
      table_(other.table_) {
    if (!whole_ || !head_ || !tail_) TranslitUtils::checkStatus(U_MEMORY_ALLOCATION_ERROR);
}

LatinTailTransliterator::~LatinTailTransliterator() = default;

LatinTailTransliterator* LatinTailTransliterator::clone() const { return new LatinTailTransliterator(*this); }

UClassID LatinTailTransliterator::getStaticClassID() {
    static char classId = 0;
    return &classId;
}

UClassID LatinTailTransliterator::getDynamicClassID() const { return getStaticClassID(); }

void LatinTailTransliterator::rebuildLockFree() {
    whole_.reset(lockFree(*whole_));
    head_.reset(lockFree(*head_));
    tail_.reset(lockFree(*tail_));
}

void LatinTailTransliterator::handleTransliterate(icu::Replaceable& text, UTransPosition& pos,
                                                  UBool incremental) const {
    if (incremental || pos.contextStart != pos.start || pos.contextLimit != pos.limit) {
        whole_->filteredTransliterate(text, pos, incremental);
        return;
    }
    // As ICU runs the steps of compiled rules: each over the whole range,
    // none once the range is empty.
    const int32_t start = pos.start;
    if (start == pos.limit) return;
    head_->filteredTransliterate(text, pos, false);
    pos.start = pos.limit;
    if (start == pos.limit) return;

    thread_local icu::UnicodeString piece;
    thread_local std::string latin;
    text.extractBetween(start, pos.limit, piece);
    if (!table_.transliterate(piece.getBuffer(), piece.length(), latin)) {
        pos.start = start;
        tail_->filteredTransliterate(text, pos, false);
        pos.start = pos.limit;
        return;
    }
    const icu::UnicodeString replacement(latin.data(), static_cast<int32_t>(latin.size()), US_INV);
    const int32_t delta = replacement.length() - (pos.limit - start);
    text.handleReplaceBetween(start, pos.limit, replacement);
    pos.limit += delta;
    pos.contextLimit += delta;
    pos.start = pos.limit;
}

}  // namespace xlit
}  // namespace onomix
