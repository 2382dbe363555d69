// Preprocessed-name blobs handed back by callers: any bytes are either
// refused with QLMH080E before anything is read from them or compared like
// the blob of a name; a blob that passes the check always attaches.

#include <sstream>
#include <string>

#include "engine/EngineErrors.h"
#include "engine/PreprocessedName.h"
#include "engine/Questor.h"
#include "fuzz_support.h"
#include "runtime/pxexcept.h"

using namespace onomix::questor;

namespace {

// Built on first use and never deleted, so every input shares one engine with a single taq pair
// and one variant.
Questor& engine() {
    static Questor* e = [] {
        Questor* q = new Questor();
        q->addTaq("DR", 0, 3, 'E');
        q->addTaq("JR", 0, 6, 'L');
        q->addVariant("JOHN", "JON", 1, 0, 0.9);
        return q;
    }();
    return *e;
}

const PreprocessedName& reference(int which) {
    // Both reference blobs are built once with that engine. The person carries native-script
    // forms, so it goes through the script path too.
    static const PreprocessedName person = [] {
        Name n;
        n.category = 1;
        n.gn = "DR JOHN";
        n.sn = "SMITH JR";
        n.gnCulture = n.snCulture = 1;
        n.origGn = "\xE7\xBA\xA6\xE7\xBF\xB0";
        n.origSn = "\xE5\x8F\xB2\xE5\xAF\x86\xE6\x96\xAF";
        n.scriptType = 1;
        return engine().createPreprocessedName(n);
    }();
    static const PreprocessedName org = [] {
        Name n;
        n.category = 2;
        n.gn = "ACME TRADING CO";
        return engine().createPreprocessedName(n);
    }();
    // Any nonzero argument selects the organisation.
    return which ? org : person;
}

// A comparison that returns must not have been expected to be refused, and its whole-name score
// must lie between 0 and 1. A thrown onomix::Exception must be one of the two refusal codes,
// whether or not a refusal was expected.
void compareOrRefuse(const PreprocessedName& q, const PreprocessedName& d, bool expectRefusal) {
    try {
        const ScoreInfo s = engine().compare(q, d, nullptr, nullptr);
        FUZZ_CHECK(!expectRefusal);
        FUZZ_CHECK(!(s.nmScore < 0.0) && !(s.nmScore > 1.0));
    } catch (const onomix::Exception& e) {
        FUZZ_CHECK(e.is(PackedRecordRefused) || e.is(CultureRefused));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // The first byte splits the rest into two blobs.
    const size_t split = 1 + (size - 1) * data[0] / 256;
    const PreprocessedName q(data + 1, data + split);
    const PreprocessedName d(data + split, data + size);

    // check returns an empty result for a blob it accepts.
    const bool qGood = PreprocessedName::check(q.data(), q.size()).empty();
    const bool dGood = PreprocessedName::check(d.data(), d.size()).empty();
    // Only blobs that pass check are attached. Printing runs over every part found, and the output
    // is thrown away.
    if (qGood) {
        PackedName p, r;
        PackedOrigName o;
        bool hasReg = false, hasOrig = false;
        PreprocessedName::attach(q, p, r, hasReg, o, hasOrig);
        std::ostringstream sink;
        p.print(sink);
        if (hasReg) r.print(sink);
        if (hasOrig) o.print(sink);
    }
    // The low bit of the first byte picks the reference, which is compared in both argument
    // orders.
    compareOrRefuse(q, reference(data[0] & 1), !qGood);
    compareOrRefuse(reference(data[0] & 1), q, !qGood);
    // Refusal is expected when either blob fails check.
    compareOrRefuse(q, d, !qGood || !dGood);
    return 0;
}
