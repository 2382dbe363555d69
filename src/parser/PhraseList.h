#ifndef ONOMIX_PARSER_PHRASELIST_H
#define ONOMIX_PARSER_PHRASELIST_H

// Lists of known words and phrases (folded, words joined by single blanks)
// with their token type, the cultures they hold for and their given-name and
// surname counts, and an incremental matcher over one list.

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "parser/ParseTree.h"
#include "runtime/export.h"
#include "runtime/zylculture.h"

namespace onomix {
namespace parser {

// A custom token: the value of the host's token map, keyed by its text.
struct TokenCounts {
    TokenType type;
    int snCount;
    int gnCount;
};

typedef std::map<std::string, TokenCounts> TokenCountMap;

// A non-owning pointer to a NUL-terminated text, ordered as strcmp orders.
struct StaticString {
    const char* text;
};

struct StaticStringLess {
    bool operator()(const StaticString& a, const StaticString& b) const { return std::strcmp(a.text, b.text) < 0; }
};

struct PhraseInfo {
    // A plain bit mask: the built-in table's "all cultures" holds bits that
    // no valid culture set may hold. A search's cultures meet it by bit-and.
    int64_t cultures;
    TokenType type;
    int gnCount;
    int snCount;
};

class ONOMIX_API PhraseList {
public:
    // Equal texts keep their order of addition.
    typedef std::multimap<StaticString, PhraseInfo, StaticStringLess> Map;
    typedef Map::const_iterator Entry;

    PhraseList();
    // One entry per key, for all cultures; the keys are copied into one
    // buffer the list owns.
    explicit PhraseList(const TokenCountMap& tokens);
    ~PhraseList();
    PhraseList(const PhraseList&) = delete;
    PhraseList& operator=(const PhraseList&) = delete;

    // The text is not copied: it must outlive the list. Note the given-name
    // count comes before the surname count.
    void addPhrase(const char* text, int64_t cultures, TokenType type, int gnCount, int snCount);

    // The first entry, in order of addition, with this text and a culture in
    // common with `cultures`; end() when there is none.
    Entry findPhrase(const std::string& text, CultureSet cultures) const;
    // Sets `type` from the found entry; leaves it alone otherwise.
    void lookUpTokenType(const std::string& text, CultureSet cultures, TokenType& type) const;
    // The found entry's counts, or 0 and 0.
    void lookUpTokenCounts(const std::string& text, CultureSet cultures, int& gnCount, int& snCount) const;
    // Replaces `tokens` by the list's entries; of equal texts the last wins.
    void copyIntoTokenCountMap(TokenCountMap& tokens) const;

    Entry begin() const { return entries_.begin(); }
    Entry end() const { return entries_.end(); }
    size_t size() const { return entries_.size(); }
    Entry lowerBound(const char* text) const { return entries_.lower_bound(StaticString{text}); }
    Entry upperBound(const char* text) const { return entries_.upper_bound(StaticString{text}); }

    void swap(PhraseList& other);

private:
    Map entries_;
    std::unique_ptr<char[]> buffer_;
};

// Matches a phrase token by token against one list.
class ONOMIX_API PhraseListSearchState {
public:
    PhraseListSearchState(const PhraseList& list, CultureSet cultures);

    void reset();
    // Extends the phrase by the token; the entry of the whole phrase, or
    // end() when the phrase is no entry (it may still begin one).
    PhraseList::Entry addToken(const std::string& token);

    bool prefixIsFound() const { return prefixFound_; }
    bool phraseIsFound() const { return phraseFound_; }
    const std::string& phrase() const { return phrase_; }

    TokenType getPhraseType(PhraseList::Entry entry) const;
    void getCounts(PhraseList::Entry entry, int& gnCount, int& snCount) const;

private:
    bool meets(PhraseList::Entry e) const { return (e->second.cultures & cultures_) != 0; }

    const PhraseList& list_;
    int64_t cultures_;
    std::string phrase_;
    PhraseList::Entry position_;
    bool prefixFound_;
    bool phraseFound_;
};

}  // namespace parser
}  // namespace onomix

#endif
