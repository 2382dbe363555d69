/*
 * Gives the configuration records their starting values, where -1 or -1.0 marks a type, threshold,
 * count, factor or culture as not yet set.
 */
#include "runtime/Configuration.h"

namespace onomix {

Configuration::Datalist::Datalist()
    : type(-1), compressedBitSig(true), includeTAQs(true), onToPn(false), multiLine(false) {}

Configuration::Strategy::Strategy()
    : minScore(-1), maxReplies(-1), searchOpt(BOTHSET), includeTAQs(true), altScoreFactor(-1.0), snCulture(-1),
      gnCulture(-1), onCulture(-1) {}

Configuration::Configuration() : maxThreads(0), overrideFPU(true), defaultAltScoreFactor(-1.0) {}

}  // namespace onomix
