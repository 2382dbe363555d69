// The date comparison on any date texts: a score of -1 (malformed) or one of
// the rule scores, the same for the narrow and the wide form of a text, and
// a score other than -1 exactly when both texts are eight digits. Rule
// scores are first changed as a configuration could change them. Through
// the service, a text holding a NUL is refused (never read up to the NUL);
// any other text scores as the comparison scores it.

#include <string>

#include "fuzz_support.h"
#include "runtime/Configuration.h"
#include "runtime/pxexcept.h"
#include "service/DateCompare.h"
#include "service/scoring.h"

using onomix::datecompare::DateCompare;
using onomix::datecompare::RuleType;

namespace {

bool eightDigits(const std::string& text) {
    if (text.size() != 8) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

bool ascii(const std::string& text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) > 127) return false;
    return true;
}

std::wstring widen(const std::string& text) {
    std::wstring wide;
    for (char c : text) wide += static_cast<wchar_t>(static_cast<unsigned char>(c));
    return wide;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Reader in(data, size);
    DateCompare dates;
    // Up to three rule scores changed (configurations give 1 to 100).
    for (int n = in.byte() % 4; n > 0; --n) {
        const int rule = in.byte() % onomix::Configuration::RULE_COUNT;
        const int score = in.byte() % 102 - 1;
        const int before = dates.ruleScore(static_cast<RuleType>(rule), score);
        FUZZ_CHECK(before >= 0 && before <= 100);
    }
    // The comparison reads a text up to its NUL; the service refuses one.
    const std::string wholeA = in.text(16);
    const std::string wholeB = in.rest().substr(0, 16);
    const std::string a = wholeA.c_str();
    const std::string b = wholeB.c_str();

    const int score = dates.compare(a, b);
    FUZZ_CHECK(score >= -1 && score <= 100);
    FUZZ_CHECK((score != -1) == (eightDigits(a) && eightDigits(b)));
    const int wide = dates.compare(widen(a), widen(b));
    if (ascii(a) && ascii(b)) {
        FUZZ_CHECK(wide == score);
    } else {
        FUZZ_CHECK(wide == -1);
    }

    const int days = dates.difference(a, b);
    FUZZ_CHECK(days >= -1);
    if (ascii(a) && ascii(b)) FUZZ_CHECK(dates.difference(widen(a), widen(b)) == days);
    FUZZ_CHECK(dates.difference(b, a) == days);

    static onomix::Scoring* service = new onomix::Scoring(onomix::Configuration());
    static const DateCompare initial;
    const bool nul = wholeA.size() != a.size() || wholeB.size() != b.size();
    int viaService = -2;
    try {
        service->dateCompare(widen(wholeA), widen(wholeB), viaService);
        FUZZ_CHECK(!nul);
        FUZZ_CHECK(viaService == initial.compare(widen(a), widen(b)));
    } catch (const onomix::PxException& e) {
        FUZZ_CHECK_ERROR(nul && e.message() == "invalid character in name: U+0000", e);
        FUZZ_CHECK(viaService == -2);
    }
    return 0;
}
