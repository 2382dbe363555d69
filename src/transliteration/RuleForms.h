#ifndef ONOMIX_TRANSLITERATION_RULEFORMS_H
#define ONOMIX_TRANSLITERATION_RULEFORMS_H

// Which rules a RuleRunner may run: those that ICU writes back (toRules) as
// text that reads as what it compiled.
//
// A RuleRunner reads its rules from ICU's own writing of them. For most of
// the rule syntax that writing reads back as what ICU compiled; for a few
// forms it does not, and nothing in the written text tells them apart from
// other, ordinary forms:
// - a quantifier on a quoted string of several characters ('ab'+ is written
//   ab+, which reads as a, b+), or on a variable whose value is several
//   characters or sets ($v+ with $v = [xy] b is written [xy]b+);
// - a segment whose written text ends in quoted characters ((a '-') is
//   written (a)'-', which reads as the segment (a) and a '-' after it);
// - a quantified quoted character right after quoted text ('-' '-'+ is
//   written '-''-'+, which reads as one quoted string holding a quote);
// - a segment reference or a variable holding a segment in a pattern (the
//   segment is written out again and reads as a segment of its own);
// - two blanks in a row, quoted or escaped, in a pattern or an output ('  '
//   is written ' ');
// - a cursor offset before the output (|@x is written @x, which ICU's own
//   parser refuses, and |@ with nothing after it as @@|, which reads as a
//   cursor two past the output).
// Only the rules' source tells, so the check reads the source, as ICU's
// rule parser reads it.

#include <string>
#include <vector>

#include <unicode/unistr.h>

#include "runtime/export.h"

namespace onomix {
namespace xlit {

// What the check reads in rules (ICU rule syntax, as handed to ICU's rule
// compiler, compiled in the given direction).
struct RuleForms {
    // The first form of the list above, named with the rule it stands in;
    // empty when the rules hold none. Meant for rules that ICU compiled:
    // text the check cannot follow is answered with a form too ("text the
    // check cannot read"), so that a doubt never lets rules through.
    std::string form;
    // Whether they hold a rule or a variable, not only "::" statements.
    bool rules = false;
    // The ids their "::" statements name, in order, as written (a filter
    // and an inverse in parentheses included); global filters left out.
    std::vector<icu::UnicodeString> ids;
};
ONOMIX_API RuleForms readRuleForms(const icu::UnicodeString& rules, bool reverse);

// ICU's rule compiler crashes on a rule that refers to a segment it does
// not have from a function's argument ("(a) > &Any-Upper($2);"), where it
// refuses the same reference elsewhere; crashes or never returns on a
// pattern that refers to a segment from inside it ("(a $1) > x;"); may
// crash on a quantifier that takes in text before a context brace ("'ab' }
// $e*" with $e empty), which it refuses when it survives; and takes time
// and memory that grow with the number of a segment a rule refers to
// before it refuses a number the rule has no segment for ("$400000000":
// minutes, gigabytes), so such a reference is refused as soon as it is
// read. Rules that nest segments or function arguments more than eight
// deep, or hold a rule or variable of more than 16384 characters once
// variables are put in, are refused too: ICU's time and memory for them
// grow out of bounds. The first such rule (named), read before ICU sees the
// rules, with the ICU code the refusal reports in `code` and where the rule
// starts in `at`; empty when there is none, or when the rules cannot be
// followed that far (ICU then judges them).
ONOMIX_API std::string refusedBeforeIcu(const icu::UnicodeString& rules, UErrorCode* code = nullptr,
                                        int32_t* at = nullptr);

// Records an alias this library registered with ICU (an alias answers to its
// own id, so the id alone does not lead to the rules behind it).
ONOMIX_API void noteOwnAlias(const icu::UnicodeString& alias, const icu::UnicodeString& target);

// The rules from which ICU built one of its own transliterators, from ICU's
// data, by the transliterator's id (following ICU's aliases); `reverse` when
// ICU compiles them backward. False when ICU's data hold no rules under the
// id. `idsOnly` when the id stands for a sequence of other ids (ICU then
// builds it from those, each judged by its own id), with `rules` empty.
ONOMIX_API bool icuOwnRules(const icu::UnicodeString& id, icu::UnicodeString& rules, bool& reverse, bool& idsOnly);

}  // namespace xlit
}  // namespace onomix

#endif
