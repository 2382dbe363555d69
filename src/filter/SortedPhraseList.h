#ifndef ONOMIX_FILTER_SORTEDPHRASELIST_H
#define ONOMIX_FILTER_SORTEDPHRASELIST_H

// A table of literal phrases of one token count, searched by bisection over
// token ids. It stands in a rule list for a group of literal-only rules of
// the same length and delimiter care, and answers for each phrase found with
// the category info of the rule it came from.

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "filter/Rule.h"
#include "runtime/export.h"

namespace onomix {
namespace sievra {

class TokenIndex;

class ONOMIX_API SortedPhraseList : public Matcher {
public:
    // rules[first, last): literal-only, of one token count and delimiter
    // care, in ascending order (compareRules).
    SortedPhraseList(const std::vector<Rule>& rules, std::size_t first, std::size_t last, const TokenIndex& index);
    ~SortedPhraseList() override;
    SortedPhraseList(const SortedPhraseList&) = delete;
    SortedPhraseList& operator=(const SortedPhraseList&) = delete;

    int getMinMatchLength() const override { return phraseLength_; }
    int getMaxMatchLength() const override { return phraseLength_; }
    bool caresAboutDelimiters() const override { return caresAboutDelims_; }
    bool isSortedPhraseList() const override { return true; }
    bool matches(TokenSequence& tokens, int from, int to, MatchCallback& callback) const override;
    std::ostream& writeToOstream(std::ostream& out) const override;
    void dumpContents(std::ostream& out) const override;

    bool matchBinarySearch(TokenSequence& tokens, int from, int to, std::int64_t lo, std::int64_t hi,
                           MatchCallback& callback) const;
    void cacheCatInfo(const Rule& rule, std::uint64_t row, std::uint64_t rowCount);

    std::uint64_t phraseCount() const { return phraseCount_; }
    // Whether every row answers with a category, a label and a score.
    bool everyRowHasResults() const;

    // Sorts rules[first, last) and replaces every group of two or more rules
    // of one length and delimiter care by one rule over a new phrase table.
    // Returns how many rules stand in place of [first, last) afterwards.
    static std::uint64_t consolidateRules(std::vector<Rule>& rules, std::size_t first, std::size_t last,
                                          const TokenIndex& index);

private:
    const RuleCatInfo* rowInfo(std::uint64_t row) const;
    void writeRow(std::ostream& out, std::uint64_t row) const;

    int phraseLength_;
    bool caresAboutDelims_;
    std::uint64_t phraseCount_;
    int* phraseTokenIds_ = nullptr;
    // The least token id of any row: a token below it is in no row.
    int lowestId_ = 0;
    const TokenIndex& tokenIndex_;
    std::vector<RuleCatInfo> catInfos_;
    int* phraseCatIndex_ = nullptr;
};

}  // namespace sievra
}  // namespace onomix

#endif
