// Embedded datalists: the lists and the list that takes additions, adding
// and deleting names, the search of one list with the datalist's defaults and
// the caller's overrides, the readers/writer gate of a list, and the
// datalist's own defaults file.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "engine/CompParms.h"
#include "runtime/pxexcept.h"
#include "service/EmbeddedDatalist.h"
#include "support/scratch_files.h"

using namespace onomix;

namespace {

// Runs f and turns whatever it threw into text: a PxException's message as it is, any other
// std::exception with "other: " before it, and "(no exception)" when f returns. The tests compare
// these strings whole, so the prefix tells the datalist's own errors from the engine's.
std::string errorText(const std::function<void()>& f) {
    try {
        f();
    } catch (const PxException& e) {
        return e.what();
    } catch (const std::exception& e) {
        return std::string("other: ") + e.what();
    }
    return "(no exception)";
}

// Adds a person with both cultures 1, no script, and the stored surname and given name repeated as
// the originals. A true alt comes back as altParse on the match.
void addPerson(EmbeddedDatalist& d, const char* id, const char* sn, const char* gn, bool alt = false) {
    d.addName(id, sn, gn, 1, 1, sn, gn, NOSCRIPT, alt);
}

// One search as the internal searcher makes it, with the caller's maps.
struct Query {
    // The default query is JOHN SMITH as a person, against persons and organisations both, with
    // cultures 1.
    const char* sn = "SMITH";
    const char* gn = "JOHN";
    const char* full = "JOHN SMITH";
    NameCategorySet category = PERSONALSET;
    NameCategorySet categories = BOTHSET;
    Culture snCulture = 1, gnCulture = 1;
    // -1 leaves the datalist's cap; the maximum test shows it gives 100 results.
    int maxResults = -1;
    // 0 replaces the datalist's own name thresholds and lets every score through; -1 would keep
    // those thresholds.
    int threshold = 0;
    // -1 asks for the engine's own alternative-parse factor.
    double factor = -1;
    CompParmsOverrides overrides;
};

// Results are taken by value and returned, so a caller can seed earlier matches and see what the
// search appends after them. The surname and given name also fill the later pair of arguments.
std::vector<MatchedName> search(EmbeddedDatalist& d, unsigned index, const Query& q,
                                std::vector<MatchedName> results = {}) {
    d.search("people", index, q.overrides, q.factor, q.categories, q.maxResults, q.threshold, q.category, q.sn, q.gn,
             q.full, q.snCulture, q.gnCulture, 0, q.sn, q.gn, 0, results);
    return results;
}

// Keeps the order of the matches, so the tests can compare whole sequences.
std::vector<std::string> ids(const std::vector<MatchedName>& m) {
    std::vector<std::string> out;
    for (const MatchedName& n : m) out.push_back(n.nameId);
    return out;
}

// Takes the query by value, so callers without one search with the default query.
bool found(EmbeddedDatalist& d, unsigned index, const char* id, Query q = Query()) {
    const std::vector<std::string> i = ids(search(d, index, q));
    return std::find(i.begin(), i.end(), id) != i.end();
}

// Waits up to ten seconds for a condition another thread makes true.
bool eventually(const std::function<bool()>& f) {
    // Polls every millisecond and gives up after ten seconds, so a broken gate fails an ASSERT
    // instead of hanging the test.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!f()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace

// Before any defaults file is loaded, every cell of the ROWS by COLUMNS table is null.
TEST(DatalistEmbedded, NewDatalistHasNoListsAndNoDefaults) {
    EmbeddedDatalist d(0, false);
    EXPECT_EQ(d.type, 0);
    EXPECT_TRUE(d.isEmbedded());
    EXPECT_FALSE(d.includeTaqs);
    EXPECT_EQ(d.listCount(), 0u);
    for (int r = 0; r < EmbeddedDatalist::ROWS; ++r)
        for (int c = 0; c < EmbeddedDatalist::COLUMNS; ++c) EXPECT_EQ(d.defaultParms(r, c), nullptr);
    // includeTaqs follows the constructor's second argument.
    EXPECT_TRUE(EmbeddedDatalist(0, true).includeTaqs);
}

TEST(DatalistEmbedded, TheListForAdditions) {
    // The same message comes back from findAddList and from either kind of add.
    const char* const NO_LIST = "QLMW027E: Datalist add: no list of the datalist takes additions";
    // No list at all.
    EmbeddedDatalist none(0, true);
    EXPECT_EQ(errorText([&] { none.findAddList(); }), NO_LIST);
    EXPECT_EQ(errorText([&] { addPerson(none, "1", "SMITH", "JOHN"); }), NO_LIST);

    // One list takes additions whatever its flag.
    EmbeddedDatalist one(0, true);
    // With a single list, its false addable flag is passed over and the add still lands there.
    one.reserveLists(1);
    one.lists[0].reset(new EmbeddedDatalist::NameList(one.engine, false));
    addPerson(one, "1", "SMITH", "JOHN");
    EXPECT_TRUE(found(one, 0, "1"));

    // Two lists, neither addable.
    EmbeddedDatalist two(0, true);
    two.reserveLists(2);
    two.lists[0].reset(new EmbeddedDatalist::NameList(two.engine, false));
    two.lists[1].reset(new EmbeddedDatalist::NameList(two.engine, false));
    EXPECT_EQ(errorText([&] { addPerson(two, "1", "SMITH", "JOHN"); }), NO_LIST);
    EXPECT_EQ(errorText([&] { two.addName("2", "ACME", "Acme"); }), NO_LIST);

    // The first addable one of several.
    EmbeddedDatalist three(0, true);
    three.reserveLists(3);
    three.lists[0].reset(new EmbeddedDatalist::NameList(three.engine, false));
    three.lists[1].reset(new EmbeddedDatalist::NameList(three.engine, true));
    three.lists[2].reset(new EmbeddedDatalist::NameList(three.engine, true));
    // Of lists 1 and 2, both addable, the first is chosen, so the name is found in list 1 only.
    EXPECT_EQ(three.findAddList(), three.lists[1].get());
    addPerson(three, "1", "SMITH", "JOHN");
    EXPECT_FALSE(found(three, 0, "1"));
    EXPECT_TRUE(found(three, 1, "1"));
    EXPECT_FALSE(found(three, 2, "1"));
}

// Each addList without a file appends an empty list marked addable.
TEST(DatalistEmbedded, AddListWithoutFileAppendsAnEmptyAddableList) {
    EmbeddedDatalist d(0, true);
    d.addList();
    d.addList();
    ASSERT_EQ(d.listCount(), 2u);
    EXPECT_TRUE(d.lists[0]->addable);
    EXPECT_TRUE(d.lists[1]->addable);
    EXPECT_TRUE(search(d, 0, Query()).empty());
    // It returns 2 here, and the count goes from 2 to 4: the reserved slots are appended after the
    // existing lists.
    EXPECT_EQ(d.reserveLists(2), 2u);
    EXPECT_EQ(d.listCount(), 4u);
}

// Both kinds of blank name are refused before anything is stored. The gate is left with no writer
// and no reader, so the later add and search go through.
TEST(DatalistEmbedded, BlankNameFailsAndLeavesTheListWritable) {
    EmbeddedDatalist d(0, true);
    d.addList();
    EXPECT_EQ(errorText([&] { addPerson(d, "1", "", ""); }),
              "QLMW027E: Datalist add: surname and given name: no letter to store");
    EXPECT_EQ(errorText([&] { d.addName("2", "", ""); }), "QLMW027E: Datalist add: name: nothing to store");
    EXPECT_FALSE(d.lists[0]->writing);
    EXPECT_EQ(d.lists[0]->readers, 0);
    addPerson(d, "3", "SMITH", "JOHN");
    EXPECT_EQ(ids(search(d, 0, Query())), std::vector<std::string>{"3"});
}

TEST(DatalistEmbedded, DeleteRemovesTheIdFromEveryList) {
    EmbeddedDatalist d(0, true);
    d.addList();
    d.addList();
    // These names are put straight into the lists through list.add, so id 7 sits in both lists
    // without going through the addable list.
    d.lists[1]->list.add(questor::Name{"JOHN", "SMITH", 1, 1, 1, "", "", 0}, "7", 0, false);
    d.lists[0]->list.add(questor::Name{"JOHN", "SMITH", 1, 1, 1, "", "", 0}, "7", 0, false);
    d.lists[0]->list.add(questor::Name{"JON", "SMITH", 1, 1, 1, "", "", 0}, "8", 0, false);
    // An unknown id is passed over with no error.
    d.deleteName("nowhere");  // no error
    EXPECT_TRUE(found(d, 0, "7"));
    d.deleteName("7");
    EXPECT_FALSE(found(d, 0, "7"));
    EXPECT_FALSE(found(d, 1, "7"));
    EXPECT_TRUE(found(d, 0, "8"));
    EXPECT_FALSE(d.lists[0]->writing);
    EXPECT_FALSE(d.lists[1]->writing);
}

// Any maximum of 1 or less falls back to 100 results. A larger one cuts to itself: 5 gives 5 and
// 119 gives 119. 200 gives all 120 names.
TEST(DatalistEmbedded, MaximumCutsOnlyAboveOne) {
    EmbeddedDatalist d(0, true);
    d.addList();
    for (int i = 0; i < 120; ++i) addPerson(d, std::to_string(i).c_str(), "SMITH", "JOHN");
    struct Case {
        int maximum;
        size_t count;
    } cases[] = {{-1, 100}, {0, 100}, {1, 100}, {5, 5}, {2, 2}, {119, 119}, {200, 120}};
    for (const Case& c : cases) {
        Query q;
        q.maxResults = c.maximum;
        EXPECT_EQ(search(d, 0, q).size(), c.count) << c.maximum;
    }
}

// A person added with cultures 4 and 6 and no given name: its full name is the surname alone, and
// the cultures come back as stored.
TEST(DatalistEmbedded, MatchesAsRawMatches) {
    EmbeddedDatalist d(0, true);
    d.addList();
    addPerson(d, "p1", "SMITH", "JOHN", true);
    d.addName("p2", "SMITH", "", 4, 6, "", "", NOSCRIPT, false);
    d.addName("o1", "SMITH HOLDINGS", "Smith Holdings");
    Query q;
    q.sn = "SMITH";
    q.gn = "";
    std::vector<MatchedName> m = search(d, 0, q);
    const MatchedName* p1 = nullptr;
    const MatchedName* p2 = nullptr;
    for (const MatchedName& n : m) {
        if (n.nameId == "p1") p1 = &n;
        if (n.nameId == "p2") p2 = &n;
    }
    ASSERT_NE(p2, nullptr);
    EXPECT_EQ(p2->category, "P");
    EXPECT_EQ(p2->surname, "SMITH");
    EXPECT_EQ(p2->givenName, "");
    EXPECT_EQ(p2->fullName, "SMITH");  // no blank before it
    EXPECT_EQ(p2->surnameCulture, 4);
    EXPECT_EQ(p2->givenNameCulture, 6);
    EXPECT_EQ(p2->datalist, "people");
    EXPECT_EQ(p2->nameCount, 0);
    EXPECT_EQ(p2->score, 100);
    EXPECT_GE(p2->surnameScore, 0);
    EXPECT_LE(p2->surnameScore, 100);
    // The alternative-parse person may fall outside the results of a surname-only query, so it is
    // checked only when it is present.
    if (p1) {
        EXPECT_EQ(p1->fullName, "JOHN SMITH");
        EXPECT_TRUE(p1->altParse);
    }

    // Organisations: the whole name, code O.
    q = Query();
    // The organisation's text sits in the given-name field with an empty surname.
    q.category = ORGANIZATIONSET;
    q.full = "SMITH HOLDINGS";
    m = search(d, 0, q);
    ASSERT_FALSE(m.empty());
    EXPECT_EQ(m[0].nameId, "o1");
    EXPECT_EQ(m[0].category, "O");
    // The engine gives back the original text it stored with the name.
    EXPECT_EQ(m[0].fullName, "Smith Holdings");
    EXPECT_EQ(m[0].givenName, "Smith Holdings");
    EXPECT_EQ(m[0].surname, "");
    EXPECT_EQ(m[0].score, 100);
    EXPECT_FALSE(m[0].altParse);

    // Persons only: the organisation is not returned for an organisation
    // query.
    q.categories = PERSONALSET;
    for (const MatchedName& n : search(d, 0, q)) EXPECT_EQ(n.category, "P");
}

// Matches are appended after what the vector already held. Index 1 is past the single list and
// 4000000000 far past it; both add nothing and raise no error.
TEST(DatalistEmbedded, ResultsAreAppendedAndAMissingListAppendsNothing) {
    EmbeddedDatalist d(0, true);
    d.addList();
    addPerson(d, "1", "SMITH", "JOHN");
    MatchedName earlier;
    earlier.nameId = "earlier";
    std::vector<MatchedName> r = search(d, 0, Query(), {earlier});
    EXPECT_EQ(ids(r), (std::vector<std::string>{"earlier", "1"}));
    r = search(d, 1, Query(), {earlier});
    EXPECT_EQ(ids(r), std::vector<std::string>{"earlier"});
    r = search(d, 4000000000u, Query(), {earlier});
    EXPECT_EQ(ids(r), std::vector<std::string>{"earlier"});
}

// The near match scores below 99, so the file's 0.99 thresholds drop it, while a threshold of 0
// replaces them and lets both through.
TEST(DatalistEmbedded, ThresholdAndDatalistDefaultsDecideTheNameThreshold) {
    // The datalist's own Anglo records demand 0.99 (a person matches when
    // either field's name threshold is reached); a threshold of -1 keeps
    // them, any other threshold replaces them.
    scratch::Files files("datalist_defaults", ".ini");
    EmbeddedDatalist d(0, true);
    d.loadDefaultCompParms(files.write("[parmsAngloSn]\nnameThreshold=0.99\n[parmsAngloGn]\nnameThreshold=0.99\n"));
    d.addList();
    addPerson(d, "exact", "SMITH", "JOHN");
    addPerson(d, "near", "SMITHE", "JOHN");
    Query q;
    q.threshold = -1;
    EXPECT_EQ(ids(search(d, 0, q)), std::vector<std::string>{"exact"});
    q.threshold = 0;
    const std::vector<MatchedName> all = search(d, 0, q);
    ASSERT_EQ(all.size(), 2u);
    const int nearScore = all[1].score;
    ASSERT_LT(nearScore, 99);
    // At the near match's own score it stays; one point above it goes.
    q.threshold = nearScore;
    EXPECT_EQ(search(d, 0, q).size(), 2u);
    q.threshold = nearScore + 1;
    EXPECT_EQ(ids(search(d, 0, q)), std::vector<std::string>{"exact"});
}

// Unknown keys, bad values and nameThreshold among the organisation overrides give QLMW037E; a
// known key out of range gives QLMW038E.
TEST(DatalistEmbedded, OverrideErrorsOfASearch) {
    EmbeddedDatalist d(0, true);
    d.addList();
    addPerson(d, "1", "SMITH", "JOHN");
    struct Case {
        std::map<std::wstring, std::wstring> CompParmsOverrides::*map;
        const wchar_t* key;
        const wchar_t* value;
        const char* error;
    } cases[] = {
        {&CompParmsOverrides::snOverrides, L"BOGUS", L"1", "QLMW037E: BOGUS=1"},
        {&CompParmsOverrides::gnOverrides, L"LEFT_BIAS", L"2", "QLMW037E: LEFT_BIAS=2"},
        {&CompParmsOverrides::onOverrides, L"nameThreshold", L"0.5", "QLMW037E: nameThreshold=0.5"},
        {&CompParmsOverrides::snOverrides, L"FIELD_THRESH", L"1.2", "QLMW038E: FIELD_THRESH=1.2"},
    };
    for (const Case& c : cases) {
        Query q;
        (q.overrides.*c.map)[c.key] = c.value;
        EXPECT_EQ(errorText([&] { search(d, 0, q); }), c.error);
        // The reader count is back to 0 after each refused search, so refused overrides leave no
        // reader in the gate.
        EXPECT_EQ(d.lists[0]->readers, 0);
    }
    // A good override applies: a field threshold of 1 keeps only the exact
    // surname.
    addPerson(d, "2", "SMITHE", "JOHN");
    Query q;
    EXPECT_EQ(search(d, 0, q).size(), 2u);
    // The lower-case key is taken as FIELD_THRESH, and 1 on the surname keeps SMITH and drops
    // SMITHE.
    q.overrides.snOverrides[L"field_thresh"] = L"1";
    EXPECT_EQ(ids(search(d, 0, q)), std::vector<std::string>{"1"});
}

TEST(DatalistEmbedded, QueryCulturesOutsideTheTablesAreRefused) {
    EmbeddedDatalist d(0, true);
    d.addList();
    addPerson(d, "1", "SMITH", "JOHN");
    // -1 (a Chinese-script query keeps it) stands for no culture.
    Query q;
    // -1 for both cultures is taken as no culture, and the search still finds the name.
    q.snCulture = -1;
    q.gnCulture = -1;
    EXPECT_EQ(ids(search(d, 0, q)), std::vector<std::string>{"1"});
    struct Case {
        Culture sn, gn;
        const char* error;
    } cases[] = {{61, 1, "QLMW031E: invalid surname culture code: 61"},
                 {63, 1, "QLMW031E: invalid surname culture code: 63"},
                 {1, -2, "QLMW031E: invalid given name culture code: -2"},
                 {1, 1000000, "QLMW031E: invalid given name culture code: 1000000"}};
    // The query is reused: only the two cultures change from case to case. 61, 63, -2 and 1000000
    // are each refused and named with their field.
    for (const Case& c : cases) {
        q.snCulture = c.sn;
        q.gnCulture = c.gn;
        EXPECT_EQ(errorText([&] { search(d, 0, q); }), c.error);
    }
}

// An explicit factor scales the alternative parse's score: 0.5 gives 50 and 1.0 gives 100. -1 and
// NaN both fall back to the engine's factor, which gives 97 here.
TEST(DatalistEmbedded, AlternativeScoreFactor) {
    EmbeddedDatalist d(0, true);
    d.addList();
    addPerson(d, "alt", "SMITH", "JOHN", true);
    Query q;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double factor;
        int score;  // -1: the engine's own factor
    } cases[] = {{0.5, 50}, {1.0, 100}, {-1, -1}, {nan, -1}};
    q.factor = -1;
    const int engineDefault = search(d, 0, q).at(0).score;
    for (const Case& c : cases) {
        q.factor = c.factor;
        const std::vector<MatchedName> m = search(d, 0, q);
        ASSERT_EQ(m.size(), 1u) << c.factor;
        EXPECT_EQ(m[0].score, c.score < 0 ? engineDefault : c.score) << c.factor;
    }
    EXPECT_EQ(engineDefault, 97);
    // Above 1 the engine refuses it; the error is its own.
    q.factor = 1.5;
    // The engine's refusal of 1.5 is not a PxException, so errorText prefixes it with "other: ".
    // The reader count still returns to 0.
    EXPECT_EQ(errorText([&] { search(d, 0, q); }).rfind("other: QLMH012E", 0), 0u);
    EXPECT_EQ(d.lists[0]->readers, 0);
}

TEST(DatalistEmbedded, DefaultsFile) {
    scratch::Files files("datalist_defaults", ".ini");
    EmbeddedDatalist d(0, true);
    d.loadDefaultCompParms("");  // nothing
    EXPECT_EQ(d.defaultParms(0, 1), nullptr);

    // Section names pick the row and column. The Generic given-name section has only an empty
    // value and an empty key, so no record is made for it.
    const std::string path = files.write("[parmsAngloSn]\nFIELD_THRESH=0.4\nnameThreshold=0.6\n"
                                         "[parmsAngloOn]\nFIELD_WEIGHT=0.3\n"
                                         "[parmsGenericGn]\nFIELD_THRESH=\n=0.5\n"  // no usable line: as if absent
                                         "[parmsCustom3Gn]\nLEFT_BIAS=yes\n");
    d.loadDefaultCompParms(path);
    const questor::CompParms* sn = d.defaultParms(EmbeddedDatalist::SURNAME_ROW, 1);
    ASSERT_NE(sn, nullptr);
    // Keys that are set override their fields; every other field keeps the engine default for
    // culture 1 and field type 2.
    EXPECT_EQ(sn->threshold, 0.4);
    EXPECT_EQ(sn->nameThreshold, 0.6);  // allowed in a defaults file
    EXPECT_EQ(sn->fieldType, 2);
    EXPECT_EQ(sn->culture, 1);
    // The rest of the record is the engine's default of that culture and field.
    EXPECT_EQ(sn->weight, questor::CompParms(1, 2).weight);
    // Organisation sections count for every culture in a datalist's file.
    const questor::CompParms* on = d.defaultParms(EmbeddedDatalist::ORGANISATION_ROW, 1);
    ASSERT_NE(on, nullptr);
    EXPECT_EQ(on->weight, 0.3);
    EXPECT_EQ(on->fieldType, 3);
    // Column 0 stays null because its section had no usable line. Column 43 is filled from
    // parmsCustom3Gn with LEFT_BIAS=yes read as true.
    EXPECT_EQ(d.defaultParms(EmbeddedDatalist::GIVEN_NAME_ROW, 0), nullptr);
    ASSERT_NE(d.defaultParms(EmbeddedDatalist::GIVEN_NAME_ROW, 43), nullptr);
    EXPECT_TRUE(d.defaultParms(EmbeddedDatalist::GIVEN_NAME_ROW, 43)->leftBias);
    EXPECT_EQ(d.defaultParms(EmbeddedDatalist::SURNAME_ROW, 4), nullptr);

    // A second file replaces the records it names and keeps the others.
    d.loadDefaultCompParms(files.write("[parmsAngloSn]\nFIELD_THRESH=0.7\n"));
    // The Anglo surname record is rebuilt from the engine default, so the nameThreshold of 0.6
    // from the first file is gone. The organisation record in row 2 stays.
    EXPECT_EQ(d.defaultParms(0, 1)->threshold, 0.7);
    EXPECT_EQ(d.defaultParms(0, 1)->nameThreshold, questor::CompParms(1, 2).nameThreshold);
    EXPECT_NE(d.defaultParms(2, 1), nullptr);
}

TEST(DatalistEmbedded, DefaultsFileErrors) {
    scratch::Files files("datalist_defaults", ".ini");
    EmbeddedDatalist d(0, true);
    const std::string missing = ::testing::TempDir() + "no_such_defaults.ini";
    // A missing file gives QLMW035E with the path and nothing more.
    EXPECT_EQ(errorText([&] { d.loadDefaultCompParms(missing); }), "QLMW035E: " + missing);
    const std::string bad = files.write("[parmsAngloSn]\nFIELD_THRESH=1.5\n");
    // The engine's range error follows the path. The failed load stores nothing, so the cell stays
    // null.
    EXPECT_EQ(errorText([&] { d.loadDefaultCompParms(bad); }), "QLMW035E: " + bad + ": QLMI012E FIELD_THRESH=1.5");
    EXPECT_EQ(d.defaultParms(0, 1), nullptr);
    // A key with a trailing blank is not trimmed, so it is reported as unknown.
    const std::string unknown = files.write("[parmsGenericOn]\nFIELD_THRESH =0.5\n");
    EXPECT_EQ(errorText([&] { d.loadDefaultCompParms(unknown); }),
              "QLMW035E: " + unknown + ": QLMI040E FIELD_THRESH =0.5");
}

// ---- the gate ----

TEST(DatalistGate, ReadersShareWritersWaitForThemAndReadersWaitForWriters) {
    EmbeddedDatalist d(0, true);
    d.addList();
    EmbeddedDatalist::NameList& l = *d.lists[0];
    // Two readers hold the list at once. The writer below must wait until both have called
    // endRead.
    l.beginRead();
    l.beginRead();  // a second reader does not wait for the first
    EXPECT_EQ(l.readers, 2);

    std::atomic<bool> writing{false};
    std::thread writer([&] {
        l.beginWrite();
        writing = true;
    });
    // The 20 ms sleeps only show the other thread has not got in yet; the eventually checks prove
    // it gets in after the release.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(writing);
    l.endRead();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(writing);  // one reader is still in
    l.endRead();
    ASSERT_TRUE(eventually([&] { return writing.load(); }));
    writer.join();

    std::atomic<bool> reading{false};
    std::thread reader([&] {
        // A reader that arrives while the writer holds the list waits until endWrite.
        l.beginRead();
        reading = true;
        l.endRead();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(reading);
    l.endWrite();
    ASSERT_TRUE(eventually([&] { return reading.load(); }));
    reader.join();
    EXPECT_EQ(l.readers, 0);
    EXPECT_FALSE(l.writing);
}

TEST(DatalistGate, EveryReaderQueuedBehindAWriterGetsInWhenItLeaves) {
    EmbeddedDatalist d(0, true);
    d.addList();
    EmbeddedDatalist::NameList& l = *d.lists[0];
    // The writer holds the list before the three readers start, so all of them queue.
    l.beginWrite();
    std::atomic<int> inside{0};
    std::atomic<bool> release{false};
    std::vector<std::thread> readers;
    for (int i = 0; i < 3; ++i)
        readers.emplace_back([&] {
            l.beginRead();
            ++inside;
            while (!release) std::this_thread::yield();
            l.endRead();
        });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(inside, 0);
    l.endWrite();
    // All three are in together, none having left yet.
    EXPECT_TRUE(eventually([&] { return inside == 3; }));
    release = true;
    for (std::thread& t : readers) t.join();
    EXPECT_EQ(l.readers, 0);
}

TEST(DatalistGate, SearchesAndChangesOfOneListRunTogetherSafely) {
    EmbeddedDatalist d(0, true);
    d.addList();
    // The 50 base names are added before the searcher threads start, so every search must return
    // all of them.
    for (int i = 0; i < 50; ++i) addPerson(d, ("base" + std::to_string(i)).c_str(), "SMITH", "JOHN");
    std::atomic<bool> stop{false};
    std::atomic<int> failures{0};
    std::vector<std::thread> searchers;
    for (int t = 0; t < 3; ++t)
        searchers.emplace_back([&] {
            while (!stop) {
                Query q;
                // 1000 lifts the 100-result cap, so no base name is cut from the results.
                q.maxResults = 1000;
                const std::vector<MatchedName> m = search(d, 0, q);
                // The 50 base names are never touched by the writer.
                int base = 0;
                for (const MatchedName& n : m) base += n.nameId.rfind("base", 0) == 0;
                if (base != 50) ++failures;
            }
        });
    for (int i = 0; i < 200; ++i) {
        addPerson(d, ("w" + std::to_string(i)).c_str(), "SMITH", "JOHN");
        // On each odd i the previous even name is deleted: i=1 adds w1 and deletes w0. All 100
        // even names go and the 100 odd ones stay.
        if (i % 2) d.deleteName("w" + std::to_string(i - 1));
    }
    stop = true;
    for (std::thread& t : searchers) t.join();
    EXPECT_EQ(failures, 0);
    Query q;
    q.maxResults = 1000;
    EXPECT_EQ(search(d, 0, q).size(), 150u);  // 50 base and the 100 odd ones
    // After the threads join, the gate holds no reader and no writer.
    EXPECT_EQ(d.lists[0]->readers, 0);
    EXPECT_FALSE(d.lists[0]->writing);
}
