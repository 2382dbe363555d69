// The rule runner against ICU: random rule sets made from the rule syntax
// (variables, literals, escapes, quoted strings, sets with strings and
// variables, segments, quantifiers, contexts, anchors, the cursor and its
// offsets, functions, rules of both directions, filters and passes of
// several steps), each compiled by ICU and rebuilt by lockFree with its
// rules, then run over random texts, whole and over a part of them. Where
// the runner runs the rules, and where it leaves them to ICU, the results
// must be ICU's, character for character, and so must the end of the
// range. The runner runs first, bounded as the library bounds a name of the
// text's length; a text it gives up on there (grown past its bound, or read
// for more steps than the name may take) is one the library refuses, and
// ICU is not asked about it.
//
// An input that begins with the byte FF holds rules and texts written out
// (the seeds hold the forms the runner once gave other results for).
//
// With ONOMIX_FUZZ_STATS set, prints at exit how many inputs made rules ICU
// compiled, how many of those run without ICU's lock, and how many rule set
// and text pairs were compared.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <unicode/parseerr.h>
#include <unicode/translit.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include "fuzz_support.h"
#include "transliteration/NameTransliterator.h"
#include "transliteration/RuleForms.h"
#include "transliteration/RuleRunner.h"
#include "transliteration/TranslitUtils.h"

using namespace onomix::xlit;

namespace {

struct Stats {
    unsigned long inputs = 0, withinBounds = 0, compiled = 0, runnerOnly = 0, pairs = 0, refused = 0;
    std::map<std::string, unsigned long> forms;  // why rule sets stayed with ICU
    ~Stats() {
        if (std::getenv("ONOMIX_FUZZ_STATS") == nullptr) return;
        std::fprintf(stderr,
                     "rule sets: %lu inputs, %lu within ICU's bounds, %lu compiled by ICU, %lu of those run without "
                     "ICU, %lu pairs, %lu runs refused at a name's bounds\n",
                     inputs, withinBounds, compiled, runnerOnly, pairs, refused);
        for (const auto& f : forms) std::fprintf(stderr, "  on ICU %lu: %s\n", f.second, f.first.c_str());
    }
} stats;

// Makes rule text from the input's bytes; zeros once they run out, which
// choose the first, simplest alternative everywhere.
class Maker {
public:
    explicit Maker(fuzz::Reader& in) : in_(in) {}

    unsigned pick(unsigned n) { return n == 0 ? 0 : in_.byte() % n; }
    bool chance(unsigned inN) { return pick(inN) == 0 && !in_.done(); }

    std::string rules() {
        std::string out;
        if (chance(6)) out += oneOf({"::[^x];\n", ":: [a-c\\-\\ ] ;\n", "::[[:L:]-[b]];\n"});
        const unsigned statements = 1 + pick(6);
        for (unsigned i = 0; i < statements; ++i) {
            switch (pick(10)) {
            case 0:
            case 1:
                variable(out);
                break;
            case 2:
                out += step();
                break;
            case 3:
                if (chance(3)) out += "# a note; with > in it\n";
                rule(out);
                break;
            default:
                rule(out);
                break;
            }
        }
        return out;
    }

    icu::UnicodeString text() {
        static const char* const pieces[] = {
            "a",        "b", "c", "x", "y",  "-",  " ",  "'",  ".",  "\xc3\xa9",
            "\xd0\xb6", "1", "A", "B", "ab", "ca", "--", "  ", "xx", "\xf0\x9f\x98\x80"};
        std::string s;
        for (unsigned n = pick(11); n > 0; --n) s += pieces[pick(sizeof pieces / sizeof *pieces)];
        return icu::UnicodeString::fromUTF8(s);
    }

private:
    enum class VarKind { CHAR, SET, STRING, OTHER };
    struct Var {
        std::string name;
        VarKind kind;
    };

    std::string oneOf(std::initializer_list<const char*> options) {
        const unsigned k = pick(static_cast<unsigned>(options.size()));
        return *(options.begin() + k);
    }

