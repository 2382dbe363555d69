// Rule sets that ICU runs itself (IcuRun, RuleRunner.h): compiled anew for
// each copy (when it first runs), and run over a copy of their text that
// cannot grow past the bound of the name being transliterated.

#include "transliteration/RuleRunner.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <memory>

#include <unicode/parseerr.h>
#include <unicode/rep.h>

#include "transliteration/RuleSet.h"
#include "transliteration/TranslitUtils.h"

namespace onomix {
namespace xlit {

namespace {

icu::UnicodeFilter* filterCopy(const icu::Transliterator& t) {
    const icu::UnicodeFilter* f = t.getFilter();
    return f == nullptr ? nullptr : f->clone();
}

// A text ICU's rules run over that grows no longer than a bound: a change
// that would make it longer is left undone and remembered. ICU's count of
// the text's length is then past its end, which every operation of a
// UnicodeString takes (an offset past the end reads as the end), and ICU,
// which gives up after sixteen steps a character, ends soon on a text of
// bounded length. Each character ICU reads spends a step of the name. ICU
// cannot be stopped short (it holds its lock meanwhile, and a failure thrown
// through it would leave the lock taken), so once the steps are spent the
// text is changed no more and reads as what none of the rules match: code
// points as one past the last (in no set, negated sets included) and units
// as `unmatched` (no literal of the rules). Every match then fails at its
// first character, and the pass runs to its end in a few steps a character.
class BoundedText : public icu::Replaceable {
public:
    BoundedText(icu::UnicodeString& text, int32_t bound, int64_t& stepsLeft, char16_t unmatched)
        : text_(text), bound_(bound), stepsLeft_(stepsLeft), unmatched_(unmatched) {}
    bool passed() const { return passed_; }
    bool stepsSpent() const { return stepsLeft_ < 0; }

    void extractBetween(int32_t start, int32_t limit, icu::UnicodeString& target) const override {
        text_.extractBetween(start, limit, target);
    }
    void handleReplaceBetween(int32_t start, int32_t limit, const icu::UnicodeString& text) override {
        if (!fits(text.length() - (std::min(limit, text_.length()) - std::min(start, limit)))) return;
        text_.handleReplaceBetween(start, limit, text);
    }
    void copy(int32_t start, int32_t limit, int32_t dest) override {
        if (!fits(limit - start)) return;
        text_.copy(start, limit, dest);
    }

protected:
    int32_t getLength() const override { return text_.length(); }
    char16_t getCharAt(int32_t offset) const override { return --stepsLeft_ < 0 ? unmatched_ : text_.charAt(offset); }
    UChar32 getChar32At(int32_t offset) const override { return --stepsLeft_ < 0 ? 0x110000 : text_.char32At(offset); }

private:
    bool fits(int32_t growth) {
        if (stepsLeft_ < 0) return false;
        if (!passed_ && (growth <= 0 || text_.length() <= bound_ - growth)) return true;
        passed_ = true;
        return false;
    }

