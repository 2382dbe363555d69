// Lookup lists: any section text is parsed into entries or refused with
// QLMT043E, and the lookup-list transliterator built from what parses
// replaces whole words in any text without running past it.

#include <string>
#include <utility>
#include <vector>

#include <unicode/unistr.h>

#include "fuzz_support.h"
#include "runtime/pxexcept.h"
#include "transliteration/LookupListTransliterator.h"
#include "transliteration/TranslitUtils.h"
#include "transliteration/TransliteratorRulesFile.h"

using namespace onomix::xlit;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Reader in(data, size);
    const uint8_t mode = in.byte();
    const std::string name = in.text();
    const std::string section = in.rest();

    std::vector<std::pair<std::string, std::string>> entries;
    std::string fallback;
    try {
        TransliteratorRulesFile::parseLookupListDescription(section, mode & 1, entries, fallback);
    } catch (const onomix::Exception& e) {
        FUZZ_CHECK(e.module() == 'T' && e.code() == 43);
        return 0;
    }
    for (const auto& e : entries) FUZZ_CHECK(!e.first.empty() && !e.second.empty());
    // The fallback is an id of the ICU registry; keep to harmless ones.
    static const char* const fallbacks[] = {"Null", "Any-Upper", "Any-Lower", "Latin-ASCII"};
    LookupListTransliterator t("Fuzz-Lookup", entries, fallbacks[(mode >> 1) % 4]);
    TranslitUtils::clearPendingFailure();
    icu::UnicodeString text = icu::UnicodeString::fromUTF8(name);
    t.transliterate(text);
    TranslitUtils::rethrowPendingFailure();
    // Keys are single-byte text: the same section read as the name is fair game too.
    icu::UnicodeString again = TranslitUtils::stdStringToUString(section.substr(0, 200));
    t.transliterate(again);
    TranslitUtils::rethrowPendingFailure();
    return 0;
}
