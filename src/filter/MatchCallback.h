#ifndef ONOMIX_FILTER_MATCHCALLBACK_H
#define ONOMIX_FILTER_MATCHCALLBACK_H

// Observers of a match. Every rule attempt reports beginMatch, then exactly
// one of ruleMatched (rule form) and ruleDidntMatch, with the sequence and
// range it was given; the events of rules matched inside it come in between,
// nested the same way, with the sequence and positions they were matched in
// (the delimiter-free view when the outer rule made one). A phrase found in a
// phrase table is reported by the phrase form of ruleMatched inside the
// events of the table's rule.

#include <string>

#include "filter/RuleCatInfo.h"
#include "runtime/export.h"

namespace onomix {
namespace sievra {

class Rule;
class TokenSequence;

class ONOMIX_API MatchCallback {
public:
    virtual ~MatchCallback();
    virtual void reset() = 0;
    virtual void beginMatch(const Rule& rule, TokenSequence& tokens, int from, int to) = 0;
    virtual void ruleMatched(const Rule& rule, TokenSequence& tokens, int from, int to) = 0;
    virtual void ruleMatched(const std::string& phrase, const RuleCatInfo& info, TokenSequence& tokens, int from,
                             int to) = 0;
    virtual void ruleDidntMatch(const Rule& rule, TokenSequence& tokens, int from, int to) = 0;
};

// Keeps the category, label and score of the deciding rules: for each value
// the first one set by a matched rule or phrase, so the innermost matched
// rule fills a value first and an enclosing rule supplies only what the inner
// ones left unset. A value set inside a rule attempt that fails is dropped.
class ONOMIX_API ScoringCallback : public MatchCallback {
public:
    ScoringCallback() { reset(); }

    void reset() override;
    void beginMatch(const Rule& rule, TokenSequence& tokens, int from, int to) override;
    void ruleMatched(const Rule& rule, TokenSequence& tokens, int from, int to) override;
    void ruleMatched(const std::string& phrase, const RuleCatInfo& info, TokenSequence& tokens, int from,
                     int to) override;
    void ruleDidntMatch(const Rule& rule, TokenSequence& tokens, int from, int to) override;

    // Category, label ("" when none) and score kept.
    void copyCategoryInfo(CategoryData& data) const;

private:
    void record(const RuleCatInfo& info);

    int depth_;
    bool hasValues_;
    int category_;
    int categoryDepth_;
    const char* label_;
    int labelDepth_;
    int score_;
    int scoreDepth_;
};

}  // namespace sievra
}  // namespace onomix

#endif
