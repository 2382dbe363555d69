#ifndef ONOMIX_CULTURE_COA_H
#define ONOMIX_CULTURE_COA_H

// Countries of association: in which countries the phrases of a surname and
// a given name are found, and how strongly. Each field is cleaned, split into
// the longest phrases the name data know (from the left), and each phrase's
// per-country occurrence counts become per-country statistics.
//
// Callers pass Latin text in ASCII: the cleaning keeps the letters A to Z (in
// either case) and turns every other byte, those of multi-byte UTF-8
// characters included, into a word break, so MÜLLER would read as M LLER.
// The scoring service hands over transliterated text, which the Latin module
// has already folded to ASCII (MULLER).

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "runtime/export.h"
#include "runtime/zylculture.h"

namespace onomix {
namespace coa {

// Countries 0 to 254 carry statistics; 255 ("XX") never does.
const int COA_STAT_COUNT = 255;

// One country's statistics for one phrase.
struct ONOMIX_API RawCOAStat {
    int percent = 0;          // share of the country
    int coaCode = 0;          // country number
    int frequency = 0;        // frequency class 10, 30, 50, 70 or 90
    int rawCnt = 0;           // occurrences of the phrase in the field
    double significance = 0;  // weighted count

    // Higher percent first, then higher raw count, then lower country.
    bool operator<(const RawCOAStat& other) const {
        if (percent != other.percent) return percent > other.percent;
        if (rawCnt != other.rawCnt) return rawCnt > other.rawCnt;
        return coaCode < other.coaCode;
    }
};

// One country of a phrase as outside callers see it.
struct ONOMIX_API Element {
    const char* code;  // the country's two-letter code; points into the constant country table
    int frequency;     // frequency class of the phrase in that country
    int confidence;    // how well the name data cover the country's names of the field
    int percent;       // share of the country, 1 to 100

    Element(const char* code, int frequency, int confidence, int percent)
        : code(code), frequency(frequency), confidence(confidence), percent(percent) {}
};

struct ONOMIX_API Segment {
    NameFieldType field = 0;  // 1 given name, 2 surname
    std::string text;         // upper-case words separated by single blanks
    // Commonest country first; empty for a phrase the name data do not know.
    std::vector<Element> elements;
};

// A phrase with the raw counts of every country.
struct ONOMIX_API RawSegment {
    NameFieldType field = 0;
    std::string text;
    CultureSet overrides;                          // cultures of a user override of the phrase
    std::array<RawCOAStat, COA_STAT_COUNT> stats;  // entry i for country i; all zero without occurrences
    bool percentified = false;                     // counts replaced by shares
    // The entries that may hold anything, a bit each (bit i of word i / 64):
    // every other entry is all zero. A phrase names a few countries of the
    // 255, so readers that skip the rest cost little. Every bit is set in a
    // segment made here (its entries may be written freely); the
    // segmentation that lends its segment to a callback marks only what it
    // wrote, and whoever writes another entry of such a segment marks it.
    std::array<std::uint64_t, (COA_STAT_COUNT + 63) / 64> written;

    RawSegment() : stats() { written.fill(~std::uint64_t(0)); }
    RawSegment(NameFieldType field, const std::string& text) : field(field), text(text), stats() {
        written.fill(~std::uint64_t(0));
    }
    bool mayHold(int country) const { return (written[country >> 6] >> (country & 63)) & 1; }
    void markWritten(int country) { written[country >> 6] |= std::uint64_t(1) << (country & 63); }
    // f(country) for every country whose entry may hold anything, from
    // `from` on, in ascending order (the order of a scan over all of them).
    template <typename F>
    void eachWritten(int from, F f) const {
        for (int word = from >> 6; word < static_cast<int>(written.size()); ++word) {
            std::uint64_t bits = written[word];
            if (word == from >> 6) bits &= ~std::uint64_t(0) << (from & 63);
            for (; bits != 0; bits &= bits - 1) {
                const int country = word * 64 + __builtin_ctzll(bits);
                if (country >= COA_STAT_COUNT) return;
                f(country);
            }
        }
    }
};

class COAImpl;

class ONOMIX_API COA {
public:
    // Throws as the name-data reader does when the name data are missing or
    // damaged (QLMN056E, QLMS057E).
    COA();
    ~COA();
    COA(const COA&) = delete;
    COA& operator=(const COA&) = delete;

    // Fills the segments of both fields (each vector cleared first): the
    // surname's with field 2, the given name's with field 1, each segment's
    // countries cut to maxElements (negative: all). True when at least one
    // phrase of either field was found.
    bool getCountryData(const std::string& surname, const std::string& givenName, std::vector<Segment>& surnameSegments,
                        std::vector<Segment>& givenNameSegments, int maxElements) const;
    // Both null: false, vectors untouched; one null reads as empty.
    bool getCountryData(const char* surname, const char* givenName, std::vector<Segment>& surnameSegments,
                        std::vector<Segment>& givenNameSegments, int maxElements) const;

    static std::string version();

private:
    std::unique_ptr<COAImpl> impl_;
};

}  // namespace coa
}  // namespace onomix

#endif
