/*
 * Turns a compiled ICU transliterator back into a RuleSet the runner can execute. It asks ICU to
 * write the rules as escaped text, parses that text rule by rule into nodes, sets, output items
 * and function transliterators, and then files every rule under each low byte of a first character
 * it may match. The Reader walks the text with one position index and appends to the RuleSet's
 * shared node, set and function vectors, which refer to each other by index. Any text the Reader
 * cannot follow throws through unreadable, and nothing here catches it, so readRules fails as a
 * whole. The index-value helpers at the top decide which buckets each rule goes into.
 */
#include "transliteration/RuleSet.h"

#include <cstdint>
#include <utility>

#include <unicode/parseerr.h>
#include <unicode/parsepos.h>
#include <unicode/unimatch.h>
#include <unicode/uniset.h>
#include <unicode/utf16.h>

#include "runtime/pxexcept.h"
#include "transliteration/RuleRunner.h"

namespace onomix {
namespace xlit {

using namespace rules;

namespace {

// Every refusal in the reader ends here: an Exception carrying U_ILLEGAL_ARGUMENT_ERROR and a
// short reason, so a caller sees one failure kind for any text the reader does not follow.
[[noreturn]] void unreadable(const char* what) {
    throw Exception(0, 'T', 44, what, static_cast<int>(U_ILLEGAL_ARGUMENT_ERROR));
}

bool nodeMatchesIndexValue(const RuleSet& rs, int n, uint8_t v);

// Whether a sequence could begin at a character whose low byte is v. An empty sequence can match
// without taking a character, so it answers true for every v.
bool sequenceMatchesIndexValue(const RuleSet& rs, const std::vector<int>& seq, uint8_t v) {
    if (seq.empty()) return true;
    // A literal supplementary character: its two units in a row; ICU reads
    // the code point, at every level (a segment's or a quantifier's too).
    const Node& n = rs.nodes[seq.front()];
    // A lead unit followed by a trail literal is one code point. For example, units 0xD800 and
    // 0xDC41 make U+10041, whose low byte is 0x41.
    if (n.kind == Node::LITERAL && U16_IS_LEAD(n.unit) && seq.size() > 1) {
        const Node& trail = rs.nodes[seq[1]];
        if (trail.kind == Node::LITERAL && U16_IS_TRAIL(trail.unit))
            return (U16_GET_SUPPLEMENTARY(n.unit, trail.unit) & 0xFF) == v;
    }
    // Only the first node is consulted. A first node that can match empty answers true by itself,
    // so the nodes after it never need looking at.
    return nodeMatchesIndexValue(rs, seq.front(), v);
}

bool nodeMatchesIndexValue(const RuleSet& rs, int n, uint8_t v) {
    const Node& node = rs.nodes[n];
    switch (node.kind) {
    case Node::LITERAL:
        // A literal supplementary character: ICU takes the code point of its
        // two units, whose low byte is that of the low surrogate's.
        return (node.unit & 0xFF) == v;
    // A set answers through ICU's own UnicodeMatcher test of whether any member can start with
    // that low byte.
    case Node::SET:
        return static_cast<const icu::UnicodeMatcher&>(*rs.sets[node.set]).matchesIndexValue(v);
    case Node::QUANTIFIED:
        // A quantifier that allows zero repetitions can be skipped, so the rule may start with
        // whatever follows it. Answering true keeps such a rule in every bucket instead of looking
        // past the quantifier.
        return node.min == 0 || sequenceMatchesIndexValue(rs, node.sequence, v);
    case Node::SEGMENT:
        return sequenceMatchesIndexValue(rs, node.sequence, v);
    }
    // Any other kind answers true, which can only widen a bucket and never drops a rule from one.
    return true;
}

}  // namespace

// With no key, the rule's first matched character comes from the post context, so the post decides
// the buckets. When both are empty, every byte matches.
bool rules::Rule::matchesIndexValue(const RuleSet& rs, uint8_t v) const {
    return sequenceMatchesIndexValue(rs, !key.empty() ? key : post, v);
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
    // Keeps references to the text and the RuleSet, so both must outlive the Reader, which only
    // appends to the RuleSet.
    Reader(const icu::UnicodeString& text, RuleSet& rs) : s_(text), rs_(rs) {}

    // Each readRule consumes one rule through its ';', and reading goes on until only blanks
    // remain.
    void readAll() {
        skipBlanks();
        while (i_ < s_.length()) {
            readRule();
            skipBlanks();
        }
    }

private:
    // Returning 0xFFFF at the end means a peek past the end never looks like a stop, a quote, a
    // digit or a syntax character.
    char16_t peek() const { return i_ < s_.length() ? s_.charAt(i_) : 0xFFFF; }
    bool atEnd() const { return i_ >= s_.length(); }

    void skipBlanks() {
        while (!atEnd() && (peek() == ' ' || peek() == '\n' || peek() == '\r' || peek() == '\t')) ++i_;
    }

    int hex(int digits) {
        if (i_ + digits > s_.length()) unreadable("a syntax the reader does not know");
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
                unreadable("a syntax the reader does not know");
        }
        return v;
    }

