/*
 * Loads native-script variant groups from a file and scores two words by the groups they share.
 * Each data line becomes one group, numbered in load order. Its words are stored under their
 * escaped form, each mapped to the group's index, and its cultures are folded into a 64-bit set.
 * score looks up both escaped words and returns the score of the latest-loaded group that holds
 * both and carries the asked culture's bit.
 */
#include "engine/OrigVariants.h"

#include <exception>
#include <memory>
#include <string>

#include "engine/EngineErrors.h"
#include "runtime/pxexcept.h"
#include "runtime/ustring.h"
#include "runtime/zylio.h"

namespace onomix {
namespace questor {

const double OrigVariants::DefaultOOPSFactor = 0.86;
const double OrigVariants::DefaultNonVariantScore = 0.0;

namespace {

// Bit of culture c mod 64, taken as a non-negative remainder.
CultureBits moduloBit(Culture c) {
    // In C++ the remainder of a negative culture is negative; adding 64 keeps the shift in 0..63
    // (-3 gives 61), and cultures 64 apart share one bit.
    int r = c % 64;
    if (r < 0) r += 64;
    return CultureBits(1) << r;
}

}  // namespace

void OrigVariants::add(const std::vector<std::string>& words, const std::vector<Culture>& cultures, double score) {
    int g = groupCount_;
    CultureBits set = 0;
    for (Culture c : cultures) set |= moduloBit(c);
    // Keys are escaped forms, so score must be given escaped words, as escapeCharacters makes
    // them.
    for (const std::string& w : words) groupsByWord_[ustring(w).uhex()].insert(g);
    groupInfos_.push_back(VariantInfo{score, set});
    ++groupCount_;
}

double OrigVariants::score(const std::string& a, const std::string& b, Culture culture) const {
    // Identical texts score 1 even where no group holds them.
    if (a == b) return 1.0;
    auto fa = groupsByWord_.find(a);
    auto fb = groupsByWord_.find(b);
    if (fa == groupsByWord_.end() || fb == groupsByWord_.end()) return DefaultNonVariantScore;
    const std::set<int>& ga = fa->second;
    const std::set<int>& gb = fb->second;
    CultureBits bit = moduloBit(culture);
    // Both sets are sorted, so walking them from the highest index down meets shared groups
    // latest-loaded first: a later line overrides an earlier one for the same pair and culture.
    auto ia = ga.rbegin(), ib = gb.rbegin();
    while (ia != ga.rend() && ib != gb.rend()) {
        if (*ia > *ib) {
            ++ia;
        } else if (*ib > *ia) {
            ++ib;
        } else {
            const VariantInfo& info = groupInfos_[static_cast<size_t>(*ia)];
            if (info.cultureSet & bit) return info.groupScore;
            ++ia;
            ++ib;
        }
    }
    return DefaultNonVariantScore;
}

void OrigVariants::load(const std::string& path) {
    // A path that opens but cannot be read (a directory) is reported like a
    // missing file rather than as a stray stream error or an empty table.
    std::unique_ptr<io::xistream> stream;
    try {
        stream.reset(new io::xistream(path.c_str()));
    } catch (const std::exception&) {
        throw Exception(FileUnreadable, path);
    }
    io::xistream& in = *stream;
    if (!in.good()) throw Exception(FileUnreadable, path);
    std::string line, cultureField, piece;
    std::vector<std::string> words;
    std::vector<Culture> cultures;
    long long lineNumber = 0;
    while (std::getline(in, line)) {
        // Blank and comment lines are counted too, so reported numbers match the file.
        ++lineNumber;
        // Files written with CRLF line ends read like LF files.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#' || line[0] == '\r') continue;

        try {
            const double s = parseVariantLine(line, words, cultureField);

            cultures.clear();
            size_t cpos = 0;
            while (getToken(cultureField, cpos, piece, ':')) {
                if (!isCulture(piece)) throw Exception(CultureRefused, line);
                // "A" reads as the number 0: culture 0 only.
                cultures.push_back(decimalValue(piece));
            }
            add(words, cultures, s);
        } catch (const Exception& e) {
            // Any Exception from parsing or culture checks is rethrown with the path and line
            // number.
            throw FileError(e, path, lineNumber);
        }
    }
    // getline also ends the loop at end of file; only a bad stream means a read failed.
    if (in.bad()) throw Exception(FileUnreadable, path);
}

}  // namespace questor
}  // namespace onomix
