#ifndef ONOMIX_ENGINE_ORIGVARIANTS_H
#define ONOMIX_ENGINE_ORIGVARIANTS_H

#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/qsMisc.h"
#include "runtime/export.h"

namespace onomix {
namespace questor {

// Variant groups of characters in their native script (such as traditional
// and simplified forms), each with a score and the cultures it holds for.
// Words are keyed in their escaped form (ustring::uhex), and score() takes
// escaped words.
class ONOMIX_API OrigVariants {
public:
    struct VariantInfo {
        double groupScore;
        CultureBits cultureSet;
    };

    // Score of a match found only in another character order.
    static const double DefaultOOPSFactor;
    // Score of two different characters that share no group.
    static const double DefaultNonVariantScore;

    OrigVariants() : groupCount_(0) {}

    // Reads a native-script variant file, plain or scrambled: lines of
    // "score,word1:word2:...,c1:c2"; a culture "A" is culture 0. Throws
    // QLMH002E, 012E, 064E or 015E; groups of earlier lines stay.
    void load(const std::string& path);
    // One group of the words (as written) for the cultures.
    void add(const std::vector<std::string>& words, const std::vector<Culture>& cultures, double score);
    // 1.0 for equal words; else the score of the newest group holding both
    // for the culture; else 0.0.
    double score(const std::string& a, const std::string& b, Culture culture) const;

    int groupCount() const { return groupCount_; }
    const VariantInfo& group(int number) const { return groupInfos_.at(static_cast<size_t>(number)); }

private:
    int groupCount_;
    std::vector<VariantInfo> groupInfos_;
    std::map<std::string, std::set<int>> groupsByWord_;
};

}  // namespace questor
}  // namespace onomix

#endif
