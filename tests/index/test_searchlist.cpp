/*
 * Tests a name search list that stores persons and organisations under caller ids, files them into
 * person, organisation and pn-as-on indexes, and takes them out by id or by slot. Small helpers
 * build Name records, scan the name store for the live slots of an id, and gather every slot filed
 * in an index into a multiset, so that double filings and leftovers both show. Each test gets a
 * fresh Questor from the fixture, and a SearchList reads the engine's flags when it is built, so
 * flags must be set before the list is made. Several tests reach below the public list through
 * impl() to call addCommon with hand-packed names or to change stored bytes, then check that
 * failed adds and removals leave the store, the indexes, the statistics and the delete map in
 * step. The last test shares one list between reader threads and a writer under an outside
 * reader/writer lock.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>
#include <set>
#include <shared_mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "PackedNames.h"
#include "engine/PackedName.h"
#include "engine/PackedOrigName.h"
#include "engine/Questor.h"
#include "engine/QuestorImpl.h"
#include "index/PackedId.h"
#include "index/SearchList.h"
#include "index/SearchListImpl.h"
#include "index/Searcher.h"
#include "runtime/pxexcept.h"

using namespace onomix::questor;

namespace {

// Builds a category 1 name; the originals and script type default to empty and 0, so a plain call
// carries no original text.
Name person(const std::string& gn, const std::string& sn, const std::string& origGn = "",
            const std::string& origSn = "", int scriptType = 0) {
    Name n;
    n.category = 1;
    n.gn = gn;
    n.sn = sn;
    n.origGn = origGn;
    n.origSn = origSn;
    n.scriptType = scriptType;
    return n;
}

// Builds a category 2 name with the whole text in gn and any original in origGn; sn and origSn
// stay default, which one case below changes by hand.
Name organisation(const std::string& text, const std::string& orig = "") {
    Name n;
    n.category = 2;
    n.gn = text;
    n.origGn = orig;
    return n;
}

// Live entries under an id, with their location records.
std::vector<uint32_t> locationsOf(SearchListImpl& list, const std::string& id) {
    // Scans every slot up to size(), freed ones included, and skips those marked deleted, so the
    // result lists only live slots whose stored id equals id exactly (case and length count).
    std::vector<uint32_t> found;
    for (uint32_t slot = 0; slot < list.size(); ++slot) {
        const NameLocationInfo& info = list.names().getInfo(slot);
        if (info.deleted) continue;
        PackedId text;
        list.names().getPackedId(info, text);
        // The comparison is on the whole text, so "X" does not match "XX" or "x".
        if (id == text.text()) found.push_back(slot);
    }
    return found;
}

// Every (location, key) filing of a field list, as a multiset of locations.
void collect(const BitmapSimpleFieldList& field, std::multiset<uint32_t>& out) {
    // Stem, compressed and variant keys are all gathered; a multiset keeps a slot once per key it
    // is filed under, so a leftover filing after a removal still shows.
    for (const BitmapSimpleKey& key : field.stemKeys()) out.insert(key.ids.begin(), key.ids.end());
    for (const BitmapSimpleKey& key : field.compressedKeys()) out.insert(key.ids.begin(), key.ids.end());
    for (const auto& group : field.variantKeys()) out.insert(group.second.begin(), group.second.end());
}

void collect(const BitmapComplexFieldList& field, std::multiset<uint32_t>& out) {
    // Complex keys carry BitmapIdInfo records rather than bare ids, so the slot is read from each
    // record's id.
    for (const BitmapComplexKey& key : field.stemKeys())
        for (const BitmapIdInfo& info : key.ids) out.insert(info.id);
    for (const BitmapSimpleKey& key : field.compressedKeys()) out.insert(key.ids.begin(), key.ids.end());
    for (const auto& group : field.variantKeys())
        for (const BitmapIdInfo& info : group.second) out.insert(info.id);
}

// The locations filed in the person index (all four lists).
std::multiset<uint32_t> personFilings(SearchListImpl& list) {
    // Gathers all four person lists, plain and regularized, so a filing left in any of them makes
    // the result non-empty.
    std::multiset<uint32_t> out;
    const PnBitmapList& index = list.personIndex();
    collect(index.givenNames(), out);
    collect(index.surnames(), out);
    collect(index.regGivenNames(), out);
    collect(index.regSurnames(), out);
    return out;
}

std::multiset<uint32_t> organisationFilings(SearchListImpl& list) {
    std::multiset<uint32_t> out;
    collect(list.organisationIndex().names(), out);
    return out;
}

std::multiset<uint32_t> pnAsOnFilings(SearchListImpl& list) {
    std::multiset<uint32_t> out;
    collect(list.pnAsOnIndex().names(), out);
    return out;
}

// Reduces filings to the set of slots, for tests that care which entries are filed but not how
// many keys each has.
std::set<uint32_t> distinct(const std::multiset<uint32_t>& filed) {
    return std::set<uint32_t>(filed.begin(), filed.end());
}

// Returns the message of an onomix::Exception thrown by f, and its detail code when detail is
// given; returns an empty string when f does not throw. Other exception types pass through to the
// test.
std::string errorOf(const std::function<void()>& f, int* detail = nullptr) {
    try {
        f();
    } catch (const onomix::Exception& e) {
        if (detail) *detail = e.detail();
        return e.what();
    }
    return "";
}

// Each test gets its own engine; lists take its address, so they are built inside the test body
// and do not outlive the fixture.
struct SearchListTest : ::testing::Test {
    Questor engine;
};

TEST_F(SearchListTest, BlankNamesAreRefusedWithTheBlankCodeAndNothingStored) {
    SearchList list(&engine);
    ASSERT_TRUE(list.add(person("JOHN", "SMITH"), "K1", 0, false));
    // Snapshot after one good add, so each refused add below can be shown to store no bytes at
    // all.
    const uint64_t storedBytes = list.stats().activeBytes(qsName);

    struct Case {
        const char* what;
        Name name;
    };
    // Texts that the engine parser cleans away entirely count as blank too.
    const Case cases[] = {
        {"empty person", person("", "")},
        {"blanks only", person("   ", " ")},
        {"punctuation only", person("--", ".,")},
        {"empty organisation", organisation("")},
        {"organisation of delimiters", organisation(" - ")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The add is refused with the blank code: errCode holds the code and errMsg the message
        // key, the reverse of the too-long-id case further down.
        EXPECT_FALSE(list.add(c.name, "B1", 0, false));
        EXPECT_EQ(list.errCode(), "zylqs-001");
        EXPECT_EQ(list.errMsg(), "QLMH008E");
        EXPECT_EQ(list.size(), 1u);
        EXPECT_EQ(list.stats().activeBytes(qsName), storedBytes);
        // Returning false confirms that no entry was left under B1.
        EXPECT_FALSE(list.remove("B1"));
    }
    // Refused adds do not raise the count of names added; only the first good add counts.
    EXPECT_EQ(list.impl()->namesAdded(), 1u);
}

TEST_F(SearchListTest, ASuccessfulAddClearsTheLastError) {
    SearchList list(&engine);
    EXPECT_EQ(list.errCode(), "");
    EXPECT_EQ(list.errMsg(), "");
    EXPECT_FALSE(list.add(person("", ""), "B1", 0, false));
    ASSERT_EQ(list.errMsg(), "QLMH008E");
    // The error stays set until a later add succeeds, which resets both fields to empty.
    EXPECT_TRUE(list.add(person("ANNA", "BERG"), "B2", 0, false));
    EXPECT_EQ(list.errCode(), "");
    EXPECT_EQ(list.errMsg(), "");
}

TEST_F(SearchListTest, SizeCountsSlotsAndAFreedSlotIsReused) {
    SearchList list(&engine);
    ASSERT_TRUE(list.add(person("JOHN", "SMITH"), "A1", 0, false));
    ASSERT_TRUE(list.add(person("MARY", "JONES"), "A2", 0, false));
    ASSERT_TRUE(list.add(organisation("ACME TRADING"), "A3", 0, false));
    EXPECT_EQ(list.size(), 3u);
    EXPECT_TRUE(list.remove("A2"));
    // size() counts slots, not live entries, so removing A2 leaves it at 3.
    EXPECT_EQ(list.size(), 3u);
    ASSERT_TRUE(list.add(person("PETER", "BROWN"), "A4", 0, false));
    // A4 fills the slot freed by A2 (slot 1) instead of growing the store.
    EXPECT_EQ(list.size(), 3u);
    // The new entry took over the slot of the removed one.
    EXPECT_EQ(locationsOf(*list.impl(), "A4"), std::vector<uint32_t>{1});
    // After clear(), no slots, no active names and no filings in either index remain.
    list.clear();
    EXPECT_EQ(list.size(), 0u);
    EXPECT_EQ(list.stats().activeCount(qsName), 0u);
    EXPECT_TRUE(personFilings(*list.impl()).empty());
    EXPECT_TRUE(organisationFilings(*list.impl()).empty());
}

TEST_F(SearchListTest, RemoveTakesEveryEntryOfTheIdAndOnlyThose) {
    SearchList list(&engine);
    ASSERT_TRUE(list.add(person("JOHN", "SMITH"), "X", 0, false));
    ASSERT_TRUE(list.add(person("JON", "SMYTH"), "X", 0, false));
    ASSERT_TRUE(list.add(person("JOHN", "SMITH"), "XX", 0, false));
    ASSERT_TRUE(list.add(person("JOHN", "SMITH"), "x", 0, false));
    // Two adds under the same id give two separate entries; the second does not replace the first.
    EXPECT_EQ(locationsOf(*list.impl(), "X").size(), 2u);

    EXPECT_TRUE(list.remove("X"));
    EXPECT_TRUE(locationsOf(*list.impl(), "X").empty());
    EXPECT_EQ(locationsOf(*list.impl(), "XX").size(), 1u);
    EXPECT_EQ(locationsOf(*list.impl(), "x").size(), 1u);
    // A second removal of the same id finds nothing and returns false, as do an unknown id and a
    // null id.
    EXPECT_FALSE(list.remove("X"));
    EXPECT_FALSE(list.remove(std::string("nothing")));
    EXPECT_FALSE(list.remove(static_cast<const char*>(nullptr)));
    // The const char* form removes like the string form.
    EXPECT_TRUE(list.remove(static_cast<const char*>("XX")));
    EXPECT_EQ(list.stats().activeCount(qsName), 1u);
}

// What a replacement relies on: the entries of an id read before a new one
// under the same id is added, and then only those taken out.
TEST_F(SearchListTest, RemoveEntriesTakesOnlyTheEntriesNamed) {
    SearchList list(&engine);
    SearchListImpl& impl = *list.impl();
    ASSERT_TRUE(list.add(person("JOHN", "SMITH"), "X", 0, false));
    ASSERT_TRUE(list.add(person("JON", "SMYTH"), "X", 0, false));
    ASSERT_TRUE(list.add(person("MARY", "JONES"), "Y", 0, false));
    const auto sorted = [](std::vector<uint32_t> v) {
        std::sort(v.begin(), v.end());
        return v;
    };
    // entries() reads slots from the delete map, whose order is not fixed here, hence the sort.
    EXPECT_EQ(sorted(list.entries("X")), (std::vector<uint32_t>{0, 1}));
    EXPECT_EQ(list.entries("Y"), std::vector<uint32_t>{2});
    EXPECT_TRUE(list.entries("x").empty());

    // Y's entry named under X, and an entry no longer stored, are left alone.
    EXPECT_FALSE(list.removeEntries("X", {2}));
    EXPECT_EQ(locationsOf(impl, "Y"), std::vector<uint32_t>{2});
    EXPECT_TRUE(list.removeEntries("X", {0}));
    EXPECT_EQ(locationsOf(impl, "X"), std::vector<uint32_t>{1});
    EXPECT_EQ(list.entries("X"), std::vector<uint32_t>{1});
    // Slot 0 is already freed, so a second request for it removes nothing.
    EXPECT_FALSE(list.removeEntries("X", {0}));

    // A new entry of X in the freed slot outlives the removal of the old one.
    ASSERT_TRUE(list.add(person("ANNA", "BERG"), "X", 0, false));
    // Read before the replacement adds anything, the way a replacement would capture the old
    // entries.
    const std::vector<uint32_t> old = {1};
    // The new X entry reused slot 0, so X now has slots 0 (new) and 1 (old).
    EXPECT_EQ(sorted(list.entries("X")), (std::vector<uint32_t>{0, 1}));
    EXPECT_TRUE(list.removeEntries("X", old));
    EXPECT_EQ(list.entries("X"), std::vector<uint32_t>{0});
    // Only slot 0 (new X) and slot 2 (Y) stay filed; the old slot 1 is gone from the person index.
    EXPECT_EQ(distinct(personFilings(impl)), (std::set<uint32_t>{0, 2}));
    // The delete map still finds it: a plain removal takes it out.
    EXPECT_TRUE(list.remove("X"));
    EXPECT_TRUE(list.entries("X").empty());
    EXPECT_EQ(distinct(personFilings(impl)), std::set<uint32_t>{2});
    EXPECT_EQ(list.stats().activeCount(qsName), 1u);
}

TEST_F(SearchListTest, AnIdTooLongForItsStoreIsRefusedWithTheStoresReason) {
    SearchList list(&engine);
    ASSERT_TRUE(list.add(person("JOHN", "SMITH"), "K1", 0, false));
    // An id as long as NameList::ArenaChunkSize is longer than the id store accepts.
    const std::string id(NameList::ArenaChunkSize, 'K');
    // Here the failure is thrown, not returned, and errCode takes the message key while errMsg
    // carries the store's reason with the id's size.
    EXPECT_EQ(errorOf([&] { list.add(person("MARY", "JONES"), id, 0, false); }), "QLMH007E 1");
    EXPECT_EQ(list.errCode(), "QLMH007E");
    EXPECT_EQ(list.errMsg(), "id: too long to store: 1000000 bytes, at most 999998");
    // Nothing is stored under the long id, and the first entry stays the only one counted and
    // filed.
    EXPECT_TRUE(list.entries(id).empty());
    EXPECT_EQ(list.stats().activeCount(qsName), 1u);
    EXPECT_EQ(distinct(personFilings(*list.impl())), std::set<uint32_t>{0});
    // The list keeps working afterwards: K2 takes the next slot, 1, and the successful add clears
    // errMsg.
    ASSERT_TRUE(list.add(person("MARY", "JONES"), "K2", 0, false));
    EXPECT_EQ(list.errMsg(), "");
    EXPECT_EQ(list.entries("K2"), std::vector<uint32_t>{1});
}

TEST_F(SearchListTest, OriginalTextIsKeptOnlyWhenItDiffersFromTheName) {
    struct Case {
        const char* what;
        Name name;
        bool kept;
        std::string first, second;
        bool chinese;
    };
    const Case cases[] = {
        {"organisation, same text", organisation("ACME", "ACME"), false, "", "", false},
        {"organisation, other text", organisation("ACME", "\xE9\x98\xBF\xE5\x85\x8B"), true, "\xE9\x98\xBF\xE5\x85\x8B",
         "", false},
        {"organisation, only origSn",
         [] {
             Name n = organisation("ACME");
             n.origSn = "X";
             return n;
         }(),
         true, "", "", false},
        {"person, surname equal and no given name", person("", "SMITH", "JOHANN", "SMITH"), false, "", "", false},
        {"person, both equal", person("JOHN", "SMITH", "JOHN", "SMITH"), false, "", "", false},
        {"person, no original", person("JOHN", "SMITH"), false, "", "", false},
        {"person, surname differs", person("JOHN", "SMITH", "JOHN", "SCHMIDT"), true, "JOHN", "SCHMIDT", false},
        {"person, given name differs", person("JOHN", "SMITH", "JOHANN", "SMITH"), true, "JOHANN", "SMITH", false},
        {"person, Chinese script", person("WEI", "ZHANG", "\xE4\xBC\x9F", "\xE5\xBC\xA0", 1), true, "\xE4\xBC\x9F",
         "\xE5\xBC\xA0", true},
        {"person, other script", person("WEI", "ZHANG", "\xE4\xBC\x9F", "\xE5\xBC\xA0", 0), true, "\xE4\xBC\x9F",
         "\xE5\xBC\xA0", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SearchList list(&engine);
        // The script type given to add (7) is what the location record keeps, not the Name's own
        // scriptType; altParse follows the add's last argument.
        ASSERT_TRUE(list.add(c.name, "O1", 7, true));
        const NameLocationInfo& info = list.impl()->names().getInfo(0);
        EXPECT_EQ(info.scriptType, 7);
        EXPECT_TRUE(info.altParse);
        // An organisation's "origSn only" original is made of two empty
        // parts, which the store does not keep.
        const bool stored = c.kept && !(c.first.empty() && c.second.empty());
        EXPECT_EQ(info.hasOrig, stored);
        // Only the case whose Name has scriptType 1 expects a Chinese original; the same texts
        // with scriptType 0 are kept without the mark.
        EXPECT_EQ(info.chineseOrig, c.chinese);
        PackedOrigName orig;
        EXPECT_EQ(list.impl()->names().getPackedOrigName(info, orig), stored);
        if (stored) {
            EXPECT_EQ(orig.first(), c.first);
            EXPECT_EQ(orig.second(), c.second);
        }
    }
}

TEST_F(SearchListTest, EachCategoryIsFiledInItsIndexAndRemovedFromIt) {
    struct Case {
        bool pnAsOn;
        bool organisation;
    };
    // Runs all four mixes of the engine flag and the category, each on a fresh list built after
    // the flag is set.
    for (const Case c : {Case{false, false}, Case{false, true}, Case{true, false}, Case{true, true}}) {
        SCOPED_TRACE(std::string(c.pnAsOn ? "pn-as-on " : "") + (c.organisation ? "organisation" : "person"));
        engine.onToPNListSearch(c.pnAsOn);
        SearchList list(&engine);
        SearchListImpl& impl = *list.impl();
        ASSERT_TRUE(list.add(c.organisation ? organisation("NORTHWIND TRADING") : person("JOHN PAUL", "JONES"), "E1", 0,
                             false));
        const std::set<uint32_t> none, first{0};
        // A person goes to the person index and an organisation to the organisation index; the
        // pn-as-on index gets a person only when the flag is on, and never gets an organisation.
        EXPECT_EQ(distinct(personFilings(impl)), c.organisation ? none : first);
        EXPECT_EQ(distinct(organisationFilings(impl)), c.organisation ? first : none);
        EXPECT_EQ(distinct(pnAsOnFilings(impl)), c.pnAsOn && !c.organisation ? first : none);

        ASSERT_TRUE(list.remove("E1"));
        // After the removal no filing is left anywhere, and the key lists themselves are emptied
        // rather than left holding empty id lists.
        EXPECT_TRUE(personFilings(impl).empty());
        EXPECT_TRUE(organisationFilings(impl).empty());
        EXPECT_TRUE(pnAsOnFilings(impl).empty());
        EXPECT_TRUE(impl.personIndex().givenNames().stemKeys().empty());
        EXPECT_TRUE(impl.organisationIndex().names().stemKeys().empty());
        EXPECT_TRUE(impl.pnAsOnIndex().names().stemKeys().empty());
    }
}

TEST_F(SearchListTest, EngineFlagsAreReadWhenTheListIsBuilt) {
    SearchList list(&engine);
    // The flag is set after this list was built, so the list keeps its old value and files nothing
    // in the pn-as-on index.
    engine.onToPNListSearch(true);
    ASSERT_TRUE(list.add(person("JOHN", "SMITH"), "F1", 0, false));
    EXPECT_FALSE(list.impl()->pnAsOn());
    EXPECT_TRUE(pnAsOnFilings(*list.impl()).empty());
    // A list built after the flag change picks it up.
    SearchList later(&engine);
    EXPECT_TRUE(later.impl()->pnAsOn());
}

// The person index refuses a term whose digraphs its map does not hold
// (the engine parser never writes one, so the packed names are made by
// hand here).
TEST_F(SearchListTest, AFailedFilingIsUndoneAndRaisedWithTheCountOfNamesAdded) {
    SearchList list(&engine);
    SearchListImpl& impl = *list.impl();
    ASSERT_TRUE(list.add(person("ANNA", "BERG"), "Q", 0, false));
    ASSERT_TRUE(list.add(person("CARL", "DUNN"), "R", 0, false));
    // Snapshot of every filing of the two good entries, compared in full after each failed add.
    const std::multiset<uint32_t> filed = personFilings(impl);
    ASSERT_EQ(distinct(filed), (std::set<uint32_t>{0, 1}));
    // Counts before the failed adds; failures must not change them.
    const uint64_t names = impl.stats().activeCount(qsName);

    struct Case {
        const char* what;
        PackedName name, reg;
        bool hasReg;
    };
    const Case cases[] = {
        // Given name filed, surname refused.
        {"plain surname", indextest::person("EVA", "fox"), PackedName(), false},
        // All plain lists filed, the regularized given name refused.
        {"regularized given name", indextest::person("EVA", "FOX"), indextest::person("eva", "FOX"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int detail = 0;
        // addCommon is called directly with hand-made packed names, because the engine parser
        // would not produce the lowercase text that the index refuses.
        const std::string what =
            errorOf([&] { impl.addCommon(c.name, c.reg, c.hasReg, "Q", 0, false, "", "", false); }, &detail);
        // Both cases fail with the same message and detail 2, whether the refusal comes on the
        // plain surname or on the regularized given name after the plain lists were filed.
        EXPECT_EQ(what, "QLMH007E 2");
        EXPECT_EQ(detail, 2);
        // Every filing made before the refusal is taken back, so the person index matches the
        // snapshot exactly.
        EXPECT_EQ(personFilings(impl), filed);
        EXPECT_EQ(impl.stats().activeCount(qsName), names);
        EXPECT_EQ(impl.stats().activeCount(regName), 0u);
        // A failed add is not counted; namesAdded stays at the two good adds.
        EXPECT_EQ(impl.namesAdded(), 2u);
        // Only the entry stored before under the same id is left to remove.
        EXPECT_EQ(locationsOf(impl, "Q"), std::vector<uint32_t>{0});
    }
    // The undone entry got slot 2 and freed it, so size() counts 3 slots for two live entries.
    EXPECT_EQ(list.size(), 3u);  // the slot of the undone entry waits for reuse

    // The undone entry's slot and id record go to different entries: the
    // slot to WW (a longer id), the record to the next id of its size. No
    // trace of the undone entry may make a removal of Q reach WW.
    ASSERT_TRUE(list.add(person("GUS", "HALE"), "WW", 0, false));
    // WW reuses slot 2, the slot the undone entry held.
    EXPECT_EQ(locationsOf(impl, "WW"), std::vector<uint32_t>{2});
    ASSERT_TRUE(list.add(person("IDA", "JUNG"), "Q", 0, false));
    // The new Q needs a fresh slot, 3, so size() grows to 4; namesAdded counts ANNA, CARL, GUS and
    // IDA.
    EXPECT_EQ(list.size(), 4u);
    EXPECT_EQ(impl.namesAdded(), 4u);
    // Removing Q takes both live Q entries (slots 0 and 3) and must leave WW in slot 2 untouched.
    ASSERT_TRUE(list.remove("Q"));
    EXPECT_FALSE(list.remove("Q"));
    EXPECT_EQ(locationsOf(impl, "WW"), std::vector<uint32_t>{2});
    ASSERT_TRUE(list.remove("R"));
    ASSERT_TRUE(list.remove("WW"));
    // Once every id is removed, nothing stays filed and no name is counted active.
    EXPECT_TRUE(personFilings(impl).empty());
    EXPECT_EQ(impl.stats().activeCount(qsName), 0u);
}

// A removal that fails halfway (here: the index cannot unfile an entry whose
// stored bytes no longer give valid digraphs) must leave the delete map with
// only the entries still stored; otherwise a pair of the entry removed before
// the failure outlives its freed slot and id record.
TEST_F(SearchListTest, AFailedRemovalRepairsTheDeleteMap) {
    SearchList list(&engine);
    SearchListImpl& impl = *list.impl();
    ASSERT_TRUE(list.add(person("ANNA", "BERG"), "Q", 0, false));
    ASSERT_TRUE(list.add(person("CARL", "DUNN"), "R", 0, false));
    ASSERT_TRUE(list.add(person("EVA", "FOX"), "Q", 0, false));
    std::vector<uint32_t> order;
    // Removal goes through the delete map in this order, so order[0] is taken out first and
    // order[1] is where the removal will fail.
    impl.names().deleteMap().get("Q", order);
    ASSERT_EQ(order.size(), 2u);
    const uint32_t removedFirst = order[0], failing = order[1];

    // Spoil one byte of the stored surname of the entry removed second.
    PackedName stored;
    impl.names().getPackedName(impl.names().getInfo(failing), stored);
    // Finds the first text byte of field 2, the surname, in the bytes of the failing entry.
    unsigned char* letter = const_cast<unsigned char*>(stored.store()) + stored.fieldByte(2, PackedName::fieldTextBeg);
    const unsigned char kept = *letter;
    *letter = static_cast<unsigned char>(kept + ('a' - 'A'));

    // rfind with position 0 returning 0 means the message starts with QLMH066E.
    EXPECT_EQ(errorOf([&] { list.remove("Q"); }).rfind("QLMH066E", 0), 0u);
    // The first entry was removed before the failure; the failing entry stays stored under Q.
    EXPECT_EQ(locationsOf(impl, "Q"), std::vector<uint32_t>{failing});
    std::vector<uint32_t> filed;
    impl.names().deleteMap().get("Q", filed);
    // The delete map is rebuilt to hold only the still-stored entry, not the removed one.
    EXPECT_EQ(filed, std::vector<uint32_t>{failing}) << "only the entry still stored stays filed";

    // The freed slot goes to WW, the freed id record to the next id of its
    // size, Q again: no pair of the removed entry may make a removal of Q
    // reach WW.
    ASSERT_TRUE(list.add(person("GUS", "HALE"), "WW", 0, false));
    // WW takes the slot freed by the entry removed before the failure.
    EXPECT_EQ(locationsOf(impl, "WW"), std::vector<uint32_t>{removedFirst});
    ASSERT_TRUE(list.add(person("IDA", "JUNG"), "Q", 0, false));
    *letter = kept;
    // Removes both remaining Q entries; the checks that follow show it did not reach WW's slot.
    ASSERT_TRUE(list.remove("Q"));
    EXPECT_TRUE(locationsOf(impl, "Q").empty());
    EXPECT_EQ(locationsOf(impl, "WW"), std::vector<uint32_t>{removedFirst});
    EXPECT_EQ(locationsOf(impl, "R"), std::vector<uint32_t>{1});
    ASSERT_TRUE(list.remove("WW"));
    ASSERT_TRUE(list.remove("R"));
    EXPECT_EQ(impl.stats().activeCount(qsName), 0u);
}

TEST_F(SearchListTest, ClearKeepsTheCountOfNamesAddedAndTheLastError) {
    SearchList list(&engine);
    ASSERT_TRUE(list.add(person("JOHN", "SMITH"), "C1", 0, false));
    ASSERT_TRUE(list.add(person("MARY", "JONES"), "C2", 0, false));
    EXPECT_FALSE(list.add(person("", ""), "C3", 0, false));
    list.clear();
    EXPECT_EQ(list.size(), 0u);
    // clear() empties the store but keeps the last error and the count of names added.
    EXPECT_EQ(list.errMsg(), "QLMH008E");
    EXPECT_EQ(list.errCode(), "zylqs-001");
    EXPECT_EQ(list.impl()->namesAdded(), 2u);
    // Nothing from before the clear can be removed.
    EXPECT_FALSE(list.remove("C1"));
    const std::string what = errorOf([&] {
        // The filing check still works after a clear: a lowercase given name is refused the same
        // way.
        list.impl()->addCommon(indextest::person("x", "Y"), PackedName(), false, "C4", 0, false, "", "", false);
    });
    EXPECT_EQ(what, "QLMH007E 2");
    // The list works on after a clear.
    ASSERT_TRUE(list.add(person("JOHN", "SMITH"), "C1", 0, false));
    EXPECT_EQ(list.size(), 1u);
    EXPECT_TRUE(list.remove("C1"));
}

TEST_F(SearchListTest, TextFormsPackPersonalNamesAndKeepTheirOriginals) {
    // Built directly on the engine's inner engine, without the SearchList wrapper, to reach the
    // text-form add overloads.
    SearchListImpl list(&engine.engine());
    ASSERT_TRUE(list.add("JOHN", "SMITH", "ID1", 1, 1, 0, false));
    ASSERT_TRUE(list.add("WEI", "ZHANG", "\xE4\xBC\x9F", "\xE5\xBC\xA0", "ID2", 3, 3, 1, false));
    ASSERT_TRUE(list.add("SMITH, JOHN", "ID3", 1, 1, 0, true));
    // An empty text is refused, so only three slots are used.
    EXPECT_FALSE(list.add("", "ID4", 1, 1, 0, false));

    struct Expect {
        const char* gn;
        const char* sn;
        const char* first;
        const char* second;
    };
    const Expect expected[] = {
        {"JOHN", "SMITH", "JOHN", "SMITH"},
        {"WEI", "ZHANG", "\xE4\xBC\x9F", "\xE5\xBC\xA0"},
        {"JOHN", "SMITH", "", "SMITH, JOHN"},
    };
    for (uint32_t slot = 0; slot < 3; ++slot) {
        SCOPED_TRACE(slot);
        const NameLocationInfo& info = list.names().getInfo(slot);
        PackedName name;
        list.names().getPackedName(info, name);
        EXPECT_EQ(name.nameCategory(), 1);
        EXPECT_EQ(name.fieldText(1), expected[slot].gn);
        EXPECT_EQ(name.fieldText(2), expected[slot].sn);
        PackedOrigName orig;
        // Every text-form entry has an original, even when it equals the packed name, as in slot
        // 0.
        ASSERT_TRUE(list.names().getPackedOrigName(info, orig));
        EXPECT_EQ(orig.first(), expected[slot].first);
        EXPECT_EQ(orig.second(), expected[slot].second);
        // The text forms never mark an original as Chinese.
        EXPECT_FALSE(info.chineseOrig);
    }
    EXPECT_EQ(list.size(), 3u);
    EXPECT_EQ(list.indexSize(), 0u);
}

TEST_F(SearchListTest, DumpWritesTheLiveEntries) {
    SearchList list(&engine);
    ASSERT_TRUE(list.add(person("JOHN", "SMITH"), "D1", 0, false));
    ASSERT_TRUE(list.add(organisation("ACME TRADING"), "D2", 0, false));
    ASSERT_TRUE(list.add(person("MARY", "JONES"), "D3", 0, false));
    // D3 is removed before the dump, so only the two live entries are written, in slot order.
    ASSERT_TRUE(list.remove("D3"));
    std::ostringstream out;
    list.dump(out);
    EXPECT_EQ(out.str(), "1,D1,JOHN SMITH,\n2,D2,ACME TRADING,\n");
}

TEST_F(SearchListTest, StatisticsAccountForTheStoreAndTheIndexes) {
    SearchList list(&engine);
    ASSERT_TRUE(list.add(person("JOHN", "SMITH"), "S1", 0, false));
    ASSERT_TRUE(list.add(person("MARY", "JONES"), "S2", 0, false));
    ASSERT_TRUE(list.add(organisation("ACME TRADING"), "S3", 0, false));
    const StorageStats& stats = list.stats();
    EXPECT_EQ(stats.activeCount(qsName), 3u);
    EXPECT_EQ(stats.activeCount(origId), 3u);
    // Each id record holds two characters and a NUL, so three ids give 9 bytes and removing one
    // leaves 6.
    EXPECT_EQ(stats.activeBytes(origId), 9u);  // "S1" and its NUL, three times
    EXPECT_EQ(stats.activeCount(location), 3u);
    // Both indexes hold some ids once a person and an organisation are filed; the exact counts
    // depend on the keys made.
    EXPECT_GT(stats.activeCount(pnIndexId), 0u);
    EXPECT_GT(stats.activeCount(onIndexId), 0u);
    ASSERT_TRUE(list.remove("S2"));
    EXPECT_EQ(stats.activeCount(qsName), 2u);
    // A removed name moves from the active count to the removed count.
    EXPECT_EQ(stats.removedCount(qsName), 1u);
    EXPECT_EQ(stats.activeBytes(origId), 6u);
}

}  // namespace

// The list has no lock of its own: its owner runs adds and removes alone and
// searches side by side (as the scoring service does with a reader/writer
// lock). Under that rule, searches on several threads share the list, the
// engine and the indexes' own lock with a writer that keeps changing the
// list, and always find the entries that stay.
TEST_F(SearchListTest, SearchesRunBesideAddsAndRemovesUnderTheOwnersLock) {
    // Three stable persons and one organisation are added before any thread starts and are never
    // removed, so every search for them must find them.
    SearchList list(&engine);
    const char* const stable[] = {"ANNA BERG", "CARL DUNN", "EVA FOX"};
    for (int i = 0; i < 3; ++i) {
        const std::string text = stable[i];
        ASSERT_TRUE(list.add(person(text.substr(0, text.find(' ')), text.substr(text.find(' ') + 1)),
                             "S" + std::to_string(i), 0, false));
    }
    ASSERT_TRUE(list.add(organisation("ACME TRADING"), "O", 0, false));
    // The outside lock the list relies on: readers share it, and the writer holds it alone for
    // each round.
    std::shared_mutex owner;
    std::atomic<int> misses(0), searches(0);
    std::vector<std::thread> readers;
    for (int r = 0; r < 3; ++r)
        readers.emplace_back([&, r] {
            // Each reader has its own Searcher over the shared engine and list.
            Searcher searcher(&engine);
            for (int n = 0; n < 20; ++n) {
                // Readers rotate through the stable names, reader r starting at name r.
                const int i = (n + r) % 3;
                const std::string text = stable[i];
                SearchMatchList matches;
                {
                    // Only the search runs under the shared lock; the match check below needs no
                    // lock, since matches are local to the thread.
                    std::shared_lock<std::shared_mutex> read(owner);
                    searcher.search(list, matches,
                                    person(text.substr(0, text.find(' ')), text.substr(text.find(' ') + 1)), 3);
                }
                bool found = false;
                for (const SearchMatch& m : matches) found = found || m.id == "S" + std::to_string(i);
                if (!found) ++misses;
                ++searches;
            }
        });
    std::thread writer([&] {
        for (int k = 0; k < 60; ++k) {
            // One exclusive hold covers the round's two adds and up to two removals, so readers
            // never see a round half done.
            std::unique_lock<std::shared_mutex> write(owner);
            list.add(person("JOHN", "SMITH" + std::string(1, static_cast<char>('A' + k % 26))), "M" + std::to_string(k),
                     0, false);
            list.add(organisation("MOVING CO " + std::to_string(k)), "N" + std::to_string(k), 0, false);
            // At k equal to 0 this removes M0 in the same round it was added; at k equal to 3 it
            // removes M1.
            if (k % 3 == 0) list.remove("M" + std::to_string(k / 2));
            if (k % 4 == 0) list.remove("N" + std::to_string(k / 2));
        }
    });
    writer.join();
    for (std::thread& t : readers) t.join();
    // No search missed its stable entry, and all 3 readers times 20 searches ran.
    EXPECT_EQ(misses.load(), 0);
    EXPECT_EQ(searches.load(), 60);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(locationsOf(*list.impl(), "S" + std::to_string(i)).size(), 1u);
    // The writer removed M(k / 2) at every third k and N(k / 2) at every fourth.
    for (int j = 0; j < 60; ++j) {
        // M(j) is removed when k equal to 2j or 2j+1 is a multiple of 3; for example j equal to 1
        // is removed at k equal to 3, while j equal to 2 (k equal to 4 or 5) stays. Only k below
        // 60, so only j below 30, can remove.
        const bool mRemoved = (2 * j) % 3 == 0 || (2 * j + 1) % 3 == 0;
        const bool nRemoved = (2 * j) % 4 == 0 || (2 * j + 1) % 4 == 0;
        EXPECT_EQ(locationsOf(*list.impl(), "M" + std::to_string(j)).size(), mRemoved && j < 30 ? 0u : 1u) << j;
        EXPECT_EQ(locationsOf(*list.impl(), "N" + std::to_string(j)).size(), nRemoved && j < 30 ? 0u : 1u) << j;
    }
}
