#ifndef ONOMIX_FILTER_RULE_H
#define ONOMIX_FILTER_RULE_H

// A rule: one matcher per body token, with an optional category, label and
// score. It matches a range when the range splits into consecutive pieces
// that its matchers accept in order; the search tries the longest piece
// first and backtracks.
//
// A Rule is a handle: copies share the matcher array, and the destructor
// leaves the matchers alone. The owner of the one live copy (the rule list
// holding it) releases them with deleteChildren.

#include <ostream>
#include <string>

#include "filter/Matcher.h"
#include "filter/RuleCatInfo.h"
#include "runtime/export.h"

namespace onomix {
namespace sievra {

class ONOMIX_API Rule : public Matcher {
public:
    // One matcher per body token, made by Matcher::createFromString. When a
    // token fails, the matchers made so far are released and the error
    // passes on.
    Rule(const TokenSequence& body, const RuleCatInfo& info, MatcherMap& catalogue);
    // The rule of a phrase table: no category info, one (owned) matcher
    // whose lengths are taken at once.
    explicit Rule(Matcher* matcher);
    Rule(const Rule&) = default;
    Rule& operator=(const Rule&) = default;
    ~Rule() override;

    int getMinMatchLength() const override { return minMatchLength_; }
    int getMaxMatchLength() const override { return maxMatchLength_; }
    bool caresAboutDelimiters() const override { return caresAboutDelims_; }
    bool isDynamic() const override { return dynamic_; }
    bool matches(TokenSequence& tokens, int from, int to, MatchCallback& callback) const override;
    void deleteChildren() override;
    void calcCachedValues(const TokenIndex& index) override;
    std::ostream& writeToOstream(std::ostream& out) const override;
    void dumpContents(std::ostream& out) const override;

    const RuleCatInfo& getCategoryInfo() const { return catInfo_; }
    RuleCatInfo& getCategoryInfo() { return catInfo_; }
    int getMatcherTokenID(int i) const;
    int getMatcherCount() const { return matcherCount_; }
    Matcher* getMatcher(int i) const { return matchers_[i]; }
    // Whether the two are copies of one rule (they share the matcher array).
    bool sharesMatchersWith(const Rule& other) const { return matchers_ && matchers_ == other.matchers_; }
    // The matchers' pattern texts joined by single blanks.
    std::string getBodyText() const;

    // Whether matchers first .. last - 1 cover [from, to) in order;
    // minRemaining is the sum of their least lengths.
    bool matchRemainder(int first, int last, int minRemaining, TokenSequence& tokens, int from, int to,
                        MatchCallback& callback) const;

private:
    RuleCatInfo catInfo_;
    Matcher** matchers_ = nullptr;
    int matcherCount_ = 0;
    int minMatchLength_ = 0;
    int maxMatchLength_ = 0;
    bool caresAboutDelims_ = false;
    bool dynamic_ = false;
};

}  // namespace sievra
}  // namespace onomix

#endif