    // After a backslash: the escaped code point.
    UChar32 escaped() {
        if (atEnd()) unreadable("a syntax the reader does not know");
        const char16_t c = s_.charAt(i_++);
        if (c == 'u') return hex(4);
        if (c == 'U') return hex(8);
        if (c == 'x') {
            if (peek() == '{') {
                ++i_;
                UChar32 v = 0;
                while (!atEnd() && peek() != '}') v = (v << 4) | hex(1);
                // A "\x{" without a closing brace refuses.
                if (atEnd()) unreadable("a syntax the reader does not know");
                ++i_;
                return v;
            }
            return hex(2);
        }
        return c;
    }

    static void appendUnits(icu::UnicodeString& out, UChar32 c) { out.append(c); }

    // A set starts with '[' or with one of the property escapes \p, \P or \N. Any other backslash
    // introduces a single escaped character.
    bool startsSet() const {
        if (peek() == '[') return true;
        if (peek() == '\\' && i_ + 1 < s_.length()) {
            const char16_t c = s_.charAt(i_ + 1);
            return c == 'p' || c == 'P' || c == 'N';
        }
        return false;
    }

    // Callers keep the returned index rather than a reference, because a later push_back may
    // reallocate the vector.
    int addNode(Node n) {
        rs_.nodes.push_back(std::move(n));
        return static_cast<int>(rs_.nodes.size() - 1);
    }

    // ICU parses the set starting at the current position, and the ParsePosition tells how far it
    // read. A parse that fails, or that reads nothing, refuses. The set is frozen and stored, and
    // the node refers to it by index.
    int readSet() {
        icu::ParsePosition pp(i_);
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::UnicodeSet> set(new icu::UnicodeSet(s_, pp, USET_IGNORE_SPACE, nullptr, status));
        if (U_FAILURE(status) || pp.getIndex() <= i_) unreadable("a set it cannot read");
        i_ = pp.getIndex();
        set->freeze();
        rs_.sets.push_back(std::move(set));
        Node n;
        n.kind = Node::SET;
        n.set = static_cast<int>(rs_.sets.size() - 1);
        return addNode(n);
    }

    // A code point becomes one LITERAL node per UTF-16 unit, so a supplementary character takes
    // two nodes, which sequenceMatchesIndexValue joins back together.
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
        // The most recent quoted run, in seq.
        size_t quoteStart = 0, quoteLimit = static_cast<size_t>(-1);
        // Stop characters are checked before anything else, so a stop is never taken as a literal.
        // Running out of text before a stop refuses.
        for (;;) {
            skipBlanks();
            if (atEnd()) unreadable("a syntax the reader does not know");
            const char16_t c = peek();
            for (const char* s = stops; *s; ++s)
                if (c == static_cast<char16_t>(*s)) return;
            if (startsSet()) {
                seq.push_back(readSet());
            } else if (c == '\'') {
                ++i_;
                // Two quotes in a row add a single quote literal without touching quoteStart or
                // quoteLimit, so a quantifier right after them takes the last node only.
                if (peek() == '\'') {  // '' outside quotes: a quote
                    ++i_;
                    addLiteral(seq, '\'');
                    continue;
                }
                // If a quote is never closed, the run simply ends at the end of the text, and the
                // next pass of the loop refuses at atEnd.
                quoteStart = seq.size();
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
                // For 'ab', quoteStart and quoteLimit bracket the nodes for a and b, so a '+'
                // right after them takes both.
                quoteLimit = seq.size();
            } else if (c == '\\') {
                ++i_;
                addLiteral(seq, escaped());
            } else if (c == '(') {
                ++i_;
                Node n;
                n.kind = Node::SEGMENT;
                // Segments are numbered in the order of their opening parentheses, across ante,
                // key and post and counting nested ones: in (a(b))c the outer segment is 1 and the
                // inner is 2.
                n.segment = ++segments;
                if (segments > MAX_SEGMENTS) unreadable("more segments than it holds");
                // The segment node is added before its contents, so its index comes first. Its
                // sequence is written back through the index because the recursive call appends to
                // the vector.
                const int at = addNode(n);
                std::vector<int> inner;
                readPattern(inner, ")", segments);
                // The recursive call returns only at ')', so this step skips that parenthesis.
                ++i_;
                rs_.nodes[at].sequence = std::move(inner);
                seq.push_back(at);
            } else if (c == '*' || c == '+' || c == '?') {
                ++i_;
                if (seq.empty()) unreadable("a quantifier on nothing");
                // As ICU's parser reads it: right after a quoted run the
                // run, else the last character, set, segment or quantifier.
                const size_t from = quoteLimit == seq.size() && quoteStart < quoteLimit ? quoteStart : seq.size() - 1;
                Node n;
                n.kind = Node::QUANTIFIED;
                n.min = c == '+' ? 1 : 0;
                n.max = c == '?' ? 1 : UNBOUNDED;
                // The quantified nodes move into the quantifier's own sequence and leave seq, and
                // the single quantifier node takes their place. '+' means one or more, '*' zero or
                // more, and '?' zero or one.
                n.sequence.assign(seq.begin() + static_cast<long>(from), seq.end());
                seq.resize(from);
                seq.push_back(addNode(n));
            } else if (c == '.') {
                // ICU's "any character but a line end".
                ++i_;
                UErrorCode status = U_ZERO_ERROR;
                // Each dot stores a new frozen copy of this set, under its own index.
                static const icu::UnicodeString dot(u"[^[:Zp:][:Zl:]\\r\\n$]");
                std::unique_ptr<icu::UnicodeSet> set(new icu::UnicodeSet(dot, status));
                if (U_FAILURE(status)) unreadable("a syntax the reader does not know");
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
                unreadable("a syntax the reader does not know");
            }
        }
    }

