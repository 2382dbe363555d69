/*
 * Stores a group of literal-only rules of one length as a row-major array of token ids, one row
 * per rule in the given order, and searches it by bisection. Category info is kept once per
 * distinct category, label and score in catInfos_. phraseCatIndex_ maps each row to an entry
 * there, or -1, and is allocated only when some row has info. consolidateRules builds these tables
 * inside a rule list and replaces each group by one rule wrapping its table.
 */
#include "filter/SortedPhraseList.h"

#include <algorithm>

#include "filter/MatchCallback.h"
#include "filter/RuleList.h"
#include "filter/TokenIndex.h"
#include "filter/TokenSequence.h"

namespace onomix {
namespace sievra {

SortedPhraseList::SortedPhraseList(const std::vector<Rule>& rules, std::size_t first, std::size_t last,
                                   const TokenIndex& index)
    : phraseLength_(rules[first].getMinMatchLength()), caresAboutDelims_(rules[first].caresAboutDelimiters()),
      phraseCount_(last - first), tokenIndex_(index) {
    // The size is multiplied in 64 bits, so a large table does not overflow int.
    phraseTokenIds_ = new int[phraseCount_ * static_cast<std::uint64_t>(phraseLength_) + 1];
    try {
        for (std::uint64_t r = 0; r < phraseCount_; ++r) {
            const Rule& rule = rules[first + r];
            for (int k = 0; k < phraseLength_; ++k) {
                const int id = rule.getMatcherTokenID(k);
                phraseTokenIds_[r * phraseLength_ + k] = id;
                // lowestId_ is taken from the first id and then only lowered; for example, rows
                // {4,9} and {2,7} give 2.
                if ((r == 0 && k == 0) || id < lowestId_) lowestId_ = id;
            }
            // Category info is cached only after the row's ids are stored, because cacheCatInfo
            // compares the row with the one before it.
            cacheCatInfo(rule, r, phraseCount_);
        }
    } catch (...) {
        delete[] phraseTokenIds_;
        delete[] phraseCatIndex_;
        throw;
    }
}

SortedPhraseList::~SortedPhraseList() {
    delete[] phraseTokenIds_;
    delete[] phraseCatIndex_;
}

void SortedPhraseList::cacheCatInfo(const Rule& rule, std::uint64_t row, std::uint64_t rowCount) {
    // Sorting puts equal phrases in adjacent rows, so comparing with the previous row finds every
    // repeat.
    if (row > 0 && std::equal(phraseTokenIds_ + row * phraseLength_, phraseTokenIds_ + (row + 1) * phraseLength_,
                              phraseTokenIds_ + (row - 1) * phraseLength_)) {
        // A repeated phrase answers as its first occurrence, with or without
        // category info, so the bisection may land on any of its rows.
        if (phraseCatIndex_) phraseCatIndex_[row] = phraseCatIndex_[row - 1];
        return;
    }
    const RuleCatInfo& info = rule.getCategoryInfo();
    if (info.isEmpty()) return;
    // The index array appears with the first row that has info, and earlier rows read -1. For
    // example, if rows 0 and 1 have no info, row 2 allocates it as [-1,-1,k,…].
    if (!phraseCatIndex_) {
        phraseCatIndex_ = new int[rowCount];
        std::fill(phraseCatIndex_, phraseCatIndex_ + rowCount, -1);
    }
    // Rows with an equal category, label and score share one catInfos_ entry, found by a linear
    // search.
    for (std::size_t k = 0; k < catInfos_.size(); ++k) {
        const RuleCatInfo& known = catInfos_[k];
        if (known.category == info.category && known.label == info.label && known.score == info.score) {
            phraseCatIndex_[row] = static_cast<int>(k);
            return;
        }
    }
    catInfos_.push_back(info);
    phraseCatIndex_[row] = static_cast<int>(catInfos_.size() - 1);
}

const RuleCatInfo* SortedPhraseList::rowInfo(std::uint64_t row) const {
    if (!phraseCatIndex_ || phraseCatIndex_[row] == -1) return nullptr;
    return &catInfos_[static_cast<std::size_t>(phraseCatIndex_[row])];
}

bool SortedPhraseList::everyRowHasResults() const {
    for (std::uint64_t r = 0; r < phraseCount_; ++r) {
        const RuleCatInfo* info = rowInfo(r);
        if (!info || !info->isComplete()) return false;
    }
    return true;
}

bool SortedPhraseList::matches(TokenSequence& tokens, int from, int to, MatchCallback& callback) const {
    // The rule around the table lets through ranges of exactly one row's
    // width; anything else would compare past the range.
    if (to - from != phraseLength_) return false;
    // Most words of a name are in no rule, so their id is -1, below every
    // row: no row can hold them, and the bisection need not be run.
    for (int k = 0; k < phraseLength_; ++k)
        if (tokens.getTokenID(from + k) < lowestId_) return false;
    // The bisection runs over the whole table, [0, phraseCount_).
    return matchBinarySearch(tokens, from, to, 0, static_cast<std::int64_t>(phraseCount_), callback);
}

bool SortedPhraseList::matchBinarySearch(TokenSequence& tokens, int from, int to, std::int64_t lo, std::int64_t hi,
                                         MatchCallback& callback) const {
    // Searches the half-open range [lo, hi), comparing row and range token by token. For example,
    // with rows {1,5},{3,2},{3,8} and range ids 3,8, mid 1 gives 2<8 so lo becomes 2, and mid 2
    // matches.
    while (lo < hi) {
        const std::int64_t mid = lo + (hi - lo) / 2;
        const int* row = phraseTokenIds_ + mid * phraseLength_;
        int order = 0;
        for (int k = 0; k < phraseLength_ && order == 0; ++k) {
            const int id = tokens.getTokenID(from + k);
            if (row[k] < id) {
                order = -1;
            } else if (row[k] > id) {
                order = 1;
            }
        }
        if (order < 0) {
            lo = mid + 1;
        } else if (order > 0) {
            hi = mid;
        } else {
            // The phrase given to the callback is rebuilt from the index texts joined by spaces;
            // an id outside the index adds no text.
            std::string phrase;
            for (int k = 0; k < phraseLength_; ++k) {
                if (k > 0) phrase += ' ';
                if (row[k] >= 0 && row[k] < tokenIndex_.size()) phrase += tokenIndex_[row[k]];
            }
            const RuleCatInfo* info = rowInfo(static_cast<std::uint64_t>(mid));
            // A row without info reports an empty RuleCatInfo.
            const RuleCatInfo none;
            callback.ruleMatched(phrase, info ? *info : none, tokens, from, to);
            return true;
        }
    }
    return false;
}

std::ostream& SortedPhraseList::writeToOstream(std::ostream& out) const {
    return out << "(SortedPhraseList: " << phraseLength_ << " tokens, " << phraseCount_ << " entries)\n";
}

// Writes a row as its label (when set), each token followed by a space, then the category and
// score.
void SortedPhraseList::writeRow(std::ostream& out, std::uint64_t row) const {
    const RuleCatInfo* info = rowInfo(row);
    out << "      ";
    if (info && !info->label.empty()) out << info->label << ": ";
    for (int k = 0; k < phraseLength_; ++k) {
        const int id = phraseTokenIds_[row * phraseLength_ + k];
        if (id >= 0 && id < tokenIndex_.size()) out << tokenIndex_[id];
        out << ' ';
    }
    if (info) writeCategoryAndScore(*info, out);
    out << '\n';
}

void SortedPhraseList::dumpContents(std::ostream& out) const {
    for (std::uint64_t r = 0; r < phraseCount_; ++r) writeRow(out, r);
}

std::uint64_t SortedPhraseList::consolidateRules(std::vector<Rule>& rules, std::size_t first, std::size_t last,
                                                 const TokenIndex& index) {
    // The stable sort keeps list order among rules that compare equal, so the first of several
    // equal phrases leads and its info is the one every copy answers with.
    std::stable_sort(rules.begin() + static_cast<std::ptrdiff_t>(first),
                     rules.begin() + static_cast<std::ptrdiff_t>(last), compareRules);
    std::size_t end = last;
    std::size_t i = first;
    while (i < end) {
        std::size_t j = i + 1;
        // compareRules orders by delimiter care and then length, so each group of equal care and
        // length is one contiguous run.
        while (j < end && rules[j].caresAboutDelimiters() == rules[i].caresAboutDelimiters() &&
               rules[j].getMinMatchLength() == rules[i].getMinMatchLength()) {
            ++j;
        }
        // Rules without a body stay as they are: a rule matches an empty
        // range without asking its matchers, so a table of such rows would
        // answer without the category info of any of them.
        if (j - i < 2 || rules[i].getMinMatchLength() == 0) {
            i = j;
            continue;
        }
        SortedPhraseList* table = new SortedPhraseList(rules, i, j, index);
        Rule* replacement;
        try {
            replacement = new Rule(table);
        } catch (...) {
            delete table;
            throw;
        }
        // The table keeps only the grouped rules' ids and category info, so their own matchers are
        // released.
        for (std::size_t k = i; k < j; ++k) rules[k].deleteChildren();
        rules[i] = *replacement;
        delete replacement;
        rules.erase(rules.begin() + static_cast<std::ptrdiff_t>(i + 1), rules.begin() + static_cast<std::ptrdiff_t>(j));
        // end drops by the rows erased, and i moves to the rule after the new one. For example, a
        // group with i=3 and j=7 erases 3 rules.
        end -= j - i - 1;
        ++i;
    }
    // For example, first=0 and last=10 with one group of 4 leaves 7 rules.
    return end - first;
}

}  // namespace sievra
}  // namespace onomix
