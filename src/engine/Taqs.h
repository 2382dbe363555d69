#ifndef ONOMIX_ENGINE_TAQS_H
#define ONOMIX_ENGINE_TAQS_H

#include <array>
#include <cstdint>
#include <map>
#include <ostream>
#include <string>

#include "engine/BufString.h"
#include "engine/EngineErrors.h"
#include "engine/TaqList.h"
#include "engine/qsMisc.h"
#include "runtime/export.h"

namespace onomix {
namespace questor {

// The TAQ dictionary: titles, affixes and qualifiers per name category and
// culture. An entry added for a member culture of a group (SouthwestAsian,
// European, Han) is also found under the group culture, and one added for a
// group culture under each of its members.
class ONOMIX_API Taqs {
public:
    struct TaqKey {
        NameCategory category;
        Culture culture;
        bool operator<(const TaqKey& o) const {
            return category != o.category ? category < o.category : culture < o.culture;
        }
    };

    Taqs() : error_(NoTableError) {}
    // The lists' table points into the lists: a copy files its own.
    Taqs(const Taqs& other);
    Taqs& operator=(const Taqs& other);

    // Name category of a TAQ type: 1 for 3-6, 2 for 7 and 9-12, else 0.
    static NameCategory categoryOf(TokenType type);

    // Cleans the text for the type's category and stores it. False with
    // error 21 (message "," and the culture) when it cleans to nothing;
    // throws QLMH015E for a culture outside 0-20 and 41-60.
    bool add(const std::string& text, Culture culture, TokenType type, TokenPosition position);
    // Deletes the cleaned text from the list (category, culture) only.
    void remove(const std::string& text, Culture culture, NameCategory category);
    // Lookups of cleaned texts; false when the list does not exist.
    bool isTaq(const BufString& text, NameCategory category, Culture culture, TokenPosition& position,
               TokenType& type) const;
    bool isTaq(const std::string& text, NameCategory category, Culture culture, TokenPosition& position,
               TokenType& type) const;
    bool isTaqAnyPos(const BufString& text, NameCategory category, Culture culture, TokenPosition& position,
                     TokenType& type) const;
    bool isTaqAnyPos(const std::string& text, NameCategory category, Culture culture, TokenPosition& position,
                     TokenType& type) const;

    // Reads the "[taqs]" section ("text,type,position,cultures" lines; type 0
    // deletes). Throws at the first bad line; earlier lines stay.
    void load(const std::string& path);

    // Entries over all lists, group copies counted.
    size_t numTaqs() const;
    void dump(std::ostream& out) const;
    bool validateEntry(const std::string& cleanedText, Culture culture, TokenType type, TokenPosition position);

    int errorCode() const { return error_.code; }
    const std::string& errorMessage() const { return errorMessage_; }
    // The last error as a component-H message text.
    std::string errorText() const;

    // The list of a category and culture (null when none was loaded), for
    // callers that look up many texts in one list.
    const TaqList* list(NameCategory category, Culture culture) const;

    // Counts the changes to the lists, so that a caller keeping what it read
    // from them knows when to read again.
    std::uint64_t changes() const { return changes_; }

private:
    void addOne(const std::string& cleanedText, Culture culture, TokenType type, TokenPosition position);

    // Files a list of lists_ in the table; refile() files them all.
    void file(const TaqKey& key, const TaqList* list);
    void refile();

    std::map<TaqKey, TaqList> lists_;
    // The lists by category and culture, so that a lookup, made for every
    // field a name is packed in, does not walk the map; a list of a key
    // outside the table is found in the map. A map's elements never move.
    static constexpr int TABLE_CATEGORIES = 4, TABLE_CULTURES = 64;
    std::array<const TaqList*, TABLE_CATEGORIES * TABLE_CULTURES> table_{};
    std::uint64_t changes_ = 0;
    std::string errorMessage_;
    MessageId error_;
};

}  // namespace questor
}  // namespace onomix

#endif
