// Comparison-parameter defaults files (a service's and a datalist's own):
// any file is read, or refused only with PxException 35 naming the file (a
// bad key or value, QLMI040E or QLMI012E, or a file the reader cannot read
// whole).
// Whatever is accepted leaves every default record valid (factors and
// thresholds in [0, 1]) and filed under its own culture and field. Each
// input starts from the compiled-in values: nothing is kept between inputs.

#include <string>

#include "engine/CompParms.h"
#include "engine/DefaultParmsTable.h"
#include "fuzz_support.h"
#include "runtime/pxexcept.h"
#include "runtime/zylculture.h"
#include "service/CompParmsEx.h"
#include "service/EmbeddedDatalist.h"

using namespace onomix;
using onomix::questor::CompParms;

namespace {

void checkRecord(CompParms parms, Culture culture, NameFieldType field) {
    FUZZ_CHECK(parms.culture == culture && parms.fieldType == field);
    if (!parms.validate()) {
        fprintf(stderr, "invalid record of culture %d, field %d: %s\n", culture, field, parms.message.c_str());
        FUZZ_CHECK(false);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz::MemFile file("compparms");
    const std::string& path = file.write(data, size);

    // A datalist's own defaults.
    EmbeddedDatalist datalist(0, false);
    try {
        datalist.loadDefaultCompParms(path);
    } catch (const PxException& e) {
        FUZZ_CHECK(e.code() == PX_COMP_PARMS_FILE);
    }
    static const NameFieldType rowField[EmbeddedDatalist::ROWS] = {2, 1, 3};
    for (int row = 0; row < EmbeddedDatalist::ROWS; ++row)
        for (Culture c = 0; c <= 60; ++c)
            if (const CompParms* parms = datalist.defaultParms(row, c)) {
                FUZZ_CHECK(info::Culture::isValid(c));
                checkRecord(*parms, c, rowField[row]);
            }

    // A service's defaults.
    questor::DefaultParmsTable defaults;
    try {
        compparms::loadOverrides(path, nullptr, defaults);
    } catch (const PxException& e) {
        FUZZ_CHECK_ERROR(e.code() == PX_COMP_PARMS_FILE && e.message().compare(0, path.size(), path) == 0, e);
    }
    for (Culture c = 0; c <= 60; ++c)
        if (info::Culture::isValid(c))
            for (NameFieldType f = 1; f <= 3; ++f) checkRecord(defaults.record(c, f), c, f);
    return 0;
}
