// Bad input a caller or a list file may hand the service, and how it is
// refused: texts that could not be kept whole (a NUL, a value that is no
// Unicode character), names whose created fields outgrow the limits, list
// records over the limits of a caller's text, a search that names a datalist
// many times, thresholds and overrides a search refuses as a comparison
// does, and an update of an id that is not there.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "runtime/pxexcept.h"
#include "runtime/ustring.h"
#include "service/iscoring.h"
#include "service/scoring.h"
#include "service/service_fixture.h"
#include "support/scratch_files.h"

using namespace onomix;

namespace {

// The text of the PxException the action raises, "" when it raises none.
std::string errorText(const std::function<void()>& action) {
    try {
        action();
    } catch (const PxException& e) {
        return e.what();
    }
    return "";
}

const char* const TOO_LONG = "QLMW031E: name too long";

// Words of general use, none of them a check set's.
const wchar_t* const GIVEN[] = {L"ANNA", L"BRUNO", L"CARLA", L"DAVID", L"ELENA", L"FELIX", L"GRETA", L"HUGO"};
const wchar_t* const SURNAMES[] = {L"MILLER", L"BAKER", L"FISHER", L"TAYLOR", L"WEAVER", L"CARTER", L"MASON"};

std::wstring words(const wchar_t* const* list, size_t size, size_t count) {
    std::wstring text;
    for (size_t i = 0; i < count; ++i) text += (i ? L" " : L"") + std::wstring(list[i % size]);
    return text;
}

std::wstring givenNames(size_t count) { return words(GIVEN, sizeof GIVEN / sizeof GIVEN[0], count); }
std::wstring surnames(size_t count) { return words(SURNAMES, sizeof SURNAMES / sizeof SURNAMES[0], count); }

std::string utf8(const std::wstring& text) { return ustring(text); }

// The sample's configuration with the datalist "people" of the list given
// (additions allowed), a strategy, searches on the calling thread.
Configuration withList(scratch::Files& files, const std::string& list, bool sample = true) {
    Configuration c = sample ? svcfix::sampleConfiguration() : svcfix::scriptConfiguration();
    c.datalists.clear();
    Configuration::Datalist d;
    d.type = 0;
    Configuration::Datalist::List l;
    l.file = toWstring(files.write(list));
    l.add = true;
    d.lists.push_back(l);
    c.datalists[L"people"] = d;
    c.strategies[L"Plain"] = Configuration::Strategy();
    c.maxThreads = 0;
    return c;
}

Scoring& service() {
    static scratch::Files files("bad_input_", ".csv");
    static Scoring s(withList(files, "1,P,BRANDT,ERIK\n2,P,WEBER,LENA\n"));
    return s;
}

Name person(const std::wstring& surname, const std::wstring& givenName) {
    return Name(surname, givenName, L"", L"", NOSCRIPT, -1, -1, NOTSPECIFIEDSET, NOTSPECIFIEDSET);
}

std::vector<std::wstring> idsFound(const Name& query) {
    SearchResults r;
    service().search(-1, query, {L"people"}, L"", UNKNOWNSET, 50, 0, r);
    std::vector<std::wstring> ids;
    for (const SearchMatch& m : r.matches) ids.push_back(m.nameId);
    return ids;
}

bool found(const Name& query, const std::wstring& id) {
    for (const std::wstring& i : idsFound(query))
        if (i == id) return true;
    return false;
}

}  // namespace

// ---- texts that could not be kept whole ----

