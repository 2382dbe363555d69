#ifndef ONOMIX_FILTER_RULELIST_H
#define ONOMIX_FILTER_RULELIST_H

// A named, ordered list of rules; it matches a range when one of its rules
// does, the first matching rule in list order deciding. Lists are named
// matchers owned by the filter's catalogue, so rule bodies refer to them and
// lists nest.
//
// Once all rule files are read, doneAddingRules checks the list, caches its
// lengths and turns every run of literal-only rules into phrase tables.

#include <ostream>
#include <string>
#include <vector>

#include "filter/Rule.h"
#include "runtime/export.h"

namespace onomix {
namespace sievra {

class ONOMIX_API RuleList : public Matcher {
public:
    explicit RuleList(const std::string& name) : name_(name) {}
    ~RuleList() override;
    RuleList(const RuleList&) = delete;
    RuleList& operator=(const RuleList&) = delete;

    int getMinMatchLength() const override { return minMatchLength_; }
    int getMaxMatchLength() const override { return maxMatchLength_; }
    bool caresAboutDelimiters() const override { return caresAboutDelims_; }
    bool isShared() const override { return true; }
    bool matches(TokenSequence& tokens, int from, int to, MatchCallback& callback) const override;
    void deleteChildren() override;
    // Raises QLMS052E with the list's name when the list is empty, or when
    // matching could ask it again for the same range by itself.
    void doneAddingRules(const TokenIndex& index) override;
    // Raises QLMS052E with the list's name when computing its lengths would
    // reach it again without end.
    void calcCachedValues(const TokenIndex& index) override;
    std::ostream& writeToOstream(std::ostream& out) const override { return out << name_; }
    void dumpContents(std::ostream& out) const override;

    const std::string& name() const { return name_; }
    const std::vector<Rule>& rules() const { return rules_; }

    // Appends a copy of the rule, which then belongs to the list.
    void addRule(const Rule& rule);
    // Drops every rule and releases its matchers.
    void clear();
    // Drops, and releases, the rules with the given rule's label, or, for an
    // unlabelled rule, with its body text. The given rule stays the caller's.
    void removeRule(const Rule& rule);
    bool isEmpty() const { return rules_.empty(); }
    // Whether every rule supplies a category, a label and a score (a phrase
    // table's rule through every one of its rows).
    bool alwaysReturnsResults() const;
    void consolidateRules(const TokenIndex& index);

private:
    bool reachesItselfOverSameRange() const;

    std::vector<Rule> rules_;
    std::string name_;
    int minMatchLength_ = NO_LIMIT;
    int maxMatchLength_ = 0;
    bool caresAboutDelims_ = false;
};

// The order of literal-only rules in a phrase table: rules that care about
// delimiters first, then shorter before longer, then by token ids.
ONOMIX_API bool compareRules(const Rule& a, const Rule& b);

}  // namespace sievra
}  // namespace onomix

#endif