    // Output items until one of the stop characters; cursor and offsets as
    // ICU counts them.
    void readOutput(Output& out, std::vector<OutputItem>& items, bool topLevel, const char* stops) {
        // Consecutive text joins into one TEXT item. A new TEXT item starts after a segment or a
        // function, and its offset is the output length at that point.
        auto text = [&]() -> icu::UnicodeString& {
            if (items.empty() || items.back().kind != OutputItem::TEXT) {
                OutputItem t;
                t.offset = out.length;
                items.push_back(t);
            }
            return items.back().text;
        };
        // The cursor and its offset, as ICU's parser reads them: "|" where
        // it stands; "@" before "|" (or after the output and before "|")
        // moves it that many code points further, "@" right after a "|"
        // that opens the output moves it back.
        int32_t cursor = -1, offset = 0, offsetAt = 0;
        for (;;) {
            skipBlanks();
            if (atEnd()) unreadable("a syntax the reader does not know");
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
                // An escaped supplementary character counts two units in out.length.
                out.length += U16_LENGTH(e);
            } else if (c == '$') {
                ++i_;
                int number = 0;
                if (!(peek() >= '0' && peek() <= '9')) unreadable("a syntax the reader does not know");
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
                // The id runs up to the next '(' and is trimmed. The argument is read with
                // topLevel false into its own Output, with its own length and offsets, so a cursor
                // or an offset inside it refuses. The whole function takes one place in the outer
                // output.
                const int32_t open = s_.indexOf(static_cast<char16_t>('('), i_);
                if (open < 0) unreadable("a syntax the reader does not know");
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
                if (cursor >= 0) unreadable("a second cursor");
                cursor = out.length;
            } else if (c == '@' && topLevel) {
                ++i_;
                // Tracing "|@@x": the '|' sets cursor to 0, the first '@' makes offset -1, and the
                // second makes it -2. Tracing "x@@|": offsetAt becomes 1, offset becomes 2, and
                // then cursor becomes 1.
                if (offset < 0) {
                    if (out.length > 0) unreadable("a cursor offset it cannot place");
                    --offset;
                } else if (offset > 0) {
                    if (out.length != offsetAt || cursor >= 0) unreadable("a cursor offset it cannot place");
                    ++offset;
                } else if (cursor == 0 && out.length == 0) {
                    offset = -1;
                } else if (cursor < 0) {
                    offsetAt = out.length;
                    offset = 1;
                } else {
                    unreadable("a cursor offset it cannot place");
                }
            } else if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 0x80) {
                ++i_;
                text().append(c);
                ++out.length;
            } else {
                unreadable("a syntax the reader does not know");
            }
        }
        if (topLevel) {
            // ICU writes a cursor before the output as it never reads it
            // back ("|@x" as "@x"): such rules are not run from the writing.
            if ((offset > 0 && cursor != offsetAt) || (offset != 0 && cursor < 0))
                unreadable("a cursor offset it cannot place");
            // Without a '|', the cursor goes after the whole output.
            out.cursor = (cursor < 0 ? out.length : cursor) + offset;
        }
    }

    // ICU writes the id of a function as it writes text, its characters
    // outside ASCII escaped (&\u0251y-Upper), where its own parser reads the
    // id as it stands: the id is taken back without the escapes, which an id
    // cannot hold otherwise (a backslash ends it). A filter before it keeps
    // its own, which its set pattern reads.
    static icu::UnicodeString unescapedId(const icu::UnicodeString& written) {
        int32_t idStart = 0;
        // Only a leading filter is parsed. If ICU cannot parse it, the written text comes back as
        // it stands, and createInstance judges it.
        if (icu::UnicodeSet::resemblesPattern(written, 0)) {
            icu::ParsePosition pp(0);
            UErrorCode status = U_ZERO_ERROR;
            icu::UnicodeSet filter(written, pp, USET_IGNORE_SPACE, nullptr, status);
            if (U_FAILURE(status)) return written;
            idStart = pp.getIndex();
        }
        icu::UnicodeString id(written, 0, idStart);
        return id.append(icu::UnicodeString(written, idStart).unescape());
    }

    // Builds the named transliterator now, so an id that ICU cannot create refuses the whole
    // reading. The rule keeps the transliterator by its index in functions.
    int function(const icu::UnicodeString& written) {
        const icu::UnicodeString id = unescapedId(written);
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Transliterator> t(icu::Transliterator::createInstance(id, UTRANS_FORWARD, status));
        if (U_FAILURE(status) || !t) unreadable("a function of an id it cannot create");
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
        // The first pattern ends at '{', in which case it was the ante context, or at '$' or '>',
        // in which case it was the key.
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
        // Because a pattern stops at any '$', a '$' found here is read as the end anchor.
        if (peek() == '$') {
            ++i_;
            rule.anchorEnd = true;
            skipBlanks();
        }
        if (peek() != '>') unreadable("a syntax the reader does not know");
        ++i_;
        readOutput(rule.output, rule.output.items, true, ";");
        ++i_;  // ';'
        // An output with no segment and no function is also kept as one flat string: its TEXT
        // items joined in order.
        if (!rule.output.complex)
            for (const OutputItem& item : rule.output.items) rule.output.text.append(item.text);
        // The number of segments the pattern opened, counted over ante, key and post together.
        rule.segments = segments;
        rs_.rules.push_back(std::move(rule));
    }

    const icu::UnicodeString& s_;
    RuleSet& rs_;
    int32_t i_ = 0;
};

}  // namespace

