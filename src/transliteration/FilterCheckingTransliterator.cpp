/*
 * Checks each code point of the range against the tolerated set before the wrapped transliterator
 * sees it. Remove deletes offending units in place and shrinks the range; leave runs the wrapped
 * transliterator with its filter swapped for the tolerated set; report throws QLMT049E. Failures,
 * that throw included, are recorded with TranslitUtils and the range is marked done instead of
 * letting an exception pass through ICU.
 */
#include "transliteration/FilterCheckingTransliterator.h"

#include <unicode/utf16.h>

#include "runtime/pxexcept.h"
#include "transliteration/TranslitUtils.h"

namespace onomix {
namespace xlit {

namespace {

// Runs t over the range with its filter replaced by a copy of `only`, so that
// characters outside `only` reach no rule; t's own filter is restored after.
void runRestricted(const icu::Transliterator& t, const icu::UnicodeSet& only, icu::Replaceable& text,
                   UTransPosition& pos, UBool incremental) {
    // The method is const but the filter swap changes t; the old filter is taken out and put back
    // afterwards.
    icu::Transliterator& target = const_cast<icu::Transliterator&>(t);
    icu::UnicodeFilter* previous = target.orphanFilter();
    target.adoptFilter(new icu::UnicodeSet(only));
    target.filteredTransliterate(text, pos, incremental);
    target.adoptFilter(previous);
}

}  // namespace

FilterCheckingTransliterator::FilterCheckingTransliterator(const std::string& id, icu::Transliterator* wrapped_,
                                                           const icu::UnicodeSet& tolerated_)
    : icu::Transliterator(TranslitUtils::stdStringToUString(id), nullptr), wrapped(wrapped_), tolerated(tolerated_),
      unknownCharAction(NameTransliterator::LEAVE) {}

// The id is taken from wrapped, or left empty when wrapped is null.
FilterCheckingTransliterator::FilterCheckingTransliterator(icu::Transliterator* wrapped_,
                                                           const icu::UnicodeSet& tolerated_)
    : icu::Transliterator(wrapped_ != nullptr ? wrapped_->getID() : icu::UnicodeString(), nullptr), wrapped(wrapped_),
      tolerated(tolerated_), unknownCharAction(NameTransliterator::LEAVE) {}

// Wrapped is cloned, so each copy owns its own transliterator.
FilterCheckingTransliterator::FilterCheckingTransliterator(const FilterCheckingTransliterator& other)
    : icu::Transliterator(other), wrapped(other.wrapped != nullptr ? other.wrapped->clone() : nullptr),
      tolerated(other.tolerated), unknownCharAction(other.unknownCharAction) {}

FilterCheckingTransliterator::~FilterCheckingTransliterator() = default;

FilterCheckingTransliterator* FilterCheckingTransliterator::clone() const {
    return new FilterCheckingTransliterator(*this);
}

UClassID FilterCheckingTransliterator::getStaticClassID() {
    static char classId = 0;
    return &classId;
}

UClassID FilterCheckingTransliterator::getDynamicClassID() const { return getStaticClassID(); }

void FilterCheckingTransliterator::rebuildLockFree() {
    if (wrapped) wrapped.reset(lockFree(*wrapped));
}

void FilterCheckingTransliterator::handleTransliterate(icu::Replaceable& text, UTransPosition& pos,
                                                       UBool incremental) const {
    // Nothing wrapped, or an earlier failure pending: start = limit tells ICU the range is done.
    if (wrapped == nullptr || TranslitUtils::failurePending()) {
        pos.start = pos.limit;
        return;
    }
    try {
        int32_t bad = -1;
        int32_t i = pos.start;
        while (i < pos.limit) {
            UChar32 c = text.char32At(i);
            if (tolerated.contains(c)) {
                // Advances one unit, or two for a supplementary character.
                i += U16_LENGTH(c);
            } else if (unknownCharAction == NameTransliterator::REMOVE) {
                // One unit at a time: a supplementary character goes in two steps.
                text.handleReplaceBetween(i, i + 1, icu::UnicodeString());
                // i stays put because the next unit shifts into it; for "aXb" with X removed,
                // limit goes 3 to 2 and i (1) then reads 'b'.
                --pos.limit;
                --pos.contextLimit;
            } else {
                // The first intolerable offset; scanning stops there.
                bad = i;
                break;
            }
        }
        if (bad >= 0) {
            // Caught below and recorded like any other failure.
            if (unknownCharAction == NameTransliterator::REPORT) throw Exception(2, 'T', 49, "", bad);
            runRestricted(*wrapped, tolerated, text, pos, incremental);
            return;
        }
        // Every character is tolerated or was removed: the wrapped transliterator runs with its
        // own filter.
        wrapped->filteredTransliterate(text, pos, incremental);
    } catch (...) {
        TranslitUtils::recordFailure(std::current_exception());
        pos.start = pos.limit;
    }
}

}  // namespace xlit
}  // namespace onomix
