// Transliteration rules files: any file is read into its header and
// sections or refused with a rules-file error (QLMT031E-043E); the lookup-list
// sections of a file that reads then parse or fail with QLMT043E, and what
// parses builds a lookup-list transliterator that runs over a name. Rule sections go to ICU's
// own rule compiler, which is ICU's to fuzz (and loses memory on some
// malformed rules), so they are only read here.

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <unicode/translit.h>
#include <unicode/unistr.h>

#include "fuzz_support.h"
#include "runtime/pxexcept.h"
#include "transliteration/LookupListTransliterator.h"
#include "transliteration/TranslitUtils.h"
#include "transliteration/TransliteratorRulesFile.h"

using onomix::xlit::LookupListTransliterator;
using onomix::xlit::TransliteratorRulesFile;
using onomix::xlit::TranslitUtils;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz::MemFile file("rulesfile");
    const std::string& path = file.write(data, size);
    std::unique_ptr<TransliteratorRulesFile> rules;
    try {
        rules.reset(new TransliteratorRulesFile(path, size % 2 == 1));
    } catch (const onomix::Exception& e) {
        FUZZ_CHECK(e.module() == 'T' && e.code() >= 31 && e.code() <= 43);
        return 0;
    }
    const std::vector<std::string>& names = rules->getSectionNames();
    const std::vector<std::string>& types = rules->getSectionTypes();
    const std::vector<std::string>& texts = rules->getSectionTexts();
    FUZZ_CHECK(!names.empty() && names.size() == types.size() && names.size() == texts.size());
    FUZZ_CHECK(names.back() == rules->getTransliteratorId());
    // Each line of a section's text has its line of the file, in order (an
    // escaped line end adds to the text's line ends, not to the file's).
    const std::vector<std::vector<int>>& lines = rules->getSectionLines();
    FUZZ_CHECK(lines.size() == names.size());
    int last = 0;
    for (size_t i = 0; i < names.size(); ++i) {
        FUZZ_CHECK(lines[i].size() <= static_cast<size_t>(std::count(texts[i].begin(), texts[i].end(), '\n')));
        FUZZ_CHECK(!lines[i].empty() || texts[i].empty());
        for (int line : lines[i]) {
            FUZZ_CHECK(line > last && line <= rules->getLineNumber());
            last = line;
        }
    }
    for (size_t i = 0; i < names.size(); ++i) {
        const bool fuzzy = TransliteratorRulesFile::isType(types[i], "Fuzzy-Buckwalter-Lookup");
        if (!fuzzy && !TransliteratorRulesFile::isType(types[i], "Lookup")) continue;
        std::vector<std::pair<std::string, std::string>> entries;
        std::string fallback;
        try {
            TransliteratorRulesFile::parseLookupListDescription(texts[i], fuzzy, entries, fallback);
        } catch (const onomix::Exception& e) {
            FUZZ_CHECK_ERROR(e.module() == 'T' && e.code() == 43, e);
            continue;
        }
        // The fallback id goes to ICU's id parser, which is ICU's to fuzz (and
        // loses memory on some malformed ids): a known id stands in for it.
        std::unique_ptr<icu::Transliterator> t(new LookupListTransliterator(names[i], entries, "Any-Upper"));
        FUZZ_CHECK(t != nullptr);
        TranslitUtils::clearPendingFailure();
        icu::UnicodeString name = icu::UnicodeString::fromUTF8("ABD ALLAH al-Jose \xD8\xB9\xD8\xA8\xD8\xAF");
        t->transliterate(name);
        TranslitUtils::clearPendingFailure();
    }
    return 0;
}
