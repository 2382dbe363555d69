#ifndef ONOMIX_PARSER_PARSENAMEIMPL_H
#define ONOMIX_PARSER_PARSENAMEIMPL_H

// The engine behind one parser call: segmentation, division into names at
// conjunctions, commas, titles and qualifiers, and the assignment of each
// name's phrases to its fields.

#include <memory>
#include <string>
#include <vector>

#include "parser/ParseTree.h"
#include "parser/Segmenter.h"
#include "parser/TokenDatabase.h"
#include "runtime/export.h"

namespace onomix {
namespace parser {

typedef std::vector<NamephraseVector> PhraseGroups;

// A surname-like phrase: an unknown word or a qualifier, or a name word with
// at least as many surname as given-name occurrences. Initials, titles and
// conjunctions never are.
ONOMIX_API bool isSnDominant(const Namephrase& phrase);

// The text with every nickname in quotes or brackets replaced by a blank:
// "DANIEL 'DANNY' WHITCOMBE", "IRINA (IRA) VOLKOVA". An apostrophe inside
// a word (O'HALLORAN) opens and closes nothing; a text that is only a nickname
// is returned as it is.
ONOMIX_API std::string withoutNicknames(const std::string& text);
// Whether the text holds a byte that opens a nickname's quote or bracket;
// withoutNicknames returns a text without one as it is.
ONOMIX_API bool mayHoldNickname(const std::string& text);

// A word ending as patronymics do (MAGOMEDOVICH, IVANOVNA, NURSULTANULY):
// in the middle of a name it reads as a middle name.
ONOMIX_API bool isPatronymic(const std::string& text);

class ONOMIX_API ParseNameImpl {
public:
    // A text divides into at most this many names by conjunction rules
    // applied one inside another; further conjunctions are read as words.
    static const int MAX_DIVISIONS = 32;

    // `results`: a result object of the classifier lent for the engine's
    // lifetime (null: the segmenter makes its own).
    explicit ParseNameImpl(TokenDatabase& database, const classifier::Classifier* classifier = nullptr,
                           classifier::Results* results = nullptr);
    ParseNameImpl(const ParseNameImpl&) = delete;
    ParseNameImpl& operator=(const ParseNameImpl&) = delete;

    // ---- the driver ----
    std::unique_ptr<ParsedNames> doParseName(const std::string& text, bool givenNameFirst, bool noAsianRules,
                                             bool singleName);
    std::unique_ptr<NameStats> doGetNameStats(const std::string& text);
    // Rotates "SURNAME, GIVEN NAMES" into given names first (when `rotate`),
    // marking the phrases that stood before the comma, and dissolves every
    // comma phrase into its neighbour; true when rotated.
    bool handleCommas(NamephraseVector& phrases, bool rotate);
    // A qualifier that is also a word of names is read as that word where no
    // qualifier stands (before the given names, between them).
    void placeQualifiers(NamephraseVector& phrases);
    // Qualifiers to the end, titles to the front.
    void moveTitlesAndQualifiers(NamephraseVector& phrases);

    // ---- field partition of one name ----
    void stripTitlesAndQualifiers(const NamephraseVector& phrases, std::vector<NameField>& fields, size_t& first,
                                  size_t& last);
    // True when the phrases a comma marked as the surname decided the fields.
    bool partitionIntoFields(const NamephraseVector& phrases, std::vector<NameField>& fields, CultureSet cultures,
                             bool gnFirst, bool noAsianRules);
    void partitionNameRange(const NamephraseVector& phrases, size_t first, size_t mid, size_t last, bool gnFirst,
                            std::vector<NameField>& fields);
    void doParseName1(const NamephraseVector& phrases, std::vector<NameField>& fields, size_t first, size_t last,
                      CultureSet cultures);
    void doParseName2(const NamephraseVector& phrases, std::vector<NameField>& fields, size_t first, size_t last,
                      bool gnFirst);
    void doParseName3(const NamephraseVector& phrases, std::vector<NameField>& fields, CultureSet cultures,
                      size_t first, size_t last, bool gnFirst);
    void doParseNameGeneral(const NamephraseVector& phrases, std::vector<NameField>& fields, CultureSet cultures,
                            size_t first, size_t last, bool gnFirst);
    void doParseAsianName2(const NamephraseVector& phrases, std::vector<NameField>& fields, size_t first, size_t last,
                           bool gnFirst);
    void doParseAsianName3(const NamephraseVector& phrases, std::vector<NameField>& fields, size_t first, size_t last,
                           bool gnFirst);

    // ---- conjunction grouping ----
    void groupIntoNames(const NamephraseVector& phrases, PhraseGroups& groups);
    bool splitAtConjunction(const NamephraseVector& phrases, PhraseGroups& groups, bool leadingConjunction);
    bool splitAtNameDividingConjunction(const NamephraseVector& phrases, PhraseGroups& groups, bool leadingConjunction);
    bool handleTitleJoiningConjunction(const NamephraseVector& phrases, PhraseGroups& groups, bool leadingConjunction);
    bool handleGnJoiningConjunction(const NamephraseVector& phrases, PhraseGroups& groups, bool leadingConjunction);
    bool handleParallelConstruction(const NamephraseVector& phrases, PhraseGroups& groups, size_t a, size_t b);
    void generateNames(const NamephraseVector& phrases, PhraseGroups& groups, size_t a, size_t b,
                       bool leadingConjunction);

    Segmenter& segmenter() { return segmenter_; }

private:
    TokenDatabase& database_;
    Segmenter segmenter_;
    // Divisions made so far while grouping the current text.
    int divisions_;
};

}  // namespace parser
}  // namespace onomix

#endif
