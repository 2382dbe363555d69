#ifndef ONOMIX_INDEX_NAMELIST_H
#define ONOMIX_INDEX_NAMELIST_H

#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "engine/PackedName.h"
#include "engine/PackedOrigName.h"
#include "index/NameLocationList.h"
#include "index/PackedId.h"
#include "index/PackedList.h"
#include "index/StorageStats.h"
#include "runtime/export.h"

namespace onomix {
namespace questor {

// Map from id text to the locations of the entries that carry it, for
// deletion by id. Buckets by the id's last four bytes; inside a bucket the
// locations are sorted by their id text (strcmp), equal texts next to each
// other. Only locations are filed: their texts are read from the store that
// owns the id records, so an entry costs the map four bytes.
class ONOMIX_API NameDeleteMap {
public:
    // The id text of a filed location, from the store (as given to the
    // constructor) that keeps it.
    typedef const char* (*IdText)(const void* store, uint32_t location);
    typedef std::vector<uint32_t> Locations;

    NameDeleteMap(IdText idText, const void* store) : idText_(idText), store_(store) {}
    ~NameDeleteMap() { clear(); }
    NameDeleteMap(const NameDeleteMap&) = delete;
    NameDeleteMap& operator=(const NameDeleteMap&) = delete;

    // The last four bytes (all of a shorter id), read as signed 8-bit values,
    // combined most significant first in wrapping 32-bit arithmetic.
    static uint32_t getBucketNum(const char* id);

    // Files location (whose id text is id) before an equal text, or where
    // the order keeps; nothing when the one found already is this location.
    void insert(const char* id, uint32_t location);
    // Every location filed under exactly this id.
    void get(const char* id, std::vector<uint32_t>& locations) const;
    // Drops every location of this id (and the bucket when it empties).
    void remove(const char* id);
    void clear() { buckets_.clear(); }

    // Binary search of bucket[low, high) for id: true with its position, or
    // false with the insertion point that keeps the order.
    bool search(const Locations& bucket, const char* id, int low, int high, int& position) const;

    size_t bucketCount() const { return buckets_.size(); }

private:
    const char* text(uint32_t location) const { return idText_(store_, location); }
    // The run bucket[low, high) of every location of this id; false when
    // there is none. The binary search lands anywhere inside the run, so it
    // is widened both ways.
    bool findRun(const Locations& bucket, const char* id, int& low, int& high) const;

    IdText idText_;
    const void* store_;
    std::map<uint32_t, Locations> buckets_;
};

// The name store of one search list: for each entry a packed name, an
// optional regularized packed name, an optional original-script text and
// the id text in four arenas, and one location record pointing into them.
// No lock: the search list keeps writers (add, remove, clear) apart from
// readers; stored records never move, so views attached by readers stay
// valid for the whole read.
class ONOMIX_API NameList {
public:
    static constexpr uint32_t ArenaChunkSize = 1000000;    // bytes
    static constexpr uint32_t LocationChunkSize = 100000;  // records

    NameList(StorageStats& stats, bool keepOrig);

    NameList(const NameList&) = delete;
    NameList& operator=(const NameList&) = delete;

    // Stores one entry and returns its location. regName is null when the
    // entry has no regularized form. A record too large for its arena, or a
    // full store, is refused (QLMH069E, QLMH070E) before anything is stored.
    uint32_t add(const PackedName* name, const PackedName* regName, const std::string& id, int scriptType,
                 bool altParse, const std::string& origGn, const std::string& origSn, bool chineseOrig);

    NameLocationInfo& getInfo(uint32_t location) { return locations_.get(location); }
    const NameLocationInfo& getInfo(uint32_t location) const { return locations_.get(location); }

    // Asks the processor for an entry's location record, or for the name
    // records it points to, ahead of their use: a search reads the records
    // of hundreds of candidates scattered over the arenas, and waiting on
    // each in turn is much of what reading them costs. Reads nothing that
    // is not stored; the records must be asked for after the location
    // record has had time to arrive.
    void prefetchInfo(uint32_t location) const;
    void prefetchRecords(uint32_t location) const;

    // Views attached to the stored bytes, no copy.
    void getPackedName(const NameLocationInfo& info, PackedName& name) const;
    bool getPackedRegName(const NameLocationInfo& info, PackedName& name) const;
    bool getPackedOrigName(const NameLocationInfo& info, PackedOrigName& name) const;
    void getPackedId(const NameLocationInfo& info, PackedId& id);

    // Frees the entry's records and queues its slot. The delete map is left
    // alone: the caller removes the id from it before any further add.
    void remove(NameLocationInfo& info, uint32_t location);

    // One line per live entry: category, id, original text (when kept),
    // name text, regularized name text (when kept).
    void dump(std::ostream& os);
    void clear();

    uint32_t size() const { return locations_.size(); }
    NameLocationList& locations() { return locations_; }
    const NameLocationList& locations() const { return locations_; }
    NameDeleteMap& deleteMap() { return deleteMap_; }
    const NameDeleteMap& deleteMap() const { return deleteMap_; }
    bool keepOrig() const { return keepOrig_; }

private:
    // The id text of the entry at a location (the delete map's reader).
    static const char* idTextOf(const void* list, uint32_t location);

    NameLocationList locations_;
    PackedList names_;
    PackedList regNames_;
    PackedList origNames_;
    PackedList ids_;
    NameDeleteMap deleteMap_;
    bool keepOrig_;
};

}  // namespace questor
}  // namespace onomix

#endif
