#ifndef ONOMIX_TRANSLITERATION_FILEBASEDTRANSLITERATORMODULE_H
#define ONOMIX_TRANSLITERATION_FILEBASEDTRANSLITERATORMODULE_H

#include <string>

#include "runtime/export.h"
#include "transliteration/TransliteratorModule.h"
#include "transliteration/TransliteratorRulesFile.h"

namespace onomix {
namespace xlit {

// A module described by a transliteration rules file. The last section is the
// main transliterator; earlier sections are registered as sub-transliterators
// under their section names so that the main rules can call them by id.
class ONOMIX_API FileBasedTransliteratorModule : public TransliteratorModule {
public:
    // Reads the file; its errors (QLMT031E-QLMT042E) pass through.
    explicit FileBasedTransliteratorModule(const std::string& path);
    ~FileBasedTransliteratorModule() override;

    icu::Transliterator* createMainTransliterator(const std::string& id) const override;
    // The alias target as written (each line followed by LF); a logic error
    // when the last section is no alias.
    std::string getLongID() const override;
    void installSubTransliterators() const override;
    bool isAlias() const override;
    std::string getName() const override;
    std::string getCharactersHandled() const override;
    std::string getCharactersTolerated() const override;
    bool allowsAutoDetect() const override;

    const TransliteratorRulesFile& getRulesFile() const { return rulesFile; }

private:
    FileBasedTransliteratorModule(const FileBasedTransliteratorModule&) = delete;
    FileBasedTransliteratorModule& operator=(const FileBasedTransliteratorModule&) = delete;

    // Rules of section `i` compiled (and rebuilt without ICU's lock); a
    // failure to compile them names the file and the line.
    icu::Transliterator* compileSection(size_t i, const std::string& id) const;

    std::string path;
    TransliteratorRulesFile rulesFile;
};

}  // namespace xlit
}  // namespace onomix

#endif
