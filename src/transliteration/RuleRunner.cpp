#include "transliteration/RuleRunner.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include <unicode/parseerr.h>
#include <unicode/parsepos.h>
#include <unicode/unimatch.h>
#include <unicode/uniset.h>
#include <unicode/utf16.h>

#include "runtime/pxexcept.h"
#include "transliteration/TranslitUtils.h"

namespace onomix {
namespace xlit {

using icu::U_MATCH;
using icu::U_MISMATCH;
using icu::U_PARTIAL_MATCH;
using icu::UMatchDegree;

// ---------------------------------------------------------------------------
// The compiled form. A pattern is a sequence of nodes; a node is a literal
// code unit, a set, a quantified sequence or a segment (a sequence whose
// match the output can copy). As in ICU, literals match code units, sets
// and everything else code points.

namespace {

const uint32_t UNBOUNDED = 0x7FFFFFFF;
const int MAX_SEGMENTS = 32;

struct Node {
    enum Kind { LITERAL, SET, QUANTIFIED, SEGMENT } kind = LITERAL;
    char16_t unit = 0;          // LITERAL
    int set = -1;               // SET: index into RuleSet::sets
    uint32_t min = 0, max = 0;  // QUANTIFIED
    int segment = 0;            // SEGMENT: its number, from 1
    std::vector<int> sequence;  // QUANTIFIED, SEGMENT: nodes
};

// One piece of a rule's output.
struct OutputItem {
    enum Kind { TEXT, SEGMENT, FUNCTION } kind = TEXT;
    icu::UnicodeString text;           // TEXT
    int segment = 0;                   // SEGMENT
    int function = -1;                 // FUNCTION: index into RuleSet::functions
    std::vector<OutputItem> argument;  // FUNCTION: what the function reads
    int32_t offset = 0;                // where the item starts in the output as ICU
                                       // writes it (a segment or function one unit)
};

struct Output {
    std::vector<OutputItem> items;
    int32_t length = 0;    // units, a segment or function one unit
    bool complex = false;  // holds a segment or a function
    int32_t cursor = 0;    // as ICU counts it: an offset into the output,
                           // below 0 or past the end outside it
};

struct Rule {
    std::vector<int> ante, key, post;  // top-level nodes
    bool anchorStart = false, anchorEnd = false;
    Output output;
    int segments = 0;  // the highest segment number
    // Whether the rule can match where the text's code point has this low
    // byte (ICU's index of rules).
    bool matchesIndexValue(const RuleSet& rs, uint8_t v) const;
};

}  // namespace

struct RuleSet {
    std::vector<Node> nodes;
    std::vector<std::unique_ptr<icu::UnicodeSet>> sets;  // frozen
    // The transliterators of the functions the rules call; each runner
    // works on copies of its own.
    std::vector<std::unique_ptr<icu::Transliterator>> functions;
    std::vector<Rule> rules;
    // For each low byte, the rules in order that can match there.
    std::vector<int> index[256];
};

namespace {

[[noreturn]] void unreadable() { throw Exception(0, 'T', 44, "", static_cast<int>(U_ILLEGAL_ARGUMENT_ERROR)); }

bool nodeMatchesIndexValue(const RuleSet& rs, int n, uint8_t v);

bool sequenceMatchesIndexValue(const RuleSet& rs, const std::vector<int>& seq, uint8_t v) {
    if (seq.empty()) return true;
    return nodeMatchesIndexValue(rs, seq.front(), v);
}

bool nodeMatchesIndexValue(const RuleSet& rs, int n, uint8_t v) {
    const Node& node = rs.nodes[n];
    switch (node.kind) {
    case Node::LITERAL:
        // A literal supplementary character: ICU takes the code point of its
        // two units, whose low byte is that of the low surrogate's.
        return (node.unit & 0xFF) == v;
    case Node::SET:
        return static_cast<const icu::UnicodeMatcher&>(*rs.sets[node.set]).matchesIndexValue(v);
    case Node::QUANTIFIED:
        return node.min == 0 || sequenceMatchesIndexValue(rs, node.sequence, v);
    case Node::SEGMENT:
        return sequenceMatchesIndexValue(rs, node.sequence, v);
    }
    return true;
}

}  // namespace

bool Rule::matchesIndexValue(const RuleSet& rs, uint8_t v) const {
    const std::vector<int>& first = !key.empty() ? key : post;
    if (first.empty()) return true;
    // A literal supplementary character: its two units in a row; ICU reads
    // the code point.
    const Node& n = rs.nodes[first.front()];
    if (n.kind == Node::LITERAL && U16_IS_LEAD(n.unit) && first.size() > 1) {
        const Node& trail = rs.nodes[first[1]];
        if (trail.kind == Node::LITERAL && U16_IS_TRAIL(trail.unit))
            return (U16_GET_SUPPLEMENTARY(n.unit, trail.unit) & 0xFF) == v;
    }
    return sequenceMatchesIndexValue(rs, first, v);
}

// ---------------------------------------------------------------------------
// Reading the rules ICU writes back (toRules with unprintable characters
// escaped, so that the text is ASCII): one rule a line,
//   [^] ante { key } post [$] > output ;
// with literals bare (letters and digits), escaped (\x, \uXXXX,
// \UXXXXXXXX) or quoted ('...', '' for a quote), sets as ICU writes them,
// ( ) around segments, * + ? after what they quantify, $n for a segment in
// the output, &Id( ... ) for a function, | and @ for the cursor.

namespace {

class Reader {
public:
    Reader(const icu::UnicodeString& text, RuleSet& rs) : s_(text), rs_(rs) {}

