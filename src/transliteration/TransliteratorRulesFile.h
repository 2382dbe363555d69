#ifndef ONOMIX_TRANSLITERATION_TRANSLITERATORRULESFILE_H
#define ONOMIX_TRANSLITERATION_TRANSLITERATORRULESFILE_H

#include <istream>
#include <string>
#include <utility>
#include <vector>

#include "runtime/export.h"

namespace onomix {
namespace xlit {

// A transliteration rules file read into memory: the header (module name,
// transliterator id, auto-detect flag and character sets) and the sections
// (rules, lookup lists, aliases) in file order. The file may be plain or
// scrambled. Registers nothing.
//
// Errors are QLMT031E-QLMT043E with the line number as detail (-1 for 31 and
// 43); the first one ends construction.
class ONOMIX_API TransliteratorRulesFile {
public:
    TransliteratorRulesFile(const std::string& path, bool moduleNameRequired);
    ~TransliteratorRulesFile();

    const std::string& getModuleName() const { return moduleName; }
    const std::string& getTransliteratorId() const { return transliteratorId; }
    const std::vector<std::string>& getSectionTexts() const { return sectionTexts; }
    const std::vector<std::string>& getSectionNames() const { return sectionNames; }
    // As written in the file (any letter case).
    const std::vector<std::string>& getSectionTypes() const { return sectionTypes; }
    // For each section, the file line of each line of its text.
    const std::vector<std::vector<int>>& getSectionLines() const { return sectionLines; }
    const std::string& getCharsHandled() const { return charsHandled; }
    const std::string& getCharsTolerated() const { return charsTolerated; }
    bool getAutoDetect() const { return autoDetect; }
    int getLineNumber() const { return lineNumber; }

    // Next prepared line: comment cut, trimmed, converted by ustring::uhex.
    // At the end of the stream (or on a failed one) the line is empty and
    // nothing is counted.
    void readLine(std::istream& in, std::string& line);
    void readFileHeader(std::istream& in);
    // Reads one block of non-blank lines of the body.
    void readRules(std::istream& in);

    // Splits a lookup-list text into (key, value) entries in text order; the
    // "$$Fallback" line sets the fallback id (default "Null"). With fuzzy set,
    // Arabic keys in Buckwalter notation also yield their alif variants.
    static void parseLookupListDescription(const std::string& text, bool fuzzy,
                                           std::vector<std::pair<std::string, std::string>>& entries,
                                           std::string& fallback);

    // Case-insensitive test of a section type against one of the four names.
    static bool isType(const std::string& type, const char* name);

private:
    TransliteratorRulesFile(const TransliteratorRulesFile&) = delete;
    TransliteratorRulesFile& operator=(const TransliteratorRulesFile&) = delete;

    [[noreturn]] void fail(int code) const;

    std::string moduleName;
    std::string transliteratorId;
    std::vector<std::string> sectionTexts;
    std::vector<std::string> sectionNames;
    std::vector<std::string> sectionTypes;
    std::vector<std::vector<int>> sectionLines;
    std::string charsHandled;
    std::string charsTolerated;
    bool autoDetect;
    int lineNumber;
};

// Cuts the comment (from the first '#') and trims C-locale white space at both
// ends.
ONOMIX_API void trimString(std::string& line);

}  // namespace xlit
}  // namespace onomix

#endif