    std::string letter() { return oneOf({"a", "b", "c", "x", "y", "1", "A"}); }

    // One character written as a literal of the rules.
    std::string character() {
        switch (pick(9)) {
        case 0:
        case 1:
        case 2:
            return letter();
        case 3:
            return oneOf({"\\-", "\\ ", "\\'", "\\.", "\\\\", "\\$"});
        case 4:
            return oneOf({"\\u00E9", "\xc3\xa9", "\\u0436", "\xd0\xb6"});
        case 5:
            return oneOf({"\\U0001F600", "\xf0\x9f\x98\x80"});
        case 6:
            return "''";
        default:
            return "'" + oneOf({"-", " ", ".", "x", "''", "\xc3\xa9"}) + "'";
        }
    }

    std::string quoted() {
        std::string q = "'";
        for (unsigned n = 1 + pick(3); n > 0; --n) q += oneOf({"a", "b", "-", " ", "''", "x", "\xc3\xa9", "."});
        return q + "'";
    }

    std::string set() {
        std::string s = oneOf({"[ab]", "[^a]", "[a-c]", "[:L:]", "[{ab}c]", "[\\-\\ ]", "[^[:L:]\\ ]", "[$]",
                               "[{xy}{x}]", "[ab\\u00E9]", "\\p{Lu}", "[[:L:]&[a-x]]"});
        // A variable holding a character or a set, inside a set.
        std::vector<const Var*> inSets;
        for (const Var& v : vars_)
            if (v.kind == VarKind::CHAR || v.kind == VarKind::SET) inSets.push_back(&v);
        if (!inSets.empty() && chance(4)) s = "[" + inSets[pick(static_cast<unsigned>(inSets.size()))]->name + " b]";
        return s;
    }

    // One item of a pattern (with what kind of value it makes in a
    // variable), quantified now and then.
    std::string item(int depth, VarKind& kind, bool inVariable) {
        std::string s;
        kind = VarKind::CHAR;
        switch (pick(12)) {
        case 0:
        case 1:
        case 2:
        case 3:
            s = character();
            if (s.find("U0001F600") != std::string::npos || s == "\xf0\x9f\x98\x80") kind = VarKind::STRING;
            break;
        case 4:
            s = quoted();
            kind = s.size() > 3 && s != "''''" ? VarKind::STRING : VarKind::CHAR;
            break;
        case 5:
        case 6:
            s = set();
            kind = VarKind::SET;
            break;
        case 7:
            s = ".";
            kind = VarKind::SET;
            break;
        case 8:
            if (!vars_.empty()) {
                const Var& v = vars_[pick(static_cast<unsigned>(vars_.size()))];
                s = v.name;
                kind = v.kind;
            } else {
                s = letter();
            }
            break;
        case 9:
            if (depth < 2 && !inVariable) {
                ++segments_;
                s = "(" + sequence(depth + 1, 1 + pick(3), false) + ")";
                kind = VarKind::OTHER;
            } else {
                s = letter();
            }
            break;
        case 10:
            if (segments_ > 0 && !inVariable && chance(3)) {
                s = "$" + std::to_string(1 + pick(segments_));
                kind = VarKind::OTHER;
            } else {
                s = letter();
            }
            break;
        default:
            s = letter() + letter();
            kind = VarKind::STRING;
            break;
        }
        if (chance(3)) {
            s += oneOf({"*", "+", "?"});
            kind = VarKind::OTHER;
        }
        return s;
    }

    std::string sequence(int depth, unsigned n, bool inVariable) {
        std::string s;
        VarKind ignored;
        for (unsigned i = 0; i < n; ++i) s += (i > 0 && chance(2) ? " " : "") + item(depth, ignored, inVariable);
        return s;
    }

