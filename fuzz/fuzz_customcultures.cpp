// Custom-culture files (overrides and country rules of the culture decision):
// any file builds the service's shared engines or is refused naming the file:
// PxException 31 with the malformed entry's line, or 41 for a file the
// reader cannot read whole. Once built, the decision knows
// the standard cultures and every culture it gives lies in the known set.

#include <memory>
#include <string>

#include "fuzz_support.h"
#include "runtime/pxexcept.h"
#include "runtime/ustring.h"
#include "runtime/zylculture.h"
#include "service/isshared.h"
#include "service_support.h"

using namespace onomix;

namespace {

bool inSet(Culture c, int64_t set) { return c >= 0 && c <= 60 && ((set >> c) & 1) != 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz::MemFile file("customcultures");
    Configuration cfg;
    cfg.maxThreads = 0;
    cfg.customCultures.push_back(toWstring(file.write(data, size)));
    std::unique_ptr<ISShared> shared;
    try {
        shared.reset(new ISShared(cfg));
    } catch (const PxException& e) {
        const std::string named = ustring(cfg.customCultures[0]) + ": line ";
        FUZZ_CHECK_ERROR((e.code() == PX_INVALID_PARAMETER || e.code() == PX_CUSTOM_CULTURE_FILE) &&
                             e.message().compare(0, named.size(), named) == 0,
                         e);
        return 0;
    }
    const int64_t defined = shared->definedCultures();
    FUZZ_CHECK((defined & STANDARD) == STANDARD && CultureSet::isValid(defined));

    static const char* const names[][2] = {{"NGUYEN", "VAN AN"},     {"KIM", "MIN JUN"}, {"LEE", "JOHN"},
                                           {"HUBER", "MOHAMMED"},    {"SMITH", ""},      {"", "MUHAMMAD"},
                                           {"GRUBER", "FRANZ JOSEF"}};
    for (const auto& name : names) {
        NCData result;
        shared->classify(name[0], name[1], result);
        FUZZ_CHECK(inSet(result.surnameCulture, defined) && inSet(result.givenNameCulture, defined) &&
                   inSet(result.nameCulture, defined));
        for (int64_t set :
             {int64_t(result.surnameCultureSet), int64_t(result.givenNameCultureSet), int64_t(result.nameCultureSet)})
            FUZZ_CHECK((set & ~defined) == 0);
    }
    return 0;
}