    void readAll() {
        skipBlanks();
        while (i_ < s_.length()) {
            readRule();
            skipBlanks();
        }
    }

private:
    char16_t peek() const { return i_ < s_.length() ? s_.charAt(i_) : 0xFFFF; }
    bool atEnd() const { return i_ >= s_.length(); }

    void skipBlanks() {
        while (!atEnd() && (peek() == ' ' || peek() == '\n' || peek() == '\r' || peek() == '\t')) ++i_;
    }

    int hex(int digits) {
        if (i_ + digits > s_.length()) unreadable();
        int v = 0;
        for (int k = 0; k < digits; ++k) {
            const char16_t c = s_.charAt(i_++);
            v <<= 4;
            if (c >= '0' && c <= '9')
                v |= c - '0';
            else if (c >= 'a' && c <= 'f')
                v |= c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                v |= c - 'A' + 10;
            else
                unreadable();
        }
        return v;
    }

    // After a backslash: the escaped code point.
    UChar32 escaped() {
        if (atEnd()) unreadable();
        const char16_t c = s_.charAt(i_++);
        if (c == 'u') return hex(4);
        if (c == 'U') return hex(8);
        if (c == 'x') {
            if (peek() == '{') {
                ++i_;
                UChar32 v = 0;
                while (!atEnd() && peek() != '}') v = (v << 4) | hex(1);
                if (atEnd()) unreadable();
                ++i_;
                return v;
            }
            return hex(2);
        }
        return c;
    }

    static void appendUnits(icu::UnicodeString& out, UChar32 c) { out.append(c); }

    bool startsSet() const {
        if (peek() == '[') return true;
        if (peek() == '\\' && i_ + 1 < s_.length()) {
            const char16_t c = s_.charAt(i_ + 1);
            return c == 'p' || c == 'P' || c == 'N';
        }
        return false;
    }

    int addNode(Node n) {
        rs_.nodes.push_back(std::move(n));
        return static_cast<int>(rs_.nodes.size() - 1);
    }