TEST(BadInput, NulAndNonUnicodeValuesAreRefusedByEveryOperation) {
    Scoring& s = service();
    const Name good = s.createName(L"Erik Brandt");
    struct Bad {
        const char* kind;
        std::wstring text;
        std::string error;
    } bads[] = {
        {"NUL inside", std::wstring(L"BRANDT\0WEBER", 12), "QLMW031E: invalid character in name: U+0000"},
        {"NUL first", std::wstring(L"\0BRANDT ERIK", 12), "QLMW031E: invalid character in name: U+0000"},
        {"negative wchar_t", std::wstring(L"BRANDT ") + wchar_t(0x80000041),
         "QLMW031E: invalid character in name: 0x80000041"},
        {"a NUL in the low byte of a negative value", std::wstring(L"ERIK ") + wchar_t(0xFFFFFF00) + L"BRANDT",
         "QLMW031E: invalid character in name: 0xFFFFFF00"},
        {"just beyond U+10FFFF", std::wstring(L"ERIK ") + wchar_t(0x110000),
         "QLMW031E: invalid character in name: 0x110000"},
    };
    for (const Bad& b : bads) {
        const std::wstring& t = b.text;
        std::vector<QueryName> readings;
        CategorizeData category;
        CompareData compared;
        SearchResults results;
        const std::vector<std::pair<const char*, std::function<void()>>> calls = {
            {"createName", [&] { s.createName(t); }},
            {"createName of a category", [&] { s.createName(PERSONALSET, t); }},
            {"createName of parts (surname)", [&] { s.createName(t, L"ERIK", -1, -1); }},
            {"createName of parts (title)", [&] { s.createName(L"BRANDT", L"ERIK", t, L"", -1, -1); }},
            {"analyzeForSearch", [&] { s.analyzeForSearch(t, 50, readings); }},
            {"categorize", [&] { s.categorize(t, category); }},
            {"compare (surname)", [&] { s.compare(person(t, L"ERIK"), good, L"", false, compared); }},
            {"compare (original)",
             [&] {
                 Name n = good;
                 n.originalSurname = t;
                 s.compare(n, good, L"", false, compared);
             }},
            {"createPreprocessedName", [&] { s.createPreprocessedName(person(L"BRANDT", t)); }},
            {"search", [&] { s.search(-1, person(t, L"ERIK"), {L"people"}, L"", UNKNOWNSET, 10, 0, results); }},
            {"addName (name)", [&] { s.addName(L"people", person(t, L"ERIK"), L"90", false); }},
            {"addName (id)", [&] { s.addName(L"people", good, L"9" + t, false); }},
            {"updateName (name)", [&] { s.updateName(L"people", L"1", person(L"BRANDT", t), L"1", false); }},
            {"updateName (new id)", [&] { s.updateName(L"people", L"1", good, t, false); }},
            {"updateName (record id)", [&] { s.updateName(L"people", L"1" + t, good, L"1", false); }},
            {"deleteName", [&] { s.deleteName(L"people", L"1" + t); }},
        };
        for (const auto& call : calls) EXPECT_EQ(errorText(call.second), b.error) << b.kind << ": " << call.first;
    }
    // Nothing was stored cut short, and record 1 is still there as it was.
    EXPECT_FALSE(found(s.createName(L"Brandt", L"Erik", -1, -1), L"90"));
    EXPECT_FALSE(found(s.createName(L"Brandt", L"Erik", -1, -1), L"9"));
    EXPECT_TRUE(found(s.createName(L"Brandt", L"Erik", -1, -1), L"1"));
    EXPECT_TRUE(found(s.createName(L"Weber", L"Lena", -1, -1), L"2"));
}

// ---- names whose created fields outgrow the limits ----

TEST(BadInput, CreateNameRefusesWhatCompareWouldRefuseWithTheSameError) {
    Scoring& s = service();
    // Each part keeps within the limits; the full name they make does not.
    const std::wstring sn = surnames(40), gn = givenNames(40);
    CompareData d;
    const std::string compareError = errorText([&] { s.compare(person(sn, gn), person(sn, gn), L"", false, d); });
    EXPECT_EQ(compareError, TOO_LONG);
    EXPECT_EQ(errorText([&] { s.createName(sn, gn, -1, -1); }), compareError);
    EXPECT_EQ(errorText([&] { s.createName(sn, gn, L"DR", L"JR", -1, -1); }), compareError);
    // The same words as one text are refused before the parse.
    EXPECT_EQ(errorText([&] { s.createName(gn + L" " + sn); }), TOO_LONG);
}

