// What a search of an embedded datalist shows of each match: the name as it
// was stored (the text of the list file, or the text given to addName),
// while the search compares the forms the datalist's regularization rules
// write. The datalist has the sample's organisation rules (which write
// HARBOUR & FIELD as HARBOUR AND FIELD, AS-SAFWA as ALSAFWA) and its
// reference files.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/Configuration.h"
#include "runtime/ustring.h"
#include "service/scoring.h"
#include "service/service_fixture.h"
#include "support/scratch_files.h"

using namespace onomix;

namespace {

struct Stored {
    const char* record;  // list-file record; its id is the text before the first comma
    const wchar_t* query;
    const wchar_t* shown;  // the full name of the match
};

const Stored STORED[] = {
    // The rules rewrite these: shown as stored all the same.
    {"o1,O,HARBOUR & FIELD TRADING", L"HARBOUR AND FIELD TRADING", L"HARBOUR & FIELD TRADING"},
    {"o2,O,AS-SAFWA BANK", L"AL SAFWA BANK", L"AS-SAFWA BANK"},
    {"o3,O,Tavares y Ostos S.L.", L"TAVARES & OSTOS SL", L"Tavares y Ostos S.L."},
    {"o4,O,NOAH'S ARK TRADING", L"NOAHS ARK TRADING", L"NOAH'S ARK TRADING"},
    {"o5,O,KANUN-E-HONAR", L"KANUN-I-HONAR", L"KANUN-E-HONAR"},
    // The rules leave these alone now; they were shown as AL STEEL CORP,
    // AND TRADE SECURITIES and AL PASO TRADING.
    {"o6,O,US STEEL CORP", L"US STEEL CORP", L"US STEEL CORP"},
    {"o7,O,E-TRADE SECURITIES", L"E-TRADE SECURITIES", L"E-TRADE SECURITIES"},
    {"o8,O,EL PASO TRADING", L"EL PASO TRADING", L"EL PASO TRADING"},
    // In Arabic script: the text as stored, not its transliteration.
    {"o9,O,\xD9\x85\xD8\xB5\xD8\xB1\xD9\x81 \xD8\xA7\xD9\x84\xD9\x86\xD8\xAD\xD9\x84\xD8\xA9", L"MUSRIF AN-NAHLA",
     L"\u0645\u0635\u0631\u0641 \u0627\u0644\u0646\u062D\u0644\u0629"},
    // Persons as they are already: the surname and given name as stored.
    {"p1,P,Tavares,Joana", L"JOANA TAVARES", L"Joana Tavares"},
};

Configuration configuration(const std::string& list) {
    Configuration c = svcfix::sampleConfiguration();
    c.transliterationModules.push_back(svcfix::wsample("translit/arabic.rules"));
    Configuration::Datalist d;
    d.type = 0;
    d.lists.push_back({toWstring(list), true});
    d.comparisonFiles = c.comparisonFiles;
    d.comparisonFiles.onRegFiles[0] = svcfix::wsample("organisation_forms.rules");
    d.compParmsDefaults = svcfix::wsample("datalist_defaults.ini");
    c.datalists[L"shown"] = d;
    return c;
}

const SearchMatch* matchOf(const SearchResults& found, const std::wstring& id) {
    for (const SearchMatch& m : found.matches)
        if (m.nameId == id) return &m;
    return nullptr;
}

}  // namespace

TEST(DatalistShown, MatchesShowTheNameAsItWasStored) {
    scratch::Files files("datalist_shown", ".csv");
    std::string list;
    for (const Stored& s : STORED) list += std::string(s.record) + "\n";
    Scoring scoring(configuration(files.write(list)));
    for (const Stored& s : STORED) {
        SCOPED_TRACE(s.record);
        const std::string record = s.record;
        const std::wstring id = toWstring(record.substr(0, record.find(',')));
        const bool person = record.find(",P,") != std::string::npos;
        SearchResults found;
        scoring.search(-1, scoring.createName(person ? PERSONALSET : ORGANIZATIONSET, s.query), {L"shown"}, L"",
                       person ? PERSONALSET : ORGANIZATIONSET, 10, 70, found);
        const SearchMatch* m = matchOf(found, id);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(std::string(ustring(m->fullName).c_str()), std::string(ustring(s.shown).c_str()));
        EXPECT_EQ(m->nameScore, 100);
    }
}

// A name added by a caller shows its original text, and without one the
// name the caller gave, not the form the rules write.
TEST(DatalistShown, AddedOrganisationsShowWhatTheCallerGave) {
    scratch::Files files("datalist_shown_added", ".csv");
    Scoring scoring(configuration(files.write("")));
    const Name created = scoring.createName(ORGANIZATIONSET, L"Harbour & Field Trading");
    scoring.addName(L"shown", created, L"a1", false);
    const Name given(ORGANIZATIONSET, L"HARBOUR & FIELD TRADING", L"", L"", L"", L"", L"", L"", NOSCRIPT, -1, -1, -1,
                     NOTSPECIFIEDSET, NOTSPECIFIEDSET, NOTSPECIFIEDSET);
    scoring.addName(L"shown", given, L"a2", false);
    SearchResults found;
    scoring.search(-1, scoring.createName(ORGANIZATIONSET, L"HARBOUR AND FIELD TRADING"), {L"shown"}, L"",
                   ORGANIZATIONSET, 10, 70, found);
    const SearchMatch* a1 = matchOf(found, L"a1");
    const SearchMatch* a2 = matchOf(found, L"a2");
    ASSERT_NE(a1, nullptr);
    ASSERT_NE(a2, nullptr);
    EXPECT_EQ(std::string(ustring(a1->fullName).c_str()), "Harbour & Field Trading");
    EXPECT_EQ(std::string(ustring(a2->fullName).c_str()), "HARBOUR & FIELD TRADING");
    EXPECT_EQ(a1->nameScore, 100);
    EXPECT_EQ(a2->nameScore, 100);
}