    int readSet() {
        icu::ParsePosition pp(i_);
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::UnicodeSet> set(new icu::UnicodeSet(s_, pp, USET_IGNORE_SPACE, nullptr, status));
        if (U_FAILURE(status) || pp.getIndex() <= i_) unreadable();
        i_ = pp.getIndex();
        set->freeze();
        rs_.sets.push_back(std::move(set));
        Node n;
        n.kind = Node::SET;
        n.set = static_cast<int>(rs_.sets.size() - 1);
        return addNode(n);
    }

    void addLiteral(std::vector<int>& seq, UChar32 c) {
        icu::UnicodeString units(c);
        for (int32_t k = 0; k < units.length(); ++k) {
            Node n;
            n.kind = Node::LITERAL;
            n.unit = units.charAt(k);
            seq.push_back(addNode(n));
        }
    }

    // Reads pattern nodes into seq until one of the stop characters
    // (outside quotes, sets and segments).
    void readPattern(std::vector<int>& seq, const char* stops, int& segments) {
        for (;;) {
            skipBlanks();
            if (atEnd()) unreadable();
            const char16_t c = peek();
            for (const char* s = stops; *s; ++s)
                if (c == static_cast<char16_t>(*s)) return;
            if (startsSet()) {
                seq.push_back(readSet());
            } else if (c == '\'') {
                ++i_;
                if (peek() == '\'') {  // '' outside quotes: a quote
                    ++i_;
                    addLiteral(seq, '\'');
                    continue;
                }
                while (!atEnd()) {
                    const char16_t q = s_.charAt(i_++);
                    if (q == '\'') {
                        if (peek() == '\'') {
                            ++i_;
                            addLiteral(seq, '\'');
                            continue;
                        }
                        break;
                    }
                    addLiteral(seq, q);
                }
            } else if (c == '\\') {
                ++i_;
                addLiteral(seq, escaped());
            } else if (c == '(') {
                ++i_;
                Node n;
                n.kind = Node::SEGMENT;
                n.segment = ++segments;
                if (segments > MAX_SEGMENTS) unreadable();
                const int at = addNode(n);
                std::vector<int> inner;
                readPattern(inner, ")", segments);
                ++i_;
                rs_.nodes[at].sequence = std::move(inner);
                seq.push_back(at);
                // ICU writes a segment that ends in a quoted character with
                // the quote after the parenthesis ((a'-') as (a)'-'), which
                // reads as the character after the segment, as ICU's own
                // parser reads it; the shipped rules end no segment so.
            } else if (c == '*' || c == '+' || c == '?') {
                ++i_;
                if (seq.empty()) unreadable();
                // ICU writes a quantified string of several characters
                // without its quotes ('ab'+ as ab+), which reads as its last
                // character quantified, as ICU's own parser reads it. The
                // shipped rules quantify single characters, sets and
                // segments only (a test holds them to ICU's results).
                Node n;
                n.kind = Node::QUANTIFIED;
                n.min = c == '+' ? 1 : 0;
                n.max = c == '?' ? 1 : UNBOUNDED;
                n.sequence.push_back(seq.back());
                seq.back() = addNode(n);
            } else if (c == '.') {
                // ICU's "any character but a line end".
                ++i_;
                UErrorCode status = U_ZERO_ERROR;
                static const icu::UnicodeString dot(u"[^[:Zp:][:Zl:]\\r\\n$]");
                std::unique_ptr<icu::UnicodeSet> set(new icu::UnicodeSet(dot, status));
                if (U_FAILURE(status)) unreadable();
                set->freeze();
                rs_.sets.push_back(std::move(set));
                Node n;
                n.kind = Node::SET;
                n.set = static_cast<int>(rs_.sets.size() - 1);
                seq.push_back(addNode(n));
            } else if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 0x80) {
                ++i_;
                addLiteral(seq, c);
            } else {
                unreadable();
            }
        }
    }

