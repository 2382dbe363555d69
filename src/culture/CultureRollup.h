#ifndef ONOMIX_CULTURE_CULTUREROLLUP_H
#define ONOMIX_CULTURE_CULTUREROLLUP_H

// The cultures found for the phrases of a name, gathered phrase by phrase:
// one rollup per phrase, one per field (its phrases' rollups joined) and one
// for the whole name (the two fields joined). The culture decision reduces a
// rollup to one culture or a list of cultures at the end.
//
// Cultures are numbers 0 to 60; the groups are fixed:
// SouthwestAsian 18 = Arabic 2, Farsi 12, Pakistani 13, Afghani 16;
// European 19 = Anglo 1, Hispanic 4, French 7, German 8;
// Han 20 = Chinese 3, Korean 5, Vietnamese 17.

#include <iosfwd>

#include "runtime/export.h"
#include "runtime/zylculture.h"

namespace onomix {
namespace cc {

const int ROLLUP_CULTURES = 61;

// A plain value, copied freely.
struct ONOMIX_API CultureRollup {
    int sharedCults[ROLLUP_CULTURES];  // 0 or 1: the cultures every joined phrase agrees on
    int unionCults[ROLLUP_CULTURES];   // votes per culture over the joined phrases
    int sharedweight;                  // entries set in sharedCults
    int unionweight;                   // distinct voted cultures (Ambiguous only when alone)
    int sigIndex;                      // the culture with the most votes
    int posPhraseCount;                // phrases counted
    int euroCnt;                       // counted phrases that voted a European culture
    int hanCnt;                        // ... a Han culture
    int swaCnt;                        // ... a SouthwestAsian culture

    CultureRollup();

    // One vote; Ambiguous (0) is voted but never shared. A number outside 0
    // to 60 is ignored.
    void addCulture(Culture culture);
    // The members of group 18, 19 or 20, one addCulture each; anything else
    // adds nothing.
    void addGroup(Culture group);
    // One vote and a shared entry for every culture of the set, Ambiguous
    // included.
    void addCultures(CultureSet cultures);
    // Merges the rollup of another phrase (or field): shared cultures are
    // those both hold, votes add up.
    void joinWith(const CultureRollup& other);
    // Counts one phrase and the groups its votes touch.
    void denotePhraseInfo();
    // When nothing is shared: only Ambiguous voted makes Ambiguous shared,
    // otherwise every voted culture becomes shared.
    void chooseAlternate();
    // Replaces each group entry of an array of 61 by its members.
    static void maximizeGroups(int* cultures);

private:
    // The culture with the most votes, walking down from 60; ties keep the
    // index already held.
    int largestVote(int start) const;
};

// The whole-name rollup of two fields: the union is built from the fields'
// shared cultures (each entry 1 or 2); the group counters stay 0.
ONOMIX_API void join(const CultureRollup& a, const CultureRollup& b, CultureRollup& out);

ONOMIX_API std::ostream& operator<<(std::ostream& out, const CultureRollup& rollup);

}  // namespace cc
}  // namespace onomix

#endif
