#ifndef ONOMIX_CULTURE_OVERRIDEDICTIONARY_H
#define ONOMIX_CULTURE_OVERRIDEDICTIONARY_H

// The users' culture overrides: name texts whose cultures are fixed, for
// given names and for surnames apart. Names arrive cleaned (upper case,
// single blanks, no titles); an entry's cultures only grow.

#include <cstddef>
#include <map>
#include <string>
#include <string_view>

#include "runtime/export.h"
#include "runtime/zylculture.h"

namespace onomix {
namespace cc {

class ONOMIX_API OverrideDictionary {
public:
    // ORs the cultures into the name's entry of field 1 (given name) or 2
    // (surname) and returns them. Any other field raises QLMN067E "Invalid
    // NameFieldType value." with the field as detail; nothing changes then.
    CultureSet setOverride(const std::string& name, NameFieldType field, CultureSet cultures);
    // The name's cultures in the field; empty for an absent name or a field
    // other than 1 and 2. Looks up without copying the name.
    CultureSet getOverride(std::string_view name, NameFieldType field) const;
    // Whether the field holds no override at all (true for fields other than
    // 1 and 2).
    bool empty(NameFieldType field) const;
    // Words (runs of characters other than blanks) of the field's longest
    // name; 0 for an empty field or one other than 1 and 2. A run of more
    // words than this has no override.
    std::size_t longestPhrase(NameFieldType field) const;

private:
    // Transparent order: names are found by a view of the text they stand in.
    typedef std::map<std::string, CultureSet, std::less<>> Entries;
    const Entries* entries(NameFieldType field) const;

    Entries surnames_;
    Entries givenNames_;
    std::size_t longestSurname_ = 0;
    std::size_t longestGivenName_ = 0;
};

}  // namespace cc
}  // namespace onomix

#endif
