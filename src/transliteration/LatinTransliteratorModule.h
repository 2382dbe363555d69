#ifndef ONOMIX_TRANSLITERATION_LATINTRANSLITERATORMODULE_H
#define ONOMIX_TRANSLITERATION_LATINTRANSLITERATORMODULE_H

#include <string>

#include "runtime/export.h"
#include "transliteration/TransliteratorModule.h"

namespace onomix {
namespace xlit {

// Rules of the built-in module: Latin-script text to upper-case ASCII with
// tidied separators.
extern ONOMIX_API const char* const LATIN_VRX;

// The built-in module "Latin-VRX". It takes part in automatic detection and is
// always the first module tried.
class ONOMIX_API LatinTransliteratorModule : public TransliteratorModule {
public:
    // Always registers as "Latin-VRX"; the argument is not used.
    icu::Transliterator* createMainTransliterator(const std::string& id) const override;
    std::string getName() const override;
    std::string getCharactersHandled() const override;
    std::string getCharactersTolerated() const override;
    bool allowsAutoDetect() const override;
};

}  // namespace xlit
}  // namespace onomix

#endif
