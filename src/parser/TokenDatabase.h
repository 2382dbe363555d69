#ifndef ONOMIX_PARSER_TOKENDATABASE_H
#define ONOMIX_PARSER_TOKENDATABASE_H

// The token database: the type and the given-name and surname counts of a
// folded word or phrase, from the built-in table, the host's custom tokens
// and the name data, and the parallel phrase search over all three.

#include <memory>
#include <string>
#include <vector>

#include "culture/KDX.h"
#include "parser/PhraseList.h"
#include "runtime/export.h"

namespace onomix {
namespace parser {

class ONOMIX_API TokenDatabase {
public:
    // Opens the name data (QLMN056E or QLMS057E when it is missing or bad)
    // and builds the built-in table once per process.
    TokenDatabase();
    ~TokenDatabase();
    TokenDatabase(const TokenDatabase&) = delete;
    TokenDatabase& operator=(const TokenDatabase&) = delete;

    // Replaces the custom-token list. The new list is complete before the
    // old one goes, so a failure keeps the previous list.
    void setExternalTokenList(const TokenCountMap& tokens);
    void getExternalTokenList(TokenCountMap& tokens) const;

    // The built-in table, then the custom tokens, may set the type; an
    // unknown word (0) comes out as a name word (1).
    void lookUpTokenType(const std::string& text, CultureSet cultures, TokenType& type) const;
    // The first source with a non-zero count wins: custom tokens, the
    // built-in table, then the name data (totals below 2 count as 0).
    void lookUpTokenCounts(const std::string& text, CultureSet cultures, int& gnCount, int& snCount) const;

    const kdx::KDX& kdx() const { return kdx_; }
    const PhraseList& externalList() const { return *external_; }

private:
    kdx::KDX kdx_;
    std::unique_ptr<PhraseList> external_;
};

// One step of a parallel phrase search: where the phrase so far stands in
// each source.
struct PhraseIDs {
    PhraseList::Entry externalPos;
    PhraseList::Entry taqPos;
    kdx::NodeAddress trieNode;  // SearchState::NOT_FOUND for none
};

// Matches a phrase token by token in the name data, the custom tokens and the
// built-in table at once. One phrase at a time: reset, addToken while
// prefixIsFound, then the type and counts of the best step.
class ONOMIX_API ParserSearchState {
public:
    ParserSearchState(const TokenDatabase& database, CultureSet cultures);

    void reset();
    // The index of the step just added.
    int addToken(const std::string& token);
    bool prefixIsFound() const;
    bool phraseIsFound() const;
    int getPhraseLength() const { return phraseLength_; }
    // A custom type before the built-in one; the name data gives no type.
    TokenType getPhraseType(int step) const;
    void getCounts(int step, int& gnCount, int& snCount) const;

private:
    const TokenDatabase& database_;
    CultureSet cultures_;
    kdx::SearchState trieState_;
    PhraseListSearchState taqState_;
    PhraseListSearchState externalState_;
    std::vector<PhraseIDs> steps_;
    int phraseLength_;
};

}  // namespace parser
}  // namespace onomix

#endif