TEST(BadInput, WhatCreateNameReturnsCompareAndSearchAccept) {
    Scoring& s = service();
    // Texts around the limits of 64 words and 1,024 bytes, in every form of
    // creation: each is refused as too long or makes a name that compares
    // and searches.
    std::vector<std::function<Name()>> makers;
    for (size_t n : {30, 31, 32, 33, 40, 63, 64, 65}) {
        makers.push_back([&s, n] { return s.createName(surnames(n), givenNames(n), -1, -1); });
        makers.push_back([&s, n] { return s.createName(surnames(2 * n), L"ANNA", -1, -1); });
        makers.push_back([&s, n] { return s.createName(givenNames(n) + L" " + surnames(n)); });
        makers.push_back([&s, n] { return s.createName(surnames(n) + L", " + givenNames(n)); });
        makers.push_back([&s, n] { return s.createName(PERSONALSET, L"MR " + givenNames(n) + L" " + surnames(n)); });
        makers.push_back([&s, n] { return s.createName(ORGANIZATIONSET, surnames(2 * n) + L" LTD"); });
        // Initials with periods: the parse writes them apart.
        makers.push_back([&s, n] {
            std::wstring text;
            for (size_t i = 0; i < n; ++i) text += std::wstring(1, wchar_t(L'A' + i % 26)) + L".";
            return s.createName(text + L" " + surnames(2));
        });
        // Long words: the byte limit before the word limit.
        makers.push_back([&s, n] {
            std::wstring word(n, L'X');
            return s.createName(word + L"ANNA " + std::wstring(16 * n, L'M') + L"ILLER", L"BRUNO", -1, -1);
        });
    }
    size_t refused = 0, accepted = 0;
    for (size_t i = 0; i < makers.size(); ++i) {
        Name name;
        const std::string error = errorText([&] { name = makers[i](); });
        if (!error.empty()) {
            EXPECT_EQ(error, TOO_LONG) << i;
            ++refused;
            continue;
        }
        ++accepted;
        CompareData d;
        EXPECT_EQ(errorText([&] { s.compare(name, name, L"", false, d); }), "") << i << ": " << utf8(name.fullName);
        SearchResults r;
        EXPECT_EQ(errorText([&] { s.search(-1, name, {L"people"}, L"", UNKNOWNSET, 5, 0, r); }), "") << i;
    }
    // Both sides of the limits were reached.
    EXPECT_GT(refused, 5u);
    EXPECT_GT(accepted, 5u);
}

// ---- list records over the limits ----

TEST(BadInput, ListRecordsOverTheLimitsAreRefusedNamingFileAndRecord) {
    struct Case {
        const char* kind;
        std::string record;  // the second record of the list
    } cases[] = {
        {"a given name over the limit of a raw text", "2,P,WEBER," + std::string(5000, 'L') + ",1,1"},
        {"a 1 MB given name", "2,P,WEBER," + std::string(1 << 20, 'L') + ",1,1"},
        {"a given name of 70 words", "2,P,WEBER," + utf8(givenNames(70)) + ",1,1"},
        {"a surname of 1,100 bytes", "2,P," + std::string(1100, 'W') + ",LENA,1,1"},
        {"a surname and given name of 40 words each", "2,P," + utf8(surnames(40)) + "," + utf8(givenNames(40))},
        {"an organisation of 70 words", "2,O," + utf8(surnames(70))},
        {"a whole name of 70 words", "2,," + utf8(givenNames(35)) + " " + utf8(surnames(35))},
        {"malformed UTF-8", "2,P,WEB\xC3\x28R,LENA,1,1"},
        {"a UTF-8 sequence beyond U+10FFFF", "2,P,WEBER,LE\xF4\x90\x80\x80NA,1,1"},
    };
    for (const Case& c : cases) {
        scratch::Files files("bad_input_list_", ".csv");
        Configuration cfg = withList(files, "1,P,BRANDT,ERIK,1,1\n" + c.record + "\n", false);
        const std::string path = utf8(cfg.datalists[L"people"].lists[0].file);
        const std::string error = errorText([&] { Scoring s(cfg); });
        const std::string prefix = "QLMW033E: " + path + ": 2:";
        EXPECT_EQ(error.substr(0, prefix.size()), prefix) << c.kind << ": " << error.substr(0, 200);
    }
    // Just within the limits, a record loads and is found whole.
    scratch::Files files("bad_input_list_", ".csv");
    const std::wstring gn = givenNames(30);
    Scoring s(withList(files, "1,P,BRANDT,ERIK,1,1\n2,P,WEBER," + utf8(gn) + ",1,1\n", false));
    SearchResults r;
    s.search(-1, s.createName(L"WEBER", gn, -1, -1), {L"people"}, L"", UNKNOWNSET, 5, 0, r);
    ASSERT_FALSE(r.matches.empty());
    EXPECT_EQ(r.matches[0].nameId, L"2");
    EXPECT_EQ(r.matches[0].nameScore, 100);
}

// ---- searches ----

