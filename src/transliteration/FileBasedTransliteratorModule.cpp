/*
 * Builds the transliterators of a module from a rules file read once at construction. The last
 * section becomes the main transliterator and each earlier section is registered with ICU under
 * its section name, as an alias, a lookup list or compiled rules, so that main rules naming it by
 * id can find it when they compile. Rule text goes through compileSection, which turns a
 * rule-syntax error (module 'T', code 44) into a file error that names the file's line.
 */
#include "transliteration/FileBasedTransliteratorModule.h"

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <vector>

#include "runtime/pxexcept.h"

#include "transliteration/LatinFastPath.h"
#include "transliteration/RuleRunner.h"
#include "transliteration/TranslitUtils.h"

namespace onomix {
namespace xlit {

namespace {

bool isFuzzy(const std::string& type) { return TransliteratorRulesFile::isType(type, "Fuzzy-Buckwalter-Lookup"); }

// A fuzzy lookup type counts as a lookup too; both build from the lookup list and differ only in
// the fuzzy flag.
bool isLookup(const std::string& type) { return TransliteratorRulesFile::isType(type, "Lookup") || isFuzzy(type); }

// Registers a transliterator the caller just created, in its form without
// ICU's lock (every later use is a copy of it); ICU owns it afterwards.
void registerCreated(icu::Transliterator* t) {
    // A null from the creator is treated as an allocation failure, which checkStatus raises.
    if (t == nullptr) TranslitUtils::checkStatus(U_MEMORY_ALLOCATION_ERROR);
    // Held here so that a throw before registerInstance frees it; the original is deleted on
    // return and only the lock-free copy is registered.
    std::unique_ptr<icu::Transliterator> created(t);
    icu::Transliterator* made = lockFree(*created);
    registeringId(made->getID());
    icu::Transliterator::registerInstance(made);
}

}  // namespace

FileBasedTransliteratorModule::FileBasedTransliteratorModule(const std::string& path)
    : path(path), rulesFile(path, false) {}

icu::Transliterator* FileBasedTransliteratorModule::compileSection(size_t i, const std::string& id) const {
    const std::string& text = rulesFile.getSectionTexts()[i];
    int32_t offset = -1;
    try {
        return TranslitUtils::createLockFreeFromRules(id, text, &offset);
    } catch (const Exception& e) {
        // Any other error passes through unchanged; only a rule-syntax failure is mapped to a file
        // line.
        if (e.module() != 'T' || e.code() != 44) throw;
        // The text is one unit per byte and one line of the file per line.
        const std::vector<int>& lines = rulesFile.getSectionLines()[i];
        size_t line = 0;
        // The offset is clamped: negative gives 0, past the end gives the text's size.
        const size_t end = offset < 0 ? 0 : std::min(static_cast<size_t>(offset), text.size());
        for (size_t k = 0; k < end; ++k)
            if (text[k] == '\n') ++line;
        // The line index is clamped to the last known line, and an empty line table gives 0.
        throw FileError(e, path, lines.empty() ? 0 : lines[std::min(line, lines.size() - 1)]);
    }
}

FileBasedTransliteratorModule::~FileBasedTransliteratorModule() = default;

icu::Transliterator* FileBasedTransliteratorModule::createMainTransliterator(const std::string& id) const {
    // The last section is the main one; the file needs at least one section.
    const std::string& type = rulesFile.getSectionTypes().back();
    const std::string& text = rulesFile.getSectionTexts().back();
    if (TransliteratorRulesFile::isType(type, "Alias")) return TranslitUtils::createTransliteratorFromID(text);
    if (isLookup(type)) return TranslitUtils::createTransliteratorFromLookupList(id, text, isFuzzy(type));
    // Rules that close with the built-in module's step take its table there.
    try {
        // Null when the rules do not end with the built-in step; those fall through to
        // compileSection.
        if (icu::Transliterator* t = LatinTailTransliterator::create(id, text)) return t;
    } catch (const Exception& e) {
        // Compiled again below, to name the line.
        if (e.module() != 'T' || e.code() != 44) throw;
    }
    return compileSection(rulesFile.getSectionTexts().size() - 1, id);
}

std::string FileBasedTransliteratorModule::getLongID() const {
    if (!isAlias()) throw std::logic_error("getLongID() called on rule set that isn't an alias");
    return rulesFile.getSectionTexts().back();
}

void FileBasedTransliteratorModule::installSubTransliterators() const {
    const std::vector<std::string>& names = rulesFile.getSectionNames();
    const std::vector<std::string>& types = rulesFile.getSectionTypes();
    const std::vector<std::string>& texts = rulesFile.getSectionTexts();
    // Stops one short of the last section, which createMainTransliterator builds; written as i + 1
    // so an empty list does not underflow.
    for (size_t i = 0; i + 1 < names.size(); ++i) {
        if (TransliteratorRulesFile::isType(types[i], "Alias")) {
            TranslitUtils::registerTransliteratorAlias(names[i], texts[i]);
        } else if (isLookup(types[i])) {
            registerCreated(TranslitUtils::createTransliteratorFromLookupList(names[i], texts[i], isFuzzy(types[i])));
        } else {
            registerCreated(compileSection(i, names[i]));
        }
    }
}

bool FileBasedTransliteratorModule::isAlias() const {
    return TransliteratorRulesFile::isType(rulesFile.getSectionTypes().back(), "Alias");
}

std::string FileBasedTransliteratorModule::getName() const { return rulesFile.getTransliteratorId(); }

std::string FileBasedTransliteratorModule::getCharactersHandled() const { return rulesFile.getCharsHandled(); }

std::string FileBasedTransliteratorModule::getCharactersTolerated() const { return rulesFile.getCharsTolerated(); }

bool FileBasedTransliteratorModule::allowsAutoDetect() const { return rulesFile.getAutoDetect(); }

}  // namespace xlit
}  // namespace onomix
