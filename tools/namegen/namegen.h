#ifndef ONOMIX_TOOLS_NAMEGEN_H
#define ONOMIX_TOOLS_NAMEGEN_H

// Synthetic name lists from the culture-labelled corpus in data/names: persons
// of a chosen culture mix and organisations, written as list files of an
// embedded datalist (one record a line: id, category code, surname or
// organisation name, given name, surname culture, given-name culture).
// The same corpus, options and seed always give the same records, on every
// platform: the random numbers and their mapping to choices are our own.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace onomix {
namespace namegen {

const int FIRST_CULTURE = 1;
const int LAST_CULTURE = 17;

// xoshiro256** seeded through splitmix64.
class Random {
public:
    explicit Random(std::uint64_t seed);
    std::uint64_t next();
    // Uniform in [0, bound); bound must be above 0.
    std::uint64_t below(std::uint64_t bound);

private:
    std::uint64_t s_[4];
};

// Texts drawn in proportion to their counts.
class WeightedList {
public:
    void add(const std::string& text, std::uint64_t count);
    bool empty() const { return texts_.empty(); }
    std::size_t size() const { return texts_.size(); }
    const std::string& text(std::size_t i) const { return texts_[i]; }
    std::uint64_t total() const { return cumulative_.empty() ? 0 : cumulative_.back(); }
    const std::string& pick(Random& random) const;

private:
    std::vector<std::string> texts_;
    std::vector<std::uint64_t> cumulative_;
};

struct LegalForm {
    std::string text;
    bool prefix = false;  // stands before the name ("PT", "OOO"), else after it
};

struct CultureData {
    WeightedList given;
    WeightedList surname;
    std::vector<std::string> adjectives;
    std::vector<std::string> nouns;
    std::vector<LegalForm> legalForms;
};

class Corpus {
public:
    // Reads names.csv, org_words.csv and org_legal_forms.csv from dir. A
    // missing file or a malformed row throws std::runtime_error naming the
    // file and the line. The counts of a name in several countries add up.
    static Corpus load(const std::string& dir);

    const CultureData& culture(int number) const;
    CultureData& culture(int number);

private:
    CultureData cultures_[LAST_CULTURE + 1];
};

struct Options {
    std::uint64_t count = 1000;
    std::uint64_t seed = 1;
    // Culture numbers with relative weights; empty means every culture alike.
    std::vector<std::pair<int, unsigned>> mix;
    unsigned orgPercent = 10;  // share of organisation records, 0..100
};

// Reads a culture mix: "all", or culture:weight pairs joined by commas
// ("1:60,4:25,3:15"); a culture without ":weight" weighs 1. Throws
// std::invalid_argument on anything else, a culture outside 1..17, a weight
// of 0 or a culture named twice.
std::vector<std::pair<int, unsigned>> parseMix(const std::string& text);

class Generator {
public:
    // Throws std::invalid_argument when a culture of the mix has no given
    // names or no surnames in the corpus, or orgPercent is above 100.
    Generator(const Corpus& corpus, const Options& options);

    // The next record; ids count from 1.
    void next(std::vector<std::string>& fields);

private:
    int pickCulture();
    void person(int culture, std::vector<std::string>& fields);
    void organisation(int culture, std::vector<std::string>& fields);

    const Corpus& corpus_;
    Options options_;
    Random random_;
    std::vector<int> cultures_;
    std::vector<std::uint64_t> cumulative_;
    std::uint64_t produced_ = 0;
};

// Writes options.count records to path. Throws std::runtime_error when the
// file cannot be written, std::invalid_argument as the Generator does.
void writeList(const Corpus& corpus, const Options& options, const std::string& path);

}  // namespace namegen
}  // namespace onomix

#endif