    void variable(std::string& out) {
        Var v;
        v.name = "$v" + std::to_string(vars_.size());
        const unsigned n = pick(4);
        std::string value;
        VarKind kind = VarKind::CHAR;
        for (unsigned i = 0; i < n; ++i) {
            VarKind k;
            value += (i > 0 ? " " : "") + item(0, k, true);
            kind = n == 1 ? k : VarKind::OTHER;
        }
        if (n == 0) kind = VarKind::OTHER;
        v.kind = kind;
        out += v.name + " = " + value + ";\n";
        vars_.push_back(v);
    }

    std::string step() {
        return oneOf({"::Null;\n", "::NFD;\n", "::NFC;\n", "::Upper;\n", "::Lower;\n", "::[a-c] Upper;\n",
                      "::Latin-ASCII;\n", "::NFD (NFC);\n", "::Any-Hex/Java;\n"});
    }

    std::string output() {
        std::string s;
        const unsigned n = pick(4);
        bool cursor = false;
        if (chance(5)) {
            s += oneOf({"@", "@@"});
            s += "|";
            cursor = true;
        }
        for (unsigned i = 0; i < n; ++i) {
            if (i > 0) s += " ";
            switch (pick(8)) {
            case 0:
            case 1:
                s += letter();
                break;
            case 2:
                s += quoted();
                break;
            case 3:
                s += character();
                break;
            case 4:
                if (segments_ > 0)
                    s += "$" + std::to_string(1 + pick(segments_));
                else
                    s += letter();
                break;
            case 5:
                if (!cursor && chance(2)) {
                    s += "|";
                    cursor = true;
                } else {
                    s += letter();
                }
                break;
            case 6: {
                std::string arg = segments_ > 0 && chance(2) ? "$" + std::to_string(1 + pick(segments_)) : quoted();
                s += oneOf({"&Any-Upper(", "&Latin-ASCII(", "&Null(", "&Any-Lower("}) + arg + ")";
                break;
            }
            default:
                s += "''";
                break;
            }
        }
        if (!cursor && chance(6)) s += oneOf({"|@", "|@@", "@|"});
        return s;
    }

    void rule(std::string& out) {
        segments_ = 0;
        std::string r;
        if (chance(6)) r += "^";
        if (chance(3)) r += sequence(0, 1 + pick(2), false) + " { ";
        r += sequence(0, pick(4), false);
        const bool post = chance(3);
        if (post) r += " } " + sequence(0, 1 + pick(2), false);
        if (chance(6)) r += " $";
        if (r.find_first_not_of("^{} $") == std::string::npos) r += letter();
        const unsigned op = pick(10);
        r += op == 0 ? " <> " : op == 1 ? " < " : " > ";
        r += output();
        out += r + ";\n";
    }

