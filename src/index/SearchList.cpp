/*
 * Forwards each SearchList call to the SearchListImpl it owns, which is built over the engine's
 * internal QuestorImpl taken from the Questor passed in. The wrapper keeps no state beyond that
 * pointer, so the impl's rules on call order and locking are the wrapper's rules too.
 */
#include "index/SearchList.h"

#include "engine/Questor.h"
#include "index/SearchListImpl.h"

namespace onomix {
namespace questor {

// engine is dereferenced at once, so it must not be null.
SearchList::SearchList(Questor* engine) : impl_(new SearchListImpl(&engine->engine())) {}

SearchList::~SearchList() = default;

bool SearchList::add(const Name& name, const std::string& id, int scriptType, bool altParse) {
    return impl_->add(name, id, scriptType, altParse);
}

bool SearchList::remove(const std::string& id) { return impl_->remove(id); }

bool SearchList::remove(const char* id) { return impl_->remove(id); }

std::vector<uint32_t> SearchList::entries(const std::string& id) const { return impl_->entries(id); }

bool SearchList::removeEntries(const std::string& id, const std::vector<uint32_t>& entries) {
    return impl_->removeEntries(id, entries);
}

// Narrows the impl's unsigned long count to unsigned.
unsigned SearchList::size() const { return static_cast<unsigned>(impl_->size()); }

void SearchList::clear() { impl_->clear(); }

void SearchList::dump(std::ostream& os) { impl_->dump(os); }

std::string SearchList::errMsg() const { return impl_->errMsg(); }

std::string SearchList::errCode() { return impl_->errCode(); }

const StorageStats& SearchList::stats() const { return impl_->stats(); }

}  // namespace questor
}  // namespace onomix
