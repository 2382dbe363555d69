#ifndef ONOMIX_INDEX_STORAGESTATS_H
#define ONOMIX_INDEX_STORAGESTATS_H

#include <cstdint>
#include <ostream>
#include <string>

#include "runtime/export.h"

namespace onomix {
namespace questor {

// Kinds of list storage; each owner of a structure picks the kinds it counts
// under when it builds the structure.
enum StorageType {
    origName = 0,
    origId = 1,
    qsName = 2,
    regName = 3,
    location = 4,
    pnIndexKey = 5,
    pnIndexId = 6,
    pnRegIndexKey = 7,
    pnRegIndexId = 8,
    onIndexKey = 9,
    onIndexId = 10,
    pnAsOnIndexKey = 11,
    pnAsOnIndexId = 12
};

const int StorageTypeCount = 13;

// Report names, padded to 14 characters so the table report lines up.
extern ONOMIX_API const char* const StorageTypeNames[StorageTypeCount];
extern ONOMIX_API const char* const HeaderLine;
extern ONOMIX_API const char* const UnderLine;
extern ONOMIX_API const char* const TotalName;

// Short rendering of a count for the table report: up to 9999 as is, then in
// thousands ("k"), then in millions ("m"); 7 characters for up to 6 digits.
ONOMIX_API std::string numstring(unsigned long n);

// Account of the memory held by one list and its indexes. The counters are
// plain unsigned values: no lock, no consistency checks, wrapping arithmetic.
// The owner's writers are serialised, so nothing here needs to be atomic.
class ONOMIX_API StorageStats {
public:
    StorageStats();

    void clear(StorageType t);
    void allocate(StorageType t, unsigned long n) { allocatedBytes_[t] += n; }
    // Sets the new total capacity (arenas report their whole size after growth).
    void reallocate(StorageType t, unsigned long n) { allocatedBytes_[t] = n; }
    void add(StorageType t, unsigned long n) {
        ++activeCount_[t];
        activeBytes_[t] += n;
    }
    void remove(StorageType t, unsigned long n) {
        --activeCount_[t];
        activeBytes_[t] -= n;
        ++removedCount_[t];
        removedBytes_[t] += n;
    }
    // A freed record of the same kind and size is taken over again.
    void reuse(StorageType t, unsigned long n) {
        ++activeCount_[t];
        activeBytes_[t] += n;
        --removedCount_[t];
        removedBytes_[t] -= n;
    }

    uint64_t activeCount(StorageType t) const { return activeCount_[t]; }
    uint64_t activeBytes(StorageType t) const { return activeBytes_[t]; }
    uint64_t removedCount(StorageType t) const { return removedCount_[t]; }
    uint64_t removedBytes(StorageType t) const { return removedBytes_[t]; }
    uint64_t allocatedBytes(StorageType t) const { return allocatedBytes_[t]; }

    void printPretty(std::ostream& out) const;
    void printCsv(std::ostream& out) const;

private:
    uint64_t activeCount_[StorageTypeCount];
    uint64_t activeBytes_[StorageTypeCount];
    uint64_t removedCount_[StorageTypeCount];
    uint64_t removedBytes_[StorageTypeCount];
    uint64_t allocatedBytes_[StorageTypeCount];
};

}  // namespace questor
}  // namespace onomix

#endif
