/*
 * Gives the subsystem its access to ICU. It builds transliterators from rules, ids and lookup
 * lists, and turns ICU failures into QLMT044E, with the rule text around the place ICU stopped.
 * Rules are first checked by refusedBeforeIcu, then compiled by ICU, and may then be rebuilt with
 * lockFree. Per-thread state ties the rest together: a failure parked inside a run waits until ICU
 * returns, and TextBound sets and restores this thread's length and step bounds, which
 * currentTextBound and stepsLeft read. Byte strings are widened to UTF-16 one unit per byte, and
 * UTF-8 is checked by a table-driven automaton.
 */
#include "transliteration/TranslitUtils.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include <unicode/parseerr.h>
#include <unicode/utypes.h>

#include "runtime/pxexcept.h"
#include "transliteration/LookupListTransliterator.h"
#include "transliteration/RuleForms.h"
#include "transliteration/RuleRunner.h"
#include "transliteration/TransliteratorRulesFile.h"

namespace onomix {
namespace xlit {

namespace {

// Only the first failure parked on this thread is kept until it is rethrown or cleared;
// recordFailure ignores any later ones.
thread_local std::exception_ptr pendingFailure;
thread_local int32_t textBound = 0;  // 0: no TextBound lives
// The step count stepsLeftToName holds outside any TextBound; it is far above the largest
// workBoundFor (64 × 0x7FFFFFF, about 8.6 billion).
constexpr int64_t UNBOUNDED_WORK = INT64_MAX / 2;
thread_local int64_t workBound = 0;  // 0: no TextBound lives
thread_local int64_t stepsLeftToName = UNBOUNDED_WORK;
// Steps a name may take for each unit of its length bound. At some 10 to 40
// ns a step, the longest name (4,096 bytes: 4.5 million steps) is refused
// within a fifth of a second; the sample modules read every name of the
// tests in under a sixteenth of this.
constexpr int64_t WORK_PER_UNIT = 64;

// The rule text around a place ICU names, with a bar at the place.
std::string around(const UParseError& error) {
    // The message text is built as preContext, a bar, then postContext: preContext "ab" and
    // postContext "c;" give "ab|c;".
    icu::UnicodeString text(error.preContext);
    text.append(static_cast<char16_t>('|')).append(icu::UnicodeString(error.postContext));
    // Line ends of the rules read as blanks in a one-line message.
    text.findAndReplace(icu::UnicodeString(static_cast<char16_t>('\n')),
                        icu::UnicodeString(static_cast<char16_t>(' ')));
    text.trim();
    std::string out;
    text.toUTF8String(out);
    return out;
}

// Byte classes of the UTF-8 automaton.
const int categoryTable[256] = {
    // 00-7F
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    // 80-8F
    8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8,
    // 90-9F
    9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9,
    // A0-BF
    10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10,
    10, 10, 10,
    // C0-C1, C2-DF
    11, 11, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
    // E0, E1-EC, ED, EE-EF
    2, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 4, 3, 3,
    // F0, F1-F3, F4, F5-FF
    5, 6, 6, 6, 7, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11};

// State 0 rejects, state 1 accepts and starts; indexed by state and class.
const int stateTable[11][12] = {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},     // 0
                                {1, 8, 5, 6, 7, 2, 3, 4, 0, 0, 0, 0},     // 1
                                {0, 0, 0, 0, 0, 0, 0, 0, 0, 9, 9, 0},     // 2: after F0
                                {0, 0, 0, 0, 0, 0, 0, 0, 9, 9, 9, 0},     // 3: after F1-F3
                                {0, 0, 0, 0, 0, 0, 0, 0, 9, 0, 0, 0},     // 4: after F4
                                {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 10, 0},    // 5: after E0
                                {0, 0, 0, 0, 0, 0, 0, 0, 10, 10, 10, 0},  // 6: after E1-EC, EE-EF
                                {0, 0, 0, 0, 0, 0, 0, 0, 10, 10, 0, 0},   // 7: after ED
                                {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 0},     // 8: one byte to go
                                {0, 0, 0, 0, 0, 0, 0, 0, 10, 10, 10, 0},  // 9: two bytes to go
                                {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 0}};    // 10: one byte to go

}  // namespace

// U_FAILURE is true only for codes above U_ZERO_ERROR, so warnings, which are negative, return
// without a throw.
void TranslitUtils::checkStatus(UErrorCode status) {
    if (U_FAILURE(status)) throw Exception(0, 'T', 44, "", static_cast<int>(status));
}

icu::Transliterator* TranslitUtils::createTransliteratorFromRules(const std::string& id, const std::string& rules,
                                                                  int32_t* errorOffset) {
    // Starts at -1, so a success, or a failure with no place, leaves -1 for the caller.
    if (errorOffset != nullptr) *errorOffset = -1;
    const icu::UnicodeString text = stdStringToUString(rules);
    // Rules ICU's compiler would crash or hang on, refused as ICU refuses a
    // reference to a missing segment where it survives it.
    UErrorCode refusal = U_ZERO_ERROR;
    int32_t at = -1;
    // A non-empty shape means the rules were refused before ICU saw them; `at` then holds the
    // place that refusedBeforeIcu names.
    const std::string shape = refusedBeforeIcu(text, &refusal, &at);
    if (!shape.empty()) {
        if (errorOffset != nullptr) *errorOffset = at;
        throw Exception(0, 'T', 44, shape, static_cast<int>(refusal));
    }
    UParseError parseError;
    // Preset so that empty contexts after a failure show that ICU named no place; the message is
    // then just the error name.
    parseError.offset = -1;
    parseError.preContext[0] = parseError.postContext[0] = 0;
    UErrorCode status = U_ZERO_ERROR;
    icu::Transliterator* t =
        icu::Transliterator::createFromRules(stdStringToUString(id), text, UTRANS_FORWARD, parseError, status);
    if (U_FAILURE(status)) {
        // Frees any object ICU handed back together with the failure; deleting null does nothing.
        delete t;
        std::string said = u_errorName(status);
        if (parseError.preContext[0] != 0 || parseError.postContext[0] != 0) said += " at '" + around(parseError) + "'";
        if (errorOffset != nullptr) *errorOffset = parseError.offset;
        throw Exception(0, 'T', 44, said, static_cast<int>(status));
    }
    // A null result with a success status is reported as an allocation failure, so callers never
    // receive null.
    if (t == nullptr) checkStatus(U_MEMORY_ALLOCATION_ERROR);
    return t;
}

icu::Transliterator* TranslitUtils::createLockFreeFromRules(const std::string& id, const std::string& rules,
                                                            int32_t* errorOffset) {
    // The compiled transliterator is deleted when this returns; lockFree returns a new
    // transliterator that the caller owns.
    std::unique_ptr<icu::Transliterator> compiled(createTransliteratorFromRules(id, rules, errorOffset));
    return lockFree(*compiled, stdStringToUString(rules));
}

icu::Transliterator* TranslitUtils::createTransliteratorFromID(const std::string& id) {
    UErrorCode status = U_ZERO_ERROR;
    icu::Transliterator* t = icu::Transliterator::createInstance(stdStringToUString(id), UTRANS_FORWARD, status);
    if (U_FAILURE(status)) {
        delete t;
        // The status is a failure here, so checkStatus always throws.
        checkStatus(status);
    }
    // A null result under a success status counts as an unknown id.
    if (t == nullptr) checkStatus(U_INVALID_ID);
    return t;
}

icu::Transliterator* TranslitUtils::createTransliteratorFromLookupList(const std::string& id, const std::string& text,
                                                                       bool fuzzy) {
    std::vector<std::pair<std::string, std::string>> entries;
    std::string fallback;
    TransliteratorRulesFile::parseLookupListDescription(text, fuzzy, entries, fallback);
    return new LookupListTransliterator(id, entries, fallback);
}

void TranslitUtils::registerTransliteratorAlias(const std::string& alias, const std::string& target) {
    // Called before ICU registers the alias, so that a kept rebuild for this id is dropped before
    // ICU can answer the id differently.
    registeringId(stdStringToUString(alias));
    icu::Transliterator::registerAlias(stdStringToUString(alias), stdStringToUString(target));
    noteOwnAlias(stdStringToUString(alias), stdStringToUString(target));
}

bool TranslitUtils::isTransliteratorInstalled(const std::string& id) {
    UErrorCode status = U_ZERO_ERROR;
    icu::Transliterator* t = icu::Transliterator::createInstance(stdStringToUString(id), UTRANS_FORWARD, status);
    // An id counts as installed only when ICU both returns an instance and reports success; the
    // instance is only a probe and is deleted.
    bool installed = t != nullptr && U_SUCCESS(status);
    delete t;
    return installed;
}

icu::UnicodeSet TranslitUtils::makeUnicodeSet(const std::string& pattern) {
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeSet set(stdStringToUString(pattern), status);
    checkStatus(status);
    return set;
}

void TranslitUtils::uStringToStdString(const icu::UnicodeString& text, std::string& out) {
    out.clear();
    out.reserve(text.length());
    // Keeps only the low 8 bits of each unit: U+00E9 becomes byte 0xE9, and U+0101 becomes 0x01.
    for (int32_t i = 0; i < text.length(); ++i) out += static_cast<char>(text.charAt(i) & 0xFF);
}

icu::UnicodeString TranslitUtils::stdStringToUString(const std::string& bytes) {
    icu::UnicodeString out;
    int32_t n = static_cast<int32_t>(bytes.size());
    // The buffer has capacity n; releaseBuffer(n) then sets the length to exactly n.
    char16_t* p = out.getBuffer(n);
    if (p == nullptr) checkStatus(U_MEMORY_ALLOCATION_ERROR);
    // The unsigned char cast stops sign extension, so byte 0xE9 becomes U+00E9 rather than a unit
    // above U+FF00.
    for (int32_t i = 0; i < n; ++i) p[i] = static_cast<unsigned char>(bytes[i]);
    out.releaseBuffer(n);
    return out;
}

void TranslitUtils::recordFailure(std::exception_ptr failure) {
    if (!pendingFailure) pendingFailure = std::move(failure);
}

bool TranslitUtils::failurePending() { return static_cast<bool>(pendingFailure); }

void TranslitUtils::clearPendingFailure() { pendingFailure = nullptr; }

TranslitUtils::TextBound::TextBound(int32_t length)
    : outer_(textBound), outerWorkBound_(workBound), outerWork_(stepsLeftToName) {
    textBound = textBoundFor(length);
    workBound = stepsLeftToName = workBoundFor(length);
}

TranslitUtils::TextBound::~TextBound() {
    textBound = outer_;
    workBound = outerWorkBound_;
    stepsLeftToName = outerWork_;
}

int32_t TranslitUtils::textBoundFor(int32_t length) {
    // Negative lengths count as 0. A length of 100 gives 16·100 + 4096 = 5696; the bound is capped
    // at 0x7FFFFFF.
    const int64_t bound = 16 * static_cast<int64_t>(length < 0 ? 0 : length) + 4096;
    return bound > 0x7FFFFFF ? 0x7FFFFFF : static_cast<int32_t>(bound);
}

// With no TextBound live, the fallback 1 << 22 is 4,194,304 units.
int32_t TranslitUtils::currentTextBound() { return textBound > 0 ? textBound : 1 << 22; }

// A length of 100 gives 64 × 5696 = 364,544 steps.
int64_t TranslitUtils::workBoundFor(int32_t length) { return WORK_PER_UNIT * textBoundFor(length); }

int64_t* TranslitUtils::stepsLeft() { return &stepsLeftToName; }

int64_t TranslitUtils::currentWorkBound() { return workBound; }

void TranslitUtils::rethrowPendingFailure() {
    if (!pendingFailure) return;
    // The slot is cleared before the throw, so the next run on this thread starts with no failure
    // pending.
    std::exception_ptr failure = std::move(pendingFailure);
    pendingFailure = nullptr;
    std::rethrow_exception(failure);
}

int isValidUTF8(const char* text, unsigned long length, bool& valid, bool& ascii) {
    valid = true;
    ascii = true;
    // Empty text is reported as valid and ASCII, and the function returns 0.
    if (length == 0) return 0;
    int state = 1;
    for (unsigned long i = 0; i < length; ++i) {
        state = stateTable[state][categoryTable[static_cast<unsigned char>(text[i])]];
        // ascii is cleared at the first byte that takes the automaton out of state 1, including a
        // lead byte that starts a well-formed sequence.
        if (state != 1) ascii = false;
        if (state == 0) {
            valid = false;
            // Returns the 1-based position of the byte that led to the rejecting state.
            return static_cast<int>(i + 1);
        }
    }
    // Text that ends inside a sequence is invalid, yet the full length is still returned.
    if (state != 1) valid = false;
    return static_cast<int>(length);
}

}  // namespace xlit
}  // namespace onomix
