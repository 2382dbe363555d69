#include "transliteration/RuleRunner.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <memory>
#include <utility>

#include <unicode/parseerr.h>
#include <unicode/unimatch.h>
#include <unicode/uniset.h>
#include <unicode/utf16.h>

#include "transliteration/NameTransliterator.h"
#include "transliteration/RuleSet.h"
#include "transliteration/TranslitUtils.h"

namespace onomix {
namespace xlit {

using icu::U_MATCH;
using icu::U_MISMATCH;
using icu::U_PARTIAL_MATCH;
using icu::UMatchDegree;
using namespace rules;

namespace {

// ---------------------------------------------------------------------------
// The text as the runner reads it. A rule tried reads a character or more,
// and a call through Replaceable for each costs more than the rest of a
// literal's match: the library's own adapters and UnicodeString are read in
// place (as they read themselves, out of range 0xFFFF), others through
// Replaceable. In place means until the next edit, after which reread().
class Text {
public:
    explicit Text(icu::Replaceable& text)
        : text_(text),
          adapter_(text.getDynamicClassID() == StdStringReplaceable::getStaticClassID() ||
                           text.getDynamicClassID() == CharBufferReplaceable::getStaticClassID()
                       ? static_cast<const Utf8Replaceable*>(&text)
                       : nullptr),
          string_(text.getDynamicClassID() == icu::UnicodeString::getStaticClassID()
                      ? static_cast<const icu::UnicodeString*>(&text)
                      : nullptr) {
        reread();
    }

    void reread() {
        bytes_ = nullptr;
        units_ = nullptr;
        if (adapter_ != nullptr) {
            adapter_->readInPlace(bytes_, units_, length_);
        } else if (string_ != nullptr) {
            units_ = string_->getBuffer();  // null when bogus
            length_ = string_->length();
        }
        if (bytes_ == nullptr && units_ == nullptr) length_ = text_.length();
    }

    icu::Replaceable& replaceable() const { return text_; }
    int32_t length() const { return length_; }
    const char* bytes() const { return bytes_; }
    const char16_t* units() const { return units_; }

    char16_t charAt(int32_t offset) const {
        if (bytes_ != nullptr)
            return static_cast<uint32_t>(offset) < static_cast<uint32_t>(length_)
                       ? static_cast<unsigned char>(bytes_[offset])
                       : 0xFFFF;
        if (units_ != nullptr) return static_cast<uint32_t>(offset) < static_cast<uint32_t>(length_) ? units_[offset] : 0xFFFF;
        return text_.charAt(offset);
    }

    UChar32 char32At(int32_t offset) const {
        if (bytes_ != nullptr)
            return static_cast<uint32_t>(offset) < static_cast<uint32_t>(length_)
                       ? static_cast<unsigned char>(bytes_[offset])
                       : 0xFFFF;
        if (units_ != nullptr) {
            if (static_cast<uint32_t>(offset) >= static_cast<uint32_t>(length_)) return 0xFFFF;
            UChar32 c;
            U16_GET(units_, 0, offset, length_, c);
            return c;
        }
        return text_.char32At(offset);
    }

private:
    icu::Replaceable& text_;
    const Utf8Replaceable* adapter_;
    const icu::UnicodeString* string_;
    const char* bytes_ = nullptr;      // ASCII: one unit a byte
    const char16_t* units_ = nullptr;  // UTF-16
    int32_t length_ = 0;
};

// ---------------------------------------------------------------------------
// Matching, as ICU's string matcher, quantifier and set match: forward when
// limit > offset, backward (offset pointing at the character) otherwise; no
// backtracking.

struct Segments {
    int32_t start[MAX_SEGMENTS + 1];
    int32_t limit[MAX_SEGMENTS + 1];
};

class Matcher {
public:
    // `stepsLeft`: the name's steps (TranslitUtils::workBoundFor), one
    // spent on each element tried; past them every match fails.
    Matcher(const RuleSet& rs, const Text& text, Segments& segs, int64_t& stepsLeft)
        : rs_(rs), text_(text), segs_(segs), stepsLeft_(stepsLeft) {}

