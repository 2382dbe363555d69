// Reference files (titles, affixes and qualifiers with their variants and
// factors, name variants, term weights), plain or scrambled: any file loads
// what its good lines hold or stops at the first bad one with a coded
// engine error, and the engine then scores names with whatever it loaded.

#include "engine/Questor.h"
#include "fuzz_support.h"
#include "runtime/pxexcept.h"

using namespace onomix::questor;

namespace {

Name person(const char* gn, const char* sn) {
    Name n;
    n.category = 1;
    n.gn = gn;
    n.sn = sn;
    n.gnCulture = n.snCulture = 0;
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz::MemFile file("reffile");
    if (size == 0) return 0;
    const NameFieldType field = static_cast<NameFieldType>(1 + data[0] % 3);
    const std::string& path = file.write(data + 1, size - 1);
    Questor engine;
    try {
        engine.loadTaqs(path);
    } catch (const onomix::Exception& e) {
        FUZZ_CHECK(e.module() == 'H');
    }
    try {
        engine.loadVariants(path, field);
    } catch (const onomix::Exception& e) {
        FUZZ_CHECK(e.module() == 'H');
    }
    try {
        engine.loadTerms(path, field);
    } catch (const onomix::Exception& e) {
        FUZZ_CHECK(e.module() == 'H');
    }
    const ScoreInfo s =
        engine.nameScore(person("DR JOHN A", "SMITH JR"), person("JON", "SMYTHE III"), nullptr, nullptr);
    FUZZ_CHECK(s.nmScore >= 0.0 && s.nmScore <= 1.0);
    Name org;
    org.category = 2;
    org.gn = "ACME TRADING CO LTD";
    Name org2 = org;
    org2.gn = "ACME TRADE COMPANY";
    const ScoreInfo o = engine.nameScore(org, org2, nullptr, nullptr);
    FUZZ_CHECK(o.nmScore >= 0.0 && o.nmScore <= 1.0);
    return 0;
}
