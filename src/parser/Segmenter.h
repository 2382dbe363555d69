#ifndef ONOMIX_PARSER_SEGMENTER_H
#define ONOMIX_PARSER_SEGMENTER_H

// The segmenter: a full-name text becomes its ordered phrases with their
// given-name and surname counts, and the culture set of the text. Texts that
// are not East Asian are segmented greedily, longest known phrase first;
// East Asian texts word by word, with trial merges scored by how common the
// merged names are.

#include <string>
#include <vector>

#include "culture/Classifier.h"
#include "parser/ParseTree.h"
#include "parser/TokenDatabase.h"
#include "runtime/export.h"
#include "runtime/zylculture.h"

namespace onomix {
namespace parser {

// Chinese, Korean, Japanese, Vietnamese and Han.
const int64_t EastAsianSet = 0x128028;
// Anglo, Hispanic, French, German and European.
const int64_t EuropeanGroupSet = 0x80192;

// True when the set has a member and none outside EastAsianSet.
inline bool withinEastAsianSet(int64_t cultures) { return cultures != 0 && (cultures & ~EastAsianSet) == 0; }

typedef std::vector<NamephraseVector> CandidateList;

class ONOMIX_API Segmenter {
public:
    // Classifies with the process-wide classifier, or with the one given
    // (which must outlive the segmenter).
    explicit Segmenter(TokenDatabase& database, const classifier::Classifier* classifier = nullptr);
    // Classifies into a result object of that classifier that the caller
    // lends for the segmenter's lifetime (null: one of its own).
    Segmenter(TokenDatabase& database, const classifier::Classifier* classifier, classifier::Results* results);
    ~Segmenter();
    Segmenter(const Segmenter&) = delete;
    Segmenter& operator=(const Segmenter&) = delete;

    // Appends the phrases of the text; hasConjunction tells whether a
    // conjunction word or phrase was found. forceAsian makes the East Asian
    // segmentation adopt a merge even when none scores above 0.
    void segment(const std::string& text, NamephraseVector& phrases, bool& hasConjunction, CultureSet& cultures,
                 bool forceAsian);

    CultureSet classifyName(const std::string& folded);
    // Types every token; true when one is a conjunction.
    bool lookUpTokenTypes(NameTokenVector& tokens, CultureSet cultures);
    void segmentUsingTokenDB(NameTokenVector& tokens, NamephraseVector& phrases, CultureSet cultures,
                             bool& hasConjunction, bool forceAsian);
    void segmentNonAsianName(NameTokenVector& tokens, NamephraseVector& phrases, CultureSet cultures,
                             bool& hasConjunction);
    // False, with no phrases, when the text is not to be read as East Asian.
    bool segmentAsianName(NameTokenVector& tokens, NamephraseVector& phrases, bool forceAsian, CultureSet cultures);
    // One phrase a word, hyphenated words joined; true when a hyphen followed
    // a word.
    bool buildBasicPhrases(const NameTokenVector& tokens, NamephraseVector& phrases);
    void mergePhrasePair(NamephraseVector& phrases, int i, CultureSet cultures);
    bool mergeAsianNameNoComma(const NamephraseVector& phrases, CandidateList& candidates, CultureSet cultures);
    bool mergeAsianNameRespectComma(const NameTokenVector& tokens, CandidateList& candidates, CultureSet cultures);
    double calcValidityScore(const NamephraseVector& phrases);
    // Prefix and suffix particles join the name they belong to.
    void extendSegmentsUsingTokenTypes(NamephraseVector& phrases);

    // Percentile (0 to 100) of a count among given-name or surname counts.
    static int getGnPhraseFrequencyCount(int count);
    static int getSnPhraseFrequencyCount(int count);
    // Surname percentile over the sum of both percentiles; 0 when both are 0.
    static double getSnFrequencyRatio(const Namephrase& phrase);

    static const int gnFreq[100];
    static const int snFreq[100];

private:
    TokenDatabase& database_;
    const classifier::Classifier* classifier_;
    classifier::Results* results_;
    bool ownsResults_;
};

}  // namespace parser
}  // namespace onomix

#endif
