#include "filter/RuleList.h"

#include <algorithm>
#include <set>
#include <vector>

#include "filter/SortedPhraseList.h"
#include "filter/TokenSequence.h"
#include "runtime/pxexcept.h"

namespace onomix {
namespace sievra {

namespace {

// The lists whose lengths are being computed on this thread, innermost last,
// each with the rule it is at.
struct Frame {
    const RuleList* list;
    std::size_t rule;
};
thread_local std::vector<Frame> computing;

class FrameGuard {
public:
    explicit FrameGuard(const RuleList* list) : index_(computing.size()) { computing.push_back({list, 0}); }
    ~FrameGuard() { computing.pop_back(); }
    void atRule(std::size_t r) { computing[index_].rule = r; }

private:
    std::size_t index_;
};

// The list a matcher refers to, plainly or repeated; null for any other.
const RuleList* referredList(const Matcher* m) {
    if (const RuleList* list = dynamic_cast<const RuleList*>(m)) return list;
    if (const RepeatingMatcher* rep = dynamic_cast<const RepeatingMatcher*>(m)) {
        return dynamic_cast<const RuleList*>(rep->child());
    }
    return nullptr;
}

}  // namespace

RuleList::~RuleList() {}

bool RuleList::matches(TokenSequence& tokens, int from, int to, MatchCallback& callback) const {
    // The range's two lengths, with and without its delimiter tokens, are
    // counted once for all the rules (the main list has dozens).
    const int all = to - from;
    const int withoutDelimiters = tokens.matchLength(from, to, false);
    for (const Rule& rule : rules_) {
        const int n = rule.caresAboutDelimiters() ? all : withoutDelimiters;
        if (n < rule.getMinMatchLength() || n > rule.getMaxMatchLength()) continue;
        if (rule.matches(tokens, from, to, callback)) return true;
    }
    return false;
}

void RuleList::deleteChildren() {
    for (Rule& rule : rules_) rule.deleteChildren();
    rules_.clear();
}

void RuleList::addRule(const Rule& rule) { rules_.push_back(rule); }

void RuleList::clear() {
    // Nothing but the dropped rules refers to their own matchers.
    for (Rule& rule : rules_) rule.deleteChildren();
    rules_.clear();
}

void RuleList::removeRule(const Rule& rule) {
    const std::string& label = rule.getCategoryInfo().label;
    const std::string body = label.empty() ? rule.getBodyText() : std::string();
    for (std::size_t i = rules_.size(); i-- > 0;) {
        Rule& candidate = rules_[i];
        const bool same = label.empty() ? candidate.getBodyText() == body : candidate.getCategoryInfo().label == label;
        if (!same) continue;
        // A copy of the given rule shares its matchers, which stay the caller's.
        if (!candidate.sharesMatchersWith(rule)) candidate.deleteChildren();
        rules_.erase(rules_.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

bool RuleList::alwaysReturnsResults() const {
    for (const Rule& rule : rules_) {
        if (rule.getCategoryInfo().isComplete()) continue;
        if (rule.getMatcherCount() == 1 && rule.getMatcher(0)->isSortedPhraseList() &&
            static_cast<const SortedPhraseList*>(rule.getMatcher(0))->everyRowHasResults()) {
            continue;
        }
        return false;
    }
    return true;
}

void RuleList::calcCachedValues(const TokenIndex& index) {
    if (minMatchLength_ != NO_LIMIT || rules_.empty()) return;
    for (std::size_t k = computing.size(); k-- > 0;) {
        if (computing[k].list != this) continue;
        // The list is reached again while its lengths are computed. Its
        // fields hold once its first rule is done; while every list on the
        // way back is still at its first rule, computing it again would come
        // back here for ever.
        if (computing[k].rule > 0) return;
        bool allFirst = true;
        for (std::size_t f = k; f < computing.size(); ++f) {
            if (computing[f].rule != 0) allFirst = false;
        }
        if (allFirst) throw Exception(1, 'S', 52, name_);
        break;
    }
    FrameGuard frame(this);
    for (std::size_t r = 0; r < rules_.size(); ++r) {
        frame.atRule(r);
        Rule& rule = rules_[r];
        rule.calcCachedValues(index);
        minMatchLength_ = std::min(minMatchLength_, rule.getMinMatchLength());
        maxMatchLength_ = std::max(maxMatchLength_, rule.getMaxMatchLength());
        if (rule.caresAboutDelimiters()) caresAboutDelims_ = true;
    }
}

bool RuleList::reachesItselfOverSameRange() const {
    // An edge from a list to a list it refers to in a rule whose other
    // matchers can all match nothing: that list may be asked for the whole
    // range the rule was given.
    std::vector<const RuleList*> pending{this};
    std::set<const RuleList*> seen{this};
    while (!pending.empty()) {
        const RuleList* list = pending.back();
        pending.pop_back();
        for (const Rule& rule : list->rules_) {
            const int count = rule.getMatcherCount();
            int positiveMins = 0;
            for (int i = 0; i < count; ++i) {
                if (rule.getMatcher(i)->getMinMatchLength() != 0) ++positiveMins;
            }
            for (int i = 0; i < count; ++i) {
                const RuleList* target = referredList(rule.getMatcher(i));
                if (!target) continue;
                const int othersPositive = positiveMins - (rule.getMatcher(i)->getMinMatchLength() != 0 ? 1 : 0);
                if (othersPositive != 0) continue;
                if (target == this) return true;
                if (seen.insert(target).second) pending.push_back(target);
            }
        }
    }
    return false;
}

void RuleList::doneAddingRules(const TokenIndex& index) {
    if (rules_.empty()) throw Exception(1, 'S', 52, name_);
    calcCachedValues(index);
    if (reachesItselfOverSameRange()) throw Exception(1, 'S', 52, name_);
    consolidateRules(index);
}

void RuleList::consolidateRules(const TokenIndex& index) {
    std::size_t i = 0;
    while (i < rules_.size()) {
        while (i < rules_.size() && rules_[i].isDynamic()) ++i;
        std::size_t j = i;
        while (j < rules_.size() && !rules_[j].isDynamic()) ++j;
        i += SortedPhraseList::consolidateRules(rules_, i, j, index);
    }
}

void RuleList::dumpContents(std::ostream& out) const {
    for (const Rule& rule : rules_) rule.dumpContents(out);
}

bool compareRules(const Rule& a, const Rule& b) {
    if (a.caresAboutDelimiters() != b.caresAboutDelimiters()) return a.caresAboutDelimiters();
    if (a.getMinMatchLength() != b.getMinMatchLength()) return a.getMinMatchLength() < b.getMinMatchLength();
    for (int i = 0; i < a.getMinMatchLength(); ++i) {
        const int x = a.getMatcherTokenID(i);
        const int y = b.getMatcherTokenID(i);
        if (x != y) return x < y;
    }
    return false;
}

}  // namespace sievra
}  // namespace onomix
