#ifndef ONOMIX_CULTURE_CLASSIFIERSCRATCH_H
#define ONOMIX_CULTURE_CLASSIFIERSCRATCH_H

// Scoring of one token against the classifier model: a dictionary flag and a
// model score per culture row, for surname and for given-name use, kept in a
// token record of the result object that scored it.

#include <cstdint>
#include <string>
#include <vector>

#include "culture/ClassifierModel.h"
#include "runtime/zylculture.h"

namespace onomix {
namespace classifier {
namespace data {

struct TokenRecord {
    NameFieldType field;
    std::int32_t begin;  // byte offsets of the token in the result's name text
    std::int32_t end;
    std::uint8_t lookup[CULTURE_ROWS];
    std::uint8_t marked[CULTURE_ROWS];
    std::uint8_t groupMarked[GROUP_ROWS];  // slot 3: any culture
    double groupConfidence[GROUP_ROWS];    // slot 3: the token's confidence
    double score[CULTURE_ROWS];
};

// State of the token being scored.
struct TokenScratch {
    std::int32_t length = 0;  // letters scored
    std::int32_t pairs = 0;   // length (length - 1) / 2
    std::vector<std::int32_t> grams;
    std::string text;
    std::uint8_t surnameFound[CULTURE_ROWS] = {};
    std::uint8_t givenFound[CULTURE_ROWS] = {};
    std::uint32_t minSurnameTotal = 0;
    std::uint32_t minGivenTotal = 0;
    double surnameScore[CULTURE_ROWS] = {};
    double givenScore[CULTURE_ROWS] = {};
};

class Scratch : public TokenScratch {
public:
    // The model must outlive the scratch.
    explicit Scratch(const ModelView& model);

    // Scores text[begin, end), a token of at least 2 letters "A" to "Z", and
    // appends its record. Only the first MAX_SCORED_LETTERS letters are
    // scored and looked up; the record spans the whole token. A count list
    // naming a presence code of PL or above raises QLMC001E; the record
    // appended stays.
    void processToken(const char* text, int begin, int end, NameFieldType field);

    const ModelView& model() const { return *model_; }

    std::vector<TokenRecord> tokenRecords;

private:
    void buildGrams();
    void lookupToken();
    void scorePairs();
    void addPair(const std::uint16_t* list);

    const ModelView* model_;
};

}  // namespace data
}  // namespace classifier
}  // namespace onomix

#endif
