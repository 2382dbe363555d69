#ifndef ONOMIX_TRANSLITERATION_RULESET_H
#define ONOMIX_TRANSLITERATION_RULESET_H

// One pass of rules as a RuleRunner holds it: read back from the
// transliterator ICU compiled (readRules, RuleReader.cpp) and matched by
// RuleRunner.cpp. Only the runner's own sources include it.

#include <cstdint>
#include <memory>
#include <vector>

#include <unicode/translit.h>
#include <unicode/uniset.h>
#include <unicode/unistr.h>

namespace onomix {
namespace xlit {

struct RuleSet;

namespace rules {

// ---------------------------------------------------------------------------
// The compiled form. A pattern is a sequence of nodes; a node is a literal
// code unit, a set, a quantified sequence or a segment (a sequence whose
// match the output can copy). As in ICU, literals match code units, sets
// and everything else code points.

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
    icu::UnicodeString text;  // not complex: the whole output, written as it is
};

// One element of what a rule's match reads first (RuleSet::probes): a literal
// unit, or a set of code points alone.
struct Probe {
    const icu::UnicodeSet* set = nullptr;  // null: the literal `unit`
    char16_t unit = 0;
    bool post = false;  // an element of the post context: read up to the
                        // context's end rather than the range's
};

// A rule that can match where the text's code point has some low byte,
// with where its probe lies in RuleSet::probes.
struct Candidate {
    int rule = 0;
    uint32_t probeAt = 0;
    uint32_t probeLength = 0;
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

}  // namespace rules

struct RuleSet {
    std::vector<rules::Node> nodes;
    std::vector<std::unique_ptr<icu::UnicodeSet>> sets;  // frozen
    // The transliterators of the functions the rules call; each runner
    // works on copies of its own.
    std::vector<std::unique_ptr<icu::Transliterator>> functions;
    std::vector<rules::Rule> rules;
    // For each low byte, the rules in order that can match there.
    std::vector<rules::Candidate> index[256];
    bool someRule[256] = {};  // whether index[v] holds any
    // The probes of all rules: for each, the literals and sets without
    // strings that lead its key, and, where the key holds nothing else,
    // those that lead its post context. A whole text is matched key first,
    // then post context, so a rule whose probe fails there fails, having
    // read the probe up to the element that failed.
    std::vector<rules::Probe> probes;
};

// The rules of `compiled`, a rule-based transliterator of ICU (toRules with
// unprintable characters escaped), with the index of rules by low byte.
// Functions the rules call are created by id and rebuilt with lockFree.
// QLMT044E when the text holds a syntax the reader does not know.
std::shared_ptr<RuleSet> readRules(const icu::Transliterator& compiled);

// A new transliterator of ICU from rules, as lockFree's callers compiled
// them (forward); QLMT044E when ICU refuses them (IcuRun.cpp).
icu::Transliterator* compile(const icu::UnicodeString& id, const icu::UnicodeString& rules);

}  // namespace xlit
}  // namespace onomix

#endif
