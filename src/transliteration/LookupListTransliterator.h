#ifndef ONOMIX_TRANSLITERATION_LOOKUPLISTTRANSLITERATOR_H
#define ONOMIX_TRANSLITERATION_LOOKUPLISTTRANSLITERATOR_H

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <unicode/translit.h>

#include "runtime/export.h"
#include "transliteration/RuleRunner.h"

namespace onomix {
namespace xlit {

// Replaces whole words, or runs of whole words separated by white space,
// found in a table of single-byte keys; the longest run from the current word
// wins. A word no key matches goes to the fallback transliterator.
class ONOMIX_API LookupListTransliterator : public icu::Transliterator, public LockFreeParts {
public:
    // The fallback is created by id (QLMT044E when ICU has none); a repeated
    // key keeps its last value.
    LookupListTransliterator(const std::string& id, const std::vector<std::pair<std::string, std::string>>& entries,
                             const std::string& fallbackId);
    // Pairs key, value, key, value, ... ending at the first null or empty key.
    LookupListTransliterator(const std::string& id, const char** pairs, const std::string& fallbackId);
    LookupListTransliterator(const LookupListTransliterator& other);
    ~LookupListTransliterator() override;

    LookupListTransliterator* clone() const override;

    UClassID getDynamicClassID() const override;
    static UClassID getStaticClassID();

    void rebuildLockFree() override;

    const std::map<std::string, std::string>& getLookupTable() const { return lookupTable; }
    const icu::Transliterator* getFallback() const { return fallback.get(); }

protected:
    void handleTransliterate(icu::Replaceable& text, UTransPosition& pos, UBool incremental) const override;

private:
    LookupListTransliterator& operator=(const LookupListTransliterator&) = delete;
    void transliterateRange(icu::Replaceable& text, UTransPosition& pos) const;

    std::map<std::string, std::string> lookupTable;
    // Owned from the moment it is created, so a constructor that fails while
    // it fills the table frees it.
    std::unique_ptr<icu::Transliterator> fallback;
};

}  // namespace xlit
}  // namespace onomix

#endif
