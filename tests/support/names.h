#ifndef ONOMIX_TESTS_SUPPORT_NAMES_H
#define ONOMIX_TESTS_SUPPORT_NAMES_H

// Names as callers hand them to the engine, for tests and benchmarks.

#include <string>

#include "engine/NameInfo.h"

namespace nametest {

using onomix::questor::Name;

// A person whose two fields share one culture.
inline Name person(const std::string& gn, const std::string& sn, int culture = 0) {
    Name n;
    n.category = 1;
    n.gn = gn;
    n.sn = sn;
    n.gnCulture = culture;
    n.snCulture = culture;
    return n;
}

inline Name organisation(const std::string& text) {
    Name n;
    n.category = 2;
    n.gn = text;
    return n;
}

// WEI ZHANG (culture 3) with its given name and surname in the script given
// (1 Chinese).
inline Name chinese(const std::string& origGn, const std::string& origSn, int scriptType = 1) {
    Name n = person("WEI", "ZHANG", 3);
    n.origGn = origGn;
    n.origSn = origSn;
    n.scriptType = scriptType;
    return n;
}

}  // namespace nametest

#endif