    fuzz::Reader& in_;
    std::vector<Var> vars_;
    unsigned segments_ = 0;
};

// ICU's rule compiler takes time, and memory, that grows exponentially
// with two things in rules. Measured with ICU 72: rules of well-formed
// segments or quantifiers nested 30 deep compile in a few milliseconds, a
// rule of 5000 characters in two, 5000 rules in 70; but
// - a syntax error inside segments or function arguments (a "(" left
//   open, a quote or a set left open): the parser hands the error to the
//   enclosing section as position -1, from which that section reads on, so
//   each level parses the text again and the cost doubles with each level.
//   20 open segments take 2.5 s, 20 open "&Any-Upper(" 36 s; the 44 of a
//   mutated seed never ended, holding 1.5 GB.
// - variables made of variables: each reference is copied in where it
//   stands, so $b = $a $a; $c = $b $b; ... doubles the text with each one
//   (22 of them make a rule of 4 million characters: 370 ms to compile, and
//   as long again for the runner to read).
// A third costs time linear in a number: ICU makes a place for each
// segment up to the one a reference names ($n) before it finds whether the
// rule has it (a million: 150 ms; a hundred million: 14 s and 380 MB). The
// library refuses a number past every "(" of the text before ICU sees it,
// where it can read the rule that far; what it cannot read goes to ICU.
//
// Running rules can take as long: ICU's rule engine goes on until the
// cursor reaches the end of the text or it has applied rules 16 times the
// length of the text, and a rule whose output copies a quantified segment
// of its ante context ("(x*) { x > $1 x;") copies what it wrote before,
// doubling the text with each character it applies to (24 x's make 16
// million characters, 2 s without the sanitizers; the texts of a mutated
// seed run to hundreds). A rule that copies a quantified segment and
// leaves the cursor before the end of its output matches its output again
// and doubles the text each time it applies ("(x+) > | $1 $1;" or
// "|@ $1 $1": 500 MB within 5 s on "xxxxxx"); with a segment of fixed
// length the text grows by as much each time, which ICU's limit keeps
// small. Rule sets where an output names a segment while a quantified
// segment (or a variable holding a quantifier or a segment) stands before
// a "{", or stands anywhere in a rule whose cursor is not at the end of the
// output (a "|" with more after it, or an "@"), are skipped too. So are
// rule sets with a quantified segment that holds a quantifier before a
// "{": ICU's engine, matching such an ante context backward over
// supplementary characters, never ended on a part of a text it had run
// whole just before ("(y .+c*)? { c* > c;" over the last "a" of
// "\U0001F600a\U0001F600\U0001F600aA"), in its own quantifier code.
//
// Rules past the bounds below are skipped, whether made by the generator
// (which stays well inside the first ones: segments two deep, a function
// around a segment reference or quoted text, six statements of a few
// items) or written out in a mutated seed. The count of "(" open at once is
// taken on the text outside quotes, so it counts a "(" in a set too; the
// length of a statement with each variable it names put in.
constexpr int MAX_NESTING = 4;
constexpr int32_t MAX_STATEMENT_LENGTH = 1024;  // UTF-16 units
constexpr int MAX_STATEMENTS = 64;
constexpr long MAX_REFERENCE = 999;  // checked after the library's own refusal

bool withinIcuBounds(const icu::UnicodeString& rules) {
    const int32_t n = rules.length();
    std::map<icu::UnicodeString, int32_t> values;  // each variable's length, variables put in
    std::set<icu::UnicodeString> growing;          // variables holding a quantifier or a segment
    icu::UnicodeString defined;                    // the variable the statement defines
    int depth = 0, brackets = 0, statements = 0;
    int32_t length = 0;
    bool quoted = false, opening = true;  // opening: nothing but blanks yet in the statement
    // In the statement: a "$n"; a quantified segment anywhere, and before
    // a "{" ("{" not seen yet: ante); a cursor short of the output's end;
    // and whether the value defined grows.
    bool reference = false, quantifiedSegment = false, ante = true, copiesBack = false, cursorInside = false,
         grows = false;
    // Segments open, whether each holds a quantifier; a quantified segment
    // holding one read before a "{" (ante).
    std::vector<bool> holding;
    bool quantifiedHolding = false;
    const auto copiesGrowing = [&] {
        return (quantifiedHolding && !ante) ||
               (reference && ((copiesBack && !ante) || (quantifiedSegment && cursorInside)));
    };
    for (int32_t i = 0; i < n; ++i) {
        const char16_t c = rules.charAt(i);
        if (quoted || c == '\'') {
            if (c == '\'') quoted = !quoted;
        } else if (c == '\\') {
            // \p{...}, \P{...}, \N{...}, \x{...}: one unit, braces and all
            // (any other escaped character before a "{" is one character,
            // and the "{" opens the rule's key).
            const char16_t e = i + 1 < n ? rules.charAt(i + 1) : u'\0';
            if ((e == 'p' || e == 'P' || e == 'N' || e == 'x') && i + 2 < n && rules.charAt(i + 2) == '{') {
                const int32_t close = rules.indexOf(static_cast<char16_t>('}'), i + 2);
                i = close < 0 ? n : close;
            } else {
                ++i;
            }
            ++length;
        } else if (c == '(') {
            if (++depth > MAX_NESTING) return false;
            if (ante) grows = true;
            holding.push_back(false);
        } else if (c == ')') {
            if (depth > 0) --depth;
            const bool held = !holding.empty() && holding.back();
            if (!holding.empty()) holding.pop_back();
            if (held && !holding.empty()) holding.back() = true;
            int32_t next = i + 1;
            while (next < n && u_isWhitespace(rules.charAt(next))) ++next;
            if (held && ante && next < n &&
                (rules.charAt(next) == '*' || rules.charAt(next) == '+' || rules.charAt(next) == '?'))
                quantifiedHolding = true;
        } else if (c == '[') {
            ++brackets;
        } else if (c == ']') {
            if (brackets > 0) --brackets;
        } else if (c == '{' && brackets == 0) {
            ante = false;
        } else if ((c == '*' || c == '+' || c == '?') && brackets == 0) {
            if (!holding.empty()) holding.back() = true;
            if (c != '?') {
                grows = true;
                if (depth > 0) {
                    quantifiedSegment = true;
                    if (ante) copiesBack = true;
                }
            }
        } else if (c == '@' && brackets == 0) {
            cursorInside = true;
        } else if (c == '|' && brackets == 0) {
            int32_t next = i + 1;
            while (next < n && u_isWhitespace(rules.charAt(next))) ++next;
            if (next < n && rules.charAt(next) != ';') cursorInside = true;
        } else if (c == ';') {
            if (!defined.isEmpty()) {
                values[defined] = length;
                if (grows) growing.insert(defined);
            } else if (copiesGrowing()) {
                return false;
            }
            defined.remove();
            length = 0;
            opening = ante = true;
            reference = quantifiedSegment = copiesBack = cursorInside = grows = quantifiedHolding = false;
            holding.clear();
            if (++statements > MAX_STATEMENTS) return false;
            continue;
        } else if (c == '$' && i + 1 < n && u_isdigit(rules.charAt(i + 1))) {
            reference = true;
        } else if (c == '$' && i + 1 < n && u_isIDStart(rules.charAt(i + 1))) {
            int32_t end = i + 2;
            while (end < n && u_isIDPart(rules.charAt(end))) ++end;
            const icu::UnicodeString name(rules, i + 1, end - i - 1);
            int32_t after = end;
            while (after < n && u_isWhitespace(rules.charAt(after))) ++after;
            if (opening && after < n && rules.charAt(after) == '=') {
                defined = name;
                i = after;
                opening = false;
                continue;
            }
            const auto value = values.find(name);
            length += value != values.end() ? value->second : end - i;
            if (growing.count(name) != 0) {
                grows = quantifiedSegment = true;  // it may hold a segment itself
                if (ante) copiesBack = true;
            }
            i = end - 1;
        }
        if (!u_isWhitespace(c)) opening = false;
        if (++length > MAX_STATEMENT_LENGTH) return false;
    }
    return !copiesGrowing();
}

// The text a pass hands on can be many times the text it was given, and
// the passes after it run over that. ICU's escaping steps (Any-Hex and its
// forms) write each character over as six to ten, putting each in place in
// the text, which moves the rest of the text along: time that grows with
// the square of the text's length, spent in ICU's own code on either side
// (the runner hands such a step to ICU); six ::Any-Hex/Java; over
// "ccccccc" make 326,000 characters, 25 s under the sanitizers, which copy
// memory a byte at a time. A pass of rules writes at most its longest
// output for each character, and where a rule leaves the cursor short of
// the end of its output ("@@|. . ."), up to the 16 applications a
// character that ICU's limit allows: three passes of those grew 18
// characters to 43,000, whose quantified contexts ("} .* > @@|...") ICU
// reads again at each place (20 to 40 s under the sanitizers). The growth
// each pass may bring is multiplied out over the passes, from the longest
// text (an output counted by the characters it writes, a segment as one),
// and rule sets that could grow past MAX_GROWN_LENGTH are skipped (the
// seed of three passes comes to 29,000); other steps change the length
// little.
constexpr int64_t MAX_GROWN_LENGTH = 30000;  // UTF-16 units

bool growthWithinIcuBounds(const icu::UnicodeString& rules, const std::vector<icu::UnicodeString>& texts) {
    int64_t grown = 1;
    for (const icu::UnicodeString& t : texts) grown = std::max<int64_t>(grown, t.length());
    std::map<icu::UnicodeString, int64_t> values;  // each variable's length, variables put in
    int64_t pass = 1;                              // the growth of the pass of rules being read
    const int32_t n = rules.length();
    int32_t i = 0;
    while (i < n) {
        // One statement: its length after the operator (an output), whether
        // it is a step, a definition, and whether its cursor stops short
        // of its output's end.
        while (i < n && u_isWhitespace(rules.charAt(i))) ++i;
        const bool step = i + 1 < n && rules.charAt(i) == ':' && rules.charAt(i + 1) == ':';
        icu::UnicodeString defined, text;
        int64_t length = 0, output = -1;
        bool quoted = false, cursorInside = false, definition = false;
        int brackets = 0;
        for (; i < n; ++i) {
            const char16_t c = rules.charAt(i);
            text.append(c);
            const bool quote = c == '\'' && i + 1 < n && rules.charAt(i + 1) == '\'';
            if (quote) {
                ++i;  // '' writes a quote, in quotes or not
            } else if (quoted || c == '\'') {
                if (c == '\'') quoted = !quoted;
            } else if (c == '\\' && i + 1 < n) {
                text.append(rules.charAt(++i));
            } else if (c == '[') {
                ++brackets;
            } else if (c == ']') {
                if (brackets > 0) --brackets;
                continue;
            }
            if (c == '\'' && !quote) {
                continue;  // a quote opening or closing quoted text writes nothing
            } else if (quoted || brackets > 0 || c == '\\' || c == '[') {
                // inside a quote or a set, or opening one: a character of the text
            } else if (c == '#') {
                while (i + 1 < n && rules.charAt(i + 1) != '\n') ++i;
                continue;
            } else if (c == ';') {
                ++i;
                break;
            } else if (output < 0 && (c == '>' || c == '<' || c == '=' || c == 0x2190 || c == 0x2192 || c == 0x2194)) {
                output = 0;
                definition = c == '=';
                if (c == '<' && i + 1 < n && rules.charAt(i + 1) == '>') ++i;
                continue;
            } else if (c == '@') {
                cursorInside = true;
                continue;
            } else if (c == '|') {
                int32_t next = i + 1;
                while (next < n && u_isWhitespace(rules.charAt(next))) ++next;
                if (next < n && rules.charAt(next) != ';') cursorInside = true;
                continue;
            } else if (output >= 0 && (c == '(' || c == ')')) {
                continue;  // a function's argument: what it writes is counted
            } else if (output >= 0 && c == '&') {
                while (i + 1 < n && rules.charAt(i + 1) != '(' && rules.charAt(i + 1) != ';') ++i;
                continue;  // a function's id
            } else if (c == '$' && i + 1 < n && u_isdigit(rules.charAt(i + 1))) {
                // A segment: one of fixed length holds a few characters (the
                // rules that copy a quantified one are skipped before).
                while (i + 1 < n && u_isdigit(rules.charAt(i + 1))) ++i;
            } else if (c == '$' && i + 1 < n && u_isIDStart(rules.charAt(i + 1))) {
                int32_t end = i + 2;
                while (end < n && u_isIDPart(rules.charAt(end))) ++end;
                const icu::UnicodeString name(rules, i + 1, end - i - 1);
                if (output < 0 && length == 0) {
                    defined = name;
                } else {
                    const auto value = values.find(name);
                    const int64_t v = value != values.end() ? value->second : end - i;
                    if (output >= 0) output += v;
                    length += v;
                }
                i = end - 1;
                continue;
            }
            if (!u_isWhitespace(c)) {
                ++length;
                if (output >= 0) ++output;
            }
        }
        if (step) {
            grown *= pass;
            pass = 1;
            if (text.foldCase().indexOf(u"hex") >= 0) grown *= 10;
        } else if (definition) {
            if (!defined.isEmpty()) values[defined] = output;
        } else if (output >= 0) {
            pass = std::max(pass, cursorInside ? 1 + 16 * (output + 1) : 1 + output);
        }
        if (grown * pass > MAX_GROWN_LENGTH) return false;
    }
    return true;
}

// Whether every $n outside quotes names a segment number ICU reaches fast.
bool referencesWithinIcuBounds(const icu::UnicodeString& rules) {
    bool quoted = false;
    for (int32_t i = 0; i < rules.length(); ++i) {
        const char16_t c = rules.charAt(i);
        if (c == '\'') quoted = !quoted;
        if (quoted || c != '$') continue;
        long number = 0;
        while (i + 1 < rules.length() && u_isdigit(rules.charAt(i + 1))) {
            number = number * 10 + u_charDigitValue(rules.charAt(++i));
            if (number > MAX_REFERENCE) return false;
        }
    }
    return true;
}

std::string utf8(const icu::UnicodeString& s) {
    std::string out;
    s.toUTF8String(out);
    return out;
}

// Runs `run` as the library runs a name of `text`'s length; false when the
// run was given up at the name's bounds. Any other failure is parked for
// the caller to rethrow.
template <typename Run>
bool withinNameBounds(const icu::UnicodeString& text, Run run) {
    TranslitUtils::clearPendingFailure();
    {
        TranslitUtils::TextBound bound(static_cast<int32_t>(utf8(text).size()));
        run();
    }
    try {
        TranslitUtils::rethrowPendingFailure();
    } catch (const TextBoundPassed&) {
        ++stats.refused;
        return false;
    } catch (const WorkBoundPassed&) {
        ++stats.refused;
        return false;
    }
    return true;
}

[[noreturn]] void differs(const icu::UnicodeString& rules, const icu::UnicodeString& text, const char* how,
                          const icu::UnicodeString& byIcu, const icu::UnicodeString& byOwn, int32_t icuLimit,
                          int32_t ownLimit) {
    std::fprintf(
        stderr, "The runner differs from ICU (%s)\nrules:\n%s\ntext: [%s]\nICU:  [%s] limit %d\nown:  [%s] limit %d\n",
        how, utf8(rules).c_str(), utf8(text).c_str(), utf8(byIcu).c_str(), icuLimit, utf8(byOwn).c_str(), ownLimit);
    std::abort();
}

}  // namespace

