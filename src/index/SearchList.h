#ifndef ONOMIX_INDEX_SEARCHLIST_H
#define ONOMIX_INDEX_SEARCHLIST_H

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/NameInfo.h"
#include "index/StorageStats.h"
#include "runtime/export.h"

namespace onomix {
namespace questor {

class Questor;
class SearchListImpl;

// One searchable in-memory list of names, built over an engine whose
// reference data and flags it uses to pack the names. Searched with a
// Searcher. The owner keeps add, remove and clear apart from each other and
// from the searches of the list; different lists are independent.
//
//   SearchList list(&engine);
//   list.add(name, "ID-1", 0, false);   // false: blank name, see errMsg()
//   Searcher searcher(&engine);
//   SearchMatchList found;
//   searcher.search(list, found, query, 3);
class ONOMIX_API SearchList {
public:
    explicit SearchList(Questor* engine);
    virtual ~SearchList();
    SearchList(const SearchList&) = delete;
    SearchList& operator=(const SearchList&) = delete;

    // Adds the name under id; false when the name is blank. Storing or
    // indexing failures raise QLMH007E with nothing of the name kept.
    bool add(const Name& name, const std::string& id, int scriptType, bool altParse);
    // Removes every entry stored under id; false when there was none.
    bool remove(const std::string& id);
    bool remove(const char* id);
    // The entries stored under id now. A replacement reads them before it
    // adds the new name (which may carry the same id) and takes out only
    // these afterwards, so that a refused addition leaves the old ones.
    std::vector<uint32_t> entries(const std::string& id) const;
    // Removes those of the given entries that are still stored under id;
    // false when none was. Other entries of the id stay.
    bool removeEntries(const std::string& id, const std::vector<uint32_t>& entries);
    // Location slots used so far (a removed entry's slot counts until reused).
    unsigned size() const;
    void clear();
    // One line per live entry.
    void dump(std::ostream& os);
    // Code and message of the last refused name, empty after a successful
    // add. After a failure raised as QLMH007E the message is the failure's
    // own text (which store or index refused, and why).
    std::string errMsg() const;
    std::string errCode();
    // Memory held by the list's store and indexes.
    const StorageStats& stats() const;

    SearchListImpl* impl() { return impl_.get(); }
    const SearchListImpl* impl() const { return impl_.get(); }

private:
    std::unique_ptr<SearchListImpl> impl_;
};

}  // namespace questor
}  // namespace onomix

#endif