std::shared_ptr<RuleSet> readRules(const icu::Transliterator& compiled) {
    std::shared_ptr<RuleSet> rs(new RuleSet);
    icu::UnicodeString text;
    // Passing true escapes unprintable characters, which keeps the text ASCII, as the reader's
    // literal and escape handling expects.
    compiled.toRules(text, true);
    Reader(text, *rs).readAll();
    // A probe is a node that matches exactly one unit: a literal, or a set holding no strings.
    // Quantifiers, segments and sets with strings end a rule's run of probes.
    const auto probed = [&rs](int n) {
        const Node& node = rs->nodes[n];
        if (node.kind == Node::LITERAL) return true;
        return node.kind == Node::SET && !rs->sets[node.set]->hasStrings();
    };
    for (size_t r = 0; r < rs->rules.size(); ++r) {
        const Rule& rule = rs->rules[r];
        Candidate c;
        c.rule = static_cast<int>(r);
        c.probeAt = static_cast<uint32_t>(rs->probes.size());
        // Appends probes for a sequence up to its first node that cannot be probed, keeping the
        // probes before that node, and reports whether the whole sequence went in.
        const auto add = [&rs, &probed](const std::vector<int>& seq, bool post) {
            for (int n : seq) {
                if (!probed(n)) return false;
                Probe p;
                p.post = post;
                const Node& node = rs->nodes[n];
                if (node.kind == Node::LITERAL)
                    p.unit = node.unit;
                else
                    p.set = rs->sets[node.set].get();
                rs->probes.push_back(p);
            }
            return true;
        };
        // The post is probed only when every key node was. For key "ab" and post "[cd]" there are
        // three probes, and only the third is marked post.
        if (add(rule.key, false)) add(rule.post, true);
        c.probeLength = static_cast<uint32_t>(rs->probes.size()) - c.probeAt;
        // Every rule is tested against all 256 low bytes and added, in rule order, to each bucket
        // it may start in. someRule then flags the buckets that are not empty.
        for (int v = 0; v < 256; ++v)
            if (rule.matchesIndexValue(*rs, static_cast<uint8_t>(v))) rs->index[v].push_back(c);
    }
    for (int v = 0; v < 256; ++v) rs->someRule[v] = !rs->index[v].empty();
    return rs;
}

}  // namespace xlit
}  // namespace onomix