    // Output items until one of the stop characters; cursor and offsets as
    // ICU counts them.
    void readOutput(Output& out, std::vector<OutputItem>& items, bool topLevel, const char* stops) {
        auto text = [&]() -> icu::UnicodeString& {
            if (items.empty() || items.back().kind != OutputItem::TEXT) {
                OutputItem t;
                t.offset = out.length;
                items.push_back(t);
            }
            return items.back().text;
        };
        int atSigns = 0;
        bool cursorSeen = false;
        for (;;) {
            skipBlanks();
            if (atEnd()) unreadable();
            const char16_t c = peek();
            bool stop = false;
            for (const char* s = stops; *s; ++s) stop = stop || c == static_cast<char16_t>(*s);
            if (stop) break;
            if (c == '\'') {
                ++i_;
                if (peek() == '\'') {
                    ++i_;
                    text().append(static_cast<char16_t>('\''));
                    ++out.length;
                    continue;
                }
                while (!atEnd()) {
                    const char16_t q = s_.charAt(i_++);
                    if (q == '\'') {
                        if (peek() == '\'') {
                            ++i_;
                            text().append(static_cast<char16_t>('\''));
                            ++out.length;
                            continue;
                        }
                        break;
                    }
                    text().append(q);
                    ++out.length;
                }
            } else if (c == '\\') {
                ++i_;
                const UChar32 e = escaped();
                text().append(e);
                out.length += U16_LENGTH(e);
            } else if (c == '$') {
                ++i_;
                int number = 0;
                if (!(peek() >= '0' && peek() <= '9')) unreadable();
                while (peek() >= '0' && peek() <= '9') number = number * 10 + (s_.charAt(i_++) - '0');
                OutputItem seg;
                seg.kind = OutputItem::SEGMENT;
                seg.segment = number;
                seg.offset = out.length;
                items.push_back(seg);
                ++out.length;
                out.complex = true;
            } else if (c == '&') {
                ++i_;
                const int32_t open = s_.indexOf(static_cast<char16_t>('('), i_);
                if (open < 0) unreadable();
                icu::UnicodeString id(s_, i_, open - i_);
                id.trim();
                i_ = open + 1;
                OutputItem f;
                f.kind = OutputItem::FUNCTION;
                f.offset = out.length;
                Output inner;
                readOutput(inner, f.argument, false, ")");
                ++i_;
                f.function = function(id);
                items.push_back(std::move(f));
                ++out.length;
                out.complex = true;
            } else if (c == '|' && topLevel) {
                ++i_;
                if (cursorSeen) unreadable();
                cursorSeen = true;
                // @ before | : the cursor that many code points before the
                // output; @ after the output and | : past it.
                out.cursor = atSigns > 0 && out.length == 0 ? -atSigns : out.length + atSigns;
                atSigns = 0;
            } else if (c == '@' && topLevel) {
                ++i_;
                ++atSigns;
            } else if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 0x80) {
                ++i_;
                text().append(c);
                ++out.length;
            } else {
                unreadable();
            }
        }
        if (topLevel && !cursorSeen) out.cursor = atSigns > 0 ? -atSigns : out.length;
    }

    int function(const icu::UnicodeString& id) {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Transliterator> t(icu::Transliterator::createInstance(id, UTRANS_FORWARD, status));
        if (U_FAILURE(status) || !t) unreadable();
        rs_.functions.emplace_back(lockFree(*t));
        return static_cast<int>(rs_.functions.size() - 1);
    }

    void readRule() {
        Rule rule;
        int segments = 0;
        skipBlanks();
        if (peek() == '^') {
            ++i_;
            rule.anchorStart = true;
        }
        std::vector<int> first;
        readPattern(first, "{>$", segments);
        if (peek() == '{') {
            ++i_;
            rule.ante = std::move(first);
            readPattern(rule.key, "}", segments);
            ++i_;
            readPattern(rule.post, ">$", segments);
        } else {
            rule.key = std::move(first);
        }
        if (peek() == '$') {
            ++i_;
            rule.anchorEnd = true;
            skipBlanks();
        }
        if (peek() != '>') unreadable();
        ++i_;
        readOutput(rule.output, rule.output.items, true, ";");
        ++i_;  // ';'
        rule.segments = segments;
        rs_.rules.push_back(std::move(rule));
    }

