#ifndef ONOMIX_TRANSLITERATION_FILTERCHECKINGTRANSLITERATOR_H
#define ONOMIX_TRANSLITERATION_FILTERCHECKINGTRANSLITERATOR_H

#include <memory>
#include <string>

#include <unicode/translit.h>
#include <unicode/uniset.h>

#include "runtime/export.h"
#include "transliteration/NameTransliterator.h"
#include "transliteration/RuleRunner.h"

namespace onomix {
namespace xlit {

// Wraps the main transliterator of an auto-detect module and checks every
// character against the module's tolerated set before it runs: characters
// outside it are reported (QLMT049E), removed, or left untouched while the
// rest is transliterated, as the unknown-character action says.
class ONOMIX_API FilterCheckingTransliterator : public icu::Transliterator, public LockFreeParts {
public:
    // Takes ownership of wrapped; action "leave".
    FilterCheckingTransliterator(const std::string& id, icu::Transliterator* wrapped, const icu::UnicodeSet& tolerated);
    FilterCheckingTransliterator(icu::Transliterator* wrapped, const icu::UnicodeSet& tolerated);
    FilterCheckingTransliterator(const FilterCheckingTransliterator& other);
    ~FilterCheckingTransliterator() override;

    FilterCheckingTransliterator* clone() const override;
    void setUnknownCharAction(NameTransliterator::UnknownCharAction action) { unknownCharAction = action; }
    NameTransliterator::UnknownCharAction getUnknownCharAction() const { return unknownCharAction; }

    UClassID getDynamicClassID() const override;
    static UClassID getStaticClassID();

    void rebuildLockFree() override;

protected:
    void handleTransliterate(icu::Replaceable& text, UTransPosition& pos, UBool incremental) const override;

private:
    FilterCheckingTransliterator& operator=(const FilterCheckingTransliterator&) = delete;

    std::unique_ptr<icu::Transliterator> wrapped;
    icu::UnicodeSet tolerated;
    NameTransliterator::UnknownCharAction unknownCharAction;
};

}  // namespace xlit
}  // namespace onomix

#endif