    icu::UnicodeString& text_;
    const int32_t bound_;
    int64_t& stepsLeft_;
    const char16_t unmatched_;
    bool passed_ = false;
};

// A noncharacter that stands nowhere in `source`, written out or escaped;
// ICU's own rules (no source) hold none.
char16_t unitOutside(const icu::UnicodeString* source) {
    if (source == nullptr) return 0xFDD0;
    icu::UnicodeString rules(*source);
    rules.toUpper();
    for (char16_t unit = 0xFDD0; unit <= 0xFDEF; ++unit) {
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\U%04X", static_cast<unsigned>(unit));
        if (rules.indexOf(unit) < 0 && rules.indexOf(icu::UnicodeString(escaped, -1, US_INV)) < 0) return unit;
    }
    return 0xFFFF;
}

}  // namespace

icu::Transliterator* compile(const icu::UnicodeString& id, const icu::UnicodeString& rules) {
    UParseError error;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Transliterator> t(
        icu::Transliterator::createFromRules(id, rules, UTRANS_FORWARD, error, status));
    TranslitUtils::checkStatus(status);
    if (!t) TranslitUtils::checkStatus(U_MEMORY_ALLOCATION_ERROR);
    return t.release();
}

IcuRun::IcuRun(const icu::Transliterator& t, const icu::UnicodeString* rules)
    : icu::Transliterator(t.getID(), filterCopy(t)), icu_(rules != nullptr ? compile(t.getID(), *rules) : t.clone()),
      unmatched_(unitOutside(rules)) {
    if (!icu_) TranslitUtils::checkStatus(U_MEMORY_ALLOCATION_ERROR);
    if (rules != nullptr) rules_.reset(new icu::UnicodeString(*rules));
    icu_->adoptFilter(nullptr);
    setMaximumContextLength(t.getMaximumContextLength());
}

// A copy of rules compiles them when it first runs, not here: ICU copies a
// registered transliterator (a module asked for by id, as a step or a
// function of other rules) while it holds its registry's lock, and compiling
// rules that name a step or call a function goes back to the registry for
// them, on a lock that is not reentrant. The copy then waited for ever, and
// every later call that names a transliterator with it.
IcuRun::IcuRun(const IcuRun& other)
    : icu::Transliterator(other), icu_(other.rules_ ? nullptr : other.icu_->clone()), rules_(other.rules_),
      unmatched_(other.unmatched_) {
    if (rules_) return;
    if (!icu_) TranslitUtils::checkStatus(U_MEMORY_ALLOCATION_ERROR);
    icu_->adoptFilter(nullptr);
}

const icu::Transliterator& IcuRun::compiled() const {
    // A failed compile throws out of call_once, which leaves it to be tried
    // again at the next run.
    if (rules_)
        std::call_once(compiled_, [this] {
            if (icu_) return;  // the first object, compiled when it was made
            std::unique_ptr<icu::Transliterator> made(compile(getID(), *rules_));
            made->adoptFilter(nullptr);
            icu_ = std::move(made);
        });
    return *icu_;
}

IcuRun::~IcuRun() = default;

IcuRun* IcuRun::clone() const { return new IcuRun(*this); }

icu::UnicodeString& IcuRun::toRules(icu::UnicodeString& result, UBool escapeUnprintable) const {
    return compiled().toRules(result, escapeUnprintable);
}

UClassID IcuRun::getStaticClassID() {
    static char classId = 0;
    return &classId;
}

UClassID IcuRun::getDynamicClassID() const { return getStaticClassID(); }

void IcuRun::handleTransliterate(icu::Replaceable& text, UTransPosition& pos, UBool incremental) const {
    int64_t& stepsLeft = *TranslitUtils::stepsLeft();
    if (TranslitUtils::failurePending() || stepsLeft < 0) {
        pos.start = pos.limit;
        return;
    }
    const icu::Transliterator* icu = nullptr;
    try {
        icu = &compiled();
    } catch (...) {
        TranslitUtils::recordFailure(std::current_exception());
        pos.start = pos.limit;
        return;
    }
    // ICU's rules may copy what they matched back before the cursor and so
    // double the text at each step: they run over a copy of the text that
    // cannot grow past the bound. The whole text: a cursor placed past the
    // output moves over what follows the context too.
    const int32_t bound = TranslitUtils::currentTextBound();
    icu::UnicodeString copy;
    text.extractBetween(0, text.length(), copy);
    UTransPosition within = pos;
    BoundedText bounded(copy, bound, stepsLeft, unmatched_);
    icu->filteredTransliterate(bounded, within, incremental);
    if (bounded.stepsSpent()) {
        if (!TranslitUtils::failurePending())
            TranslitUtils::recordFailure(std::make_exception_ptr(WorkBoundPassed(TranslitUtils::currentWorkBound())));
        pos.start = pos.limit;
        return;
    }
    if (bounded.passed()) {
        if (!TranslitUtils::failurePending())
            TranslitUtils::recordFailure(std::make_exception_ptr(TextBoundPassed(bound)));
        pos.start = pos.limit;
        return;
    }
    // ICU changes the context alone.
    icu::UnicodeString changed;
    copy.extractBetween(pos.contextStart, within.contextLimit, changed);
    text.handleReplaceBetween(pos.contextStart, pos.contextLimit, changed);
    pos = within;
}

}  // namespace xlit
}  // namespace onomix
