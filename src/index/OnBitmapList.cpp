/*
 * Pairs a whole-name field list with an initials and abbreviations index, both guarded by one lock
 * queue. Writers (add, remove, clear, reserve) hold it for writing. A search holds it for reading
 * only while hits are gathered, then filters outside it.
 */
#include "index/OnBitmapList.h"

#include <algorithm>
#include <iostream>

namespace onomix {
namespace questor {

OnBitmapList::OnBitmapList(Variants* variants, bool compressedBitsig, StorageStats& stats, StorageType keyType,
                           StorageType idType)
    : list_(3, compressedBitsig, variants, stats, keyType, idType), initials_(variants, stats, keyType, idType) {}

OnBitmapList::~OnBitmapList() {}

void OnBitmapList::add(const PackedName& name, const PackedName&, bool, unsigned id) {
    qsScopedLock writer(lock_, true);
    list_.add(name, id);
    initials_.add(name, id);
}

void OnBitmapList::remove(unsigned id, const PackedName&, const PackedName&, bool) {
    qsScopedLock writer(lock_, true);
    list_.remove(id);
    initials_.remove(id);
}

void OnBitmapList::clear() {
    qsScopedLock writer(lock_, true);
    list_.clear();
    initials_.clear();
}

void OnBitmapList::reserve(unsigned long count) {
    qsScopedLock writer(lock_, true);
    list_.reserve(count);
}

void OnBitmapList::search(const PackedName& name, const PackedName&, bool, BitmapSearch& search) {
    BitmapFieldSearch& f = search.fields[BitmapSearch::GivenName];
    // An empty record has no stem count; the list refuses it below.
    if (!name.empty()) f.stems = static_cast<uint8_t>(name.fieldByte(3, PackedName::fieldNumStems));
    std::vector<unsigned> initials;
    {
        qsScopedLock reader(lock_, false);
        list_.addSearchKeys(name, f);
        list_.getMatches(f);
        initials_.search(name, initials);
    }
    // The compressed-key hits gathered in the field search come first and skip the stem rule.
    search.ids.insert(search.ids.end(), f.ids.begin(), f.ids.end());
    filter(search);
    // Initials hits are appended after filtering, so the stem rule never drops them.
    search.ids.insert(search.ids.end(), initials.begin(), initials.end());
}

void OnBitmapList::filter(BitmapSearch& search) {
    std::vector<BitmapIdInfo>& records = search.fields[BitmapSearch::GivenName].idInfos;
    if (records.empty()) return;
    sortIdInfos(records, search.recordScratch);
    std::vector<unsigned>& out = search.ids;
    // A query of fewer than two stems keeps one id per record, so an id with several records
    // appears several times.
    if (search.fields[BitmapSearch::GivenName].stems < 2) {
        for (const BitmapIdInfo& r : records) out.push_back(r.id);
        return;
    }
    // Records of one id stand together, ordinals descending within the id,
    // so distinct ordinals are counted by comparing neighbours.
    for (size_t i = 0; i < records.size();) {
        const uint32_t id = records[i].id;
        const uint8_t storedStems = records[i].stems;
        size_t distinct = 1;
        size_t j = i + 1;
        for (; j < records.size() && records[j].id == id; ++j) {
            if (records[j].ordinal != records[j - 1].ordinal) ++distinct;
        }
        // Example: id 7 with stored stems 3 and ordinals 2, 2, 1 has two distinct ordinals and is
        // kept; id 9 with ordinals 1, 1 is dropped unless its first record stores fewer than two
        // stems.
        if (storedStems < 2 || distinct >= 2) out.push_back(id);
        i = j;
    }
}

void OnBitmapList::dump(const std::vector<BitmapIdInfo>& records) {
    for (const BitmapIdInfo& r : records)
        std::cout << r.id << "," << static_cast<unsigned>(r.stems) << "," << static_cast<unsigned>(r.ordinal) << "\n";
}

}  // namespace questor
}  // namespace onomix
