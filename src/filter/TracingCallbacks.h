#ifndef ONOMIX_FILTER_TRACINGCALLBACKS_H
#define ONOMIX_FILTER_TRACINGCALLBACKS_H

// Observers a caller may pass to a categorisation: one that passes every
// event on to two others, one that prints a trace of the match on standard
// output, and one that records the text of the innermost rule or phrase that
// matched (leaving out filler such as "and" or "<pn>").

#include <string>

#include "filter/MatchCallback.h"
#include "runtime/export.h"

namespace onomix {
namespace sievra {

class ONOMIX_API TeeCallback : public MatchCallback {
public:
    TeeCallback(MatchCallback& first, MatchCallback& second) : first_(first), second_(second) {}

    void reset() override;
    void beginMatch(const Rule& rule, TokenSequence& tokens, int from, int to) override;
    void ruleMatched(const Rule& rule, TokenSequence& tokens, int from, int to) override;
    void ruleMatched(const std::string& phrase, const RuleCatInfo& info, TokenSequence& tokens, int from,
                     int to) override;
    void ruleDidntMatch(const Rule& rule, TokenSequence& tokens, int from, int to) override;

private:
    MatchCallback& first_;
    MatchCallback& second_;
};

class ONOMIX_API DebuggingCallback : public MatchCallback {
public:
    explicit DebuggingCallback(bool showFailures) : showFailures_(showFailures) {}

    void reset() override {}
    void beginMatch(const Rule& rule, TokenSequence& tokens, int from, int to) override;
    void ruleMatched(const Rule& rule, TokenSequence& tokens, int from, int to) override;
    void ruleMatched(const std::string& phrase, const RuleCatInfo& info, TokenSequence& tokens, int from,
                     int to) override;
    void ruleDidntMatch(const Rule& rule, TokenSequence& tokens, int from, int to) override;

private:
    bool showFailures_;
};

class ONOMIX_API MatchingRuleCallback : public MatchCallback {
public:
    MatchingRuleCallback() { reset(); }

    void reset() override;
    void beginMatch(const Rule& rule, TokenSequence& tokens, int from, int to) override;
    void ruleMatched(const Rule& rule, TokenSequence& tokens, int from, int to) override;
    void ruleMatched(const std::string& phrase, const RuleCatInfo& info, TokenSequence& tokens, int from,
                     int to) override;
    void ruleDidntMatch(const Rule& rule, TokenSequence& tokens, int from, int to) override;

    // The recorded rule body or phrase; empty when none.
    const std::string& matchingRule() const { return matchingRule_; }

private:
    int depth_;
    std::string matchingRule_;
    int matchingRuleDepth_;
};

}  // namespace sievra
}  // namespace onomix

#endif
