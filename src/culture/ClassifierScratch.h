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

// What the model says of a token's scored letters, for both fields alike: a
// field only picks among these.
struct TokenScores {
    std::uint8_t surnameFound[CULTURE_ROWS];
    std::uint8_t givenFound[CULTURE_ROWS];
    double surnameScore[CULTURE_ROWS];
    double givenScore[CULTURE_ROWS];
};

// The scores of the tokens scored since it was last cleared, by their scored
// letters. A text scored in both fields, or the words of a parse scored again
// by the culture decision, are looked up in the model once. Its room is
// bounded: once full, further tokens are scored without being kept.
class TokenMemo {
public:
    // The room of a memo unless it is given another: the words of a few
    // names.
    static constexpr std::size_t DEFAULT_ROOM = 128;

    // The scores of these letters, or null.
    const TokenScores* find(const std::string& letters) const;
    void add(const std::string& letters, const TokenScores& scores);
    // Forgets every entry; keeps the room they took.
    void clear();
    std::size_t size() const { return used_; }
    std::size_t room() const { return room_; }
    // Makes room for this many entries (0: the default room); a memo whose
    // room changes is emptied, and the memory of a larger room goes when a
    // smaller one is set.
    void setRoom(std::size_t entries);

private:
    struct Entry {
        std::string letters;
        TokenScores scores;
    };
    // An entry's place in the hash table: current while its generation is
    // the memo's.
    struct Slot {
        std::uint32_t generation;
        std::uint32_t entry;
    };
    std::size_t slotOf(const std::string& letters) const;

    std::vector<Entry> entries_;
    std::vector<Slot> slots_;  // twice the room, a power of two; made at the first entry
    std::uint32_t generation_ = 1;
    std::size_t used_ = 0;
    std::size_t room_ = DEFAULT_ROOM;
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
    // The model must outlive the scratch. With `remember`, the scores of
    // each token go to `memo` and a token already there is not scored again:
    // the same record and scores, its grams not built.
    explicit Scratch(const ModelView& model, bool remember = false);

    // Scores text[begin, end), a token of at least 2 letters "A" to "Z", and
    // appends its record. Only the first MAX_SCORED_LETTERS letters are
    // scored and looked up; the record spans the whole token. A count list
    // naming a presence code of PL or above raises QLMC001E; the record
    // appended stays.
    void processToken(const char* text, int begin, int end, NameFieldType field);

    const ModelView& model() const { return *model_; }

    std::vector<TokenRecord> tokenRecords;
    TokenMemo memo;

private:
    void buildGrams();
    void lookupToken();
    void scorePairs();
    void addPair(const std::uint16_t* list);

    const ModelView* model_;
    bool remember_;
};

}  // namespace data
}  // namespace classifier
}  // namespace onomix

#endif
