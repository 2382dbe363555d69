#ifndef ONOMIX_TESTS_SUPPORT_REFERENCE_DATA_H
#define ONOMIX_TESTS_SUPPORT_REFERENCE_DATA_H

// Loading a folder of reference files, named as in data/sample, into an
// engine.

#include <string>

#include "engine/Questor.h"

namespace refdata {

// TAQs, the variant groups of the three field types and the organisation
// terms. The native-script variants are left to the caller: their file name
// differs between folders.
inline void load(onomix::questor::Questor& engine, const std::string& dir) {
    engine.loadTaqs(dir + "/taqs.txt");
    engine.loadVariants(dir + "/given_names.txt", 1);
    engine.loadVariants(dir + "/surnames.txt", 2);
    engine.loadVariants(dir + "/organisations.txt", 3);
    engine.loadTerms(dir + "/organisation_terms.txt", 3);
}

}  // namespace refdata

#endif
