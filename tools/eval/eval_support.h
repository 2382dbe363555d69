// What the check programs of tools/eval share: reading the labelled CSV
// sets, the fixed hash that splits a set into a tuning part and a part kept
// out of it, scoring pairs through the public Scoring class as a caller
// would, precision, recall and F1 over scored pairs, and reading flags.
#ifndef ONOMIX_TOOLS_EVAL_EVAL_SUPPORT_H
#define ONOMIX_TOOLS_EVAL_EVAL_SUPPORT_H

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "runtime/fnv1a.h"
#include "service/scoring.h"

namespace onomix {
namespace eval {

using Row = std::map<std::string, std::string>;

// The fields of a CSV record; a field in double quotes may hold commas and
// line breaks; two double quotes inside it stand for one.
std::vector<std::string> splitCsv(const std::string& line);

// The rows of a CSV file with a header, as maps from column to value. Lines
// starting with "#" are comments; a row of another width fails the read.
std::vector<Row> readTable(const std::string& path);

// The part of a check set kept out of tuning: the rows whose key (a pair's
// first entry id, so that every pair of one listed entry stays on one side; a
// text where a set has no ids) hashes, after KEPT_OUT_SALT, to remainder 0 of
// 3. The checks print the kept-out part's totals only, never a row of it: its
// misses, tables and examples come from the tuning part.
//
// The salt is new in December 2026. The part that the unsalted hash kept out
// had been looked at while tuning, so its figures were tuning figures; a new
// salt draws a new part that no one has seen. Change it again (and say so in
// the README) whenever the kept-out part has been looked at.
extern const char* const KEPT_OUT_SALT;
bool keptOut(const std::string& key);

std::string narrow(const std::wstring& w);
std::wstring wide(const std::string& s);

// Upper-case ASCII letters only: fields compared without blanks, hyphens and
// case.
std::string letters(const std::string& s);

// A scored, labelled pair.
struct Scored {
    double score;  // 0-100; negative when the pair failed with an error
    bool match;
};

struct Figures {
    int positives = 0, negatives = 0, errors = 0;
    int truePositives = 0, falsePositives = 0;
    double precision() const;
    double recall() const;
    double f1() const;
    // Share of the negatives at or above the threshold.
    double falseHitShare() const;
};

// The figures at a threshold: a pair is called a match when its score is at
// or above it; a pair that failed is never a match.
Figures figuresAt(const std::vector<Scored>& pairs, double threshold);

// The threshold (a whole score 0-100) with the best F1, and that F1.
std::pair<int, double> bestF1(const std::vector<Scored>& pairs);

// The command-line flags of a check: each flag names where its value goes
// (a word, a whole number, a number) or a switch it sets. parse() reads
// argv[1..] and is false at the first word that is no flag or lacks its
// value.
class Flags {
public:
    Flags& text(const char* flag, std::string& value);
    Flags& number(const char* flag, int& value);
    Flags& number(const char* flag, double& value);
    Flags& toggle(const char* flag, bool& value);
    bool parse(int argc, char** argv) const;

private:
    struct Flag {
        std::string name;
        std::string* text = nullptr;
        int* whole = nullptr;
        double* real = nullptr;
        bool* toggle = nullptr;
    };
    Flag& add(const char* flag);
    std::vector<Flag> flags_;
};

// createName of a text as the sets' schema says: Person as a person, anything
// else as an organisation.
Name createBySchema(Scoring& scoring, const std::string& schema, const std::string& text);

}  // namespace eval
}  // namespace onomix

#endif
