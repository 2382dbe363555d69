/*
 * Accumulates culture votes for a phrase, a field or a whole name. Each vote raises a per-culture
 * count in unionCults and, for every culture but Ambiguous, marks it in sharedCults. Joining two
 * rollups keeps only the shared marks both hold and adds their votes, so sharing narrows while
 * votes grow. sigIndex is recomputed after each change as the most-voted culture. The three phrase
 * counters record which fixed groups each counted phrase touched.
 */
#include "culture/CultureRollup.h"

#include <ostream>

namespace onomix {
namespace cc {

namespace {

// Culture numbers used by addGroup, denotePhraseInfo and maximizeGroups to expand the fixed
// groups; they must agree with the group table in the header.
const int ANGLO = 1, ARABIC = 2, CHINESE = 3, HISPANIC = 4, KOREAN = 5, FRENCH = 7, GERMAN = 8, FARSI = 12,
          PAKISTANI = 13, AFGHANI = 16, VIETNAMESE = 17;
const int SOUTHWEST_ASIAN = 18, EUROPEAN = 19, HAN = 20;

}  // namespace

// An empty rollup reports sigIndex 60, the index the joins restart their walk from, until a vote
// lands.
CultureRollup::CultureRollup()
    : sharedCults{}, unionCults{}, sharedweight(0), unionweight(0), sigIndex(60), posPhraseCount(0), euroCnt(0),
      hanCnt(0), swaCnt(0) {}

// Only a strictly larger count replaces s, and the walk runs from 60 down. Ties therefore go to
// start if it holds the maximum, else to the highest-numbered culture: with 2 votes each for Anglo
// (1) and French (7), start 0 gives 7.
int CultureRollup::largestVote(int start) const {
    int s = start;
    for (int i = ROLLUP_CULTURES - 1; i >= 0; --i) {
        if (unionCults[i] > unionCults[s]) s = i;
    }
    return s;
}

void CultureRollup::addCulture(Culture culture) {
    // The arrays have 61 entries; a stray number must not write past them.
    if (culture < 0 || culture >= ROLLUP_CULTURES) return;
    // Ambiguous is counted in unionCults but never enters sharedCults; sharedweight grows only
    // when a culture is first shared.
    if (culture != 0 && sharedCults[culture] == 0) {
        sharedCults[culture] = 1;
        ++sharedweight;
    }
    // unionweight counts distinct cultures, so only a culture's first vote raises it.
    if (unionCults[culture] == 0) ++unionweight;
    ++unionCults[culture];
    sigIndex = largestVote(0);
}

void CultureRollup::addGroup(Culture group) {
    switch (group) {
    case SOUTHWEST_ASIAN:
        addCulture(AFGHANI);
        addCulture(ARABIC);
        addCulture(FARSI);
        addCulture(PAKISTANI);
        break;
    case EUROPEAN:
        addCulture(ANGLO);
        addCulture(FRENCH);
        addCulture(GERMAN);
        addCulture(HISPANIC);
        break;
    case HAN:
        addCulture(CHINESE);
        addCulture(KOREAN);
        addCulture(VIETNAMESE);
        break;
    default:
        break;
    }
}

void CultureRollup::addCultures(CultureSet cultures) {
    const std::int64_t bits = cultures.value();
    for (int i = 0; i < ROLLUP_CULTURES; ++i) {
        if (!((bits >> i) & 1)) continue;
        if (unionCults[i] == 0) ++unionweight;
        ++unionCults[i];
        ++sharedweight;
        sharedCults[i] = 1;
    }
    sigIndex = largestVote(0);
}

void CultureRollup::joinWith(const CultureRollup& other) {
    // An empty rollup takes the other whole, counters included; intersecting with nothing would
    // clear every shared culture.
    if (unionweight == 0) {
        *this = other;
        return;
    }
    posPhraseCount += other.posPhraseCount;
    euroCnt += other.euroCnt;
    swaCnt += other.swaCnt;
    hanCnt += other.hanCnt;
    unionweight = 0;
    sharedweight = 0;
    sigIndex = 60;
    for (int i = ROLLUP_CULTURES - 1; i >= 0; --i) {
        if (sharedCults[i] && other.sharedCults[i]) {
            sharedCults[i] = 1;
            ++sharedweight;
        } else {
            sharedCults[i] = 0;
        }
        if (unionCults[i] || other.unionCults[i]) {
            // The walk reaches Ambiguous last, so it adds to unionweight only when no other
            // culture was voted: votes for 0 and 4 give 1, and votes for 0 alone also give 1.
            if (i != 0 || unionweight == 0) ++unionweight;
            unionCults[i] += other.unionCults[i];
        }
        if (unionCults[i] > unionCults[sigIndex]) sigIndex = i;
    }
}

void CultureRollup::denotePhraseInfo() {
    ++posPhraseCount;
    // Tested on the union votes so far, so each group counter grows by at most one per call.
    if (unionCults[CHINESE] > 0 || unionCults[KOREAN] > 0 || unionCults[VIETNAMESE] > 0) ++hanCnt;
    if (unionCults[ANGLO] > 0 || unionCults[FRENCH] > 0 || unionCults[GERMAN] > 0 || unionCults[HISPANIC] > 0) {
        ++euroCnt;
    }
    if (unionCults[AFGHANI] > 0 || unionCults[ARABIC] > 0 || unionCults[FARSI] > 0 || unionCults[PAKISTANI] > 0) {
        ++swaCnt;
    }
}

void CultureRollup::chooseAlternate() {
    // Only Ambiguous was voted and it holds the top vote: it becomes the single shared culture,
    // which addCulture never makes it.
    if (unionweight == 1 && unionCults[0] > 0 && sigIndex == 0) {
        sharedweight = 1;
        sharedCults[0] = 1;
    } else if (sharedweight == 0 && unionweight != 0) {
        // Every culture with a vote except Ambiguous becomes shared.
        sharedweight = unionweight;
        for (int i = 1; i < ROLLUP_CULTURES; ++i) sharedCults[i] = unionCults[i] != 0 ? 1 : 0;
    }
}

void CultureRollup::maximizeGroups(int* a) {
    // Each group entry is cleared and its members set to 1; members already set stay 1.
    if (a[EUROPEAN]) {
        a[EUROPEAN] = 0;
        a[ANGLO] = a[FRENCH] = a[GERMAN] = a[HISPANIC] = 1;
    }
    if (a[HAN]) {
        a[HAN] = 0;
        a[CHINESE] = a[KOREAN] = a[VIETNAMESE] = 1;
    }
    if (a[SOUTHWEST_ASIAN]) {
        a[SOUTHWEST_ASIAN] = 0;
        a[AFGHANI] = a[ARABIC] = a[FARSI] = a[PAKISTANI] = 1;
    }
}

void join(const CultureRollup& a, const CultureRollup& b, CultureRollup& result) {
    // Built apart and assigned at the end: the result may be one of the
    // inputs, and a used rollup must not leak its counts into it.
    CultureRollup out;
    out.sigIndex = 60;
    out.posPhraseCount = a.posPhraseCount + b.posPhraseCount;
    // Example: a shares Anglo and French, b shares Anglo. out then shares Anglo only, unionCults
    // holds Anglo 2 and French 1, unionweight is 2 and sigIndex is Anglo.
    for (int i = ROLLUP_CULTURES - 1; i >= 0; --i) {
        if (a.sharedCults[i] && b.sharedCults[i]) {
            out.sharedCults[i] = 1;
            ++out.sharedweight;
        }
        if (a.sharedCults[i] || b.sharedCults[i]) {
            ++out.unionweight;
            out.unionCults[i] = a.sharedCults[i] + b.sharedCults[i];
        }
        if (out.unionCults[i] > out.unionCults[out.sigIndex]) out.sigIndex = i;
    }
    result = out;
}

// Multi-line dump of every field, for diagnostics.
std::ostream& operator<<(std::ostream& out, const CultureRollup& r) {
    out << "\nsigIndex: " << r.sigIndex << "\nhanCnt:   " << r.hanCnt << "\nswaCnt:   " << r.swaCnt
        << "\neuroCnt:  " << r.euroCnt << "\nsharedweight: " << r.sharedweight << "\nunionweight:  " << r.unionweight
        << "\nposPhraseCount: " << r.posPhraseCount << "\nsharedCults:    ";
    for (int v : r.sharedCults) out << v << ", ";
    out << "\nunionCults: ";
    for (int v : r.unionCults) out << v << ", ";
    return out;
}

}  // namespace cc
}  // namespace onomix