// ICU's rule parser loses a piece of a rule half it refuses (112 bytes for
// an unclosed segment, for one); the refused rules are ICU's to report, so
// what ICU's compiler allocates is left out of the leak check. ICU is built
// without frame pointers, so a suppression by its frames would need every
// allocation's stack taken the slow way, which made the harness half as
// slow again.
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(leak_sanitizer)
#define FUZZ_LEAK_CHECK 1
#endif
#endif
#ifdef FUZZ_LEAK_CHECK
#include <sanitizer/lsan_interface.h>
#endif

namespace {

struct UncheckedForLeaks {
#ifdef FUZZ_LEAK_CHECK
    UncheckedForLeaks() { __lsan_disable(); }
    ~UncheckedForLeaks() { __lsan_enable(); }
#else
    UncheckedForLeaks() = default;
#endif
    UncheckedForLeaks(const UncheckedForLeaks&) = delete;
    UncheckedForLeaks& operator=(const UncheckedForLeaks&) = delete;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    NameTransliterator::startUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ++stats.inputs;
    fuzz::Reader in(data, size);
    Maker make(in);
    icu::UnicodeString rules;
    std::vector<icu::UnicodeString> texts;
    if (size > 0 && data[0] == 0xFF) {
        // Written out (the seeds): the rules, then texts, each ended by a
        // NUL byte, in UTF-8.
        std::vector<std::string> parts(1);
        for (size_t i = 1; i < size; ++i) {
            if (data[i] == 0)
                parts.emplace_back();
            else
                parts.back() += static_cast<char>(data[i]);
        }
        rules = icu::UnicodeString::fromUTF8(parts.front());
        for (size_t i = 1; i < parts.size(); ++i) texts.push_back(icu::UnicodeString::fromUTF8(parts[i]));
    } else {
        rules = icu::UnicodeString::fromUTF8(make.rules());
        for (unsigned n = 2 + make.pick(3); n > 0; --n) texts.push_back(make.text());
    }

