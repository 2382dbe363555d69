/*
 * Keeps two maps from cleaned name text to a culture set, one for given names (field 1) and one
 * for surnames (field 2), plus the word count of each field's longest name. setOverride merges
 * cultures into an entry and raises that field's longest count; the read methods only look up. A
 * field other than 1 or 2 is refused when setting and reads as empty.
 */
#include "culture/OverrideDictionary.h"

#include <algorithm>

#include "runtime/pxexcept.h"

namespace onomix {
namespace cc {

namespace {

// Counts word starts: a non-blank character at position 0 or right after a blank. For "ANNA
// MARIA" that is 2, and for an empty or all-blank text it is 0.
std::size_t wordsOf(const std::string& text) {
    std::size_t words = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] != ' ' && (i == 0 || text[i - 1] == ' ')) ++words;
    return words;
}

}  // namespace

const OverrideDictionary::Entries* OverrideDictionary::entries(NameFieldType field) const {
    if (field == 1) return &givenNames_;
    if (field == 2) return &surnames_;
    return nullptr;
}

CultureSet OverrideDictionary::setOverride(const std::string& name, NameFieldType field, CultureSet cultures) {
    // The field is checked before any map is touched, so a refused call creates no entry.
    if (field != 1 && field != 2) throw Exception(2, 'N', 67, "Invalid NameFieldType value.", field);
    Entries& map = field == 1 ? givenNames_ : surnames_;
    // operator[] creates an empty CultureSet for a new name, so the OR below starts from nothing.
    CultureSet& entry = map[name];
    entry = CultureSet(entry.value() | cultures.value());
    std::size_t& longest = field == 1 ? longestGivenName_ : longestSurname_;
    longest = std::max(longest, wordsOf(name));
    // Returns only the cultures passed in, not the merged set.
    return cultures;
}

CultureSet OverrideDictionary::getOverride(std::string_view name, NameFieldType field) const {
    const Entries* map = entries(field);
    if (map == nullptr) return CultureSet();
    const auto it = map->find(name);
    return it == map->end() ? CultureSet() : it->second;
}

bool OverrideDictionary::empty(NameFieldType field) const {
    const Entries* map = entries(field);
    return map == nullptr || map->empty();
}

std::size_t OverrideDictionary::longestPhrase(NameFieldType field) const {
    if (field == 1) return longestGivenName_;
    if (field == 2) return longestSurname_;
    return 0;
}

}  // namespace cc
}  // namespace onomix