TEST(BadInput, ADatalistNamedManyTimesIsSearchedOnce) {
    Scoring& s = service();
    const Name q = s.createName(L"Brandt", L"Erik", -1, -1);
    SearchResults once, many;
    s.search(-1, q, {L"people"}, L"", UNKNOWNSET, 50, 0, once);
    const std::vector<std::wstring> repeated(10000, L"people");
    s.search(-1, q, repeated, L"", UNKNOWNSET, 50, 0, many);
    ASSERT_EQ(many.matches.size(), once.matches.size());
    for (size_t i = 0; i < once.matches.size(); ++i) {
        EXPECT_EQ(many.matches[i].nameId, once.matches[i].nameId);
        EXPECT_EQ(many.matches[i].nameScore, once.matches[i].nameScore);
        EXPECT_EQ(many.matches[i].datalist, L"people");
    }
    // An unknown name among the repeats still fails the search.
    std::vector<std::wstring> withUnknown(repeated);
    withUnknown.push_back(L"nobody");
    EXPECT_EQ(errorText([&] { s.search(-1, q, withUnknown, L"", UNKNOWNSET, 50, 0, many); }), "QLMW021E: nobody");
}

TEST(BadInput, SearchRefusesAsCompareRefuses) {
    Scoring& s = service();
    const Name q = s.createName(L"Brandt", L"Erik", -1, -1);
    SearchResults r;
    CompareData d;
    // Thresholds below -1 under a strategy, as without one.
    for (int threshold : {-2, -50, -2147483647 - 1}) {
        EXPECT_EQ(errorText([&] { s.search(-1, q, {L"people"}, L"Plain", UNKNOWNSET, 5, threshold, r); }),
                  "QLMW031E: Invalid parameter value")
            << threshold;
        EXPECT_EQ(errorText([&] { s.search(-1, q, {L"people"}, L"", UNKNOWNSET, 5, threshold, r); }),
                  "QLMW031E: Invalid parameter value")
            << threshold;
    }
    EXPECT_EQ(errorText([&] { s.search(-1, q, {L"people"}, L"Plain", UNKNOWNSET, 5, -1, r); }), "");
    // A bad override: the error a comparison gives, not a failed datalist.
    struct Override {
        std::map<std::wstring, std::wstring> CompParmsOverrides::*field;
        const wchar_t* key;
        const wchar_t* value;
    } overrides[] = {
        {&CompParmsOverrides::snOverrides, L"BOGUS", L"1"},
        {&CompParmsOverrides::gnOverrides, L"FIELD_THRESH", L"7"},
        {&CompParmsOverrides::snOverrides, L"MATCH_INITIALS", L"maybe"},
    };
    for (const Override& o : overrides) {
        CompParmsOverrides parms;
        (parms.*o.field)[o.key] = o.value;
        const std::string compareError = errorText([&] { s.compare(q, q, parms, false, d); });
        ASSERT_NE(compareError, "") << utf8(o.key);
        EXPECT_EQ(errorText([&] { s.search(-1, q, {L"people"}, parms, UNKNOWNSET, 5, 0, r); }), compareError)
            << utf8(o.key);
    }
}

// ---- updates ----

TEST(BadInput, UpdatingAnIdThatIsNotThereIsRefusedAndAddsNothing) {
    scratch::Files files("bad_input_update_", ".csv");
    Scoring s(withList(files, "1,P,BRANDT,ERIK,1,1\n", false));
    const Name weber = s.createName(L"Weber", L"Lena", -1, -1);
    EXPECT_EQ(errorText([&] { s.updateName(L"people", L"77", weber, L"78", false); }), "QLMW028E: 77");
    SearchResults r;
    s.search(-1, weber, {L"people"}, L"", UNKNOWNSET, 5, 0, r);
    for (const SearchMatch& m : r.matches) EXPECT_NE(m.nameId, L"78");
    // An id that is there is replaced.
    s.updateName(L"people", L"1", weber, L"1w", false);
    s.search(-1, weber, {L"people"}, L"", UNKNOWNSET, 5, 0, r);
    ASSERT_FALSE(r.matches.empty());
    EXPECT_EQ(r.matches[0].nameId, L"1w");
    EXPECT_EQ(errorText([&] { s.updateName(L"people", L"1", weber, L"1x", false); }), "QLMW028E: 1");
}