    UMatchDegree sequence(const std::vector<int>& seq, int32_t& offset, int32_t limit, bool incremental, int segment) {
        int32_t cursor = offset;
        if (limit < cursor) {
            for (auto it = seq.rbegin(); it != seq.rend(); ++it) {
                if (--stepsLeft_ < 0) return U_MISMATCH;
                const Node& n = rs_.nodes[*it];
                if (n.kind == Node::LITERAL) {
                    if (cursor > limit && n.unit == text_.charAt(cursor))
                        --cursor;
                    else
                        return U_MISMATCH;
                } else {
                    const UMatchDegree m = node(*it, cursor, limit, incremental);
                    if (m != U_MATCH) return m;
                }
            }
            // The rightmost match when matched backward.
            if (segment > 0 && segs_.start[segment] < 0) {
                segs_.start[segment] = cursor + 1;
                segs_.limit[segment] = offset + 1;
            }
        } else {
            for (int n : seq) {
                if (incremental && cursor == limit) return U_PARTIAL_MATCH;
                if (--stepsLeft_ < 0) return U_MISMATCH;
                const Node& nd = rs_.nodes[n];
                if (nd.kind == Node::LITERAL) {
                    if (cursor < limit && nd.unit == text_.charAt(cursor))
                        ++cursor;
                    else
                        return U_MISMATCH;
                } else {
                    const UMatchDegree m = node(n, cursor, limit, incremental);
                    if (m != U_MATCH) return m;
                }
            }
            if (segment > 0) {
                segs_.start[segment] = offset;
                segs_.limit[segment] = cursor;
            }
        }
        offset = cursor;
        return U_MATCH;
    }

private:
    UMatchDegree node(int n, int32_t& offset, int32_t limit, bool incremental) {
        const Node& nd = rs_.nodes[n];
        switch (nd.kind) {
        case Node::LITERAL:
            break;  // matched in place by sequence()
        case Node::SET: {
            const icu::UnicodeSet& set = *rs_.sets[nd.set];
            // Read only: a frozen set keeps no state of a match. A set with
            // strings is left to ICU; for the others its match of one code
            // point is written out here.
            if (offset == limit || set.hasStrings())
                return const_cast<icu::UnicodeSet&>(set).matches(text_.replaceable(), offset, limit, incremental);
            const UChar32 c = text_.char32At(offset);
            if (set.contains(c)) {
                if (offset < limit) {
                    offset += U16_LENGTH(c);
                } else {
                    --offset;
                    if (offset >= 0) offset -= U16_LENGTH(text_.char32At(offset)) - 1;
                }
                return U_MATCH;
            }
            return U_MISMATCH;
        }
        case Node::SEGMENT:
            return sequence(nd.sequence, offset, limit, incremental, nd.segment);
        case Node::QUANTIFIED: {
            const int32_t start = offset;
            uint32_t count = 0;
            while (count < nd.max) {
                const int32_t pos = offset;
                const UMatchDegree m = sequence(nd.sequence, offset, limit, incremental, 0);
                if (m == U_MATCH) {
                    ++count;
                    if (pos == offset) break;  // a match of nothing: once
                } else if (incremental && m == U_PARTIAL_MATCH) {
                    return U_PARTIAL_MATCH;
                } else {
                    break;
                }
            }
            if (incremental && offset == limit) return U_PARTIAL_MATCH;
            if (count >= nd.min) return U_MATCH;
            offset = start;
            return U_MISMATCH;
        }
        }
        return U_MISMATCH;
    }

