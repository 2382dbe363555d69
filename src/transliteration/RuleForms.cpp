#include "transliteration/RuleForms.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include <unicode/parsepos.h>
#include <unicode/symtable.h>
#include <unicode/uchar.h>
#include <unicode/udata.h>
#include <unicode/uniset.h>
#include <unicode/ures.h>
#include <unicode/utf16.h>

namespace onomix {
namespace xlit {

namespace {

// ---------------------------------------------------------------------------
// The rules as ICU's rule parser reads them: each half of a rule becomes a
// string of units, a unit being a literal UTF-16 unit or a stand-in for a
// set, a segment, a quantified string, a segment reference or a function.
// A segment and a quantifier keep the units they hold.

enum class Kind { LITERAL, SET, SEGMENT, QUANTIFIER, SEGMENT_REF, FUNCTION, ANCHOR };

struct Unit;
typedef std::vector<Unit> Units;

struct Unit {
    Kind kind = Kind::LITERAL;
    char16_t ch = 0;                     // LITERAL
    std::shared_ptr<const Units> inner;  // SEGMENT, QUANTIFIER
};

Unit literal(char16_t c) {
    Unit u;
    u.ch = c;
    return u;
}

Unit standIn(Kind k, Units inner = Units()) {
    Unit u;
    u.kind = k;
    u.inner = std::make_shared<const Units>(std::move(inner));
    return u;
}

bool holdsSegment(const Units& units) {
    for (const Unit& u : units) {
        if (u.kind == Kind::SEGMENT || u.kind == Kind::SEGMENT_REF) return true;
        if (u.inner && holdsSegment(*u.inner)) return true;
    }
    return false;
}

bool isAlnum(char16_t c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool isBlank(char16_t c) { return u_hasBinaryProperty(c, UCHAR_PATTERN_WHITE_SPACE) != 0; }

// The characters that end a half of a rule: the operators and ";".
bool endsHalf(char16_t c) {
    return c == '=' || c == '>' || c == '<' || c == 0x2190 || c == 0x2192 || c == 0x2194 || c == ';';
}

// ICU's name of a variable: an identifier start, then identifier parts.
icu::UnicodeString referenceAt(const icu::UnicodeString& text, icu::ParsePosition& pos, int32_t limit) {
    const int32_t start = pos.getIndex();
    int32_t i = start;
    while (i < limit) {
        const char16_t c = text.charAt(i);
        if ((i == start && !u_isIDStart(c)) || !u_isIDPart(c)) break;
        ++i;
    }
    icu::UnicodeString name;
    if (i == start) return name;
    pos.setIndex(i);
    text.extractBetween(start, i, name);
    return name;
}

// Variables inside set patterns, so that ICU's set parser finds where a set
// ends: a value's literals as they are, a set in it as an (empty) set.
class SetSymbols : public icu::SymbolTable {
public:
    explicit SetSymbols(const std::map<icu::UnicodeString, Units>& variables) : variables_(variables) {}

    const icu::UnicodeString* lookup(const icu::UnicodeString& name) const override {
        const auto v = variables_.find(name);
        if (v == variables_.end()) return nullptr;
        icu::UnicodeString& text = texts_[name];
        text.remove();
        for (const Unit& u : v->second)
            text.append(u.kind == Kind::LITERAL ? u.ch : u.kind == Kind::SET ? SET_STAND_IN : OTHER_STAND_IN);
        return &text;
    }
    const icu::UnicodeFunctor* lookupMatcher(UChar32 ch) const override {
        return ch == SET_STAND_IN ? &empty_ : nullptr;
    }
    icu::UnicodeString parseReference(const icu::UnicodeString& text, icu::ParsePosition& pos,
                                      int32_t limit) const override {
        return referenceAt(text, pos, limit);
    }

private:
    static const char16_t SET_STAND_IN = 0xFFFE;
    static const char16_t OTHER_STAND_IN = 0xFFFF;
    const std::map<icu::UnicodeString, Units>& variables_;
    mutable std::map<icu::UnicodeString, icu::UnicodeString> texts_;
    icu::UnicodeSet empty_;
};

std::string utf8(const icu::UnicodeString& s) {
    std::string out;
    s.toUTF8String(out);
    return out;
}

// Thrown with the form found, or when the text cannot be followed;
// `crashesIcu` for rules ICU's compiler does not survive.
struct Found {
    std::string form;
    bool crashesIcu = false;
    UErrorCode code = U_UNDEFINED_SEGMENT_REFERENCE;  // what the refusal reports, for crashesIcu
};

// ICU's compiler takes time that doubles with each level of segments or
// function arguments nested in one another (seconds past twenty levels,
// minutes past thirty), and memory and time that grow with the length of a
// rule once its variables are put in (a variable defined as another twice,
// twenty times over, is millions of characters): rules past these bounds
// are refused before ICU sees them. No module of names comes near them.
const int MAX_NESTING = 8;
const size_t MAX_EXPANDED = 16384;

class Scanner {
public:
    // forms: look for the forms; else only for references to segments the
    // rules do not have.
    Scanner(const icu::UnicodeString& rules, bool reverse, bool forms)
        : s_(rules), limit_(rules.length()), reverse_(reverse), forms_(forms) {
        for (int32_t i = 0; i < limit_; ++i)
            if (s_.charAt(i) == '(') ++parentheses_;
    }

    RuleForms run() {
        try {
            int32_t pos = 0;
            while (pos < limit_) {
                const char16_t c = s_.charAt(pos++);
                if (isBlank(c) || c == ';') continue;
                if (c == '#') {
                    pos = s_.indexOf(static_cast<char16_t>('\n'), pos) + 1;
                    if (pos == 0) break;
                    continue;
                }
                --pos;
                if (pos + 3 <= limit_ && s_.compare(pos, 2, u"::") == 0) {
                    pos = idStatement(pos + 2);
                } else if (isPragma(pos)) {
                    pos = pragma(pos);
                } else {
                    read_.rules = true;
                    pos = rule(pos);
                }
            }
        } catch (const Found& f) {
            read_.form = f.form;
            crashesIcu_ = f.crashesIcu;
            code_ = f.code;
        }
        return read_;
    }

private:
    struct Half {
        Units buf;
        int32_t ante = -1, post = -1;
        bool anchorEnd = false;
        int32_t cursor = -1, cursorOffset = 0;
        int segments = 0;              // "(" in its own text
        std::vector<long> open;        // the numbers of the segments open where it is read
        bool selfReference = false;    // refers to a segment from inside it
        long maxReference = 0;         // the highest "$n" in its own text
        bool variableSegment = false;  // names a variable holding a segment or a reference to one
        size_t expanded = 0;           // units read into it, those of its variables' values included
        const char* form = nullptr;    // the first form in it, should it be the pattern
        icu::UnicodeString undefined;
    };

    [[noreturn]] void cannotRead(int32_t at) const {
        throw Found{"text the check cannot read: " + excerpt(at > 0 ? at - 1 : 0, at + 24)};
    }

    std::string excerpt(int32_t from, int32_t to) const {
        if (from < 0) from = 0;
        if (to > limit_) to = limit_;
        icu::UnicodeString piece;
        s_.extractBetween(from, to, piece);
        piece.trim();
        if (piece.length() > 80) {
            piece.truncate(80);
            piece.append(u"...", 3);
        }
        return utf8(piece);
    }

    // A set pattern at pos (ICU's set parser, with the variables); the
    // position after it.
    int32_t set(int32_t pos, bool withVariables) {
        icu::ParsePosition pp(pos);
        UErrorCode status = U_ZERO_ERROR;
        SetSymbols symbols(variables_);
        icu::UnicodeSet parsed(s_, pp, USET_IGNORE_SPACE, withVariables ? &symbols : nullptr, status);
        if (U_FAILURE(status) || pp.getIndex() <= pos) cannotRead(pos + 1);
        return pp.getIndex();
    }

    // "::" then an id or a filter, up to and past ";". As ICU's parser: a
    // filter followed by neither ";" nor an id ("::[x] 1 > y;") is dropped
    // and what follows it read as a rule; the position of that rule.
    int32_t idStatement(int32_t pos) {
        int32_t p = skipBlanks(pos);
        const bool parenthesized = p < limit_ && s_.charAt(p) == '(';
        if (parenthesized) p = skipBlanks(p + 1);
        if (p < limit_ && icu::UnicodeSet::resemblesPattern(s_, p)) {
            p = skipBlanks(set(p, false));
            if (parenthesized) {
                if (p >= limit_ || s_.charAt(p) != ')') return ordinaryId(pos);
                p = skipBlanks(p + 1);
            }
            if (p >= limit_) return p;
            if (s_.charAt(p) == ';') return p + 1;
            if (parenthesized || !u_isIDStart(s_.char32At(p))) return p;
        }
        return ordinaryId(pos);
    }

    int32_t skipBlanks(int32_t pos) const {
        while (pos < limit_ && isBlank(s_.charAt(pos))) ++pos;
        return pos;
    }

    int32_t ordinaryId(int32_t pos) {
        const int32_t start = pos;
        bool filterOnly = true;
        while (pos < limit_ && s_.charAt(pos) != ';') {
            if (icu::UnicodeSet::resemblesPattern(s_, pos)) {
                pos = set(pos, false);
            } else {
                // A global filter is a set alone, or one in parentheses.
                const char16_t c = s_.charAt(pos);
                if (!isBlank(c) && c != '(' && c != ')') filterOnly = false;
                ++pos;
            }
        }
        if (!filterOnly) {
            icu::UnicodeString id;
            s_.extractBetween(start, pos, id);
            read_.ids.push_back(id.trim());
        }
        return pos < limit_ ? pos + 1 : pos;
    }

    // "use", white space: a pragma, up to and past ";".
    bool isPragma(int32_t pos) const {
        return pos + 4 <= limit_ && s_.compare(pos, 3, u"use") == 0 && isBlank(s_.charAt(pos + 3));
    }
    int32_t pragma(int32_t pos) const {
        const int32_t end = s_.indexOf(static_cast<char16_t>(';'), pos);
        return end < 0 ? limit_ : end + 1;
    }

    void grow(Half& h, size_t by, int32_t pos) const {
        h.expanded += by;
        if (h.expanded > MAX_EXPANDED)
            throw Found{"a rule or variable of more than " + std::to_string(MAX_EXPANDED) +
                            " characters once its variables are put in: " + excerpt(ruleStart_, pos),
                        true, U_ILLEGAL_ARGUMENT_ERROR};
    }

    static void note(Half& h, const char* form) {
        if (h.form == nullptr) h.form = form;
    }

    // One section of a half, as ICU's parser reads it, into h.buf; returns
    // the position after the character that ended it.
    int32_t section(int32_t pos, Half& h, bool inSegment, int depth) {
        if (depth > MAX_NESTING)
            throw Found{"segments or function arguments nested more than " + std::to_string(MAX_NESTING) +
                            " deep: " + excerpt(ruleStart_, pos + 24),
                        true, U_ILLEGAL_ARGUMENT_ERROR};
        Units& buf = h.buf;
        const size_t bufStart = buf.size();
        long quoteStart = -1, quoteLimit = -1, varStart = -1, varLimit = -1;
        while (pos < limit_) {
            const char16_t c = s_.charAt(pos++);
            if (isBlank(c)) continue;
            if (endsHalf(c)) {
                if (inSegment) cannotRead(pos);
                return pos;
            }
            if (h.anchorEnd) cannotRead(pos);
            grow(h, 1, pos);
            if (icu::UnicodeSet::resemblesPattern(s_, pos - 1)) {
                pos = set(pos - 1, true);
                buf.push_back(standIn(Kind::SET));
                continue;
            }
            if (c == '\\') {
                int32_t at = pos;
                const UChar32 e = s_.unescapeAt(at);
                if (e < 0) cannotRead(pos);
                pos = at;
                if (U_IS_BMP(e)) {
                    buf.push_back(literal(static_cast<char16_t>(e)));
                } else {
                    buf.push_back(literal(U16_LEAD(e)));
                    buf.push_back(literal(U16_TRAIL(e)));
                }
                continue;
            }
            if (c == '\'') {
                int32_t iq = s_.indexOf(static_cast<char16_t>('\''), pos);
                if (iq == pos) {  // '' outside quotes: a quote
                    buf.push_back(literal('\''));
                    ++pos;
                } else {
                    // 'aaa''bbb': one run, '' inside it a quote.
                    quoteStart = static_cast<long>(buf.size());
                    for (;;) {
                        if (iq < 0) cannotRead(pos);
                        for (int32_t k = pos; k < iq; ++k) buf.push_back(literal(s_.charAt(k)));
                        pos = iq + 1;
                        if (pos < limit_ && s_.charAt(pos) == '\'')
                            iq = s_.indexOf(static_cast<char16_t>('\''), pos + 1);
                        else
                            break;
                    }
                    quoteLimit = static_cast<long>(buf.size());
                    grow(h, static_cast<size_t>(quoteLimit - quoteStart), pos);
                }
                continue;
            }
            switch (c) {
            case '^':
                break;
            case '(': {
                h.open.push_back(++h.segments);
                const size_t start = buf.size();
                pos = section(pos, h, true, depth + 1);
                h.open.pop_back();
                Units inner(buf.begin() + static_cast<long>(start), buf.end());
                buf.resize(start);
                buf.push_back(standIn(Kind::SEGMENT, std::move(inner)));
                break;
            }
            case ')':
                if (!inSegment) cannotRead(pos);
                return pos;
            case '&': {
                // A function: an id (a filter may lead it), "(", its
                // argument, ")".
                int32_t p = pos;
                while (p < limit_ && isBlank(s_.charAt(p))) ++p;
                if (icu::UnicodeSet::resemblesPattern(s_, p)) p = set(p, false);
                while (p < limit_ && s_.charAt(p) != '(' && !endsHalf(s_.charAt(p))) ++p;
                if (p >= limit_ || s_.charAt(p) != '(') cannotRead(pos);
                const size_t start = buf.size();
                pos = section(p + 1, h, true, depth + 1);
                Units argument(buf.begin() + static_cast<long>(start), buf.end());
                buf.resize(start);
                buf.push_back(standIn(Kind::FUNCTION, std::move(argument)));
                break;
            }
            case '$': {
                if (pos == limit_) {
                    buf.push_back(standIn(Kind::ANCHOR));
                    break;
                }
                const int32_t digit = u_digit(s_.charAt(pos), 10);
                if (digit >= 1 && digit <= 9) {
                    long number = 0;
                    while (pos < limit_ && u_digit(s_.charAt(pos), 10) >= 0) {
                        if (number < 1000000) number = number * 10 + u_digit(s_.charAt(pos), 10);
                        ++pos;
                    }
                    // ICU makes a place for every segment up to the one
                    // named as soon as it reads the reference (seconds and
                    // gigabytes for one in the hundreds of millions),
                    // before it finds that the rule has no such segment:
                    // refused here without waiting for the rule's end,
                    // which the check may not be able to follow. More
                    // segments than the text has "(" no rule has; a
                    // definition may hold any number, as ICU keeps a
                    // variable no rule uses.
                    if (!inDefinition_ && number > parentheses_)
                        throw Found{"a reference to a segment the rule does not have: " + excerpt(ruleStart_, pos),
                                    true};
                    if (number > h.maxReference) h.maxReference = number;
                    if (std::find(h.open.begin(), h.open.end(), number) != h.open.end()) h.selfReference = true;
                    buf.push_back(standIn(Kind::SEGMENT_REF));
                    note(h, "a segment reference in a pattern");
                    break;
                }
                icu::ParsePosition pp(pos);
                const icu::UnicodeString name = referenceAt(s_, pp, limit_);
                if (name.isEmpty()) {
                    h.anchorEnd = true;
                    break;
                }
                pos = pp.getIndex();
                varStart = static_cast<long>(buf.size());
                const auto v = variables_.find(name);
                if (v == variables_.end()) {
                    // The variable a definition defines.
                    if (!h.undefined.isEmpty()) cannotRead(pos);
                    h.undefined = name;
                    buf.push_back(literal(0));
                } else {
                    grow(h, expandedSizes_[name], pos);
                    if (holdsSegment(v->second)) h.variableSegment = true;
                    buf.insert(buf.end(), v->second.begin(), v->second.end());
                }
                varLimit = static_cast<long>(buf.size());
                break;
            }
            case '*':
            case '+':
            case '?': {
                if (inSegment && buf.size() == bufStart) cannotRead(pos);
                long qstart, qlimit;
                const long length = static_cast<long>(buf.size());
                if (length == quoteLimit) {
                    qstart = quoteStart;
                    qlimit = quoteLimit;
                    if (qlimit - qstart != 1) note(h, "a quantifier on a quoted string of several characters");
                } else if (length == varLimit) {
                    qstart = varStart;
                    qlimit = varLimit;
                    if (qlimit - qstart != 1) note(h, "a quantifier on a variable of several characters or sets");
                } else {
                    qstart = length - 1;
                    qlimit = length;
                }
                // ICU quantifies nothing there and reads on into a state
                // its compiler crashed in (with a reference to a segment the
                // rule does not have after it).
                if (qstart < 0)
                    throw Found{"a quantifier with nothing before it: " + excerpt(ruleStart_, pos + 24), true,
                                U_MISPLACED_QUANTIFIER};
                if (qstart > qlimit) cannotRead(pos);
                Units operand(buf.begin() + qstart, buf.begin() + qlimit);
                buf.resize(static_cast<size_t>(qstart));
                buf.push_back(standIn(Kind::QUANTIFIER, std::move(operand)));
                break;
            }
            case '{':
                if (h.ante >= 0 || inSegment) cannotRead(pos);
                h.ante = static_cast<int32_t>(buf.size());
                break;
            case '}':
                if (h.post >= 0 || inSegment) cannotRead(pos);
                h.post = static_cast<int32_t>(buf.size());
                break;
            case '|':
                if (h.cursor < 0) h.cursor = static_cast<int32_t>(buf.size());
                break;
            case '@':
                // As ICU's parser: "@" right after a "|" that opens the
                // half moves the cursor back, any other "@" forward.
                if (h.cursorOffset < 0)
                    --h.cursorOffset;
                else if (h.cursorOffset > 0)
                    ++h.cursorOffset;
                else if (h.cursor == 0 && buf.empty())
                    h.cursorOffset = -1;
                else
                    h.cursorOffset = 1;
                break;
            case '.':
                buf.push_back(standIn(Kind::SET));
                break;
            default:
                if (c >= 0x21 && c <= 0x7E && !isAlnum(c)) cannotRead(pos);
                buf.push_back(literal(c));
                break;
            }
        }
        // ICU closes a segment or a function's argument that the text ends
        // in as if a ")" stood at the end ("x > &Any-Upper(y" compiles as
        // "x > &Any-Upper(y);"), so the check for what its compiler crashes
        // on reads it so too ("x > &Any-Upper($1" crashes it like
        // "x > &Any-Upper($1);"); the forms leave such text to ICU.
        if (inSegment && forms_) cannotRead(pos);
        return pos;
    }

    int32_t rule(int32_t pos) {
        const int32_t start = pos;
        ruleStart_ = start;
        inDefinition_ = false;
        Half left, right;
        pos = section(pos, left, false, 0);
        if (pos == limit_) cannotRead(pos);
        char16_t op = s_.charAt(pos - 1);
        const char16_t BOTH = 0x2194;
        if (op == ';') cannotRead(pos);
        if (op == '<' && pos < limit_ && s_.charAt(pos) == '>') {
            ++pos;
            op = BOTH;
        }
        if (op == 0x2192) op = '>';
        if (op == 0x2190) op = '<';
        inDefinition_ = op == '=';
        pos = section(pos, right, false, 0);
        if (pos < limit_ && s_.charAt(pos - 1) != ';') cannotRead(pos);
        if (op == '=') {
            if (left.undefined.isEmpty() || left.buf.size() != 1 || !right.undefined.isEmpty()) cannotRead(pos);
            variables_[left.undefined] = right.buf;
            expandedSizes_[left.undefined] = right.expanded;
            return pos;
        }
        if (!left.undefined.isEmpty() || !right.undefined.isEmpty()) cannotRead(pos);
        if (std::max(left.maxReference, right.maxReference) > left.segments + right.segments)
            throw Found{"a reference to a segment the rule does not have: " + excerpt(start, pos), true};
        if (left.selfReference || right.selfReference)
            throw Found{"a reference to a segment from inside it: " + excerpt(start, pos), true};
        const bool forward = !reverse_;
        if (op != BOTH && forward != (op == '>')) return pos;  // a rule of the other direction
        Half& pattern = forward ? left : right;
        // A quantifier that takes back text before a brace ('ab' } $e* with
        // $e empty quantifies 'ab') leaves the brace past the pattern.
        const long length = static_cast<long>(pattern.buf.size());
        if (pattern.ante > length || pattern.post > length)
            throw Found{"a quantifier that takes in text before a context brace: " + excerpt(start, pos), true};
        if (!forms_) return pos;
        const Half& output = forward ? right : left;
        const std::string ruleText = excerpt(start, pos);
        if (pattern.form != nullptr) throw Found{std::string(pattern.form) + ": " + ruleText};
        if (output.cursorOffset < 0) throw Found{"a cursor offset before the output: " + ruleText};
        if (pattern.variableSegment || output.variableSegment)
            throw Found{"a variable holding a segment or a reference to one: " + ruleText};
        const size_t n = pattern.buf.size();
        const size_t ante = pattern.ante < 0 ? 0 : static_cast<size_t>(pattern.ante);
        const size_t post = pattern.post < 0 ? n : static_cast<size_t>(pattern.post);
        if (ante > post || post > n) cannotRead(pos);
        written(pattern.buf, 0, ante, ruleText);
        written(pattern.buf, ante, post, ruleText);
        written(pattern.buf, post, n, ruleText);
        spaces(output.buf, ruleText);
        return pos;
    }

    // ICU writes a run of blanks back as one blank, quoted ones too ('  '
    // as ' '); throws on two in a row in an output.
    static void spaces(const Units& units, const std::string& ruleText) {
        for (size_t i = 0; i < units.size(); ++i) {
            const Unit& u = units[i];
            if (u.kind == Kind::LITERAL && u.ch == ' ' && i > 0 && units[i - 1].kind == Kind::LITERAL &&
                units[i - 1].ch == ' ')
                throw Found{"two blanks in a row: " + ruleText};
            if (u.inner) spaces(*u.inner, ruleText);
        }
    }

    // ICU writes the units of one matcher back one by one, holding
    // characters that need quotes in a quote that it closes before the next
    // stand-in's text and at the matcher's end. Whether the quote is open
    // at the end; throws where the writing does not read back.
    static bool opens(char16_t c, bool open) {
        if (c < 0x20 || c > 0x7E) return false;  // escaped, after the quote is closed
        if (open) return true;
        if (c == '\'' || c == '\\') return false;  // escaped alone
        return !isAlnum(c);
    }
    static bool textOpensQuote(const Unit& u) {
        if (u.kind == Kind::LITERAL) return opens(u.ch, false);
        if (u.kind == Kind::QUANTIFIER && u.inner->size() == 1) return textOpensQuote(u.inner->front());
        return false;
    }
    bool written(const Units& units, size_t from, size_t to, const std::string& ruleText) const {
        bool open = false;
        for (size_t i = from; i < to; ++i) {
            const Unit& u = units[i];
            switch (u.kind) {
            case Kind::LITERAL:
                if (u.ch == ' ' && i > from && units[i - 1].kind == Kind::LITERAL && units[i - 1].ch == ' ')
                    throw Found{"two blanks in a row: " + ruleText};
                open = opens(u.ch, open);
                break;
            case Kind::SEGMENT:
                if (written(*u.inner, 0, u.inner->size(), ruleText))
                    throw Found{"a segment that ends in quoted characters: " + ruleText};
                open = false;
                break;
            case Kind::QUANTIFIER:
                // One a variable brought in (its definition quantified a
                // string) as much as one of the rule's own.
                if (u.inner->size() != 1)
                    throw Found{"a quantifier on a string or a variable of several characters or sets: " + ruleText};
                if (open && textOpensQuote(u))
                    throw Found{"a quantified quoted character right after quoted text: " + ruleText};
                written(*u.inner, 0, u.inner->size(), ruleText);
                open = false;
                break;
            default:
                open = false;
                break;
            }
        }
        return open;
    }

    const icu::UnicodeString& s_;
    const int32_t limit_;
    const bool reverse_;
    const bool forms_;
    long parentheses_ = 0;  // "(" anywhere in the text: more segments than any rule has
    int32_t ruleStart_ = 0;
    bool inDefinition_ = false;  // reading the value of a variable's definition
    std::map<icu::UnicodeString, Units> variables_;
    std::map<icu::UnicodeString, size_t> expandedSizes_;

public:
    int32_t ruleStart() const { return ruleStart_; }
    bool crashesIcu_ = false;
    UErrorCode code_ = U_ZERO_ERROR;

private:
    RuleForms read_;
};

// ---------------------------------------------------------------------------
// ICU's own rules, from its data: the table "RuleBasedTransliteratorIDs" of
// the transliteration data's root, whose entries are an alias of another id
// or the rules ("resource") with their direction.

struct IcuIds {
    std::map<icu::UnicodeString, std::string> keys;  // folded id -> key
};

const IcuIds& icuIds() {
    static const IcuIds ids = [] {
        IcuIds made;
        UErrorCode status = U_ZERO_ERROR;
        UResourceBundle* root = ures_openDirect(U_ICUDATA_NAME U_TREE_SEPARATOR_STRING "translit", "root", &status);
        UResourceBundle* table = ures_getByKey(root, "RuleBasedTransliteratorIDs", nullptr, &status);
        if (U_SUCCESS(status)) {
            const int32_t n = ures_getSize(table);
            for (int32_t i = 0; i < n; ++i) {
                UErrorCode s = U_ZERO_ERROR;
                UResourceBundle* entry = ures_getByIndex(table, i, nullptr, &s);
                if (U_SUCCESS(s) && ures_getKey(entry) != nullptr) {
                    const std::string key = ures_getKey(entry);
                    made.keys[icu::UnicodeString::fromUTF8(key).foldCase()] = key;
                }
                ures_close(entry);
            }
        }
        ures_close(table);
        ures_close(root);
        return made;
    }();
    return ids;
}

std::mutex& aliasMutex() {
    static std::mutex m;
    return m;
}

std::map<icu::UnicodeString, icu::UnicodeString>& ownAliases() {
    static std::map<icu::UnicodeString, icu::UnicodeString> aliases;
    return aliases;
}

// The id proper of an element's id: without a leading filter and the
// inverse in parentheses.
icu::UnicodeString bareId(const icu::UnicodeString& id) {
    int32_t pos = 0;
    while (pos < id.length() && isBlank(id.charAt(pos))) ++pos;
    if (icu::UnicodeSet::resemblesPattern(id, pos)) {
        icu::ParsePosition pp(pos);
        UErrorCode status = U_ZERO_ERROR;
        icu::UnicodeSet filter(id, pp, USET_IGNORE_SPACE, nullptr, status);
        if (U_FAILURE(status)) return icu::UnicodeString();
        pos = pp.getIndex();
    }
    icu::UnicodeString bare(id, pos);
    const int32_t paren = bare.indexOf(static_cast<char16_t>('('));
    if (paren >= 0 && bare.indexOf(static_cast<char16_t>(';')) < 0) bare.truncate(paren);
    return bare.trim();
}

}  // namespace

RuleForms readRuleForms(const icu::UnicodeString& rules, bool reverse) { return Scanner(rules, reverse, true).run(); }

std::string refusedBeforeIcu(const icu::UnicodeString& rules, UErrorCode* code, int32_t* at) {
    Scanner scan(rules, false, false);
    const RuleForms read = scan.run();
    // What the check cannot follow is left to ICU to judge.
    if (!scan.crashesIcu_) return std::string();
    if (code != nullptr) *code = scan.code_;
    if (at != nullptr) *at = scan.ruleStart();
    return read.form;
}

void noteOwnAlias(const icu::UnicodeString& alias, const icu::UnicodeString& target) {
    std::lock_guard<std::mutex> guard(aliasMutex());
    ownAliases()[icu::UnicodeString(alias).foldCase()] = target;
}

bool icuOwnRules(const icu::UnicodeString& id, icu::UnicodeString& rules, bool& reverse, bool& idsOnly) {
    rules.remove();
    reverse = false;
    idsOnly = false;
    icu::UnicodeString current = bareId(id);
    for (int hop = 0; hop < 8; ++hop) {
        if (current.isEmpty()) return false;
        if (current.indexOf(static_cast<char16_t>(';')) >= 0) {
            idsOnly = true;
            return true;
        }
        icu::UnicodeString folded(current);
        folded.foldCase();
        {
            // An alias this library registered stands for its target.
            std::lock_guard<std::mutex> guard(aliasMutex());
            const auto own = ownAliases().find(folded);
            if (own != ownAliases().end()) {
                current = bareId(own->second);
                continue;
            }
        }
        const auto key = icuIds().keys.find(folded);
        if (key == icuIds().keys.end()) return false;
        UErrorCode status = U_ZERO_ERROR;
        UResourceBundle* root = ures_openDirect(U_ICUDATA_NAME U_TREE_SEPARATOR_STRING "translit", "root", &status);
        UResourceBundle* table = ures_getByKey(root, "RuleBasedTransliteratorIDs", nullptr, &status);
        UResourceBundle* entry = ures_getByKey(table, key->second.c_str(), nullptr, &status);
        UResourceBundle* kind = ures_getByIndex(entry, 0, nullptr, &status);
        bool found = false, next = false;
        if (U_SUCCESS(status) && ures_getKey(kind) != nullptr) {
            const char* k = ures_getKey(kind);
            int32_t length = 0;
            if (std::strcmp(k, "alias") == 0) {
                const UChar* target = ures_getString(kind, &length, &status);
                if (U_SUCCESS(status)) {
                    current = bareId(icu::UnicodeString(target, length));
                    next = true;
                }
            } else if (std::strcmp(k, "file") == 0 || std::strcmp(k, "internal") == 0) {
                const UChar* text = ures_getStringByKey(kind, "resource", &length, &status);
                if (U_SUCCESS(status)) rules.setTo(text, length);
                int32_t dirLength = 0;
                const UChar* direction = ures_getStringByKey(kind, "direction", &dirLength, &status);
                if (U_SUCCESS(status)) {
                    reverse = icu::UnicodeString(direction, dirLength) == icu::UnicodeString(u"REVERSE");
                    found = true;
                }
            }
        }
        ures_close(kind);
        ures_close(entry);
        ures_close(table);
        ures_close(root);
        if (found) return true;
        if (!next) return false;
    }
    return false;
}

}  // namespace xlit
}  // namespace onomix
