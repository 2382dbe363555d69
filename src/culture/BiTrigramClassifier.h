#ifndef ONOMIX_CULTURE_BITRIGRAMCLASSIFIER_H
#define ONOMIX_CULTURE_BITRIGRAMCLASSIFIER_H

// The culture classifier over a letter-gram model (bigrams and trigrams of
// each token): tokenising a name, scoring its tokens, deciding per token and
// for the whole name, and ranking the cultures.

#include <cstdint>
#include <string>
#include <vector>

#include "culture/Classifier.h"
#include "culture/ClassifierModel.h"
#include "culture/ClassifierScratch.h"

namespace onomix {
namespace classifier {

struct CultureTally {
    std::uint8_t marked;
    std::int32_t count;    // tokens won
    double maxConfidence;  // best confidence of a token won
    double gap;            // culture tallies: best maxConfidence of all minus this one's
};

// Decision states of a result object.
const int KIND_NONE = 0;        // no token was scored
const int KIND_TWO_THIRDS = 1;  // a culture won two thirds of the tokens
const int KIND_HALF = 2;        // a culture won half of them, best confidence, no close rival
const int KIND_GROUP = 3;       // a group won two thirds of the tokens
const int KIND_UNDECIDED = 4;

class ONOMIX_API BiTrigramTokenCursor : public TokenCursor {
public:
    explicit BiTrigramTokenCursor(const std::vector<data::TokenRecord>& records) : records_(records) {}

    void advance() override;
    bool valid() const override;
    int begin() const override;
    int end() const override;
    NameFieldType field() const override;
    bool lookup(Culture culture) const override;
    double score(Culture culture, bool ignoreLookup) const override;

    std::int32_t index = 0;

private:
    const std::vector<data::TokenRecord>& records_;
};

class ONOMIX_API BiTrigramResults : public data::Scratch, public Results {
public:
    explicit BiTrigramResults(const data::ModelView& model);
    BiTrigramResults(const BiTrigramResults&) = delete;
    BiTrigramResults& operator=(const BiTrigramResults&) = delete;

    const char* name() const override;
    int count() const override;
    int decision(bool ignoreLookup) const override;
    bool marked(Culture culture) const override;
    Culture marked() const override;
    TokenCursor* tokens() override;
    void keepTokenScores(bool keep, std::size_t room = 0) override;

    // The ranking (after an association with skipRanking false): the score
    // in millionths, the culture row and its display name at rank 0 to 16;
    // -1, -1 and null out of range.
    virtual int score(int rank) const;
    virtual int number(int rank) const;
    virtual const char* culture(int rank) const;
    virtual const char* message() const;
    // Rank of the one decided culture, else -1.
    virtual int decide() const;

    // Empties the name text, the token records and the decision, and the
    // token scores unless they are kept.
    void reset();
    // Marks the scored tokens, decides the name and, unless skipRanking,
    // ranks the cultures.
    void conclude(bool skipRanking, bool ignoreLookup);

    CultureTally cultureTally[data::CULTURE_ROWS];
    CultureTally groupTally[data::GROUP_ROWS - 1];
    std::int32_t kind = KIND_NONE;
    std::int32_t winners = 0;
    std::int32_t bestRow = -1;
    std::int32_t bestGroup = -1;
    std::string nameText;
    const char* messageText = nullptr;
    BiTrigramTokenCursor cursor;
    std::int32_t rankScore[data::CULTURE_ROWS];
    std::int32_t order[data::CULTURE_ROWS];

private:
    bool keepScores_ = false;

    void clearTallies();
    void markToken(data::TokenRecord& record, bool ignoreLookup);
    void decideName();
    void rank(bool ignoreLookup);
};

class ONOMIX_API BiTrigramClassifier : public Classifier {
public:
    // The model must outlive the classifier and every result object it
    // allocates.
    constexpr BiTrigramClassifier() : model_(&data::COMPILED_MODEL) {}
    explicit constexpr BiTrigramClassifier(const data::ModelView& model) : model_(&model) {}

    int count() const override;
    const char* culture(int row) const override;
    Results* allocate() const override;
    void release(Results* results) const override;
    bool associate(const char* text, Results* results, bool fielded, bool isSurname, bool isGiven, bool skipRanking,
                   bool ignoreLookup) const override;
    bool associate(const char* begin, const char* end, Results* results, bool fielded, bool isSurname, bool isGiven,
                   bool skipRanking, bool ignoreLookup) const override;
    bool associate(Results* results, const char* surname, const char* givenName, bool skipRanking,
                   bool ignoreLookup) const override;
    int decide(const char* surname, const char* givenName) const override;
    bool associate(Results* results, const char* text, int commaPos, bool skipRanking,
                   bool ignoreLookup) const override;

    const data::ModelView& model() const { return *model_; }

private:
    const data::ModelView* model_;
};

}  // namespace classifier
}  // namespace onomix

#endif
