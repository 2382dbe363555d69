#ifndef ONOMIX_TOOLS_CLASSIFIERTRAINER_H
#define ONOMIX_TOOLS_CLASSIFIERTRAINER_H

// Trains the culture classifier's model from the name corpus and writes it as
// the C++ source of the compiled-in tables. Training is deterministic: the
// same rows give the same tables, byte for byte, on every platform.
//
// The dictionary holds every token the classifier's pipelines cut from the
// corpus texts (ABDEL-FATTAH gives ABDEL and FATTAH), with the presence codes
// of the cultures and fields it stands in. The co-occurrence model counts,
// for every pair of grams of a token and every culture row and field, the
// distinct tokens that hold the pair, weighted:
// - a token counts three times in its own field and once in its culture's
//   other field (a culture's given names and surnames share its letters, and
//   the thinner field borrows from the fuller one);
// - every culture row and field is weighted by the number of distinct tokens
//   of the fullest one over its own, so that each weighs about as much in
//   total: a culture with few names is neither out-voted by the large ones
//   nor lifted by the scorer's division by its small totals.

#include <cstdint>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "culture/ClassifierModel.h"

namespace onomix {
namespace classifier {
namespace trainer {

struct CorpusRow {
    std::string text;
    NameFieldType field;  // 1 given name, 2 surname
    Culture culture;      // 1 to 17
    std::uint64_t count;
};

// Reads a names.csv file (header "text,field,culture,country,count"). A
// missing file or a malformed row throws std::runtime_error naming the file
// and the line.
std::vector<CorpusRow> readCorpus(const std::string& path);

// A corpus that would break one of the format's bounds.
class TrainingError : public std::runtime_error {
public:
    explicit TrainingError(const std::string& what) : std::runtime_error("classifier model: " + what) {}
};

// Bounds of the table format. Tests lower them to reach the failures with a
// small corpus; training with lower bounds still writes a valid model.
struct Limits {
    int maxNodes = 0xffff;                 // dictionary node numbers are 16 bits
    int sharedLists = data::SHARED_LISTS;  // count lists that may be shared
    int maxInlineOffset = data::MAX_INLINE_OFFSET;
    std::uint32_t countLimit = data::COUNT_LIMIT;
    // The scorer forms count x (count + largest count) in signed 32 bits.
    std::uint32_t scoredCountLimit = 32767;
};

class Model {
public:
    Model() = default;
    Model(Model&&) = default;
    Model& operator=(Model&&) = default;
    Model(const Model&) = delete;
    Model& operator=(const Model&) = delete;

    // The tables, valid while this model lives (moves keep them valid).
    const data::ModelView& view() const { return view_; }

    std::vector<data::CultureInfo> CI;
    std::vector<std::uint16_t> VT;
    std::vector<std::uint64_t> VP;
    std::vector<std::uint16_t> VN;
    std::vector<std::uint8_t> VF;
    std::vector<std::vector<std::uint16_t>> arrays;  // distinct pair arrays S1, S2, ...
    std::vector<std::int32_t> arrayOf;               // ST_SIZE entries: index into arrays, -1 none
    std::vector<std::uint64_t> SP;
    std::vector<std::uint16_t> SC;

    std::size_t tokens = 0;  // dictionary entries
    std::size_t pairs = 0;   // gram pairs with a count list

private:
    friend Model train(const std::vector<CorpusRow>&, const Limits&);
    void bind();

    std::vector<const std::uint16_t*> st_;
    data::ModelView view_{};
};

// Trains a model from the rows. Throws TrainingError when a bound would
// break, a culture has no surname or no given-name pair, or a row holds a
// culture outside 1 to 17 or a field other than 1 and 2.
Model train(const std::vector<CorpusRow>& rows, const Limits& limits = Limits());

// Packs presence-code sets of 2 to 8 codes (each sorted) into VF and returns
// the dictionary value of each. A set whose own value range is full goes
// padded with code 0 into the next longer range that has room; throws
// TrainingError when no range has.
std::vector<int> packCodeSets(const std::vector<std::vector<std::uint8_t>>& sets, std::vector<std::uint8_t>& vf);

// Writes the model as a C++ source defining the compiled-in tables of
// ClassifierModel.h.
void writeSource(const Model& model, std::ostream& out);

}  // namespace trainer
}  // namespace classifier
}  // namespace onomix

#endif
