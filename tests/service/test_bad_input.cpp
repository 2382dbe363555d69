// Bad input a caller or a list file may hand the service, and how it is
// refused: texts that could not be kept whole (a NUL, a lone surrogate, a
// non-character, a value beyond Unicode) wherever a text comes in, names whose created fields outgrow the limits, list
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

// Values a text cannot hold, with the value the refusal names and the form
// in which a quoted text shows them.
struct BadCharacter {
    const char* kind;
    std::wstring value;  // one value, or the two of a reversed pair
    std::string named;   // "U+0000", "0x80000041"
    std::string shown;   // "<U+0000>"
};

const std::vector<BadCharacter>& badCharacters() {
    static const std::vector<BadCharacter> bads = {
        {"NUL", std::wstring(1, L'\0'), "U+0000", "<U+0000>"},
        {"lone high surrogate", std::wstring{wchar_t(0xD800)}, "U+D800", "<U+D800>"},
        {"lone high surrogate U+DBFF", std::wstring{wchar_t(0xDBFF)}, "U+DBFF", "<U+DBFF>"},
        {"lone low surrogate", std::wstring{wchar_t(0xDC00)}, "U+DC00", "<U+DC00>"},
        {"reversed pair", std::wstring{wchar_t(0xDE00), wchar_t(0xD83D)}, "U+DE00", "<U+DE00><U+D83D>"},
        {"U+FFFE", std::wstring{wchar_t(0xFFFE)}, "U+FFFE", "<U+FFFE>"},
        {"U+FFFF", std::wstring{wchar_t(0xFFFF)}, "U+FFFF", "<U+FFFF>"},
        {"U+FDD0", std::wstring{wchar_t(0xFDD0)}, "U+FDD0", "<U+FDD0>"},
        {"U+FDEF", std::wstring{wchar_t(0xFDEF)}, "U+FDEF", "<U+FDEF>"},
        // The last two of a plane beyond the first, as the pairs that carry
        // them, and as a whole value from a caller that passes code points.
        {"U+1FFFE", std::wstring{wchar_t(0xD83F), wchar_t(0xDFFE)}, "U+1FFFE", "<U+1FFFE>"},
        {"U+1FFFF", std::wstring{wchar_t(0xD83F), wchar_t(0xDFFF)}, "U+1FFFF", "<U+1FFFF>"},
        {"U+10FFFF", std::wstring{wchar_t(0xDBFF), wchar_t(0xDFFF)}, "U+10FFFF", "<U+10FFFF>"},
        {"U+2FFFE as one value", std::wstring{wchar_t(0x2FFFE)}, "U+2FFFE", "<U+2FFFE>"},
        {"negative wchar_t", std::wstring{wchar_t(0x80000041)}, "0x80000041", "<0x80000041>"},
        {"a NUL in the low byte of a negative value", std::wstring{wchar_t(0xFFFFFF00)}, "0xFFFFFF00", "<0xFFFFFF00>"},
        {"just beyond U+10FFFF", std::wstring{wchar_t(0x110000)}, "0x110000", "<0x110000>"},
    };
    return bads;
}

// What datalist "people" holds: each id with the names it is stored under.
std::string stored(Scoring& s) {
    std::string all;
    for (const auto& query : {std::make_pair(L"Brandt", L"Erik"), std::make_pair(L"Weber", L"Lena")}) {
        SearchResults r;
        s.search(-1, s.createName(query.first, query.second, -1, -1), {L"people"}, L"", UNKNOWNSET, 50, 0, r);
        for (const SearchMatch& m : r.matches)
            all += utf8(m.nameId) + ":" + utf8(m.surname) + "," + utf8(m.givenName) + ";";
    }
    return all;
}

}  // namespace

// ---- texts that could not be kept whole ----

