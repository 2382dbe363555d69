#ifndef ONOMIX_SERVICE_DATALIST_H
#define ONOMIX_SERVICE_DATALIST_H

// Named collections of names a service searches: held in memory (embedded,
// type 0) or by external name servers (types 1 and 2). The catalogue owns
// them by name.

#include <map>
#include <memory>
#include <string>

#include "runtime/export.h"

namespace onomix {

class ONOMIX_API Datalist {
public:
    Datalist(int type, bool includeTaqs);
    virtual ~Datalist();
    Datalist(const Datalist&) = delete;
    Datalist& operator=(const Datalist&) = delete;

    bool isEmbedded() const { return type == 0; }

    int type;          // 0 embedded; 1 or 2 served by name servers (2 also fetches)
    bool includeTaqs;  // titles and affixes are folded into the name fields
};

// Datalists by name, ordered by the names' code units. Owns them.
class ONOMIX_API DatalistCatalog {
public:
    typedef std::map<std::wstring, std::unique_ptr<Datalist>> Map;

    DatalistCatalog();
    ~DatalistCatalog();
    DatalistCatalog(const DatalistCatalog&) = delete;
    DatalistCatalog& operator=(const DatalistCatalog&) = delete;

    // The datalist of that name; PxException 21 with the name (UTF-8) when
    // there is none.
    Datalist& find(const std::wstring& name) const;
    // Enters a datalist; one already entered under the name is replaced.
    void add(const std::wstring& name, std::unique_ptr<Datalist> datalist);
    // Deletes every datalist, in name order.
    void clear();

    bool empty() const { return lists_.empty(); }
    size_t size() const { return lists_.size(); }
    Map::const_iterator begin() const { return lists_.begin(); }
    Map::const_iterator end() const { return lists_.end(); }

private:
    Map lists_;
};

}  // namespace onomix

#endif