    const RuleSet& rs_;
    const Text& text_;
    Segments& segs_;
    int64_t& stepsLeft_;
};

int32_t posBefore(const Text& text, int32_t pos) {
    return pos > 0 ? pos - U16_LENGTH(text.char32At(pos - 1)) : pos - 1;
}

int32_t posAfter(const Text& text, int32_t pos) {
    return pos >= 0 && pos < text.length() ? pos + U16_LENGTH(text.char32At(pos)) : pos + 1;
}

typedef std::vector<std::unique_ptr<icu::Transliterator>> Functions;

// The output of a match, written into out. `flushed` counts what ICU has
// written into the text so far: its literal text waits in a buffer until a
// segment or function comes or the output ends, and a cursor inside the
// output is placed after what has been written (so "x|$1" places it before
// the x), which this keeps. ICU writes an output that way when it holds a
// segment or a function (`complex`), and also the first time it writes an
// output of text alone; later it places a cursor inside such an output
// where it stands ("x|y" after the x), which matchAndReplace does without
// coming here. `top`: the rule's output (null for a function's argument).
void produce(const Functions& functions, const std::vector<OutputItem>& items, const icu::Replaceable& text,
             const Segments& segs, int segments, const Output* top, icu::UnicodeString& out, int32_t& newStart) {
    int32_t flushed = 0;
    for (const OutputItem& item : items) {
        switch (item.kind) {
        case OutputItem::TEXT:
            if (top != nullptr) {
                // ICU looks for the cursor at each character, so not
                // between the two halves of one.
                for (int32_t k = 0; k < item.text.length(); k = item.text.moveIndex32(k, 1)) {
                    if (item.offset + k == top->cursor) newStart = flushed;
                    out.append(item.text.char32At(k));
                }
            } else {
                out.append(item.text);
            }
            break;
        case OutputItem::SEGMENT: {
            if (top != nullptr && item.offset == top->cursor) newStart = flushed;
            const int32_t s = item.segment <= segments ? segs.start[item.segment] : -1;
            const int32_t l = item.segment <= segments ? segs.limit[item.segment] : -1;
            if (s >= 0 && s != l) {
                icu::UnicodeString piece;
                text.extractBetween(s, l, piece);
                out.append(piece);
            }
            flushed = out.length();
            break;
        }
        case OutputItem::FUNCTION: {
            if (top != nullptr && item.offset == top->cursor) newStart = flushed;
            icu::UnicodeString piece;
            int32_t ignored = 0;
            produce(functions, item.argument, text, segs, segments, nullptr, piece, ignored);
            functions[item.function]->transliterate(piece);
            out.append(piece);
            flushed = out.length();
            break;
        }
        }
    }
    if (top != nullptr && top->length == top->cursor) newStart = out.length();
}

// Where the ante context of every rule tried at one place is matched from
// and to: the text and the position do not change until a rule applies.
struct AnteBounds {
    int32_t limit;  // the code point before pos.contextStart
    int32_t start;  // the code point before pos.start
};

// ICU's rule match and replacement; U_MATCH when the rule applied.
// `firstUse`: the rule has not been applied by this transliterator before.
UMatchDegree matchAndReplace(const RuleSet& rs, const Functions& functions, const Rule& rule, Text& text,
                             UTransPosition& pos, const AnteBounds& ante, bool incremental, bool firstUse,
                             int64_t& stepsLeft) {
    // Only the rule's own segments are read (produce); most rules have none.
    Segments segs;
    segs.start[0] = segs.limit[0] = -1;
    for (int k = 1; k <= rule.segments; ++k) segs.start[k] = segs.limit[k] = -1;
    Matcher m(rs, text, segs, stepsLeft);

    // ICU matches the ante context first, then the key and the post
    // context; only an incremental match can tell the orders apart (a
    // partial match of the key counts only after the ante context matched).
    // Whole texts are matched key first, which most rules fail on at once.
    const int32_t anteLimit = ante.limit;
    int32_t anteText = ante.start;
    const auto anteMatches = [&] {
        if (!rule.ante.empty() && m.sequence(rule.ante, anteText, anteLimit, false, 0) != U_MATCH) return false;
        return !(rule.anchorStart && anteText != anteLimit);
    };
    if (incremental && !anteMatches()) return U_MISMATCH;

    int32_t oText = pos.start;
    if (!rule.key.empty()) {
        const UMatchDegree d = m.sequence(rule.key, oText, pos.limit, incremental, 0);
        if (d != U_MATCH) return d;
    }
    const int32_t keyLimit = oText;
    if (!rule.post.empty()) {
        if (incremental && keyLimit == pos.limit) return U_PARTIAL_MATCH;
        const UMatchDegree d = m.sequence(rule.post, oText, pos.contextLimit, incremental, 0);
        if (d != U_MATCH) return d;
    }
    if (rule.anchorEnd) {
        if (oText != pos.contextLimit) return U_MISMATCH;
        if (incremental) return U_PARTIAL_MATCH;
    }
    if (!incremental && !anteMatches()) return U_MISMATCH;
    // A match cut short by the name's steps is none: nothing is replaced,
    // and the rule is not marked as applied.
    if (stepsLeft < 0) return U_MISMATCH;
    const int32_t minOText = posAfter(text, anteText);

    // Replace the key. Text alone, written the way ICU writes it after its
    // first use, is the rule's own text with the cursor where it stands.
    icu::UnicodeString produced;
    const icu::UnicodeString* out = &rule.output.text;
    int32_t newStart = 0;
    if (rule.output.complex || firstUse) {
        produce(functions, rule.output.items, text.replaceable(), segs, rule.segments, &rule.output, produced,
                newStart);
        out = &produced;
    } else if (rule.output.cursor >= 0 && rule.output.cursor <= rule.output.length) {
        newStart = rule.output.cursor;
    }
    const int32_t start = pos.start;
    text.replaceable().handleReplaceBetween(start, keyLimit, *out);
    text.reread();
    const int32_t outLen = out->length();
    const int32_t cursorPos = rule.output.cursor;
    if (cursorPos < 0) {
        newStart = start;
        int32_t n = cursorPos;
        while (n < 0 && newStart > 0) {
            newStart -= U16_LENGTH(text.char32At(newStart - 1));
            ++n;
        }
        newStart += n;
    } else if (cursorPos > rule.output.length) {
        newStart = start + outLen;
        int32_t n = cursorPos - rule.output.length;
        while (n > 0 && newStart < text.length()) {
            newStart += U16_LENGTH(text.char32At(newStart));
            --n;
        }
        newStart += n;
    } else {
        newStart += start;
    }

    const int32_t lenDelta = outLen - (keyLimit - start);
    oText += lenDelta;
    pos.limit += lenDelta;
    pos.contextLimit += lenDelta;
    pos.start = std::max(minOText, std::min(std::min(oText, pos.limit), newStart));
    return U_MATCH;
}

// Where a whole text's match of the rule fails within its probe, the
// number of elements the match reads up to and with the one that fails;
// else 0 (the rule is matched in full). As Matcher::sequence reads them:
// a literal a unit, a set a code point, and a set at the end of its range
// left to the full match (a set may match nothing there).
uint32_t failsWithin(const RuleSet& rs, const Candidate& rule, const Text& text, const UTransPosition& pos) {
    int32_t cursor = pos.start;
    const Probe* p = rs.probes.data() + rule.probeAt;
    for (uint32_t k = 1; k <= rule.probeLength; ++k, ++p) {
        const int32_t limit = p->post ? pos.contextLimit : pos.limit;
        if (p->set == nullptr) {
            if (cursor < limit && p->unit == text.charAt(cursor)) {
                ++cursor;
                continue;
            }
            return k;
        }
        if (cursor >= limit) return 0;
        const UChar32 c = text.char32At(cursor);
        if (!p->set->contains(c)) return k;
        cursor += U16_LENGTH(c);
    }
    return 0;
}

// One step of ICU's rule set: the first rule that matches at pos.start
// applies; without one the position moves on by a code point. False on a
// partial match (incremental only).
bool step(const RuleSet& rs, const Functions& functions, std::vector<char>& applied, Text& text,
          UTransPosition& pos, bool incremental, int64_t& stepsLeft) {
    // A rule that does not apply leaves the text as it was: the character
    // read here is still the one to move past when none applies.
    const UChar32 c = text.char32At(pos.start);
    const std::vector<Candidate>& candidates = rs.index[c & 0xFF];
    if (!candidates.empty()) {
        AnteBounds ante{0, 0};
        bool anteKnown = false;
        for (const Candidate& candidate : candidates) {
            if (--stepsLeft < 0) return false;
            // Most rules tried fail within their probe: the steps the full
            // match would have spent on it are spent, and nothing else.
            if (!incremental) {
                const uint32_t read = failsWithin(rs, candidate, text, pos);
                if (read > 0) {
                    stepsLeft = stepsLeft >= read ? stepsLeft - read : -1;
                    continue;
                }
            }
            if (!anteKnown) {
                ante = AnteBounds{posBefore(text, pos.contextStart), posBefore(text, pos.start)};
                anteKnown = true;
            }
            const int r = candidate.rule;
            const UMatchDegree m =
                matchAndReplace(rs, functions, rs.rules[r], text, pos, ante, incremental, applied[r] == 0, stepsLeft);
            if (m == U_MATCH) {
                applied[r] = 1;
                return true;
            }
            if (m == U_PARTIAL_MATCH) return false;
        }
    }
    pos.start += U16_LENGTH(c);
    return true;
}

// Moves pos.start past the places where no rule can match, a code point
// each, as the steps that try no rule there do (each one of loopLimit's),
// where the text is read in place; elsewhere each is left to step().
void passUnmatched(const RuleSet& rs, const Text& text, UTransPosition& pos, int32_t& loopCount,
                   int32_t loopLimit) {
    int32_t start = pos.start;
    const int32_t limit = pos.limit;
    if (const char* bytes = text.bytes()) {
        while (start < limit && loopCount <= loopLimit && !rs.someRule[static_cast<unsigned char>(bytes[start])]) {
            ++start;
            ++loopCount;
        }
    } else if (const char16_t* units = text.units()) {
        while (start < limit && loopCount <= loopLimit) {
            UChar32 c;
            U16_GET(units, 0, start, text.length(), c);
            if (rs.someRule[c & 0xFF]) break;
            start += U16_LENGTH(c);
            ++loopCount;
        }
    }
    pos.start = start;
}

UClassID ruleBasedClassId() {
    static const UClassID id = [] {
        UParseError error;
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Transliterator> t(
            icu::Transliterator::createFromRules(u"RuleRunnerProbe", u"a > b;", UTRANS_FORWARD, error, status));
        return U_SUCCESS(status) && t ? t->getDynamicClassID() : nullptr;
    }();
    return id;
}

UClassID compoundClassId() {
    static const UClassID id = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Transliterator> t(icu::Transliterator::createInstance(u"NFD;NFC", UTRANS_FORWARD, status));
        return U_SUCCESS(status) && t ? t->getDynamicClassID() : nullptr;
    }();
    return id;
}

icu::UnicodeFilter* filterCopy(const icu::Transliterator& t) {
    const icu::UnicodeFilter* f = t.getFilter();
    return f == nullptr ? nullptr : f->clone();
}

}  // namespace

// ---------------------------------------------------------------------------

RuleRunner::RuleRunner(const icu::Transliterator& compiled)
    : icu::Transliterator(compiled.getID(), filterCopy(compiled)) {
    std::shared_ptr<RuleSet> rs = readRules(compiled);
    setMaximumContextLength(compiled.getMaximumContextLength());
    copyFunctions(*rs);
    applied_.assign(rs->rules.size(), 0);
    rules_ = std::move(rs);
}

RuleRunner::RuleRunner(const RuleRunner& other)
    : icu::Transliterator(other), rules_(other.rules_), applied_(other.applied_) {
    copyFunctions(*rules_);
}

void RuleRunner::copyFunctions(const RuleSet& rs) {
    functions_.clear();
    for (const auto& f : rs.functions) {
        functions_.emplace_back(f->clone());
        if (!functions_.back()) TranslitUtils::checkStatus(U_MEMORY_ALLOCATION_ERROR);
    }
}

RuleRunner::~RuleRunner() = default;

RuleRunner* RuleRunner::clone() const { return new RuleRunner(*this); }

UClassID RuleRunner::getStaticClassID() {
    static char classId = 0;
    return &classId;
}

UClassID RuleRunner::getDynamicClassID() const { return getStaticClassID(); }

bool RuleRunner::isRuleBased(const icu::Transliterator& t) {
    return ruleBasedClassId() != nullptr && t.getDynamicClassID() == ruleBasedClassId();
}

size_t RuleRunner::size() const { return rules_->rules.size(); }

void RuleRunner::handleTransliterate(icu::Replaceable& text, UTransPosition& pos, UBool incremental) const {
    if (pos.contextStart < 0 || pos.contextLimit > text.length() || pos.start < pos.contextStart ||
        pos.start > pos.contextLimit || pos.limit < pos.start || pos.limit > pos.contextLimit)
        return;
    // As ICU: a text that keeps matching is given up after 16 steps a
    // character.
    int32_t loopCount = 0;
    int32_t loopLimit = pos.limit - pos.start;
    loopLimit = loopLimit >= 0x10000000 ? 0x7FFFFFFF : loopLimit << 4;
    // Rules that copy what they matched back before the cursor double the
    // text at each of those steps: the run stops once it passes the bound.
    const int32_t bound = TranslitUtils::currentTextBound();
    int64_t& stepsLeft = *TranslitUtils::stepsLeft();
    Text read(text);
    for (;;) {
        // Most places have no rule that can match: they are passed as steps
        // that try none, without the text changing (so within its bound).
        if (stepsLeft >= 0 && read.length() <= bound) passUnmatched(*rules_, read, pos, loopCount, loopLimit);
        if (!(pos.start < pos.limit && loopCount <= loopLimit && stepsLeft >= 0 &&
              step(*rules_, functions_, applied_, read, pos, incremental != 0, stepsLeft)))
            break;
        ++loopCount;
        if (read.length() > bound) {
            if (!TranslitUtils::failurePending())
                TranslitUtils::recordFailure(std::make_exception_ptr(TextBoundPassed(bound)));
            pos.start = pos.limit;
            return;
        }
    }
    // Rules that read far at each place (a context quantified over the
    // rest of the text) cost time that grows with the square of the
    // text's length: the run stops once the name's steps are spent, what
    // it matched then being no match of ICU's.
    if (stepsLeft < 0) {
        if (!TranslitUtils::failurePending())
            TranslitUtils::recordFailure(std::make_exception_ptr(WorkBoundPassed(TranslitUtils::currentWorkBound())));
        pos.start = pos.limit;
    }
}

// ---------------------------------------------------------------------------

Steps::Steps(const icu::UnicodeString& id, std::vector<icu::Transliterator*> steps) : icu::Transliterator(id, nullptr) {
    int32_t context = 0;
    for (icu::Transliterator* t : steps) {
        steps_.emplace_back(t);
        context = std::max(context, t->getMaximumContextLength());
    }
    setMaximumContextLength(context);
}

Steps::Steps(const Steps& other) : icu::Transliterator(other) {
    for (const auto& t : other.steps_) {
        steps_.emplace_back(t->clone());
        if (!steps_.back()) TranslitUtils::checkStatus(U_MEMORY_ALLOCATION_ERROR);
    }
}

Steps::~Steps() = default;

Steps* Steps::clone() const { return new Steps(*this); }

UClassID Steps::getStaticClassID() {
    static char classId = 0;
    return &classId;
}

UClassID Steps::getDynamicClassID() const { return getStaticClassID(); }

bool Steps::isCompound(const icu::Transliterator& t) {
    return compoundClassId() != nullptr && t.getDynamicClassID() == compoundClassId();
}

void Steps::handleTransliterate(icu::Replaceable& text, UTransPosition& pos, UBool incremental) const {
    // As ICU's compound transliterator: each step over the range from its
    // start, the range's end moving with what each step changed.
    if (steps_.empty()) {
        pos.start = pos.limit;
        return;
    }
    int32_t compoundLimit = pos.limit;
    const int32_t compoundStart = pos.start;
    int32_t delta = 0;
    // ICU's own steps (an escaping step writes each character as six or
    // more) know no bound: the text is measured after each, and the steps
    // after one that passed a bound are not run.
    const int32_t bound = TranslitUtils::currentTextBound();
    for (const auto& t : steps_) {
        pos.start = compoundStart;
        const int32_t limit = pos.limit;
        if (pos.start == pos.limit) break;
        t->filteredTransliterate(text, pos, incremental);
        if (!incremental && pos.start != pos.limit) pos.start = pos.limit;
        delta += pos.limit - limit;
        if (incremental) pos.limit = pos.start;
        if (text.length() > bound && !TranslitUtils::failurePending())
            TranslitUtils::recordFailure(std::make_exception_ptr(TextBoundPassed(bound)));
        if (TranslitUtils::failurePending()) {
            pos.start = pos.limit;
            break;
        }
    }
    compoundLimit += delta;
    pos.limit = compoundLimit;
}

}  // namespace xlit
}  // namespace onomix
