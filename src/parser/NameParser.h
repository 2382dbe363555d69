#ifndef ONOMIX_PARSER_NAMEPARSER_H
#define ONOMIX_PARSER_NAMEPARSER_H

// The name parser: a full-name text becomes one or more parsed names with
// title, given-name, surname, qualifier and leading-conjunction fields and a
// validity between 0 and 1, with a second reading offered for a weak name.
//
// A parse only reads the parser; the classifier's per-call state is lent to
// each parse on its own (see classifier::ResultsPool). So any number of
// threads may parse at once, without a lock; setExternalTokenList must not
// run beside any other call. Results belong to the caller and share nothing
// with the parser.

#include <memory>
#include <string>
#include <vector>

#include "culture/Classifier.h"
#include "culture/ResultsPool.h"
#include "parser/ParseTree.h"
#include "parser/PhraseList.h"
#include "runtime/export.h"

namespace onomix {
namespace parser {

class TokenDatabase;

// One slot per parsed name: the name's re-parse, or null when none is offered.
typedef std::vector<std::unique_ptr<ParsedName>> ParsedNameList;

class ONOMIX_API NameParser {
public:
    // Opens the name data (QLMN056E or QLMS057E when it is missing or bad).
    NameParser();
    // A parser that classifies texts with the given classifier, which must
    // outlive it.
    explicit NameParser(const classifier::Classifier& classifier);
    ~NameParser();
    NameParser(const NameParser&) = delete;
    NameParser& operator=(const NameParser&) = delete;

    static const char* getVersion();

    // Replaces the custom tokens. Keys are folded and their words joined by
    // single blanks (a word that folds to nothing still costs its blank after
    // the first word that keeps a character); a key that keeps no character
    // is dropped, and added to `dropped` when given. A type outside 0 to 12
    // becomes a name word, a negative count 0. A malformed key (QLMP026E)
    // keeps the previous tokens.
    void setExternalTokenList(const TokenCountMap& tokens, std::vector<std::string>* dropped = nullptr);
    // The custom tokens, keys in their folded form.
    void getExternalTokenList(TokenCountMap& tokens) const;

    // The names of the text; with `withValidity` each name's validity is set.
    std::unique_ptr<ParsedNames> parseName(const std::string& text, bool givenNameFirst, bool withValidity);
    // text2, one blank and text1, given names first.
    std::unique_ptr<ParsedNames> parseName(const std::string& text1, const std::string& text2, bool withValidity);
    std::unique_ptr<ParsedNames> parseName(const std::string& text1, const char* text2, bool withValidity) {
        return parseName(text1, std::string(text2), withValidity);
    }
    // The three texts joined by single blanks, given names first.
    std::unique_ptr<ParsedNames> parseName(const std::string& text1, const std::string& text2, const std::string& text3,
                                           bool withValidity);

    // The segmented and comma-handled phrases of the text with their counts.
    std::unique_ptr<NameStats> getNameStats(const std::string& text);
    std::unique_ptr<NameStats> getNameStats(const std::string& text1, const std::string& text2);
    std::unique_ptr<NameStats> getNameStats(const std::string& text1, const std::string& text2,
                                            const std::string& text3);

    // The name's validity, computed and stored first when not yet known.
    double getValidityScore(ParsedName& name);
    // A second reading of the name's words that scores clearly better, also
    // with the words the name data does not know counted, and moves words
    // between given names and surname; null when there is none.
    std::unique_ptr<ParsedName> reparse(ParsedName& name);

    // Parses with validity; every name scoring below `threshold` gets a
    // re-parse attempt. `reparses` ends with one slot per parsed name. On an
    // exception `names` and part of `reparses` may already be filled; both
    // own what they hold.
    //
    // `scratch`, when given, is a result object of the parser's classifier
    // that the caller lends to this call alone (the culture decision of the
    // names may then use the token scores it keeps, see
    // Results::keepTokenScores); null borrows one of the parser's own.
    void parseAndReparse(const std::string& text, std::unique_ptr<ParsedNames>& names, ParsedNameList& reparses,
                         double threshold, bool givenNameFirst, classifier::Results* scratch = nullptr);
    // For a text of one name: the name and its re-parse (or null); a text of
    // several names leaves both empty.
    void parseAndReparse(const std::string& text, std::unique_ptr<ParsedName>& name,
                         std::unique_ptr<ParsedName>& reparsed, double threshold, bool givenNameFirst);

private:
    std::unique_ptr<ParsedNames> parseWith(const std::string& text, bool givenNameFirst, bool withValidity,
                                           classifier::Results* results);
    std::unique_ptr<ParsedName> reparseWith(ParsedName& name, classifier::Results* results);

    std::unique_ptr<TokenDatabase> tokenDatabase_;
    const classifier::Classifier* classifier_;
    classifier::ResultsPool results_;
};

// ---- validity and second reading ----

ONOMIX_API double calculateValidity(ParsedName& name);
// The validity with each word the name data does not know counted as well:
// as a surname two times in three. It decides between two readings only; the
// validity a name carries stays calculateValidity's.
ONOMIX_API double validityCountingUnknownWords(ParsedName& name);
ONOMIX_API void checkFieldValidity(const NameField& field, int& counted, int& misplaced, double& sum);
ONOMIX_API std::string doReparse(const ParsedName& name);
ONOMIX_API void collectPhrases(const NameField& field, NamephraseVector& titles, NamephraseVector& stems,
                               NamephraseVector& qualifiers);
ONOMIX_API void rotateStemPhrases(NamephraseVector& stems);
ONOMIX_API void appendPhrases(const NamephraseVector& phrases, std::string& text);

}  // namespace parser
}  // namespace onomix

#endif
