#include "culture/OverrideDictionary.h"

#include "runtime/pxexcept.h"

namespace onomix {
namespace cc {

const OverrideDictionary::Entries* OverrideDictionary::entries(NameFieldType field) const {
    if (field == 1) return &givenNames_;
    if (field == 2) return &surnames_;
    return nullptr;
}

CultureSet OverrideDictionary::setOverride(const std::string& name, NameFieldType field, CultureSet cultures) {
    if (field != 1 && field != 2) throw Exception(2, 'N', 67, "Invalid NameFieldType value.", field);
    Entries& map = field == 1 ? givenNames_ : surnames_;
    CultureSet& entry = map[name];
    entry = CultureSet(entry.value() | cultures.value());
    return cultures;
}

CultureSet OverrideDictionary::getOverride(const std::string& name, NameFieldType field) const {
    const Entries* map = entries(field);
    if (map == nullptr) return CultureSet();
    const auto it = map->find(name);
    return it == map->end() ? CultureSet() : it->second;
}

bool OverrideDictionary::empty(NameFieldType field) const {
    const Entries* map = entries(field);
    return map == nullptr || map->empty();
}

}  // namespace cc
}  // namespace onomix