    const icu::UnicodeString& s_;
    RuleSet& rs_;
    int32_t i_ = 0;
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
    Matcher(const RuleSet& rs, const icu::Replaceable& text, Segments& segs) : rs_(rs), text_(text), segs_(segs) {}

    UMatchDegree sequence(const std::vector<int>& seq, int32_t& offset, int32_t limit, bool incremental, int segment) {
        int32_t cursor = offset;
        if (limit < cursor) {
            for (auto it = seq.rbegin(); it != seq.rend(); ++it) {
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
                return const_cast<icu::UnicodeSet&>(set).matches(text_, offset, limit, incremental);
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
    const icu::Replaceable& text_;
    Segments& segs_;
};

int32_t posBefore(const icu::Replaceable& text, int32_t pos) {
    return pos > 0 ? pos - U16_LENGTH(text.char32At(pos - 1)) : pos - 1;
}

int32_t posAfter(const icu::Replaceable& text, int32_t pos) {
    return pos >= 0 && pos < text.length() ? pos + U16_LENGTH(text.char32At(pos)) : pos + 1;
}

typedef std::vector<std::unique_ptr<icu::Transliterator>> Functions;

// The output of a match, written into out. `flushed` counts what ICU has
// written into the text so far: its literal text waits in a buffer until a
// segment or function comes or the output ends, and a cursor inside the
// output is placed after what has been written (so "x|$1" places it before
// the x), which this keeps.
void produce(const Functions& functions, const std::vector<OutputItem>& items, const icu::Replaceable& text,
             const Segments& segs, int segments, const Output* top, icu::UnicodeString& out, int32_t& newStart) {
    int32_t flushed = 0;
    for (const OutputItem& item : items) {
        switch (item.kind) {
        case OutputItem::TEXT:
            if (top != nullptr) {
                for (int32_t k = 0; k < item.text.length(); k = item.text.moveIndex32(k, 1)) {
                    if (item.offset + k == top->cursor) newStart = top->complex ? flushed : out.length();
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

// ICU's rule match and replacement; U_MATCH when the rule applied.
UMatchDegree matchAndReplace(const RuleSet& rs, const Functions& functions, const Rule& rule, icu::Replaceable& text,
                             UTransPosition& pos, bool incremental) {
    Segments segs;
    for (int k = 0; k <= rule.segments; ++k) segs.start[k] = segs.limit[k] = -1;
    Matcher m(rs, text, segs);

    // ICU matches the ante context first, then the key and the post
    // context; only an incremental match can tell the orders apart (a
    // partial match of the key counts only after the ante context matched).
    // Whole texts are matched key first, which most rules fail on at once.
    const int32_t anteLimit = posBefore(text, pos.contextStart);
    int32_t anteText = posBefore(text, pos.start);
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
    const int32_t minOText = posAfter(text, anteText);

    // Replace the key.
    icu::UnicodeString out;
    int32_t newStart = 0;
    produce(functions, rule.output.items, text, segs, rule.segments, &rule.output, out, newStart);
    const int32_t start = pos.start;
    text.handleReplaceBetween(start, keyLimit, out);
    const int32_t outLen = out.length();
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

// One step of ICU's rule set: the first rule that matches at pos.start
// applies; without one the position moves on by a code point. False on a
// partial match (incremental only).
bool step(const RuleSet& rs, const Functions& functions, icu::Replaceable& text, UTransPosition& pos,
          bool incremental) {
    const std::vector<int>& candidates = rs.index[text.char32At(pos.start) & 0xFF];
    for (int r : candidates) {
        const UMatchDegree m = matchAndReplace(rs, functions, rs.rules[r], text, pos, incremental);
        if (m == U_MATCH) return true;
        if (m == U_PARTIAL_MATCH) return false;
    }
    pos.start += U16_LENGTH(text.char32At(pos.start));
    return true;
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
    std::shared_ptr<RuleSet> rs(new RuleSet);
    icu::UnicodeString text;
    compiled.toRules(text, true);
    Reader(text, *rs).readAll();
    for (size_t r = 0; r < rs->rules.size(); ++r)
        for (int v = 0; v < 256; ++v)
            if (rs->rules[r].matchesIndexValue(*rs, static_cast<uint8_t>(v)))
                rs->index[v].push_back(static_cast<int>(r));
    setMaximumContextLength(compiled.getMaximumContextLength());
    copyFunctions(*rs);
    rules_ = std::move(rs);
}

RuleRunner::RuleRunner(const RuleRunner& other) : icu::Transliterator(other), rules_(other.rules_) {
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
    while (pos.start < pos.limit && loopCount <= loopLimit && step(*rules_, functions_, text, pos, incremental != 0))
        ++loopCount;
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
    for (const auto& t : steps_) {
        pos.start = compoundStart;
        const int32_t limit = pos.limit;
        if (pos.start == pos.limit) break;
        t->filteredTransliterate(text, pos, incremental);
        if (!incremental && pos.start != pos.limit) pos.start = pos.limit;
        delta += pos.limit - limit;
        if (incremental) pos.limit = pos.start;
    }
    compoundLimit += delta;
    pos.limit = compoundLimit;
}

// ---------------------------------------------------------------------------

icu::Transliterator* lockFree(const icu::Transliterator& t) {
    icu::Transliterator* made = nullptr;
    if (RuleRunner::isRuleBased(t)) {
        try {
            made = new RuleRunner(t);
        } catch (const Exception&) {
            // Rules this reader cannot take back as ICU compiled them stay
            // with ICU (and its lock).
            made = t.clone();
        }
    } else if (Steps::isCompound(t)) {
        std::vector<icu::Transliterator*> steps;
        try {
            if (t.countElements() == 1) {
                // ICU hands out a compound of one step as that step itself;
                // the step is made again from the rules the compound writes
                // ("::Id;" or the rules of an anonymous pass), without the
                // compound's filter, which the Steps keeps.
                icu::UnicodeString rules;
                t.toRules(rules, true);
                if (t.getFilter() != nullptr && rules.startsWith(u"::[")) {
                    const int32_t end = rules.indexOf(static_cast<char16_t>(';'));
                    if (end >= 0) rules.remove(0, end + 1);
                }
                UParseError error;
                UErrorCode status = U_ZERO_ERROR;
                std::unique_ptr<icu::Transliterator> step(
                    icu::Transliterator::createFromRules(t.getID(), rules, UTRANS_FORWARD, error, status));
                TranslitUtils::checkStatus(status);
                if (!step) TranslitUtils::checkStatus(U_MEMORY_ALLOCATION_ERROR);
                // A compound again: kept as ICU runs it.
                steps.push_back(Steps::isCompound(*step) && step->countElements() == 1 ? t.clone() : lockFree(*step));
            }
            for (int32_t i = 0; t.countElements() > 1 && i < t.countElements(); ++i) {
                UErrorCode status = U_ZERO_ERROR;
                const icu::Transliterator& e = t.getElement(i, status);
                TranslitUtils::checkStatus(status);
                steps.push_back(lockFree(e));
            }
            made = new Steps(t.getID(), steps);
        } catch (...) {
            for (icu::Transliterator* s : steps) delete s;
            throw;
        }
        if (made != nullptr) made->adoptFilter(filterCopy(t));
    } else {
        made = t.clone();
        if (LockFreeParts* parts = dynamic_cast<LockFreeParts*>(made)) {
            try {
                parts->rebuildLockFree();
            } catch (...) {
                delete made;
                throw;
            }
        }
    }
    if (made == nullptr) TranslitUtils::checkStatus(U_MEMORY_ALLOCATION_ERROR);
    return made;
}

}  // namespace xlit
}  // namespace onomix
