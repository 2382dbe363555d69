/*
 * ScoringCallback keeps, besides the nesting depth of rule attempts, the depth at which each of
 * category, label and score was set. A match lowers each depth held at its level to the enclosing
 * one, so the value outlives the rule; a failure clears every value held at its depth or deeper.
 * Values arrive through record, from the rule form and the phrase form of ruleMatched alike.
 */
#include "filter/MatchCallback.h"

#include "filter/Rule.h"

namespace onomix {
namespace sievra {

MatchCallback::~MatchCallback() {}

void ScoringCallback::reset() {
    depth_ = 0;
    hasValues_ = false;
    category_ = -1;
    categoryDepth_ = 0;
    // A null label_ and -1 category or score mean unset.
    label_ = nullptr;
    labelDepth_ = 0;
    score_ = -1;
    scoreDepth_ = 0;
}

void ScoringCallback::record(const RuleCatInfo& info) {
    // Only the first value set is kept; later rules cannot overwrite it.
    if (category_ == -1 && info.category != -1) {
        category_ = info.category;
        categoryDepth_ = depth_;
        hasValues_ = true;
    }
    if (label_ == nullptr && !info.label.empty()) {
        // A pointer into info.label's buffer is kept, not a copy.
        label_ = info.label.c_str();
        labelDepth_ = depth_;
        hasValues_ = true;
    }
    if (score_ == -1 && info.score != -1) {
        score_ = info.score;
        scoreDepth_ = depth_;
        hasValues_ = true;
    }
}

void ScoringCallback::beginMatch(const Rule&, TokenSequence&, int, int) { ++depth_; }

void ScoringCallback::ruleMatched(const std::string&, const RuleCatInfo& info, TokenSequence&, int, int) {
    record(info);
}

void ScoringCallback::ruleMatched(const Rule& rule, TokenSequence&, int, int) {
    record(rule.getCategoryInfo());
    // What this rule owns now passes to the enclosing rule.
    if (categoryDepth_ >= depth_) --categoryDepth_;
    if (scoreDepth_ >= depth_) --scoreDepth_;
    if (labelDepth_ >= depth_) --labelDepth_;
    --depth_;
}

void ScoringCallback::ruleDidntMatch(const Rule&, TokenSequence&, int, int) {
    if (hasValues_) {
        if (categoryDepth_ >= depth_) {
            category_ = -1;
            categoryDepth_ = 0;
        }
        if (labelDepth_ >= depth_) {
            label_ = nullptr;
            labelDepth_ = 0;
        }
        if (scoreDepth_ >= depth_) {
            score_ = -1;
            scoreDepth_ = 0;
        }
        // hasValues_ lets a failure skip the three tests when nothing is held.
        hasValues_ = category_ != -1 || label_ != nullptr || score_ != -1;
    }
    --depth_;
}

void ScoringCallback::copyCategoryInfo(CategoryData& data) const {
    data.category = category_;
    data.label = label_ ? label_ : "";
    data.score = score_;
}

}  // namespace sievra
}  // namespace onomix
