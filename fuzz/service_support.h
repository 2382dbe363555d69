#ifndef ONOMIX_FUZZ_SERVICE_SUPPORT_H
#define ONOMIX_FUZZ_SERVICE_SUPPORT_H

// The scoring service's shared engines as the harnesses of the service's
// readers build them: the sample's name filter and two of its
// transliteration modules (Cyrillic and Han), read from the source tree.

#include <string>

#include "runtime/Configuration.h"
#include "runtime/ustring.h"

namespace fuzz {

inline onomix::Configuration sampleEngines() {
    onomix::Configuration cfg;
    const std::string sample = ONOMIX_SOURCE_DIR "/data/sample/";
    cfg.sievraRules = onomix::toWstring(sample + "filter_words.rules:" + sample + "filter_main.rules");
    cfg.transliterationModules.push_back(onomix::toWstring(sample + "translit/cyrillic.rules"));
    cfg.transliterationModules.push_back(onomix::toWstring(sample + "translit/han.rules"));
    cfg.maxThreads = 0;
    return cfg;
}

}  // namespace fuzz

#endif
