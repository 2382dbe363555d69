#ifndef ONOMIX_ENGINE_TERMS_H
#define ONOMIX_ENGINE_TERMS_H

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/BufString.h"
#include "engine/EngineErrors.h"
#include "engine/TermList.h"
#include "engine/qsMisc.h"
#include "runtime/export.h"

namespace onomix {
namespace questor {

// Term weights per name field type and culture. A term added for a member
// culture of a group is also stored under the group culture (not the other
// way round). Lookups are exact on field type and culture.
class ONOMIX_API Terms {
public:
    struct TermKey {
        NameFieldType fieldType;
        Culture culture;
        bool operator<(const TermKey& o) const {
            return fieldType != o.fieldType ? fieldType < o.fieldType : culture < o.culture;
        }
    };

    Terms() : error_(NoTableError) {}
    // The lists' table points into the lists: a copy files its own.
    Terms(const Terms& other);
    Terms& operator=(const Terms& other);

    // Name category whose characters a term of the field type keeps.
    static NameCategory categoryOf(NameFieldType fieldType) { return fieldType == 3 ? 2 : 1; }

    // Cleans and stores. False with error 65 ("," and the culture) when the
    // text cleans to nothing, 12 for a weight outside 0-1; throws QLMH015E
    // for a culture outside 0-20 and 41-60.
    bool add(const std::string& text, NameFieldType fieldType, Culture culture, double weight);
    // Deletes the cleaned text from (field type, culture) only; throws
    // QLMH015E for an invalid culture.
    void remove(const std::string& text, NameFieldType fieldType, Culture culture);
    // Texts are looked up as given (callers pass cleaned tokens).
    bool weight(const BufString& text, NameFieldType fieldType, Culture culture, double& weight) const;
    bool weight(const std::string& text, NameFieldType fieldType, Culture culture, double& weight) const;
    bool isTerm(const std::string& text, NameFieldType fieldType, Culture culture) const;
    bool isTerm(const BufString& text, NameFieldType fieldType, Culture culture) const;

    // Reads the "[terms]" section ("term,weight,c1:c2:..." lines; weight 0
    // deletes) into lists of the field type. Throws at the first bad line.
    // The cultures of one line share one table until one of them changes
    // alone. Into terms that hold nothing yet, a file whose bytes another
    // Terms of the process read for the same field type (and still holds)
    // is not read again: its tables are shared.
    void load(const std::string& path, NameFieldType fieldType);
    void dump(std::ostream& out) const;
    bool validateEntry(const std::string& cleanedText, NameFieldType fieldType, Culture culture, double weight);
    void addGroup(const std::string& cleanedText, NameFieldType fieldType, Culture culture, double weight);

    int errorCode() const { return error_.code; }
    const std::string& errorMessage() const { return errorMessage_; }
    std::string errorText() const;

    // The list of a field type and culture (null when none was loaded), for
    // callers that look up many texts in one list.
    const TermList* list(NameFieldType fieldType, Culture culture) const;

    // Counts the changes to the lists, so that a caller keeping what it read
    // from them knows when to read again.
    std::uint64_t changes() const { return changes_; }

private:
    void loadFile(const std::string& path, NameFieldType fieldType);
    // The group culture (18, 19 or 20) a culture of 0-20 belongs to; -1 for
    // none.
    static Culture groupOf(Culture culture);
    // Adds one cleaned, validated term to the cultures and their groups,
    // once for each table they share.
    void addToAll(const std::string& cleanedText, NameFieldType fieldType, const std::vector<Culture>& cultures,
                  double weight);
    // Removes one cleaned term from the lists of the cultures that exist.
    void removeFromAll(const std::string& cleanedText, NameFieldType fieldType, const std::vector<Culture>& cultures);
    // Applies one change to the lists, once per table they read: a table
    // only they hold changes in place; one others hold too is copied once
    // for them.
    static void changeTogether(const std::vector<TermList*>& lists,
                               const std::function<void(TermList::Table&)>& change);

    // The list of a key, made where there is none and filed in the table;
    // file() files one list, refile() them all.
    TermList& listFor(const TermKey& key);
    void file(const TermKey& key, const TermList* list);
    void refile();

    std::map<TermKey, TermList> lists_;
    // The lists by field type and culture, so that a lookup, made for every
    // field a name is packed in, does not walk the map; a list of a key
    // outside the table is found in the map. A map's elements never move.
    static constexpr int TABLE_FIELDS = 4, TABLE_CULTURES = 64;
    std::array<const TermList*, TABLE_FIELDS * TABLE_CULTURES> table_{};
    std::shared_ptr<const Terms> origin_;  // the terms a shared load copied, kept for the next one
    std::uint64_t changes_ = 0;
    std::string errorMessage_;
    MessageId error_;
};

}  // namespace questor
}  // namespace onomix

#endif
