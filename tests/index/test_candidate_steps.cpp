// The intersection step of the person index and the filtering step of the
// organisation index against the comparison-sort forms they replaced, kept
// here as references: same candidates in the same order, same state of the
// search afterwards, on random id lists of every size and range.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "index/BitmapNameList.h"
#include "index/OnBitmapList.h"
#include "index/PnBitmapList.h"
#include "namegen/namegen.h"

using namespace onomix::questor;

namespace {

// The intersection as it stood: sort the smaller side, binary-search it for
// every id of the other side, sort the finds.
void referenceIntersect(BitmapSearch& search) {
    BitmapFieldSearch* f = search.fields;
    std::vector<uint32_t>& g = f[BitmapSearch::GivenName].ids;
    std::vector<uint32_t>& s = f[BitmapSearch::Surname].ids;
    const std::vector<uint32_t>& rg = f[BitmapSearch::RegGivenName].ids;
    const std::vector<uint32_t>& rs = f[BitmapSearch::RegSurname].ids;
    g.insert(g.end(), rg.begin(), rg.end());
    s.insert(s.end(), rs.begin(), rs.end());
    if (g.empty() || s.empty()) return;
    const bool givenSmaller = g.size() <= s.size();
    std::vector<uint32_t>& sorted = givenSmaller ? g : s;
    const std::vector<uint32_t>& probes = givenSmaller ? s : g;
    std::sort(sorted.begin(), sorted.end());
    std::vector<unsigned> found;
    const unsigned long size = sorted.size();
    const unsigned long mid = size / 2;
    const uint32_t middle = sorted[mid];
    for (uint32_t id : probes) {
        bool hit;
        if (id == middle)
            hit = true;
        else if (id < middle)
            hit = s_search(sorted, id, 0, mid);
        else
            hit = s_search(sorted, id, mid + 1, size);
        if (hit) found.push_back(id);
    }
    std::sort(found.begin(), found.end());
    search.ids.insert(search.ids.end(), found.begin(), found.end());
}

// The filter as it stood: a comparison sort of the records.
void referenceFilter(BitmapSearch& search) {
    std::vector<BitmapIdInfo>& records = search.fields[BitmapSearch::GivenName].idInfos;
    if (records.empty()) return;
    std::sort(records.begin(), records.end(), sortBitmapInfoIdStem);
    std::vector<unsigned>& out = search.ids;
    if (search.fields[BitmapSearch::GivenName].stems < 2) {
        for (const BitmapIdInfo& r : records) out.push_back(r.id);
        return;
    }
    for (size_t i = 0; i < records.size();) {
        const uint32_t id = records[i].id;
        const uint8_t storedStems = records[i].stems;
        size_t distinct = 1;
        size_t j = i + 1;
        for (; j < records.size() && records[j].id == id; ++j) {
            if (records[j].ordinal != records[j - 1].ordinal) ++distinct;
        }
        if (storedStems < 2 || distinct >= 2) out.push_back(id);
        i = j;
    }
}

// Ids below range, some repeated, in random order.
std::vector<uint32_t> randomIds(onomix::namegen::Random& random, size_t n, uint64_t range) {
    std::vector<uint32_t> v;
    for (size_t i = 0; i < n; ++i) {
        if (!v.empty() && random.below(10) == 0)
            v.push_back(v[random.below(v.size())]);
        else
            v.push_back(static_cast<uint32_t>(random.below(range)));
    }
    return v;
}

size_t randomSize(onomix::namegen::Random& random) {
    switch (random.below(4)) {
    case 0:
        return random.below(4);
    case 1:
        return random.below(200);
    default:
        return random.below(40000);
    }
}

uint64_t randomRange(onomix::namegen::Random& random) {
    const uint64_t ranges[] = {10, 1000, 100000, 1200000, uint64_t(1) << 32};
    return ranges[random.below(5)];
}

TEST(CandidateSteps, IntersectionAsTheReferenceOnRandomSides) {
    onomix::namegen::Random random(2024);
    BitmapSearch search;  // reused, as a searcher reuses its own
    for (int round = 0; round < 300; ++round) {
        const uint64_t range = randomRange(random);
        BitmapSearch reference;
        for (int i = 0; i < 4; ++i) {
            const size_t n = i < 2 ? randomSize(random) : (random.below(3) == 0 ? randomSize(random) / 4 : 0);
            reference.fields[i].ids = randomIds(random, n, range);
        }
        reference.ids = {7};
        const BitmapSearch given = reference;
        referenceIntersect(reference);
        // Both forms, and the choice between them; the bitset only over the
        // location ranges of real lists.
        std::vector<PnBitmapList::IntersectForm> forms = {PnBitmapList::IntersectAuto, PnBitmapList::IntersectMerge};
        if (range <= 1200000) forms.push_back(PnBitmapList::IntersectBitset);
        for (PnBitmapList::IntersectForm form : forms) {
            for (int i = 0; i < 4; ++i) search.fields[i].ids = given.fields[i].ids;
            search.ids = given.ids;
            PnBitmapList::intersect(search, form);
            ASSERT_EQ(reference.ids, search.ids) << "round " << round << ", form " << form;
            for (int i = 0; i < 4; ++i)
                ASSERT_EQ(reference.fields[i].ids, search.fields[i].ids) << "round " << round << ", form " << form;
            ASSERT_TRUE(std::all_of(search.marks.begin(), search.marks.end(), [](uint64_t w) { return w == 0; }))
                << "round " << round << ": marks left set";
        }
    }
}

TEST(CandidateSteps, SortIdsSortsEveryRange) {
    onomix::namegen::Random random(7);
    std::vector<uint32_t> scratch;
    for (int round = 0; round < 200; ++round) {
        std::vector<uint32_t> v = randomIds(random, randomSize(random), randomRange(random));
        std::vector<uint32_t> expected = v;
        std::sort(expected.begin(), expected.end());
        sortIds(v, scratch);
        ASSERT_EQ(expected, v) << "round " << round;
    }
    std::vector<uint32_t> extremes = {0xFFFFFFFFu, 0, 0x80000000u, 1, 0xFFFFFFFFu, 0x7FFFFFFFu};
    extremes.resize(300, 5);
    std::vector<uint32_t> expected = extremes;
    std::sort(expected.begin(), expected.end());
    sortIds(extremes, scratch);
    EXPECT_EQ(expected, extremes);
}

// Records as an index files them: each location one stem count, one record
// per stem ordinal, some repeated (a stem filed under its key and under its
// variant groups).
std::vector<BitmapIdInfo> randomRecords(onomix::namegen::Random& random, size_t n, uint64_t range) {
    std::vector<BitmapIdInfo> v;
    for (size_t i = 0; i < n; ++i) {
        const uint32_t id = static_cast<uint32_t>(random.below(range));
        const uint8_t stems = static_cast<uint8_t>(id % 5);
        v.push_back(BitmapIdInfo{id, stems, static_cast<uint8_t>(random.below(stems + 1))});
        if (random.below(6) == 0) v.push_back(v.back());
    }
    return v;
}

bool sameRecords(const std::vector<BitmapIdInfo>& a, const std::vector<BitmapIdInfo>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].id != b[i].id || a[i].stems != b[i].stems || a[i].ordinal != b[i].ordinal) return false;
    return true;
}

TEST(CandidateSteps, FilterAsTheReferenceOnRandomRecords) {
    onomix::namegen::Random random(99);
    BitmapSearch search;
    for (int round = 0; round < 300; ++round) {
        BitmapSearch reference;
        reference.fields[0].idInfos = randomRecords(random, randomSize(random), randomRange(random));
        reference.fields[0].stems = static_cast<uint8_t>(random.below(4));
        search.fields[0].idInfos = reference.fields[0].idInfos;
        search.fields[0].stems = reference.fields[0].stems;
        reference.ids = {3, 1};
        search.ids = {3, 1};
        referenceFilter(reference);
        OnBitmapList::filter(search);
        ASSERT_EQ(reference.ids, search.ids) << "round " << round;
        ASSERT_TRUE(sameRecords(reference.fields[0].idInfos, search.fields[0].idInfos)) << "round " << round;
    }
}

}  // namespace
