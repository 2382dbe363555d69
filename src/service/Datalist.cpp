#include "service/Datalist.h"

#include "runtime/TextCharacters.h"
#include "runtime/pxexcept.h"
#include "runtime/ustring.h"

namespace onomix {

Datalist::Datalist(int type_, bool includeTaqs_) : type(type_), includeTaqs(includeTaqs_) {}

Datalist::~Datalist() {}

DatalistCatalog::DatalistCatalog() {}

DatalistCatalog::~DatalistCatalog() { clear(); }

Datalist& DatalistCatalog::find(const std::wstring& name) const {
    // A name that is no text is refused as such; cut at a NUL or without a
    // lone surrogate it might name another datalist.
    requireTextCharacters(name);
    Map::const_iterator it = lists_.find(name);
    if (it == lists_.end() || !it->second) throw PxException(PX_MISSING_DATALIST, shownText(name));
    return *it->second;
}

void DatalistCatalog::add(const std::wstring& name, std::unique_ptr<Datalist> datalist) {
    lists_[name] = std::move(datalist);
}

void DatalistCatalog::clear() {
    // Each datalist releases its engines, lists and connections; they go one
    // after the other in name order, never several at once.
    for (auto& entry : lists_) entry.second.reset();
    lists_.clear();
}

}  // namespace onomix
