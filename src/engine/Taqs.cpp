/*
 * Stores TaqLists in a map keyed by name category and culture, mirrored in a 4 by 64 array of
 * pointers into that map so that most lookups index instead of searching. add cleans the text for
 * the category of its type and validates it. It then stores the text under its own culture and its
 * group culture, or, for a group culture, under every member culture. Each list change raises
 * changes_. Copying rebuilds the array, since pointers copied from the source would point into the
 * source's map. In load, a line with type 0 deletes instead of adding.
 */
#include "engine/Taqs.h"

#include <vector>

#include "engine/EngineErrors.h"
#include "engine/RefFile.h"
#include "runtime/pxexcept.h"

namespace onomix {
namespace questor {

NameCategory Taqs::categoryOf(TokenType type) {
    // Example: type 5 gives 1, type 10 gives 2, and type 8 or 13 gives 0.
    if (type >= 3 && type <= 6) return 1;
    if (type == 7 || (type >= 9 && type <= 12)) return 2;
    return 0;
}

bool Taqs::validateEntry(const std::string& cleanedText, Culture culture, TokenType, TokenPosition) {
    errorMessage_.clear();
    if (cleanedText.empty()) {
        error_ = TaqBlank;
        // For culture 5 the message is ",5".
        errorMessage_ = "," + std::to_string(culture);
        return false;
    }
    // The blank test comes first: a blank text with a refused culture returns false and does not
    // throw.
    if (!isValidCulture(culture)) throw Exception(CultureRefused, "", culture);
    return true;
}

Taqs::Taqs(const Taqs& other)
    : lists_(other.lists_), changes_(other.changes_), errorMessage_(other.errorMessage_), error_(other.error_) {
    refile();
}

Taqs& Taqs::operator=(const Taqs& other) {
    if (this == &other) return *this;
    lists_ = other.lists_;
    changes_ = other.changes_;
    errorMessage_ = other.errorMessage_;
    error_ = other.error_;
    refile();
    return *this;
}

void Taqs::file(const TaqKey& key, const TaqList* list) {
    if (key.category >= 0 && key.category < TABLE_CATEGORIES && key.culture >= 0 && key.culture < TABLE_CULTURES)
        table_[static_cast<size_t>(key.category * TABLE_CULTURES + key.culture)] = list;
}

void Taqs::refile() {
    // Cleared first so that no slot keeps a pointer for a key the new map lacks.
    table_.fill(nullptr);
    for (const auto& e : lists_) file(e.first, &e.second);
}

void Taqs::addOne(const std::string& cleanedText, Culture culture, TokenType type, TokenPosition position) {
    TaqKey key{categoryOf(type), culture};
    auto it = lists_.find(key);
    if (it == lists_.end()) {
        // A std::map node never moves, so the pointer filed here stays valid while later lists are
        // emplaced.
        it = lists_.emplace(key, TaqList(culture)).first;
        file(key, &it->second);
    }
    it->second.add(cleanedText, type, position);
    ++changes_;
}

bool Taqs::add(const std::string& text, Culture culture, TokenType type, TokenPosition position) {
    std::string cleaned = clean(text, categoryOf(type));
    if (!validateEntry(cleaned, culture, type, position)) return false;
    addOne(cleaned, culture, type, position);

    CultureBits bit = cultureBit(culture);
    // Only member cultures 0-20 are copied up, to the first of 18, 19 or 20 whose set holds their
    // bit.
    if (culture <= 20) {
        if (bit & common::SouthwestAsianSet)
            addOne(cleaned, 18, type, position);
        else if (bit & common::EuropeanSet)
            addOne(cleaned, 19, type, position);
        else if (bit & common::HanSet)
            addOne(cleaned, 20, type, position);
    }
    CultureBits members = culture == 18   ? CultureBits(common::SouthwestAsianSet)
                          : culture == 19 ? CultureBits(common::EuropeanSet)
                          : culture == 20 ? CultureBits(common::HanSet)
                                          : 0;
    // members does not change inside the loop, so the test only skips the loop when the culture is
    // no group. Otherwise every culture below 64 whose bit is in the set receives the entry.
    for (int c = 0; c < 64 && members; ++c)
        if (members & cultureBit(c)) addOne(cleaned, c, type, position);
    return true;
}

// Nothing is removed from group or member copies, and changes_ rises even when the list does not
// exist.
void Taqs::remove(const std::string& text, Culture culture, NameCategory category) {
    auto it = lists_.find(TaqKey{category, culture});
    if (it != lists_.end()) it->second.remove(clean(text, category));
    ++changes_;
}

const TaqList* Taqs::list(NameCategory category, Culture culture) const {
    // Inside the table's bounds the table alone answers, null included; only other keys reach the
    // map.
    if (category >= 0 && category < TABLE_CATEGORIES && culture >= 0 && culture < TABLE_CULTURES)
        return table_[static_cast<size_t>(category * TABLE_CULTURES + culture)];
    auto it = lists_.find(TaqKey{category, culture});
    return it == lists_.end() ? nullptr : &it->second;
}

bool Taqs::isTaq(const BufString& text, NameCategory category, Culture culture, TokenPosition& position,
                 TokenType& type) const {
    const TaqList* l = list(category, culture);
    // With no list the outputs are left untouched.
    return l && l->isTaq(text, position, type);
}

bool Taqs::isTaq(const std::string& text, NameCategory category, Culture culture, TokenPosition& position,
                 TokenType& type) const {
    return isTaq(BufString(text), category, culture, position, type);
}

bool Taqs::isTaqAnyPos(const BufString& text, NameCategory category, Culture culture, TokenPosition& position,
                       TokenType& type) const {
    const TaqList* l = list(category, culture);
    return l && l->isTaqAnyPos(text, position, type);
}

bool Taqs::isTaqAnyPos(const std::string& text, NameCategory category, Culture culture, TokenPosition& position,
                       TokenType& type) const {
    return isTaqAnyPos(BufString(text), category, culture, position, type);
}

void Taqs::load(const std::string& path) {
    RefFile file;
    if (!file.open(path)) throw Exception(FileUnreadable, path);
    std::string line, text, typeField, posField, cultureField;
    std::uint64_t lineCount = 0;
    std::vector<Culture> cultures;
    try {
        while (file.getline(line, lineCount, TaqsHeader)) {
            size_t pos = 0;
            getToken(line, pos, text, ',');
            getToken(line, pos, typeField, ',');
            getToken(line, pos, posField, ',');
            getToken(line, pos, cultureField, ',');

            if (!isTaqType(typeField)) throw Exception(TaqTypeRefused, line);
            TokenType type = decimalValue(typeField);
            TokenPosition position = common::PositionAny;
            if (!isTokenPosition(posField, position)) throw Exception(TokenPositionRefused, line);
            parseCultureField(cultureField, line, cultures);

            for (Culture c : cultures) {
                // Type 0 removes the text from categories 1 and 2 of each listed culture; category
                // 0 lists and group copies are not touched.
                if (type != 0) {
                    // error_ and errorMessage_ were just set by validateEntry inside add.
                    if (!add(text, c, type, position)) throw Exception(error_, errorMessage_);
                } else {
                    remove(text, c, 1);
                    remove(text, c, 2);
                }
            }
        }
    } catch (const Exception& e) {
        throw FileError(e, path, static_cast<long long>(file.lineNumber()));
    }
}

size_t Taqs::numTaqs() const {
    size_t n = 0;
    for (const auto& e : lists_) n += e.second.size();
    return n;
}

void Taqs::dump(std::ostream& out) const {
    // Lists come out by category, then culture, each followed by an empty line.
    for (const auto& e : lists_) {
        e.second.dump(out);
        out << "\n";
    }
}

std::string Taqs::errorText() const { return Exception::formatMessage(error_, errorMessage_); }

}  // namespace questor
}  // namespace onomix
