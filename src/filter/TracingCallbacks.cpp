/*
 * Three match observers. TeeCallback forwards each event to its first target and then to its
 * second. DebuggingCallback prints events to standard output. MatchingRuleCallback keeps one rule
 * body or phrase: beginMatch raises a nesting depth and each rule outcome lowers it. A recording
 * moves outward with each enclosing rule that matches, and is dropped when an enclosing rule
 * fails, so every beginMatch must be paired with one rule outcome.
 */
#include "filter/TracingCallbacks.h"

#include <iostream>

#include "filter/Rule.h"
#include "filter/TokenSequence.h"

namespace onomix {
namespace sievra {

void TeeCallback::reset() {
    first_.reset();
    second_.reset();
}

void TeeCallback::beginMatch(const Rule& rule, TokenSequence& tokens, int from, int to) {
    first_.beginMatch(rule, tokens, from, to);
    second_.beginMatch(rule, tokens, from, to);
}

void TeeCallback::ruleMatched(const Rule& rule, TokenSequence& tokens, int from, int to) {
    first_.ruleMatched(rule, tokens, from, to);
    second_.ruleMatched(rule, tokens, from, to);
}

void TeeCallback::ruleMatched(const std::string& phrase, const RuleCatInfo& info, TokenSequence& tokens, int from,
                              int to) {
    first_.ruleMatched(phrase, info, tokens, from, to);
    second_.ruleMatched(phrase, info, tokens, from, to);
}

void TeeCallback::ruleDidntMatch(const Rule& rule, TokenSequence& tokens, int from, int to) {
    first_.ruleDidntMatch(rule, tokens, from, to);
    second_.ruleDidntMatch(rule, tokens, from, to);
}

// ---------------------------------------------------------------------------

namespace {

void writeEvent(const char* what, const Rule& rule, TokenSequence& tokens, int from, int to) {
    std::cout << what << "rule = ";
    rule.writeToOstream(std::cout);
    std::cout << ", token sequence = ";
    tokens.writeSubseq(std::cout, from, to);
    std::cout << std::endl;
}

}  // namespace

void DebuggingCallback::beginMatch(const Rule& rule, TokenSequence& tokens, int from, int to) {
    writeEvent("Begin match: ", rule, tokens, from, to);
}

void DebuggingCallback::ruleMatched(const Rule& rule, TokenSequence& tokens, int from, int to) {
    writeEvent("Match: ", rule, tokens, from, to);
}

void DebuggingCallback::ruleMatched(const std::string& phrase, const RuleCatInfo& info, TokenSequence& tokens, int from,
                                    int to) {
    std::cout << "Match: rule = ";
    if (!info.label.empty()) std::cout << info.label;
    std::cout << phrase;
    writeCategoryAndScore(info, std::cout);
    std::cout << ", token sequence = ";
    tokens.writeSubseq(std::cout, from, to);
    std::cout << std::endl;
}

void DebuggingCallback::ruleDidntMatch(const Rule& rule, TokenSequence& tokens, int from, int to) {
    if (showFailures_) writeEvent("No match: ", rule, tokens, from, to);
}

// ---------------------------------------------------------------------------

namespace {

// The test is exact and comes before trimming, so the phrase " and " is recorded as "and" and
// cleared when its rule matches.
bool isFiller(const std::string& text) { return text == "and" || text == "&"; }

}  // namespace

void MatchingRuleCallback::reset() {
    depth_ = 0;
    matchingRule_.clear();
    matchingRuleDepth_ = 0;
}

void MatchingRuleCallback::beginMatch(const Rule&, TokenSequence&, int, int) { ++depth_; }

void MatchingRuleCallback::ruleMatched(const std::string& phrase, const RuleCatInfo&, TokenSequence&, int, int) {
    // The first recording wins; outer matches that come later do not replace it.
    if (matchingRule_.empty() && !isFiller(phrase)) {
        matchingRule_ = phrase;
        trimString(matchingRule_);
        matchingRuleDepth_ = depth_;
    }
}

void MatchingRuleCallback::ruleMatched(const Rule& rule, TokenSequence&, int, int) {
    // A phrase table's rule has no body to record: its phrase was reported
    // on its own (or was filler).
    const bool phraseTable = rule.getMatcherCount() == 1 && rule.getMatcher(0)->isSortedPhraseList();
    if (matchingRule_.empty() && !phraseTable) {
        matchingRule_ = rule.getBodyText();
        trimString(matchingRule_);
        matchingRuleDepth_ = depth_;
    }
    // Clears recorded filler as its enclosing rule completes, so an outer rule can still be
    // recorded.
    if (isFiller(matchingRule_) || matchingRule_ == "<pn>" || matchingRule_ == "<initial>") {
        matchingRule_.clear();
        matchingRuleDepth_ = 0;
    }
    // Example: an inner rule at depth 2 records, and its match lowers both depths to 1. If the
    // depth-1 rule then fails, ruleDidntMatch sees 1 >= 1 and discards the recording.
    if (matchingRuleDepth_ >= depth_) --matchingRuleDepth_;
    --depth_;
}

void MatchingRuleCallback::ruleDidntMatch(const Rule&, TokenSequence&, int, int) {
    // With nothing recorded, matchingRuleDepth_ is 0, which stays below depth_ while the calls are
    // paired.
    if (matchingRuleDepth_ >= depth_) {
        matchingRule_.clear();
        matchingRuleDepth_ = 0;
    }
    --depth_;
}

}  // namespace sievra
}  // namespace onomix
