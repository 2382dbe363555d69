/*
 * Replaces runs of white-space-separated words with values from a map whose keys are single-byte
 * strings. At each position it first tries the whole rest of the range as a key, then drops
 * trailing words one at a time until a key matches or one word remains. A word that nothing
 * matches goes to the fallback transliterator, which sees only that word. handleTransliterate
 * records any exception through TranslitUtils rather than letting it pass into ICU, and stops once
 * a failure is pending. After each step the range limits shift by the length change, and white
 * space after the output is skipped.
 */
#include "transliteration/LookupListTransliterator.h"

#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include "transliteration/TranslitUtils.h"

namespace onomix {
namespace xlit {

namespace {

// Word separator inside a candidate: ASCII white space only, so that no
// character above U+007F (nor one whose low byte looks like a blank) splits
// words.
bool isSeparator(char16_t unit) { return unit < 0x80 && u_isWhitespace(unit); }

}  // namespace

// The fallback is built in the initialiser list, so it exists before any table entry is inserted.
LookupListTransliterator::LookupListTransliterator(const std::string& id,
                                                   const std::vector<std::pair<std::string, std::string>>& entries,
                                                   const std::string& fallbackId)
    : icu::Transliterator(TranslitUtils::stdStringToUString(id), nullptr),
      fallback(TranslitUtils::createTransliteratorFromID(fallbackId)) {
    for (const auto& e : entries) lookupTable[e.first] = e.second;
}

LookupListTransliterator::LookupListTransliterator(const std::string& id, const char** pairs,
                                                   const std::string& fallbackId)
    : icu::Transliterator(TranslitUtils::stdStringToUString(id), nullptr),
      fallback(TranslitUtils::createTransliteratorFromID(fallbackId)) {
    // Stops at a null array, a null key or an empty key; a null value is stored as an empty
    // string, so {"a","x","b",nullptr,"",…} gives a→x and b→"".
    for (size_t i = 0; pairs != nullptr && pairs[i] != nullptr && pairs[i][0] != '\0'; i += 2)
        lookupTable[pairs[i]] = pairs[i + 1] != nullptr ? pairs[i + 1] : "";
}

// The fallback is cloned, not shared, so every copy owns and frees its own; clone() relies on
// this.
LookupListTransliterator::LookupListTransliterator(const LookupListTransliterator& other)
    : icu::Transliterator(other), lookupTable(other.lookupTable),
      fallback(other.fallback != nullptr ? other.fallback->clone() : nullptr) {}

LookupListTransliterator::~LookupListTransliterator() = default;

LookupListTransliterator* LookupListTransliterator::clone() const { return new LookupListTransliterator(*this); }

// The address of a function-local static is unique to this class, which is all ICU's class-id
// comparison needs.
UClassID LookupListTransliterator::getStaticClassID() {
    static char classId = 0;
    return &classId;
}

UClassID LookupListTransliterator::getDynamicClassID() const { return getStaticClassID(); }

// The old fallback is freed by reset once lockFree's result takes its place.
void LookupListTransliterator::rebuildLockFree() {
    if (fallback) fallback.reset(lockFree(*fallback));
}

// pos.start is moved to pos.limit even after a failure or when one was already pending, so ICU
// treats the whole range as done and does not call again for it.
void LookupListTransliterator::handleTransliterate(icu::Replaceable& text, UTransPosition& pos, UBool) const {
    if (!TranslitUtils::failurePending()) {
        try {
            transliterateRange(text, pos);
        } catch (...) {
            TranslitUtils::recordFailure(std::current_exception());
        }
    }
    pos.start = pos.limit;
}

void LookupListTransliterator::transliterateRange(icu::Replaceable& text, UTransPosition& pos) const {
    std::string candidate;
    std::u16string units;
    while (pos.start < pos.limit && !TranslitUtils::failurePending()) {
        const int32_t start = pos.start;
        const int32_t n = pos.limit - start;
        // The buffers are reused across iterations and resized to what remains of the range.
        units.resize(n);
        candidate.resize(n);
        // A unit above U+00FF can never equal a key (keys are single-byte
        // text); candidates that reach it are not looked up.
        int32_t firstWide = n;
        for (int32_t i = 0; i < n; ++i) {
            units[i] = text.charAt(start + i);
            // Only the low byte of each unit goes into candidate, so a wide unit such as U+0141
            // would alias the byte 0x41; firstWide marks where lookups must stop because of this.
            if (units[i] > 0xFF && firstWide == n) firstWide = i;
            candidate[i] = static_cast<char>(units[i] & 0xFF);
        }

        int32_t len = n;
        const std::string* value = nullptr;
        for (;;) {
            // A candidate containing the first wide unit is never looked up; only shorter ones
            // are.
            if (len <= firstWide) {
                auto it = lookupTable.find(candidate);
                if (it != lookupTable.end()) {
                    value = &it->second;
                    break;
                }
            }
            // Drop the final word and the white space before it.
            int32_t i = len;
            while (i > 0 && !isSeparator(units[i - 1])) --i;
            // One word is left and it did not match, so it goes to the fallback with len
            // unchanged.
            if (i == 0) break;
            int32_t j = i;
            while (j > 0 && isSeparator(units[j - 1])) --j;
            // Only leading white space precedes the last word (possible at the start of the
            // range), so the whole span is kept as one word.
            if (j == 0) break;
            len = j;
            candidate.resize(len);
        }

        int32_t next;
        if (value != nullptr) {
            icu::UnicodeString replacement = TranslitUtils::stdStringToUString(*value);
            text.handleReplaceBetween(start, start + len, replacement);
            // Example: the key "new york" (len 8) replaced by a 3-unit value gives delta −5,
            // pulling both limits back by 5.
            int32_t delta = replacement.length() - len;
            pos.limit += delta;
            pos.contextLimit += delta;
            next = start + replacement.length();
        } else {
            // The fallback's context ends where the word ends, so its rules cannot see or change
            // neighbouring words. With no fallback the word is left as is and delta is 0.
            UTransPosition word;
            word.contextStart = start;
            word.start = start;
            word.limit = start + len;
            word.contextLimit = start + len;
            if (fallback != nullptr) fallback->filteredTransliterate(text, word, false);
            int32_t delta = word.limit - (start + len);
            pos.limit += delta;
            pos.contextLimit += delta;
            next = word.limit;
        }

        // Steps by whole code points, so a surrogate pair advances by 2.
        while (next < pos.limit) {
            UChar32 c = text.char32At(next);
            if (!u_isWhitespace(c)) break;
            next += U16_LENGTH(c);
        }
        pos.start = next;
    }
}

}  // namespace xlit
}  // namespace onomix
