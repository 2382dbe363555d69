/*
 * Answers token-type and count lookups from three sources: the replaceable external list, the
 * built-in TAQ_LIST and the trie kdx_. ParserSearchState walks all three together, one token at a
 * time. Count lookups take the first source that gives a non-zero count: the external list, then
 * the built-in list, then the trie, whose counts below 2 read as 0. For every token added, the
 * search state keeps its position in each source, so the type and counts of the phrase ending at
 * any earlier token can be asked after the walk.
 */
#include "parser/TokenDatabase.h"

#include "parser/TaqList.h"

namespace onomix {
namespace parser {

namespace {

// A name seen only once in the name data counts as not seen.
int significant(int total) { return total < 2 ? 0 : total; }

}  // namespace

// ---- TokenDatabase ----

TokenDatabase::TokenDatabase() : external_(new PhraseList()) { initializeTaqList(); }

TokenDatabase::~TokenDatabase() {}

// The new list is built before the swap, so a build that throws leaves the current list in place.
// The old list is freed when list leaves scope.
void TokenDatabase::setExternalTokenList(const TokenCountMap& tokens) {
    std::unique_ptr<PhraseList> list(new PhraseList(tokens));
    external_.swap(list);
}

void TokenDatabase::getExternalTokenList(TokenCountMap& tokens) const { external_->copyIntoTokenCountMap(tokens); }

// The built-in list is asked first, then the external one. A text that neither one types becomes
// TT_NAME.
void TokenDatabase::lookUpTokenType(const std::string& text, CultureSet cultures, TokenType& type) const {
    TAQ_LIST.lookUpTokenType(text, cultures, type);
    external_->lookUpTokenType(text, cultures, type);
    if (type == TT_UNKNOWN) type = TT_NAME;
}

void TokenDatabase::lookUpTokenCounts(const std::string& text, CultureSet cultures, int& gnCount, int& snCount) const {
    external_->lookUpTokenCounts(text, cultures, gnCount, snCount);
    if (gnCount || snCount) return;
    TAQ_LIST.lookUpTokenCounts(text, cultures, gnCount, snCount);
    if (gnCount || snCount) return;
    kdx::FieldCounts counts;
    kdx_.containsKey(text, counts);
    // Trie counts pass through significant: counts of 1 and 7 come back as 0 and 7.
    gnCount = significant(counts.gnCount);
    snCount = significant(counts.snCount);
}

// ---- ParserSearchState ----

ParserSearchState::ParserSearchState(const TokenDatabase& database, CultureSet cultures)
    : database_(database), cultures_(cultures), trieState_(database.kdx()), taqState_(TAQ_LIST, cultures),
      externalState_(database.externalList(), cultures), phraseLength_(0) {
    steps_.reserve(5);
}

void ParserSearchState::reset() {
    trieState_ = kdx::SearchState(database_.kdx());
    taqState_.reset();
    externalState_.reset();
    steps_.clear();
    phraseLength_ = 0;
}

int ParserSearchState::addToken(const std::string& token) {
    PhraseIDs step;
    // A source whose prefix has already failed is not advanced again; its step records NOT_FOUND
    // or end() instead.
    step.trieNode = trieState_.matching ? trieState_.addToken(token) : kdx::SearchState::NOT_FOUND;
    step.externalPos = externalState_.prefixIsFound() ? externalState_.addToken(token) : database_.externalList().end();
    step.taqPos = taqState_.prefixIsFound() ? taqState_.addToken(token) : TAQ_LIST.end();
    // Checked after the advance, so a token that ends every match is not counted in phraseLength_.
    if (prefixIsFound()) ++phraseLength_;
    steps_.push_back(step);
    return static_cast<int>(steps_.size()) - 1;
}

bool ParserSearchState::prefixIsFound() const {
    return trieState_.matching || taqState_.prefixIsFound() || externalState_.prefixIsFound();
}

bool ParserSearchState::phraseIsFound() const {
    return trieState_.found || taqState_.phraseIsFound() || externalState_.phraseIsFound();
}

TokenType ParserSearchState::getPhraseType(int step) const {
    if (step < 0 || static_cast<size_t>(step) >= steps_.size()) return TT_UNKNOWN;
    const PhraseIDs& ids = steps_[step];
    TokenType type = externalState_.getPhraseType(ids.externalPos);
    return type != TT_UNKNOWN ? type : taqState_.getPhraseType(ids.taqPos);
}

void ParserSearchState::getCounts(int step, int& gnCount, int& snCount) const {
    gnCount = snCount = 0;
    if (step < 0 || static_cast<size_t>(step) >= steps_.size()) return;
    const PhraseIDs& ids = steps_[step];
    externalState_.getCounts(ids.externalPos, gnCount, snCount);
    if (gnCount || snCount) return;
    taqState_.getCounts(ids.taqPos, gnCount, snCount);
    if (gnCount || snCount) return;
    if (ids.trieNode != kdx::SearchState::NOT_FOUND) {
        kdx::FieldCounts counts;
        // A separate reader visits the node, so the walking trieState_ is left as it is.
        kdx::SearchState reader(database_.kdx());
        reader.visitData(ids.trieNode, counts);
        gnCount = significant(counts.gnCount);
        snCount = significant(counts.snCount);
    }
}

}  // namespace parser
}  // namespace onomix
