#ifndef ONOMIX_TESTS_SUPPORT_DEFAULT_PARMS_H
#define ONOMIX_TESTS_SUPPORT_DEFAULT_PARMS_H

// Whether the process-wide default comparison parameters are still the
// compiled-in ones (cultures 21-40 repeat culture 20). A service applies its
// defaults file to them, so a pinned table holds only for a process in
// which nothing changed them before: ctest runs each case in a process of
// its own, and a case that finds them changed says so.

#include "engine/CompParms.h"

namespace testsupport {

inline bool sameParms(const onomix::questor::CompParms& a, const onomix::questor::CompParms& b) {
    return a.nameThreshold == b.nameThreshold && a.threshold == b.threshold && a.weight == b.weight &&
           a.scoreType == b.scoreType && a.leftBias == b.leftBias && a.noNameScore == b.noNameScore &&
           a.nameUnknownScore == b.nameUnknownScore && a.matchVariants == b.matchVariants &&
           a.matchInitials == b.matchInitials && a.initialOnTokenScore == b.initialOnTokenScore &&
           a.initialOnInitialScore == b.initialOnInitialScore && a.oopsFactor == b.oopsFactor &&
           a.anchorType == b.anchorType && a.anchorFactor == b.anchorFactor &&
           a.doCompressedScore == b.doCompressedScore && a.compressedScoreMax == b.compressedScoreMax &&
           a.compressedScoreFactor == b.compressedScoreFactor && a.scoreMode == b.scoreMode &&
           a.missingStemFactor == b.missingStemFactor && a.regularizeScoreMax == b.regularizeScoreMax &&
           a.crossFactor == b.crossFactor && a.alignedFactor == b.alignedFactor;
}

inline bool compiledInDefaults() {
    for (int culture = 0; culture <= 60; ++culture) {
        for (int type = 1; type <= 3; ++type) {
            onomix::questor::CompParms compiled;
            compiled.setHCDefaults(culture >= 21 && culture <= 40 ? 20 : culture, type);
            if (!sameParms(onomix::questor::CompParms::getDefaultParms(culture, type), compiled)) return false;
        }
    }
    return true;
}

}  // namespace testsupport

#endif
