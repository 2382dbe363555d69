#ifndef ONOMIX_TRANSLITERATION_TRANSLITERATORMODULE_H
#define ONOMIX_TRANSLITERATION_TRANSLITERATORMODULE_H

#include <string>

#include <unicode/translit.h>

#include "runtime/export.h"

namespace onomix {
namespace xlit {

// One unit that can be installed into ICU's transliterator registry: a main
// transliterator registered under getName() (or an alias of another id),
// optional sub-transliterators, and the character sets that automatic script
// detection uses. NameTransliterator::installModule does the installing.
class ONOMIX_API TransliteratorModule {
public:
    // A new transliterator owned by the caller.
    virtual icu::Transliterator* createMainTransliterator(const std::string& id) const = 0;
    // The id this module is an alias of.
    virtual std::string getLongID() const { return std::string(); }
    virtual void installSubTransliterators() const {}
    virtual bool isAlias() const { return false; }
    virtual std::string getName() const = 0;
    // ICU Unicode-set patterns.
    virtual std::string getCharactersHandled() const = 0;
    virtual std::string getCharactersTolerated() const = 0;
    virtual bool allowsAutoDetect() const = 0;
    virtual ~TransliteratorModule() {}
};

}  // namespace xlit
}  // namespace onomix

#endif
