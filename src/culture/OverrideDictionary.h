#ifndef ONOMIX_CULTURE_OVERRIDEDICTIONARY_H
#define ONOMIX_CULTURE_OVERRIDEDICTIONARY_H

// The users' culture overrides: name texts whose cultures are fixed, for
// given names and for surnames apart. Names arrive cleaned (upper case,
// single blanks, no titles); an entry's cultures only grow.

#include <map>
#include <string>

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
    // other than 1 and 2.
    CultureSet getOverride(const std::string& name, NameFieldType field) const;
    // Whether the field holds no override at all (true for fields other than
    // 1 and 2).
    bool empty(NameFieldType field) const;

private:
    typedef std::map<std::string, CultureSet> Entries;
    const Entries* entries(NameFieldType field) const;

    Entries surnames_;
    Entries givenNames_;
};

}  // namespace cc
}  // namespace onomix

#endif
