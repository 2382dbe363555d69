#ifndef ONOMIX_ENGINE_PARSER_H
#define ONOMIX_ENGINE_PARSER_H

#include <cstddef>
#include <string>

#include "engine/NameInfo.h"
#include "engine/PackedName.h"
#include "engine/qsMisc.h"
#include "runtime/export.h"

namespace onomix {
namespace questor {

class QuestorImpl;
class Taqs;
class Terms;
class TransliteratorIfc;
class Variants;

// Cuts a text longer than `maximum` bytes to its first `maximum` bytes (in
// the middle of a word if need be) and drops the blanks then left at its end.
// Returns the text.
ONOMIX_API std::string& clipToMax(std::string& text, size_t maximum);
// The same on a copy.
ONOMIX_API std::string clipToMax(const std::string& text, size_t maximum);

// The engine's name parser: turns the texts of one name into NameInfo
// records (cleaned, cut, tokenised, with titles, affixes and qualifiers,
// terms and variant phrases recognised) and packs them. It reads the tables
// and flags of its engine context and keeps no state of its own, so one
// parser per thread runs beside the others; it must not outlive the context.
class ONOMIX_API Parser {
public:
    // Longest field text kept, in bytes, and most tokens a field keeps.
    static constexpr size_t MaxFieldText = 120;
    static constexpr unsigned MaxTokens = 16;
    // Most words the full-name split reads.
    static constexpr unsigned MaxSplitWords = 32;
    // An organisation text is cut to this before its field parse.
    static constexpr size_t MaxOrganisationText = 240;

    explicit Parser(QuestorImpl& engine);

    // A name of either category. An organisation is packed from its gn text
    // with culture 0 and has no regularized form (hasReg false).
    void createPackedName(const Name& name, PackedName& packed, PackedName& regularized, bool& hasReg) const;
    // A personal name from its two texts. When a rule set applies to either
    // field (regularize flag on), the regularized form goes to `regularized`
    // and hasReg is true; otherwise `regularized` is left alone.
    // Without withRegularized, no regularized form is made (hasReg false):
    // for a caller that will not read it.
    void createPn(const std::string& gn, const std::string& sn, PackedName& packed, PackedName& regularized,
                  bool& hasReg, Culture gnCulture, Culture snCulture, bool withRegularized = true) const;
    // A personal name from one full-name text, split first ("SURNAME, GIVEN"
    // or "GIVEN ... SURNAME").
    void createPn(const std::string& fullName, PackedName& packed, PackedName& regularized, bool& hasReg,
                  Culture gnCulture, Culture snCulture) const;
    // An organisation name, packed in its regularized form whenever
    // organisation rules exist for the culture. `written` is the text as
    // its caller wrote it where `text` is another form of it (the service
    // hands the engine names folded to upper case); null where `text` is
    // the caller's own. A word written with small letters in a text written
    // in both cases is marked lowered (see TokenInfo::lowered).
    void createOn(const std::string& text, PackedName& packed, Culture culture,
                  const std::string* written = nullptr) const;
    // Whether a person's field of the type (1 given name, 2 surname) is
    // parsed, regularized and packed alike under the two cultures, whatever
    // its text, but for the culture its record holds: the same TAQs and
    // terms for the field, and the same spelling rules or none under both
    // (whatever the regularize flag). The packed forms of a name under the
    // one culture are then those under the other with that byte changed
    // (see reculturedForms).
    bool packsAlike(NameFieldType fieldType, Culture a, Culture b) const;
    // Only the split of a full-name text into cleaned given name and surname.
    void fieldPn(const std::string& fullName, std::string& gn, std::string& sn, Culture gnCulture,
                 Culture snCulture) const;
    // Cleans, tokenises, recognises phrases and ensures a stem; no length
    // cut, no placeholder check, no compressed span.
    void createTermList(const std::string& text, NameFieldType fieldType, Culture culture, NameFieldInfo& field) const;

    // The steps the operations above share.
    void parseField(NameFieldInfo& field) const;
    void tokenize(NameFieldInfo& field, unsigned maximum) const;
    void doTerms(NameFieldInfo& field) const;
    void doUnknown(NameFieldInfo& field) const;
    void doMissingStem(NameFieldInfo& field) const;
    void finishMissingStem(NameFieldInfo& field, unsigned index) const;
    void doCompressed(NameFieldInfo& field) const;
    void createFieldInfo(const std::string& text, NameFieldType fieldType, Culture culture, bool& applied,
                         NameFieldInfo& field, NameFieldInfo& regField, bool withRegularized = true) const;
    void createFullName(NameInfo& record, NameCategory category) const;
    void fieldize(const std::string& text, NameInfo& record) const;
    bool fieldizeComma(const std::string& text, NameInfo& record) const;
    void fieldizeNoComma(const std::string& text, NameInfo& record) const;

private:
    QuestorImpl& engine_;
    Variants& variants_;
    Taqs& taqs_;
    Variants& taqVariants_;
    Terms& terms_;
    TransliteratorIfc& regularizer_;
};

}  // namespace questor
}  // namespace onomix

#endif
