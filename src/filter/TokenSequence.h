#ifndef ONOMIX_FILTER_TOKENSEQUENCE_H
#define ONOMIX_FILTER_TOKENSEQUENCE_H

// Token sequences of the name filter. Rule bodies and names go through one
// tokeniser that differs only in its character-class table: rule mode knows
// the pattern characters '*', '<', '>' and '+', name mode drops the first
// three and treats '+' as punctuation. Tokens are lower-cased 7-bit text;
// every character above 127 is dropped.
//
// A sequence answers what matchers ask of a token: its text, its id in the
// token index, its attributes, and (looked up on first demand, once per token)
// its given-name and surname counts in the name data.

#include <cstdint>
#include <ostream>
#include <string>

#include "runtime/export.h"

namespace onomix {
namespace kdx {
class KDX;
}
namespace sievra {

class TokenIndex;

// The 20 consonant letters; 'y' is not among them.
extern ONOMIX_API const char CONSONANTS[];

// Character classes, one entry per 7-bit code (codes above 127 are class 0):
// 0 ignored, 1 blank, 2 letter, 3 digit, 4 apostrophe, 5 delimiter,
// 6 punctuation, 7 star, 8 '<', 9 '>', 10 '+'.
extern ONOMIX_API const int ruleSetCharClasses[128];
extern ONOMIX_API const int charClasses[128];

// Next state by state (0-6) and class (0-10); 0 ends the current token before
// the character. States: 1 start, 2 blank run, 3 word, 4 single-character
// token, 5 inside angle brackets, 6 just after a closing angle bracket.
extern ONOMIX_API const int parseStateTable[7][11];

class ONOMIX_API TokenSequence {
public:
    TokenSequence(int tokenCount, bool hasDelimiters) : tokenCount_(tokenCount), hasDelimiters_(hasDelimiters) {}
    virtual ~TokenSequence();

    // Positions are 0-based and below tokenCount().
    virtual const char* getToken(int pos) const = 0;
    virtual int getTokenID(int pos) const = 0;
    // Counts of the token in the name data; the first question of a token
    // looks it up, later ones answer from the sequence's cache.
    virtual int getGnCount(int pos, const kdx::KDX& nameData) = 0;
    virtual int getSnCount(int pos, const kdx::KDX& nameData) = 0;

    int tokenCount() const { return tokenCount_; }
    bool hasDelimiters() const { return hasDelimiters_; }

    bool isInitial(int pos) const;
    bool isAllConsonants(int pos, std::uint64_t leastLength) const;
    bool containsDigit(int pos) const;
    bool isAllDigits(int pos) const;
    bool isDelimiter(int pos) const;
    bool isPunctuation(int pos) const;

    // Tokens in [from, to), delimiter tokens left out unless the caller cares
    // about them (or the sequence has none).
    int matchLength(int from, int to, bool caresAboutDelimiters) const;

    // Token texts of [from, to) (resp. all) separated by single blanks.
    void writeSubseq(std::ostream& out, int from, int to) const;
    void writeToOstream(std::ostream& out) const;

protected:
    int tokenCount_;
    bool hasDelimiters_;
};

// A tokenised text. Up to 100 bytes of token text and 10 tokens live inside
// the object, so a usual name costs no heap allocation.
class ONOMIX_API BasicTokenSequence : public TokenSequence {
public:
    static const int INLINE_TEXT = 100;
    static const int INLINE_TOKENS = 10;

    // text must not be null; index may be: without one every id is 0.
    BasicTokenSequence(const wchar_t* text, bool ruleMode, const TokenIndex* index);
    BasicTokenSequence(const char* text, bool ruleMode, const TokenIndex* index);
    ~BasicTokenSequence() override;
    BasicTokenSequence(const BasicTokenSequence&) = delete;
    BasicTokenSequence& operator=(const BasicTokenSequence&) = delete;

    const char* getToken(int pos) const override { return tokens_[pos]; }
    int getTokenID(int pos) const override { return tokenIds_[pos]; }
    int getGnCount(int pos, const kdx::KDX& nameData) override;
    int getSnCount(int pos, const kdx::KDX& nameData) override;

    // Looks the token up in the name data and fills both count caches
    // (0 and 0 when the name data do not hold it).
    void fillInCounts(int pos, const kdx::KDX& nameData);

    // Whether the token storage had to go to the heap.
    bool usesHeap() const { return textBuffer_ != inlineText_ || tokens_ != inlineTokens_; }

private:
    template <typename Char>
    void build(const Char* text, std::size_t length, bool ruleMode, const TokenIndex* index);

    char inlineText_[INLINE_TEXT];
    const char* inlineTokens_[INLINE_TOKENS];
    int inlineIds_[INLINE_TOKENS];
    int inlineGn_[INLINE_TOKENS];
    int inlineSn_[INLINE_TOKENS];

    char* textBuffer_ = nullptr;
    const char** tokens_ = nullptr;
    int* tokenIds_ = nullptr;
    int* gnCounts_ = nullptr;
    int* snCounts_ = nullptr;
};

// A view of [from, to) of another sequence, with or without its delimiter
// tokens. The parent is not owned and must outlive the view; the view shares
// the parent's count caches.
class ONOMIX_API TokenSubsequence : public TokenSequence {
public:
    // 0 <= from <= to <= parent.tokenCount().
    TokenSubsequence(TokenSequence& parent, int from, int to, bool keepDelimiters);
    ~TokenSubsequence() override;
    TokenSubsequence(const TokenSubsequence&) = delete;
    TokenSubsequence& operator=(const TokenSubsequence&) = delete;

    const char* getToken(int pos) const override { return parent_.getToken(indexMap_[pos]); }
    int getTokenID(int pos) const override { return parent_.getTokenID(indexMap_[pos]); }
    int getGnCount(int pos, const kdx::KDX& nameData) override { return parent_.getGnCount(indexMap_[pos], nameData); }
    int getSnCount(int pos, const kdx::KDX& nameData) override { return parent_.getSnCount(indexMap_[pos], nameData); }

    // The parent position that view position pos stands for.
    int parentPosition(int pos) const { return indexMap_[pos]; }

private:
    TokenSequence& parent_;
    int inlineMap_[BasicTokenSequence::INLINE_TOKENS];
    int* indexMap_;
};

// Free string helpers of the filter.
ONOMIX_API bool isDelimiter(const char* s);
ONOMIX_API bool stringsEqual(const char* a, const char* b);
ONOMIX_API bool stringLess(const char* a, const char* b);
ONOMIX_API bool stringStartsWith(const char* s, const char* prefix);
ONOMIX_API bool stringEndsWith(const char* s, const char* suffix);
ONOMIX_API std::string& trimString(std::string& s);

}  // namespace sievra
}  // namespace onomix

#endif