    if (!withinIcuBounds(rules) || !growthWithinIcuBounds(rules, texts)) return 0;
    ++stats.withinBounds;

    // Through the library's compiler, which refuses what ICU crashes on.
    std::unique_ptr<icu::Transliterator> byIcu;
    if (!refusedBeforeIcu(rules).empty()) return 0;
    if (!referencesWithinIcuBounds(rules)) return 0;
    UParseError error;
    UErrorCode status = U_ZERO_ERROR;
    {
        UncheckedForLeaks icuCompiles;
        byIcu.reset(icu::Transliterator::createFromRules(u"Fuzz-Rules", rules, UTRANS_FORWARD, error, status));
    }
    if (U_FAILURE(status) || !byIcu) return 0;
    ++stats.compiled;
    std::unique_ptr<icu::Transliterator> own;
    {
        IcuRuleSets onIcu;
        own.reset(lockFree(*byIcu, rules));
        if (onIcu.collected().empty()) ++stats.runnerOnly;
        for (const IcuRuleSet& r : onIcu.collected()) ++stats.forms[r.form.substr(0, r.form.find(':'))];
    }
    FUZZ_CHECK(own != nullptr);
    for (const icu::UnicodeString& text : texts) {
        icu::UnicodeString a(text), b(text);
        // A run given up leaves the runner's rules marked as applied where
        // ICU's, not run, are not: the texts after it are not compared.
        if (!withinNameBounds(text, [&] { own->transliterate(b); })) return 0;
        TranslitUtils::clearPendingFailure();
        byIcu->transliterate(a);
        TranslitUtils::rethrowPendingFailure();
        if (a != b) differs(rules, text, "whole text", a, b, a.length(), b.length());
        ++stats.pairs;
        // A part of the text, the rest its context; its ends between two
        // characters (one that splits a surrogate pair sends ICU and the
        // runner alike round a quantifier some 2^31 times).
        if (text.length() > 0) {
            int32_t start = static_cast<int32_t>(make.pick(static_cast<unsigned>(text.length()) + 1));
            int32_t limit = start + static_cast<int32_t>(make.pick(static_cast<unsigned>(text.length() - start) + 1));
            start = text.getChar32Start(start);
            limit = text.getChar32Start(limit);
            // ICU reads back from a context start that follows a
            // supplementary character from the wrong unit: after two of
            // them an ante-context quantifier steps back and forth over
            // the pair before the context some 2^31 times. The library
            // hands ICU only whole texts, or words after white space, and
            // counts ICU's reads; here ICU runs unbounded, so the part
            // starts at or before such characters.
            while (start > 0 && U_IS_SUPPLEMENTARY(text.char32At(start - 1))) start = text.getChar32Start(start - 1);
            icu::UnicodeString c(text), d(text);
            int32_t ownLimit = 0;
            if (!withinNameBounds(text, [&] { ownLimit = own->transliterate(d, start, limit); })) return 0;
            const int32_t icuLimit = byIcu->transliterate(c, start, limit);
            if (c != d || icuLimit != ownLimit) differs(rules, text, "part of the text", c, d, icuLimit, ownLimit);
            ++stats.pairs;
        }
    }
    return 0;
}