TEST(BadInput, ValuesThatAreNoCharactersAreRefusedByEveryEntryPoint) {
    Scoring& s = service();
    const Name good = s.createName(L"Erik Brandt");
    const std::string before = stored(s);
    ASSERT_NE(before.find("1:BRANDT,ERIK;"), std::string::npos) << before;
    ASSERT_NE(before.find("2:WEBER,LENA;"), std::string::npos) << before;
    const PreprocessedName packed = s.createPreprocessedName(good);
    for (const BadCharacter& b : badCharacters()) {
        const std::wstring& v = b.value;
        // In a name between two words (cut there or without the value they
        // would be stored as one), and in front of one.
        const std::wstring t = L"KOWAL" + v + L"CZYK", first = v + L"BRANDT";
        const std::string invalid = "QLMW031E: invalid character in name: " + b.named;
        std::vector<QueryName> readings;
        CategorizeData category;
        CompareData compared;
        PreprocessedNameCompareData packedCompared;
        SearchResults results;
        std::vector<OriginalName> fetched;
        int date = 7;
        const auto overrides = [](std::wstring key, std::wstring value) {
            CompParmsOverrides o;
            o.gnOverrides[key] = value;
            return o;
        };
        // Where the value follows something that exists ("1", "people",
        // "Plain", FIELD_THRESH, 0.5, a date), cut at the value or without
        // it the text would name that.
        const struct {
            const char* entry;
            std::function<void()> call;
            std::string error;
        } calls[] = {
            // Names, in every operation that takes one.
            {"createName", [&] { s.createName(t); }, invalid},
            {"createName (value first)", [&] { s.createName(first); }, invalid},
            {"createName of a category", [&] { s.createName(PERSONALSET, t); }, invalid},
            {"createName of parts (surname)", [&] { s.createName(t, L"ERIK", -1, -1); }, invalid},
            {"createName of parts (title)", [&] { s.createName(L"BRANDT", L"ERIK", t, L"", -1, -1); }, invalid},
            {"analyzeForSearch", [&] { s.analyzeForSearch(t, 50, readings); }, invalid},
            {"analyzeForSearch of parts", [&] { s.analyzeForSearch(L"BRANDT", t, 50, readings); }, invalid},
            {"categorize", [&] { s.categorize(t, category); }, invalid},
            {"compare (surname)", [&] { s.compare(person(t, L"ERIK"), good, L"", false, compared); }, invalid},
            {"compare (original)",
             [&] {
                 Name n = good;
                 n.originalSurname = first;
                 s.compare(n, good, L"", false, compared);
             },
             invalid},
            {"createPreprocessedName", [&] { s.createPreprocessedName(person(L"BRANDT", t)); }, invalid},
            {"search", [&] { s.search(-1, person(t, L"ERIK"), {L"people"}, L"", UNKNOWNSET, 10, 0, results); },
             invalid},
            {"addName (name)", [&] { s.addName(L"people", person(t, L"ERIK"), L"90", false); }, invalid},
            {"updateName (name)", [&] { s.updateName(L"people", L"1", person(L"BRANDT", t), L"1", false); }, invalid},
            // Ids.
            {"addName (id)", [&] { s.addName(L"people", good, L"2" + v, false); }, invalid},
            {"updateName (new id)", [&] { s.updateName(L"people", L"1", good, L"2" + v, false); }, invalid},
            {"updateName (record id)", [&] { s.updateName(L"people", L"1" + v, good, L"1", false); }, invalid},
            {"deleteName", [&] { s.deleteName(L"people", L"1" + v); }, invalid},
            {"deleteName (value first)", [&] { s.deleteName(L"people", v + L"1"); }, invalid},
            {"dataFetch", [&] { s.dataFetch(L"people", L"1" + v, fetched); }, invalid},
            // Datalist names.
            {"search (datalist)", [&] { s.search(-1, good, {L"people" + v}, L"", UNKNOWNSET, 10, 0, results); },
             invalid},
            {"addName (datalist)", [&] { s.addName(L"people" + v, good, L"90", false); }, invalid},
            {"updateName (datalist)", [&] { s.updateName(L"people" + v, L"1", good, L"1", false); }, invalid},
            {"deleteName (datalist)", [&] { s.deleteName(L"people" + v, L"1"); }, invalid},
            {"dataFetch (datalist)", [&] { s.dataFetch(L"people" + v, L"1", fetched); }, invalid},
            // Strategy names.
            {"compare (strategy)", [&] { s.compare(good, good, L"Plain" + v, false, compared); }, invalid},
            {"compare of preprocessed names (strategy)",
             [&] { s.compare(packed, packed, L"Plain" + v, packedCompared); }, invalid},
            {"search (strategy)", [&] { s.search(-1, good, {L"people"}, L"Plain" + v, UNKNOWNSET, 10, 0, results); },
             invalid},
            // Override keys and values: refused as the key or value they
            // spoil, the value shown.
            {"compare (override key)",
             [&] { s.compare(good, good, overrides(L"FIELD_THRESH" + v, L"0.5"), false, compared); },
             "QLMW037E: FIELD_THRESH" + b.shown + "=0.5"},
            {"search (override key)",
             [&] {
                 s.search(-1, good, {L"people"}, overrides(L"FIELD_THRESH" + v, L"0.5"), UNKNOWNSET, 10, 0, results);
             },
             "QLMW037E: FIELD_THRESH" + b.shown + "=0.5"},
            {"compare (override number)",
             [&] { s.compare(good, good, overrides(L"FIELD_THRESH", L"0.5" + v + L"9"), false, compared); },
             "QLMW038E: FIELD_THRESH=0.5" + b.shown + "9"},
            {"compare of preprocessed names (override number)",
             [&] { s.compare(packed, packed, overrides(L"FIELD_THRESH", L"0.5" + v), packedCompared); },
             "QLMW038E: FIELD_THRESH=0.5" + b.shown},
            {"search (override number)",
             [&] {
                 s.search(-1, good, {L"people"}, overrides(L"FIELD_THRESH", L"0.5" + v), UNKNOWNSET, 10, 0, results);
             },
             "QLMW038E: FIELD_THRESH=0.5" + b.shown},
            {"compare (override word)",
             [&] { s.compare(good, good, overrides(L"MATCH_INITIALS", L"YES" + v), false, compared); },
             "QLMW037E: MATCH_INITIALS=YES" + b.shown},
            // Dates: refused, not read as malformed (-1), nor cut short.
            {"dateCompare", [&] { s.dateCompare(L"20240131" + v, L"20240131", date); }, invalid},
            {"dateCompare (second)", [&] { s.dateCompare(L"20240131", v + L"20240131", date); }, invalid},
            {"dateDifference", [&] { s.dateDifference(L"20240131", L"20240131" + v, date); }, invalid},
        };
        for (const auto& call : calls) EXPECT_EQ(errorText(call.call), call.error) << b.kind << ": " << call.entry;
        EXPECT_EQ(date, 7) << b.kind;
    }
    // Nothing was stored, changed or removed: the datalist holds records 1
    // and 2 as they were.
    EXPECT_EQ(stored(s), before);
}

