/*
 * Exercises the name store's parts with GoogleTest. PackedId is a NUL-ended byte view. PackedList
 * is a chunked byte arena that reuses freed bytes only for records of exactly the same size.
 * NameLocationList holds 28-byte slots that are reused first in, first out. NameDeleteMap files
 * locations in buckets keyed by an id's last four bytes and reads each location's text back
 * through a callback. NameList ties them together: each add writes a packed name, an optional
 * regularised name, optional original text and an id into separate stores, plus one location
 * record holding their offsets and flags. Each test builds its own StorageStats and checks the
 * per-type counts and byte totals next to the offsets and slots it gets back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "PackedNames.h"
#include "engine/PackedOrigName.h"
#include "index/NameList.h"
#include "index/NameLocationList.h"
#include "index/PackedId.h"
#include "index/PackedList.h"
#include "index/StorageStats.h"
#include "runtime/pxexcept.h"

using namespace onomix;
using namespace onomix::questor;
using indextest::organisation;
using indextest::person;

namespace {

// A record of exactly n bytes: n - 1 letters and the NUL.
struct Record {
    // Packing a string of n - 1 letters gives an id whose size counts the NUL, so Record(1) packs
    // an empty string and still takes one byte.
    explicit Record(size_t n, char fill = 'A') { id.pack(std::string(n - 1, fill)); }
    PackedId id;
};

// Returns the message of the onomix Exception f throws, or "no error" if f returns normally; any
// other exception type propagates to the test.
std::string errorText(const std::function<void()>& f) {
    try {
        f();
    } catch (const Exception& e) {
        return e.what();
    }
    return "no error";
}

// The record is read as C text up to its first NUL, which every record added through a PackedId
// ends with.
std::string idAt(PackedList& list, uint32_t offset) { return reinterpret_cast<const char*>(list.get(offset)); }

}  // namespace

// Packing a string copies it into the id's own store with a trailing NUL, while packing a byte
// pointer attaches to the caller's buffer, so that buffer must outlive the id.
TEST(PackedId, CopyAndAttach) {
    PackedId id;
    EXPECT_EQ(0u, id.size());
    id.pack(std::string("ABC"));
    ASSERT_EQ(4u, id.size());
    EXPECT_STREQ("ABC", id.text());
    EXPECT_EQ(0, id.store()[3]);

    std::ostringstream out;
    // print writes the text on a labelled line, and printRaw writes each byte as a decimal
    // followed by a dash, NUL included.
    id.print(out);
    id.printRaw(out);
    EXPECT_EQ("idText = ABC\n65-66-67-0-\n", out.str());

    unsigned char bytes[] = {'X', 'Y', 0, 'Z', 0};
    // The size stops at the first NUL: X and Y plus the NUL give 3, and the trailing Z is never
    // reached.
    id.pack(bytes);
    EXPECT_EQ(bytes, id.store());  // attached, not copied
    EXPECT_EQ(3u, id.size());

    // an id ends at its first NUL, so the size is what attaching measures
    id.pack(std::string("A\0B", 3));
    EXPECT_EQ(2u, id.size());
    EXPECT_STREQ("A", id.text());

    // freeStore leaves an empty id: no store and size 0.
    id.freeStore();
    EXPECT_EQ(nullptr, id.store());
    EXPECT_EQ(0u, id.size());
}

TEST(PackedList, AppendsAndOpensChunks) {
    StorageStats stats;
    // Chunks are 16 bytes, and offsets run on across chunks, so chunk k starts at offset 16k.
    PackedList list(stats, origId, 16);
    // Nothing is reserved before the first record.
    EXPECT_EQ(0u, list.chunkCount());
    EXPECT_EQ(0u, stats.allocatedBytes(origId));

    // Sizes include the NUL: a is 10 bytes, b 5, c 6 and d 1.
    Record a(10, 'A'), b(5, 'B'), c(6, 'C'), d(1);
    // The first add reserves one whole chunk, and allocatedBytes counts it.
    EXPECT_EQ(0u, list.add(&a.id));
    EXPECT_EQ(16u, stats.allocatedBytes(origId));
    // 10 + 5 bytes leave the chunk's last byte empty: still the first chunk
    EXPECT_EQ(10u, list.add(&b.id));
    EXPECT_EQ(1u, list.chunkCount());
    EXPECT_EQ(std::string(9, 'A'), idAt(list, 0));
    EXPECT_EQ("BBBB", idAt(list, 10));

    // a chunk holds at most chunk size - 1 bytes: a record that would fill
    // its last byte goes to the next chunk
    StorageStats stats2;
    PackedList list2(stats2, qsName, 16);
    list2.add(&a.id);
    // Placed after a, c would take bytes 10 to 15 and fill byte 15, so it opens a second chunk at
    // 16, and the allocation grows to 32.
    EXPECT_EQ(16u, list2.add(&c.id));
    EXPECT_EQ(2u, list2.chunkCount());
    EXPECT_EQ(32u, stats2.allocatedBytes(qsName));
    EXPECT_EQ("CCCCC", idAt(list2, 16));
    // the next record follows in the new chunk
    EXPECT_EQ(22u, list2.add(&d.id));

    // Active figures sum only live records: 10 + 5 in the first list and 10 + 6 + 1 in the second;
    // the empty byte 15 is not counted.
    EXPECT_EQ(2u, stats.activeCount(origId));
    EXPECT_EQ(15u, stats.activeBytes(origId));
    EXPECT_EQ(3u, stats2.activeCount(qsName));
    EXPECT_EQ(17u, stats2.activeBytes(qsName));
}

TEST(PackedList, ReusesOnlyExactSizes) {
    StorageStats stats;
    // With one 100-byte chunk every append lands in it, so the three 5-byte records sit at 0, 5
    // and 10.
    PackedList list(stats, origName, 100);
    Record r5a(5, 'A'), r5b(5, 'B'), r5c(5, 'C'), r4(4, 'D'), r6(6, 'E'), r5x(5, 'X'), r5y(5, 'Y');
    const uint32_t a = list.add(&r5a.id);
    const uint32_t b = list.add(&r5b.id);
    list.add(&r5c.id);
    PackedId view;
    // remove fills view with the record and moves its count and bytes from active to removed; b is
    // freed before a.
    list.remove(b, &view);
    list.remove(a, &view);
    EXPECT_EQ(2u, list.freeCount());
    EXPECT_EQ(1u, stats.activeCount(origName));
    EXPECT_EQ(5u, stats.activeBytes(origName));
    EXPECT_EQ(2u, stats.removedCount(origName));
    EXPECT_EQ(10u, stats.removedBytes(origName));
    // freed bytes stay until overwritten
    EXPECT_EQ("BBBB", idAt(list, b));

    // one byte shorter or longer is appended
    EXPECT_EQ(15u, list.add(&r4.id));
    // r4 took 15 to 18, so r6 starts at 19, and both freed 5-byte holes stay on the free list.
    EXPECT_EQ(19u, list.add(&r6.id));
    // the same size takes the earliest released offset first
    EXPECT_EQ(b, list.add(&r5x.id));
    EXPECT_EQ("XXXX", idAt(list, b));
    // Reusing both holes empties the free list and moves their figures back to active: 5 + 5 + 5 +
    // 4 + 6 = 25 bytes in five records.
    EXPECT_EQ(a, list.add(&r5y.id));
    EXPECT_EQ(0u, list.freeCount());
    EXPECT_EQ(5u, stats.activeCount(origName));
    EXPECT_EQ(25u, stats.activeBytes(origName));
    EXPECT_EQ(0u, stats.removedCount(origName));
    EXPECT_EQ(0u, stats.removedBytes(origName));
}

TEST(PackedList, GetOutsideTheRecords) {
    StorageStats stats;
    PackedList list(stats, qsName, 16);
    Record r(4);
    list.add(&r.id);
    // get accepts any offset inside a record, not only its start.
    EXPECT_NO_THROW(list.get(3));
    EXPECT_THROW(list.get(4), std::out_of_range);   // past the filled part
    EXPECT_THROW(list.get(16), std::out_of_range);  // a chunk that does not exist
    // find answers where get would throw, and nowhere else
    EXPECT_EQ(list.get(0), list.find(0));
    EXPECT_EQ(list.get(3), list.find(3));
    EXPECT_EQ(nullptr, list.find(4));
    EXPECT_EQ(nullptr, list.find(16));
    // available counts the filled bytes from the offset onward: 4 from offset 0, and 1 from offset
    // 3, the record's NUL.
    EXPECT_EQ(4u, list.available(0));
    EXPECT_EQ(1u, list.available(3));
}

TEST(PackedList, RefusesTooLargeRecordsAndFullStores) {
    StorageStats stats;
    // two chunks of 16 bytes fit a range of 32 offsets
    PackedList list(stats, origId, 16, 32);
    // big is 16 bytes, one more than a 16-byte chunk takes; most fills a chunk up to its unusable
    // last byte.
    Record big(16), most(15), small(5), six(6);
    // The refused record is rejected before anything is stored or counted.
    EXPECT_EQ("QLMH069E record too large for the origId store: 16 bytes, at most 15",
              errorText([&] { list.add(&big.id); }));
    EXPECT_EQ(0u, stats.activeCount(origId));
    // most takes 0 to 14, so the first small opens the second chunk at 16, and the next one
    // follows at 21.
    EXPECT_EQ(0u, list.add(&most.id));
    EXPECT_EQ(16u, list.add(&small.id));
    EXPECT_EQ(21u, list.add(&small.id));
    // six more bytes would need a third chunk, whose offsets start at 32
    EXPECT_EQ("QLMH070E the origId store is full", errorText([&] { list.add(&six.id); }));
    EXPECT_EQ(2u, list.chunkCount());
    EXPECT_EQ(3u, stats.activeCount(origId));
    EXPECT_EQ(32u, stats.allocatedBytes(origId));
    // a record that still fits the current chunk is taken, and so is one of a freed size
    EXPECT_EQ(26u, list.add(&small.id));
    // A fourth small would start at 31, the chunk's last byte, so it needs the third chunk and is
    // refused; removing the record at 21 lets the same size take that hole again.
    EXPECT_EQ("QLMH070E the origId store is full", errorText([&] { list.add(&small.id); }));
    PackedId view;
    list.remove(21, &view);
    EXPECT_EQ(21u, list.add(&small.id));

    try {
        list.add(&big.id);
        FAIL();
    } catch (const Exception& e) {
        // Level, module and code can be read apart from the message; code 69 matches the number in
        // its QLMH069E prefix.
        EXPECT_EQ(2, e.level());
        EXPECT_EQ('H', e.module());
        EXPECT_EQ(69, e.code());
    }
}

TEST(PackedList, ClearStartsOver) {
    StorageStats stats;
    PackedList list(stats, regName, 16);
    Record r(10);
    list.add(&r.id);
    list.add(&r.id);
    PackedId view;
    list.remove(0, &view);
    // clear drops every chunk, the free list and all figures for the store's type, so the next add
    // starts again at offset 0 in one fresh chunk.
    list.clear();
    EXPECT_EQ(0u, list.chunkCount());
    EXPECT_EQ(0u, list.freeCount());
    EXPECT_EQ(0u, stats.activeCount(regName));
    EXPECT_EQ(0u, stats.removedCount(regName));
    EXPECT_EQ(0u, stats.allocatedBytes(regName));
    EXPECT_THROW(list.get(0), std::out_of_range);
    EXPECT_EQ(0u, list.add(&r.id));
    EXPECT_EQ(1u, list.chunkCount());
    EXPECT_EQ(16u, stats.allocatedBytes(regName));
}

namespace {

// Only nameOffset tells these records apart; every other field is zero except deleted.
NameLocationInfo locationRecord(uint32_t nameOffset) {
    NameLocationInfo i = {};
    i.nameOffset = nameOffset;
    i.deleted = true;  // add must clear it
    return i;
}

}  // namespace

TEST(NameLocationList, SlotsAndFirstInFirstOutReuse) {
    StorageStats stats;
    // Chunks hold 4 slots of 28 bytes each; a location is a slot index, and chunk k holds slots 4k
    // to 4k + 3.
    NameLocationList list(stats, location, 4);
    EXPECT_EQ(0u, stats.allocatedBytes(location));
    EXPECT_EQ(0u, list.size());
    EXPECT_THROW(list.get(0), std::out_of_range);
    // Eight adds fill slots 0 to 7 in order and reserve two chunks: 8 × 28 = 224 bytes.
    for (uint32_t i = 0; i < 8; ++i) EXPECT_EQ(i, list.add(locationRecord(100 + i)));
    EXPECT_EQ(2u, list.chunkCount());
    EXPECT_EQ(8u * 28u, stats.allocatedBytes(location));
    EXPECT_EQ(105u, list.get(5).nameOffset);
    EXPECT_FALSE(list.get(5).deleted);

    // remove only marks a slot deleted and queues it for reuse; slot 5 is freed before slot 3, 28
    // bytes each.
    list.remove(5);
    list.remove(3);
    EXPECT_TRUE(list.get(5).deleted);
    EXPECT_EQ(8u, list.size());  // removed slots still count
    EXPECT_EQ(6u, stats.activeCount(location));
    EXPECT_EQ(2u, stats.removedCount(location));
    EXPECT_EQ(56u, stats.removedBytes(location));

    // Freed slots come back in the order they were removed; after that, numbering continues at 8,
    // which opens a third chunk.
    EXPECT_EQ(5u, list.add(locationRecord(200)));
    EXPECT_EQ(3u, list.add(locationRecord(201)));
    EXPECT_EQ(200u, list.get(5).nameOffset);
    EXPECT_FALSE(list.get(5).deleted);
    EXPECT_EQ(201u, list.get(3).nameOffset);
    EXPECT_EQ(8u, list.add(locationRecord(202)));
    EXPECT_EQ(9u, list.size());
    EXPECT_EQ(9u, stats.activeCount(location));
    EXPECT_EQ(9u * 28u, stats.activeBytes(location));
    EXPECT_EQ(0u, stats.removedCount(location));

    // Slot 9 lies in the third chunk but past its one filled slot, and slot 12 would be in a
    // fourth chunk.
    EXPECT_THROW(list.get(9), std::out_of_range);
    EXPECT_THROW(list.get(12), std::out_of_range);
    EXPECT_EQ(&list.get(8), list.find(8));
    EXPECT_EQ(nullptr, list.find(9));   // past the records of its chunk
    EXPECT_EQ(nullptr, list.find(12));  // a chunk that does not exist

    // clear resets size, chunks and figures, so numbering restarts at 0 and the first add reserves
    // one chunk of 4 × 28 bytes.
    list.clear();
    EXPECT_EQ(0u, list.size());
    EXPECT_EQ(0u, list.chunkCount());
    EXPECT_EQ(0u, stats.activeCount(location));
    EXPECT_EQ(0u, stats.allocatedBytes(location));
    EXPECT_EQ(0u, list.add(locationRecord(1)));
    EXPECT_EQ(4u * 28u, stats.allocatedBytes(location));
}

TEST(NameLocationList, RefusesSlotsBeyondTheRange) {
    StorageStats stats;
    // chunks of 4 while the slot count stays below 9: two chunks
    NameLocationList list(stats, location, 4, 9);
    for (uint32_t i = 0; i < 8; ++i) list.add(locationRecord(i));
    // The ninth slot would open a third chunk and is refused, and the list and its figures stay as
    // they were.
    EXPECT_EQ("QLMH070E the location store is full", errorText([&] { list.add(locationRecord(8)); }));
    EXPECT_EQ(8u, list.size());
    EXPECT_EQ(8u, stats.activeCount(location));
    list.remove(2);
    // A freed slot is still reused once the store is full.
    EXPECT_EQ(2u, list.add(locationRecord(9)));
}

TEST(NameDeleteMap, BucketNumbers) {
    struct Case {
        const char* id;
        uint32_t bucket;
    };
    // getBucketNum folds at most the last four bytes into one number, each byte as a signed value
    // times a power of 256. For example, AB gives 65 × 256 + 66 = 16706, and 12345 keeps only
    // 2345, giving 0x32333435 = 842216501.
    const Case cases[] = {
        {"", 0},
        {"A", 65},
        {"AB", 16706},
        {"ABC", 4276803},
        {"ABCD", 0x41424344u},
        {"12345", 842216501},  // the bucket of 2345
        {"ABCDE", 1111704645},
        {"XBCDE", 1111704645},
        {"\xc3\xa9", 4294951593u},  // é: bytes read as signed values
        // four bytes of -1: -(256^3 + 256^2 + 256 + 1) = -16843009, wrapped
        {"\xff\xff\xff\xff", 4278124287u},
    };
    for (const Case& c : cases) EXPECT_EQ(c.bucket, NameDeleteMap::getBucketNum(c.id)) << c.id;
}

// Id texts of the locations of a map under test, as a name store keeps them.
static const char* tableText(const void* table, uint32_t location) {
    // The map holds only locations and calls back with the table pointer to read each location's
    // text; at throws std::out_of_range for a location past the table.
    return static_cast<const std::vector<const char*>*>(table)->at(location);
}

TEST(NameDeleteMap, InsertGetRemove) {
    const std::vector<const char*> texts = {"", "ABCDE", "XBCDE", "ABCDE", ""};
    // texts gives each location's id: locations 1 and 3 share ABCDE, and 0 and 4 are empty.
    NameDeleteMap map(&tableText, &texts);
    std::vector<uint32_t> got;
    map.insert("ABCDE", 1);
    map.insert("XBCDE", 2);
    map.insert("ABCDE", 3);
    // The empty id goes to bucket 0, apart from ABCDE and XBCDE, which share a bucket through
    // their last four bytes: two buckets.
    map.insert("", 4);
    map.insert("", 4);  // the location found already is this one
    EXPECT_EQ(2u, map.bucketCount());

    // get fills got with every location whose text equals the id; the test sorts first so it does
    // not rely on their order.
    map.get("ABCDE", got);
    std::sort(got.begin(), got.end());
    EXPECT_EQ((std::vector<uint32_t>{1, 3}), got);
    map.get("XBCDE", got);
    EXPECT_EQ((std::vector<uint32_t>{2}), got);
    map.get("", got);
    EXPECT_EQ((std::vector<uint32_t>{4}), got);  // filed once
    // get replaces what got holds rather than appending to it, so the 99 is gone even when nothing
    // is found.
    got.push_back(99);
    map.get("QBCDE", got);  // same bucket, absent text: emptied
    EXPECT_TRUE(got.empty());
    map.get("NONE", got);
    EXPECT_TRUE(got.empty());

    // remove takes out every location with that text, both 1 and 3, and leaves the others in the
    // bucket alone.
    map.remove("ABCDE");
    map.get("ABCDE", got);
    EXPECT_TRUE(got.empty());
    map.get("XBCDE", got);
    EXPECT_EQ((std::vector<uint32_t>{2}), got);
    map.remove("XBCDE");
    EXPECT_EQ(1u, map.bucketCount());  // the emptied bucket is dropped
    map.remove("XBCDE");               // absent: nothing happens
    map.remove("");
    EXPECT_EQ(0u, map.bucketCount());
}

TEST(NameDeleteMap, SearchKeepsByteOrder) {
    const std::vector<const char*> texts = {"B", "D", "D", "F", "\xc3"};
    const NameDeleteMap byText(&tableText, &texts);
    // search runs over a bucket's positions ordered by the table's texts. It returns whether the
    // text is present and sets position to where it is or where it would be inserted.
    const NameDeleteMap::Locations bucket = {0, 1, 2, 3, 4};
    int position = -1;
    // A sorts below B, so it would go first; E falls between D and F, at position 3.
    EXPECT_FALSE(byText.search(bucket, "A", 0, 5, position));
    EXPECT_EQ(0, position);
    EXPECT_FALSE(byText.search(bucket, "E", 0, 5, position));
    EXPECT_EQ(3, position);
    EXPECT_FALSE(byText.search(bucket, "Z", 0, 5, position));
    EXPECT_EQ(4, position);  // bytes above 127 sort last
    EXPECT_TRUE(byText.search(bucket, "F", 0, 5, position));
    EXPECT_EQ(3, position);
    // Equal texts may answer at either of their positions.
    EXPECT_TRUE(byText.search(bucket, "D", 0, 5, position));
    EXPECT_TRUE(position == 1 || position == 2);
    // In a range starting at 2, B would go first, so position is the range's start.
    EXPECT_FALSE(byText.search(bucket, "B", 2, 2, position));
    EXPECT_EQ(2, position);

    // a bucket of many ids with one suffix stays sorted
    const std::vector<const char*> ids = {"M-xyz", "A-xyz", "Z-xyz", "B-xyz", "AA-xyz"};
    NameDeleteMap map(&tableText, &ids);
    // All five ids end in -xyz and share one bucket; each insert keeps the bucket sorted by text,
    // so every get finds its one location.
    for (uint32_t i = 0; i < 5; ++i) map.insert(ids[i], i);
    EXPECT_EQ(1u, map.bucketCount());
    std::vector<uint32_t> got;
    for (uint32_t i = 0; i < 5; ++i) {
        map.get(ids[i], got);
        EXPECT_EQ(std::vector<uint32_t>{i}, got) << ids[i];
    }
}

// A bucket of many locations (one id suffix) keeps every one, in id order,
// finds each and loses only those removed.
TEST(NameDeleteMap, LargeBucketKeepsEveryLocation) {
    // 7919 and 300 share no factor, so (i × 7919) mod 300 visits 0 to 299 once each. That gives
    // 300 distinct texts in a scrambled insert order, all with the suffix -ABC and so all in one
    // bucket.
    std::vector<std::string> owned;
    for (int i = 0; i < 300; ++i) owned.push_back(std::to_string((i * 7919) % 300) + "-ABC");
    std::vector<const char*> texts;
    // texts points into owned, so owned must not grow after this, or the pointers would dangle.
    for (const std::string& t : owned) texts.push_back(t.c_str());
    NameDeleteMap map(&tableText, &texts);
    for (uint32_t i = 0; i < texts.size(); ++i) map.insert(texts[i], i);
    EXPECT_EQ(1u, map.bucketCount());
    std::vector<uint32_t> got;
    for (uint32_t i = 0; i < texts.size(); ++i) {
        map.get(texts[i], got);
        ASSERT_EQ(std::vector<uint32_t>{i}, got) << texts[i];
    }
    // Every even location is removed, and each odd one must still be found on its own.
    for (uint32_t i = 0; i < texts.size(); i += 2) map.remove(texts[i]);
    for (uint32_t i = 0; i < texts.size(); ++i) {
        map.get(texts[i], got);
        EXPECT_EQ(i % 2 ? std::vector<uint32_t>{i} : std::vector<uint32_t>{}, got) << texts[i];
    }
}

// The fixture is a NameList that keeps original text, with its figures in stats, plus three packed
// names whose sizes the tests use to work out offsets.
class NameListTest : public ::testing::Test {
protected:
    StorageStats stats;
    NameList list{stats, true};
    PackedName john = person("JOHN", "SMITH");    // 34 + 10 + 10 = 54 bytes
    PackedName jon = person("JON", "SMITH");      // 53 bytes
    PackedName acme = organisation("ACME CORP");  // 53 bytes

    // Adds a name with no regularised name, script type 0, no alternative parse, empty original
    // texts and the Chinese flag off.
    uint32_t addPlain(const PackedName& name, const std::string& id) {
        return list.add(&name, nullptr, id, 0, false, "", "", false);
    }
};

TEST_F(NameListTest, StoresAndReadsBack) {
    // Each part goes to its own store: the name, the regularised name, both original texts joined
    // by a space, and the id, with one location record holding their offsets and flags.
    const uint32_t a = list.add(&john, &jon, "P1", 1, true, "约翰", "史密斯", true);
    const uint32_t b = addPlain(acme, "O1");
    EXPECT_EQ(0u, a);
    EXPECT_EQ(1u, b);
    EXPECT_EQ(2u, list.size());

    NameLocationInfo& ia = list.getInfo(a);
    EXPECT_TRUE(ia.hasReg);
    EXPECT_TRUE(ia.hasOrig);
    EXPECT_TRUE(ia.chineseOrig);
    EXPECT_TRUE(ia.altParse);
    EXPECT_FALSE(ia.deleted);
    EXPECT_EQ(1, ia.scriptType);

    PackedName name;
    list.getPackedName(ia, name);
    EXPECT_NE(john.store(), name.store());  // a view of the stored bytes
    ASSERT_EQ(john.size(), name.size());
    EXPECT_EQ(0, std::memcmp(john.store(), name.store(), john.size()));
    EXPECT_EQ("JOHN SMITH", name.nameText());

    PackedName reg;
    ASSERT_TRUE(list.getPackedRegName(ia, reg));
    EXPECT_EQ("JON SMITH", reg.nameText());
    PackedOrigName orig;
    ASSERT_TRUE(list.getPackedOrigName(ia, orig));
    EXPECT_EQ("约翰 史密斯", orig.text());
    EXPECT_EQ(1, orig.nameCategory());
    PackedId id;
    list.getPackedId(ia, id);
    EXPECT_STREQ("P1", id.text());

    NameLocationInfo& ib = list.getInfo(b);
    EXPECT_FALSE(ib.hasReg);
    EXPECT_FALSE(ib.hasOrig);
    EXPECT_FALSE(ib.chineseOrig);
    // With no regularised or original name, those offsets stay 0, and the getters return false
    // without touching their output.
    EXPECT_EQ(0u, ib.regNameOffset);
    EXPECT_EQ(0u, ib.origNameOffset);
    PackedName untouched;
    EXPECT_FALSE(list.getPackedRegName(ib, untouched));
    EXPECT_TRUE(untouched.empty());
    PackedOrigName noOrig;
    EXPECT_FALSE(list.getPackedOrigName(ib, noOrig));
    EXPECT_TRUE(noOrig.empty());
    list.getPackedName(ib, name);
    EXPECT_EQ(2, name.nameCategory());

    // every record and the location counted under its own type
    EXPECT_EQ(2u, stats.activeCount(qsName));
    // The totals are 54 + 53 bytes of packed names; origName holds 8 bytes plus the joined text;
    // ids P1 and O1 take 3 bytes each with the NUL; and two locations take 28 bytes each.
    EXPECT_EQ(107u, stats.activeBytes(qsName));
    EXPECT_EQ(1u, stats.activeCount(regName));
    EXPECT_EQ(53u, stats.activeBytes(regName));
    EXPECT_EQ(1u, stats.activeCount(origName));
    EXPECT_EQ(8u + std::strlen("约翰 史密斯"), stats.activeBytes(origName));
    EXPECT_EQ(2u, stats.activeCount(origId));
    EXPECT_EQ(6u, stats.activeBytes(origId));
    EXPECT_EQ(2u, stats.activeCount(location));
    EXPECT_EQ(56u, stats.activeBytes(location));
    // Each arena reserves a whole first chunk of ArenaChunkSize bytes, and the location store's
    // 2,800,000 bytes are 100,000 slots of 28.
    EXPECT_EQ(1000000u, stats.allocatedBytes(qsName));
    EXPECT_EQ(1000000u, stats.allocatedBytes(origId));
    EXPECT_EQ(2800000u, stats.allocatedBytes(location));
}

TEST_F(NameListTest, OriginalTextOnlyWhenKeptAndGiven) {
    // Original text is stored only when the list keeps it and at least one of the two texts is
    // non-empty; with both empty, even a true Chinese flag leaves chineseOrig off.
    const uint32_t a = list.add(&john, nullptr, "P1", 1, false, "", "", true);
    EXPECT_FALSE(list.getInfo(a).hasOrig);
    EXPECT_FALSE(list.getInfo(a).chineseOrig);
    // One text alone is enough, and the second text alone reads back with no joining space.
    const uint32_t b = list.add(&john, nullptr, "P2", 0, false, "", "史密斯", false);
    EXPECT_TRUE(list.getInfo(b).hasOrig);
    EXPECT_FALSE(list.getInfo(b).chineseOrig);
    PackedOrigName orig;
    ASSERT_TRUE(list.getPackedOrigName(list.getInfo(b), orig));
    EXPECT_EQ("史密斯", orig.text());

    StorageStats other;
    NameList noKeep(other, false);
    // A list built with false keeps no original text at all, whatever is passed.
    const uint32_t c = noKeep.add(&john, nullptr, "P3", 1, false, "约翰", "史密斯", true);
    EXPECT_FALSE(noKeep.getInfo(c).hasOrig);
    EXPECT_FALSE(noKeep.getInfo(c).chineseOrig);
    EXPECT_FALSE(noKeep.getPackedOrigName(noKeep.getInfo(c), orig));
    EXPECT_EQ(0u, other.activeCount(origName));
}

TEST_F(NameListTest, DeleteMapPointsAtStoredIds) {
    {
        // The id reaches add as a string that is then overwritten; the map must read the copy in
        // the id store, which holds TEMP-1 for both locations.
        std::string id = "TEMP-1";
        addPlain(john, id);
        addPlain(jon, id);
        id.assign("XXXXXX");  // the caller's text changes; the map must not see it
    }
    addPlain(acme, "TEMP-2");
    std::vector<uint32_t> got;
    list.deleteMap().get("TEMP-1", got);
    std::sort(got.begin(), got.end());
    EXPECT_EQ((std::vector<uint32_t>{0, 1}), got);
    list.deleteMap().get("XXXXXX", got);
    EXPECT_TRUE(got.empty());
    list.deleteMap().get("TEMP-2", got);
    EXPECT_EQ(std::vector<uint32_t>{2}, got);
}

TEST_F(NameListTest, RemoveFreesRecordsAndSlots) {
    // Eight locations, each with a name, a regularised name, an id and one original text; every
    // packed name is john's 54 bytes.
    for (int i = 0; i < 8; ++i) list.add(&john, &jon, "P" + std::to_string(i), 0, false, "约翰", "", false);
    const uint32_t nameOffset5 = list.getInfo(5).nameOffset;
    const uint32_t nameOffset3 = list.getInfo(3).nameOffset;
    // remove takes the location record and its number, and frees every record it points at and the
    // slot itself: 2 × 54 = 108 qsName bytes.
    list.remove(list.getInfo(5), 5);
    list.remove(list.getInfo(3), 3);
    EXPECT_TRUE(list.getInfo(5).deleted);
    EXPECT_EQ(8u, list.size());
    EXPECT_EQ(6u, stats.activeCount(qsName));
    EXPECT_EQ(2u, stats.removedCount(qsName));
    EXPECT_EQ(108u, stats.removedBytes(qsName));
    EXPECT_EQ(2u, stats.removedCount(regName));
    EXPECT_EQ(2u, stats.removedCount(origName));
    EXPECT_EQ(2u, stats.removedCount(origId));
    EXPECT_EQ(2u, stats.removedCount(location));

    // the freed slots come back in the order removed, and same-size records
    // take the freed bytes
    EXPECT_EQ(5u, list.add(&john, nullptr, "Q5", 0, false, "", "", false));
    EXPECT_EQ(3u, list.add(&john, nullptr, "Q3", 0, false, "", "", false));
    // The new john names land on the freed name offsets, and without a regularised name hasReg is
    // off.
    EXPECT_EQ(nameOffset5, list.getInfo(5).nameOffset);
    EXPECT_EQ(nameOffset3, list.getInfo(3).nameOffset);
    EXPECT_FALSE(list.getInfo(5).hasReg);
    PackedId id;
    list.getPackedId(list.getInfo(3), id);
    EXPECT_STREQ("Q3", id.text());
    // a packed name of another size does not reuse the freed bytes
    const uint32_t next = list.add(&acme, nullptr, "O", 0, false, "", "", false);
    EXPECT_EQ(8u, next);
    // acme is 53 bytes, so no freed 54-byte hole fits it, and it is appended after the eight
    // 54-byte names, at 432.
    EXPECT_EQ(8u * 54u, list.getInfo(next).nameOffset);
    EXPECT_EQ(0u, stats.removedCount(qsName));
    EXPECT_EQ(2u, stats.removedCount(regName));  // nothing reused those
}

TEST_F(NameListTest, AskingAheadForAnyLocationNeverThrows) {
    for (int i = 0; i < 4; ++i)
        list.add(&john, i % 2 ? &jon : nullptr, "P" + std::to_string(i), 0, false, "", "", false);
    list.remove(list.getInfo(2), 2);
    // Live, removed and never used locations alike, and far beyond the
    // list: a search asks ahead for whatever its index lists hold, and
    // reading a location that is not stored would throw where get does.
    for (uint32_t location : {0u, 1u, 2u, 3u, 4u, 1000u, 0xFFFFFFFFu}) {
        EXPECT_NO_THROW(list.prefetchInfo(location)) << location;
        EXPECT_NO_THROW(list.prefetchRecords(location)) << location;
    }
    // Asking ahead neither adds locations nor makes an unused one readable.
    EXPECT_THROW(list.getInfo(4), std::out_of_range);
    EXPECT_EQ(4u, list.size());
}

// What a location reads back as: its record's fields, and for a live one its
// name, regularised name and id.
std::string readBack(NameList& list, uint32_t location) {
    const NameLocationInfo& info = list.getInfo(location);
    std::string out = std::to_string(info.nameOffset) + "/" + std::to_string(info.regNameOffset) + "/" +
                      std::to_string(info.origNameOffset) + "/" + std::to_string(info.idOffset) + "/" +
                      std::to_string(info.scriptType) + (info.altParse ? "a" : "-") + (info.deleted ? "d" : "-") +
                      (info.hasOrig ? "o" : "-") + (info.hasReg ? "r" : "-") + (info.chineseOrig ? "c" : "-");
    // Only a live location's records are read; for a removed one its fields are enough to compare.
    if (info.deleted) return out;
    PackedName name, reg;
    list.getPackedName(info, name);
    out += " " + name.nameText();
    // getPackedRegName returns false when no regularised name is stored, which readBack writes as
    // no reg.
    out += list.getPackedRegName(info, reg) ? " reg " + reg.nameText() : " no reg";
    PackedId id;
    list.getPackedId(info, id);
    out += " id " + std::string(id.text());
    return out;
}

TEST_F(NameListTest, ListReadsBackUnchangedAfterAskingAhead) {
    for (int i = 0; i < 4; ++i)
        list.add(&john, i % 2 ? &jon : nullptr, "P" + std::to_string(i), 0, false, "", "", false);
    list.add(&acme, nullptr, "O4", 3, true, "", "", false);
    list.remove(list.getInfo(2), 2);
    std::vector<std::string> before;
    // The snapshot covers every location before asking ahead, including the removed 2 and the
    // organisation at 4 with script type 3 and altParse.
    for (uint32_t location = 0; location < list.size(); ++location) before.push_back(readBack(list, location));

    // 5 is one past the last location.
    for (uint32_t location : {0u, 1u, 2u, 3u, 4u, 5u, 1000u, 0xFFFFFFFFu}) {
        list.prefetchInfo(location);
        list.prefetchRecords(location);
    }

    ASSERT_EQ(5u, list.size());
    for (uint32_t location = 0; location < list.size(); ++location)
        EXPECT_EQ(before[location], readBack(list, location)) << location;
    // And what they read back is the list as it was written.
    EXPECT_TRUE(list.getInfo(2).deleted);
    EXPECT_FALSE(list.getInfo(3).deleted);
    PackedName name, reg;
    list.getPackedName(list.getInfo(1), name);
    EXPECT_EQ(john.nameText(), name.nameText());
    EXPECT_TRUE(list.getPackedRegName(list.getInfo(1), reg));
    EXPECT_EQ(jon.nameText(), reg.nameText());
    EXPECT_FALSE(list.getPackedRegName(list.getInfo(0), reg));
    list.getPackedName(list.getInfo(4), name);
    EXPECT_EQ(acme.nameText(), name.nameText());
    EXPECT_TRUE(list.getInfo(4).altParse);
    EXPECT_EQ(3, list.getInfo(4).scriptType);
    PackedId id;
    list.getPackedId(list.getInfo(3), id);
    EXPECT_STREQ("P3", id.text());
}

TEST_F(NameListTest, DumpSkipsRemovedEntries) {
    list.add(&john, &jon, "P1", 1, false, "约翰", "史密斯", true);
    addPlain(acme, "O1");
    addPlain(jon, "P2");
    // ACME at location 1 is removed, so dump writes lines only for P1 and P2.
    list.remove(list.getInfo(1), 1);
    std::ostringstream out;
    list.dump(out);
    EXPECT_EQ("1,P1,约翰 史密斯,JOHN SMITH,JON SMITH\n"
              "1,P2,JON SMITH,\n",
              out.str());
}

TEST_F(NameListTest, RefusesAnOversizedIdBeforeStoringAnything) {
    addPlain(john, "P1");
    // The figures are copied so that every type can be compared after the refused add.
    const StorageStats before = stats;
    const std::string huge(NameList::ArenaChunkSize, 'I');  // 1,000,001 bytes with its NUL
    // The id is checked before any part is stored, so the name, regularised and original text,
    // location and delete map all stay as they were.
    EXPECT_EQ("QLMH069E id: too long to store: 1000000 bytes, at most 999998",
              errorText([&] { list.add(&jon, &john, huge, 0, false, "约翰", "", false); }));
    EXPECT_EQ(1u, list.size());
    for (int t = 0; t < StorageTypeCount; ++t) {
        const StorageType type = static_cast<StorageType>(t);
        EXPECT_EQ(before.activeCount(type), stats.activeCount(type)) << t;
        EXPECT_EQ(before.activeBytes(type), stats.activeBytes(type)) << t;
        EXPECT_EQ(before.allocatedBytes(type), stats.allocatedBytes(type)) << t;
    }
    std::vector<uint32_t> got;
    list.deleteMap().get(huge.c_str(), got);
    EXPECT_TRUE(got.empty());
    // the next entry follows as if nothing had happened
    EXPECT_EQ(1u, addPlain(jon, "P2"));
    // The refused add used no name bytes: P2's name follows john's 54 bytes, at 54.
    EXPECT_EQ(54u, list.getInfo(1).nameOffset);

    // the longest id a chunk takes fills a fresh chunk
    const std::string longest(NameList::ArenaChunkSize - 2, 'L');
    const uint32_t slot = addPlain(acme, longest);
    // P1 and P2 already sit in the first id chunk, so the 999,998 letters plus the NUL start the
    // second chunk at ArenaChunkSize. Their 999,999 bytes leave only that chunk's last byte empty.
    EXPECT_EQ(NameList::ArenaChunkSize, list.getInfo(slot).idOffset);
    PackedId id;
    list.getPackedId(list.getInfo(slot), id);
    EXPECT_EQ(NameList::ArenaChunkSize - 1, id.size());
}

TEST_F(NameListTest, ClearReturnsToTheStartState) {
    list.add(&john, &jon, "P1", 1, false, "约翰", "", false);
    addPlain(acme, "O1");
    list.remove(list.getInfo(0), 0);
    // clear empties every store, the figures of each type and the delete map.
    list.clear();
    EXPECT_EQ(0u, list.size());
    EXPECT_EQ(0u, list.deleteMap().bucketCount());
    for (StorageType t : {origName, origId, qsName, regName, location}) {
        EXPECT_EQ(0u, stats.activeCount(t)) << t;
        EXPECT_EQ(0u, stats.removedCount(t)) << t;
    }
    EXPECT_EQ(0u, stats.allocatedBytes(qsName));
    EXPECT_EQ(0u, stats.allocatedBytes(location));
    EXPECT_EQ(0u, addPlain(jon, "P9"));
    // Offsets restart at 0, and dump shows only the new entry.
    EXPECT_EQ(0u, list.getInfo(0).nameOffset);
    std::ostringstream out;
    list.dump(out);
    EXPECT_EQ("1,P9,JON SMITH,\n", out.str());
}
