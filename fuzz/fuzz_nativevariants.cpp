// Native-script variant files: any file loads its good lines or stops at the
// first bad one with a coded engine error, and Chinese-script names then
// compare by their original characters with whatever was loaded.

#include <string>

#include "engine/Questor.h"
#include "fuzz_support.h"
#include "runtime/pxexcept.h"

using namespace onomix::questor;

namespace {

Name chinese(const std::string& origGn, const std::string& origSn) {
    Name n;
    n.category = 1;
    n.gn = "WEI";
    n.sn = "ZHANG";
    n.gnCulture = n.snCulture = 3;
    n.origGn = origGn;
    n.origSn = origSn;
    n.scriptType = 1;
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz::MemFile file("nativevariants");
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    Questor engine;
    try {
        engine.loadNativeVariants(file.write(bytes), 1);
    } catch (const onomix::Exception& e) {
        FUZZ_CHECK(e.module() == 'H');
    }
    // Originals taken from the file itself, so that loaded groups take part.
    const size_t cut = size / 2;
    const Name a = chinese(bytes.substr(0, cut / 2), bytes.substr(cut / 2, cut - cut / 2));
    const Name b = chinese(bytes.substr(cut, (size - cut) / 2), bytes.substr(cut + (size - cut) / 2));
    const ScoreInfo named = engine.nameScore(a, b, nullptr, nullptr);
    FUZZ_CHECK(named.nmScore >= 0.0 && named.nmScore <= 1.0);
    const ScoreInfo blobs =
        engine.compare(engine.createPreprocessedName(a), engine.createPreprocessedName(b), nullptr, nullptr);
    FUZZ_CHECK(blobs.nmScore == named.nmScore);
    return 0;
}