TEST(BadInput, CharactersBeyondTheFirstPlaneStayAcceptedEverywhere) {
    Scoring& s = service();
    const Name good = s.createName(L"Erik Brandt");
    // U+1F600 and U+20000 as the surrogate pairs that carry them.
    const std::wstring smile{wchar_t(0xD83D), wchar_t(0xDE00)};
    const std::wstring han{wchar_t(0xD840), wchar_t(0xDC00)};
    for (const std::wstring& pair : {smile, han}) {
        const std::wstring id = L"9" + pair;
        s.addName(L"people", good, id, false);
        SearchResults r;
        s.search(-1, good, {L"people"}, L"", UNKNOWNSET, 50, 0, r);
        bool found = false;
        for (const SearchMatch& m : r.matches) found = found || m.nameId == id;
        EXPECT_TRUE(found) << utf8(id);
        s.deleteName(L"people", id);
        s.search(-1, good, {L"people"}, L"", UNKNOWNSET, 50, 0, r);
        for (const SearchMatch& m : r.matches) EXPECT_NE(m.nameId, id);
        // A name, a datalist or strategy name, an override or a date holding
        // one is judged on what it says, never as an invalid character.
        CompareData d;
        CompParmsOverrides o;
        o.snOverrides[L"FIELD_THRESH"] = L"0.5" + pair;
        int score = 0;
        const std::string invalid = "QLMW031E: invalid character in name:";
        for (const std::string& error :
             {errorText([&] { s.createName(L"BRANDT" + pair, L"ERIK", -1, -1); }),
              errorText([&] { s.search(-1, good, {L"people" + pair}, L"", UNKNOWNSET, 5, 0, r); }),
              errorText([&] { s.compare(good, good, L"Plain" + pair, false, d); }),
              errorText([&] { s.compare(good, good, o, false, d); }),
              errorText([&] { s.dateCompare(L"2024013" + pair, L"20240131", score); })})
            EXPECT_EQ(error.find(invalid), std::string::npos) << error;
        EXPECT_EQ(errorText([&] { s.search(-1, good, {L"people" + pair}, L"", UNKNOWNSET, 5, 0, r); }),
                  "QLMW021E: people" + utf8(pair));
        EXPECT_EQ(errorText([&] { s.compare(good, good, o, false, d); }), "QLMW038E: FIELD_THRESH=0.5" + utf8(pair));
        EXPECT_EQ(score, -1);
    }
}

TEST(BadInput, ListRecordsHoldingNoCharacterAreRefusedNamingTheField) {
    // Each value as a list file would carry it in UTF-8; a surrogate as the
    // three bytes of its value, which no UTF-8 reader takes.
    const struct {
        const char* kind;
        std::string bytes;
        const char* value;
        const char* shown;  // in the quoted record
    } values[] = {
        {"lone high surrogate", "\xED\xA0\x80", "U+D800", "<U+D800>"},
        {"lone low surrogate", "\xED\xB0\x80", "U+DC00", "<U+DC00>"},
        {"reversed pair", "\xED\xB8\x80\xED\xA0\xBD", "U+DE00", "<U+DE00><U+D83D>"},
        {"U+FFFE", "\xEF\xBF\xBE", "U+FFFE", "<U+FFFE>"},
        {"U+FFFF", "\xEF\xBF\xBF", "U+FFFF", "<U+FFFF>"},
        {"U+FDD0", "\xEF\xB7\x90", "U+FDD0", "<U+FDD0>"},
        {"U+1FFFE", "\xF0\x9F\xBF\xBE", "U+1FFFE", "<U+1FFFE>"},
        {"U+10FFFF", "\xF4\x8F\xBF\xBF", "U+10FFFF", "<U+10FFFF>"},
    };
    const struct {
        const char* field;
        std::string (*record)(const std::string& value);
    } places[] = {
        {"field 1 (id)", [](const std::string& v) { return "2" + v + ",P,WEBER,LENA,1,1"; }},
        {"field 3 (surname or name)", [](const std::string& v) { return "2,P,WE" + v + "BER,LENA,1,1"; }},
        {"field 4 (given name)", [](const std::string& v) { return "2,P,WEBER,LE" + v + "NA,1,1"; }},
        {"field 8 (original given name)",
         [](const std::string& v) { return "2,P,WEBER,LENA,1,1,WEBER,LE" + v + "NA"; }},
    };
    for (const auto& v : values) {
        for (const auto& p : places) {
            scratch::Files files("bad_input_list_", ".csv");
            const std::string record = p.record(v.bytes);
            Configuration cfg = withList(files, "1,P,BRANDT,ERIK,1,1\n" + record + "\n", false);
            const std::string path = utf8(cfg.datalists[L"people"].lists[0].file);
            std::string shownRecord = record;
            shownRecord.replace(record.find(v.bytes), v.bytes.size(), v.shown);
            EXPECT_EQ(errorText([&] { Scoring s(cfg); }),
                      "QLMW033E: " + path + ": 2: " + p.field + ": invalid character " + v.value + ": " + shownRecord)
                << v.kind << " in " << p.field;
        }
    }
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
