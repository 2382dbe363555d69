// Searches through the service: strategy and override forms, the fan-out
// into one searcher per name list, the calling thread or the process-wide
// workers, the merge, and errors. Datalists are put into the service's
// catalogue directly; workers are started by the tests that need them
// (every test runs in a process of its own, so "no worker anywhere" holds
// unless a test starts some).

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "fakens.h"
#include "nameserver_fixture.h"
#include "runtime/pxexcept.h"
#include "service/EmbeddedDatalist.h"
#include "service/ExternalDatalist.h"
#include "service/iscoring.h"
#include "service/scoring.h"
#include "service/searcher.h"
#include "service/service_fixture.h"
#include "support/fresh_process.h"
#include "support/scratch_files.h"

using namespace onomix;

namespace {

using svcfix::count;
using svcfix::errorText;
using svcfix::readFile;

Configuration configuration(double altScoreFactor = -1) {
    Configuration c = svcfix::scriptConfiguration();
    c.defaultAltScoreFactor = altScoreFactor;
    Configuration::Strategy orgs;
    orgs.searchOpt = ORGANIZATIONSET;
    c.strategies[L"Orgs"] = orgs;
    Configuration::Strategy strict;
    strict.minScore = 95;
    strict.maxReplies = 1;
    strict.includeTAQs = false;
    strict.snCulture = 4;
    strict.gnCulture = 7;
    c.strategies[L"Strict"] = strict;
    Configuration::Strategy loose;
    loose.snCulture = 4;
    c.strategies[L"Loose"] = loose;
    return c;
}

// An embedded datalist of `lists` empty lists entered under `name`.
EmbeddedDatalist& datalist(IScoring& s, const wchar_t* name, int lists) {
    EmbeddedDatalist* d = new EmbeddedDatalist(0, true);
    for (int i = 0; i < lists; ++i) d->addList();
    s.catalog.add(name, std::unique_ptr<Datalist>(d));
    return *d;
}

void person(EmbeddedDatalist& d, int list, const char* id, const char* sn, const char* gn, bool alt = false,
            Culture culture = 1) {
    questor::Name n;
    n.sn = sn;
    n.gn = gn;
    n.snCulture = n.gnCulture = culture;
    n.category = 1;
    ASSERT_TRUE(d.lists[list]->list.add(n, id, 0, alt));
}

void organisation(EmbeddedDatalist& d, int list, const char* id, const char* text) {
    questor::Name n;
    n.gn = text;
    n.category = 2;
    ASSERT_TRUE(d.lists[list]->list.add(n, id, 0, false));
}

Name query(IScoring& s, const wchar_t* sn = L"SMITH", const wchar_t* gn = L"JOHN") {
    return s.createName(sn, gn, 1, 1);
}

SearchResults search(IScoring& s, const std::vector<std::wstring>& datalists, const Name& q, int maximum = 0,
                     int threshold = 0, NameCategorySet categories = BOTHSET, int queryId = 5) {
    SearchResults r;
    s.search(queryId, q, datalists, CompParmsOverrides(), categories, maximum, threshold, r);
    return r;
}

SearchResults search(IScoring& s, const std::vector<std::wstring>& datalists, const Name& q,
                     const std::wstring& strategy, int maximum = 0, int threshold = 0,
                     NameCategorySet categories = UNKNOWNSET) {
    SearchResults r;
    s.search(5, q, datalists, strategy, categories, maximum, threshold, r);
    return r;
}

std::vector<std::wstring> ids(const SearchResults& r) {
    std::vector<std::wstring> out;
    for (const SearchMatch& m : r.matches) out.push_back(m.nameId);
    return out;
}

std::vector<std::wstring> datalistsOf(const SearchResults& r) {
    std::vector<std::wstring> out;
    for (const SearchMatch& m : r.matches) out.push_back(m.datalist);
    return out;
}

// Five surnames the engine scores apart against SMITH JOHN (no reference
// data): SMITH, then SMITHE and SMITHS level, then SMYTH, then SMIHT.
void fiveSmiths(EmbeddedDatalist& d) {
    const char* surnames[] = {"SMIHT", "SMITHS", "SMYTH", "SMITHE", "SMITH"};
    for (int i = 0; i < 5; ++i) person(d, i % static_cast<int>(d.listCount()), surnames[i], surnames[i], "JOHN");
}

}  // namespace

TEST(SearchFanout, NoDatalistGivesNoMatchesAndNoError) {
    IN_A_FRESH_PROCESS();
    IScoring s(configuration());
    SearchResults r;
    r.matches.resize(3);  // emptied
    s.search(-1, query(s, L"Smith", L"John"), {}, CompParmsOverrides(), BOTHSET, 0, 0, r);
    EXPECT_TRUE(r.matches.empty());
    EXPECT_EQ(r.queryId, 0);  // the first id of the process
    // The validated query stands in the results.
    EXPECT_EQ(r.queryName.surname, L"SMITH");
    EXPECT_EQ(r.queryName.givenName, L"JOHN");
}

TEST(SearchFanout, QueryIdsCountForTheWholeProcess) {
    IN_A_FRESH_PROCESS();
    IScoring a(configuration());
    EXPECT_EQ(search(a, {}, query(a), 0, 0, BOTHSET, -1).queryId, 0);
    EXPECT_EQ(search(a, {}, query(a), 0, 0, BOTHSET, 42).queryId, 42);  // kept
    {
        IScoring b(configuration());
        EXPECT_EQ(search(b, {}, query(b), 0, 0, BOTHSET, -1).queryId, 1);
    }
    SearchResults r;
    a.search(-1, query(a), {}, L"", UNKNOWNSET, 0, 0, r);
    EXPECT_EQ(r.queryId, 2);
    EXPECT_EQ(IScoring::nextQueryId(), 3);
    // After the largest int the count starts again at 0; it is never
    // negative.
    EXPECT_EQ(IScoring::queryIdAfter(INT_MAX), 0);
    EXPECT_EQ(IScoring::queryIdAfter(0), 1);
    EXPECT_EQ(IScoring::queryIdAfter(INT_MAX - 1), INT_MAX);
}

TEST(SearchFanout, WithoutWorkersSearchersRunOnTheCallingThread) {
    IN_A_FRESH_PROCESS();
    scratch::Files files("search_log_", ".log");
    const std::string log = files.write("");
    setenv("DEBUGLOG", log.c_str(), 1);
    IScoring s(configuration());
    unsetenv("DEBUGLOG");
    ASSERT_EQ(IScoring::runningWorkers(), 0);
    EmbeddedDatalist& three = datalist(s, L"three", 3);
    EmbeddedDatalist& one = datalist(s, L"one", 1);
    person(three, 0, "a", "SMITH", "JOHN");
    person(three, 1, "b", "SMITH", "JOHN");
    person(three, 2, "c", "SMITH", "JOHN");
    person(one, 0, "d", "SMITH", "JOHN");

    EXPECT_EQ(ids(search(s, {L"three"}, query(s), 0, 0, BOTHSET, 71)), (std::vector<std::wstring>{L"a", L"b", L"c"}));
    EXPECT_EQ(ids(search(s, {L"one"}, query(s), 0, 0, BOTHSET, 72)), std::vector<std::wstring>{L"d"});
    // An unknown datalist fails before any list is searched, wherever it
    // stands.
    EXPECT_EQ(errorText([&] {
                  search(s, {L"three", L"nosuch", L"one"}, query(s), 0, 0, BOTHSET, 73);
              }),
              "QLMW021E: nosuch");

    const std::string text = readFile(log);
    EXPECT_EQ(count(text, " SQ Search:71\n"), 3u) << text;
    EXPECT_EQ(count(text, " CT Search:72\n"), 1u) << text;
    EXPECT_EQ(count(text, "Search:73"), 0u) << text;
    EXPECT_EQ(count(text, "TS:"), 0u) << text;
}

TEST(SearchFanout, DuplicatesWithinADatalistAndAcrossDatalists) {
    IScoring s(configuration());
    EmbeddedDatalist& people = datalist(s, L"people", 2);
    EmbeddedDatalist& others = datalist(s, L"others", 1);
    // The same id and name in two lists, once as an alternative parse
    // (scored times the factor): one match, the better one.
    person(people, 0, "7", "SMITH", "JOHN", true);
    person(people, 1, "7", "SMITH", "JOHN", false);
    person(others, 0, "7", "SMITH", "JOHN", false);
    CompParmsOverrides none;
    SearchResults r;
    s.search(1, query(s), {L"people", L"others"}, none, BOTHSET, 0, 0, r);
    ASSERT_EQ(r.matches.size(), 2u);
    EXPECT_EQ(datalistsOf(r), (std::vector<std::wstring>{L"others", L"people"}));
    for (const SearchMatch& m : r.matches) {
        EXPECT_EQ(m.nameId, L"7");
        EXPECT_EQ(m.nameScore, 100);
        EXPECT_FALSE(m.altParse);
    }
    // Searched alone, the first list holds only the weaker reading.
    people.lists[1]->list.remove("7");
    r = search(s, {L"people"}, query(s));
    ASSERT_EQ(r.matches.size(), 1u);
    EXPECT_EQ(r.matches[0].nameScore, 97);
    EXPECT_TRUE(r.matches[0].altParse);
}

TEST(SearchFanout, MatchesAsThePublicInterfaceGivesThem) {
    IScoring s(configuration());
    EmbeddedDatalist& d = datalist(s, L"people", 2);
    // Merged in list order (2 first); equal in everything but the id, they
    // come out by id.
    person(d, 0, "2", "SMITH", "JOHN", false, 4);
    person(d, 1, "1", "SMITH", "JOHN", false, 4);
    person(d, 0, "3", "SMITH", "", false, 4);
    organisation(d, 1, "o", "SMITH");
    const SearchResults r = search(s, {L"people"}, query(s));
    ASSERT_EQ(r.matches.size(), 4u);
    EXPECT_EQ(r.matches[0].nameId, L"1");
    EXPECT_EQ(r.matches[1].nameId, L"2");
    const SearchMatch& full = r.matches[0];
    EXPECT_EQ(full.category, PERSONALSET);
    EXPECT_EQ(full.fullName, L"JOHN SMITH");
    EXPECT_EQ(full.surname, L"SMITH");
    EXPECT_EQ(full.givenName, L"JOHN");
    EXPECT_EQ(full.surnameCulture, 4);
    EXPECT_EQ(full.givenNameCulture, 4);
    EXPECT_EQ(full.datalist, L"people");
    EXPECT_EQ(full.nameScore, 100);
    EXPECT_EQ(full.surnameScore, 100);
    EXPECT_EQ(full.givenNameScore, 100);
    EXPECT_EQ(full.nameCount, 0);
    EXPECT_FALSE(full.altParse);
    for (const SearchMatch& m : r.matches) {
        if (m.nameId == L"3") {
            EXPECT_EQ(m.category, PERSONALSET);
            EXPECT_EQ(m.fullName, L"SMITH");  // no leading blank
            EXPECT_EQ(m.givenName, L"");
        } else if (m.nameId == L"o") {
            EXPECT_EQ(m.category, ORGANIZATIONSET);
            EXPECT_EQ(m.fullName, L"SMITH");
            EXPECT_EQ(m.surname, L"");
            EXPECT_EQ(m.givenName, L"");
            EXPECT_EQ(m.surnameCulture, 0);
            EXPECT_EQ(m.givenNameCulture, 0);
        }
    }
    // Best first.
    for (size_t i = 1; i < r.matches.size(); ++i) EXPECT_GE(r.matches[i - 1].nameScore, r.matches[i].nameScore);
    EXPECT_EQ(r.queryId, 5);
}

TEST(SearchFanout, ThresholdKeepsScoresAtOrAboveIt) {
    IScoring s(configuration());
    EmbeddedDatalist& d = datalist(s, L"people", 2);
    fiveSmiths(d);
    const SearchResults all = search(s, {L"people"}, query(s), 0, 0);
    ASSERT_EQ(all.matches.size(), 5u);
    const int weakest = all.matches.back().nameScore;
    ASSERT_LT(weakest, 100);
    EXPECT_EQ(search(s, {L"people"}, query(s), 0, weakest).matches.size(), 5u);
    EXPECT_EQ(search(s, {L"people"}, query(s), 0, weakest + 1).matches.size(), 4u);
    EXPECT_EQ(search(s, {L"people"}, query(s), 0, 100).matches.size(), 1u);
    // -1: every match the lists' own thresholds let through.
    EXPECT_GE(search(s, {L"people"}, query(s), 0, -1).matches.size(), 1u);
}

TEST(SearchFanout, MaximumCutsTheMergedMatches) {
    IScoring s(configuration());
    EmbeddedDatalist& d = datalist(s, L"people", 3);
    fiveSmiths(d);
    for (int maximum : {0, -5}) EXPECT_EQ(search(s, {L"people"}, query(s), maximum).matches.size(), 5u) << maximum;
    // The two best: SMITHE before SMITHS at the same score.
    EXPECT_EQ(ids(search(s, {L"people"}, query(s), 2)), (std::vector<std::wstring>{L"SMITH", L"SMITHE"}));
    EXPECT_EQ(search(s, {L"people"}, query(s), 5).matches.size(), 5u);
    EXPECT_EQ(search(s, {L"people"}, query(s), 6).matches.size(), 5u);

    // A maximum of 0 or less reaches each list as "no limit": the engine's
    // own 100 per list.
    EmbeddedDatalist& many = datalist(s, L"many", 1);
    for (int i = 0; i < 120; ++i) person(many, 0, std::to_string(i).c_str(), "SMITH", "JOHN");
    EXPECT_EQ(search(s, {L"many"}, query(s), 0).matches.size(), 100u);
    EXPECT_EQ(search(s, {L"many"}, query(s), 1).matches.size(), 1u);
    EXPECT_EQ(search(s, {L"many"}, query(s), 150).matches.size(), 120u);
}

TEST(SearchFanout, Categories) {
    IScoring s(configuration());
    EmbeddedDatalist& d = datalist(s, L"people", 1);
    person(d, 0, "p", "SMITH", "JOHN");
    organisation(d, 0, "o", "SMITH JOHN");
    const Name q = query(s);
    struct Case {
        NameCategorySet categories;
        std::vector<std::wstring> ids;
    } cases[] = {{UNKNOWNSET, {L"p", L"o"}},
                 {BOTHSET, {L"p", L"o"}},
                 {PERSONALSET, {L"p"}},
                 {ORGANIZATIONSET, {L"o"}},
                 {4, {L"p", L"o"}},  // neither bit: both
                 {5, {L"p"}}};
    for (const Case& c : cases) {
        std::vector<std::wstring> got = ids(search(s, {L"people"}, q, 0, 0, c.categories));
        std::sort(got.begin(), got.end());
        std::vector<std::wstring> want = c.ids;
        std::sort(want.begin(), want.end());
        EXPECT_EQ(got, want) << c.categories;
    }
    // A strategy's SearchOpt counts when the caller gives 0.
    EXPECT_EQ(ids(search(s, {L"people"}, q, L"Orgs")), std::vector<std::wstring>{L"o"});
    EXPECT_EQ(ids(search(s, {L"people"}, q, L"Orgs", 0, 0, PERSONALSET)), std::vector<std::wstring>{L"p"});
}

TEST(SearchFanout, StrategySettings) {
    IScoring s(configuration());
    EmbeddedDatalist& d = datalist(s, L"people", 2);
    fiveSmiths(d);
    // Strict: MinScore 95 for a threshold of -1, MaxReplies 1 for a maximum
    // of 0 or less; a threshold below -1 is refused, as without a strategy.
    EXPECT_EQ(ids(search(s, {L"people"}, query(s), L"Strict", 0, -1)), std::vector<std::wstring>{L"SMITH"});
    EXPECT_EQ(search(s, {L"people"}, query(s), L"Strict", 3, -1).matches.size(), 1u);
    EXPECT_EQ(errorText([&] { search(s, {L"people"}, query(s), L"Strict", 0, -2); }),
              "QLMW031E: Invalid parameter value");
    EXPECT_EQ(search(s, {L"people"}, query(s), L"Strict", 0, 0).matches.size(), 1u);
    EXPECT_EQ(search(s, {L"people"}, query(s), L"Strict", 3, 0).matches.size(), 3u);
    EXPECT_EQ(errorText([&] { search(s, {L"people"}, query(s), L"Strict", 0, 101); }),
              "QLMW031E: Invalid parameter value");
    EXPECT_EQ(errorText([&] { search(s, {L"people"}, query(s), L"NoSuch"); }), "QLMW024E: NoSuch");

    // The strategy's cultures complete the query; its IncludeTAQs decides the
    // folding of titles and affixes.
    Name q = s.createName(L"SMITH", L"JOHN", L"DR", L"JR", -1, -1);
    SearchResults r = search(s, {L"people"}, q, L"Strict");
    EXPECT_EQ(r.queryName.surnameCulture, 4);
    EXPECT_EQ(r.queryName.givenNameCulture, 7);
    EXPECT_EQ(r.queryName.givenName, L"JOHN");
    EXPECT_EQ(r.queryName.givenNameTaq, L"DR");
    r = search(s, {L"people"}, q, L"Loose");
    EXPECT_EQ(r.queryName.surnameCulture, 4);
    EXPECT_EQ(r.queryName.givenName, L"DR JOHN");
    EXPECT_EQ(r.queryName.surname, L"SMITH JR");
    EXPECT_EQ(r.queryName.givenNameTaq, L"");
    // The override form always folds.
    r = search(s, {L"people"}, q);
    EXPECT_EQ(r.queryName.givenName, L"DR JOHN");
}

TEST(SearchFanout, ThresholdOutsideItsRangeIsRefused) {
    IScoring s(configuration());
    datalist(s, L"people", 1);
    for (int threshold : {101, -2, INT_MIN, INT_MAX})
        EXPECT_EQ(errorText([&] { search(s, {L"people"}, query(s), 0, threshold); }),
                  "QLMW031E: Invalid parameter value")
            << threshold;
    EXPECT_NO_THROW(search(s, {L"people"}, query(s), 0, -1));
    EXPECT_NO_THROW(search(s, {L"people"}, query(s), 0, 100));
}

TEST(SearchFanout, FailingListsFailTheSearchWithEveryFailure) {
    // A default factor above 1 is refused by every list's engine search.
    IScoring s(configuration(1.5));
    EmbeddedDatalist& d = datalist(s, L"people", 2);
    person(d, 0, "1", "SMITH", "JOHN");
    datalist(s, L"empty", 0);  // no list, no searcher, no failure
    const std::string failure = "people|QLMH012E alternate score factor;";
    EXPECT_EQ(errorText([&] { search(s, {L"empty", L"people"}, query(s)); }), "QLMW026E: " + failure + failure);

    // An override the lists refuse is the caller's fault, not the
    // datalist's: the error a comparison gives, once.
    IScoring t(configuration());
    EmbeddedDatalist& e = datalist(t, L"people", 2);
    person(e, 1, "1", "SMITH", "JOHN");
    CompParmsOverrides bogus;
    bogus.snOverrides[L"BOGUS"] = L"1";
    SearchResults r;
    EXPECT_EQ(errorText([&] { t.search(1, query(t), {L"people"}, bogus, BOTHSET, 0, 0, r); }), "QLMW037E: BOGUS=1");
    // A single list runs on the calling thread and fails the same way.
    EmbeddedDatalist& single = datalist(t, L"single", 1);
    person(single, 0, "1", "SMITH", "JOHN");
    EXPECT_EQ(errorText([&] { t.search(1, query(t), {L"single"}, bogus, BOTHSET, 0, 0, r); }), "QLMW037E: BOGUS=1");
}

TEST(SearchFanout, ScoringForwardsBothForms) {
    Scoring scoring(configuration());
    IScoring& s = scoring.implementation();
    EmbeddedDatalist& d = datalist(s, L"people", 1);
    person(d, 0, "1", "SMITH", "JOHN");
    SearchResults r;
    scoring.search(3, query(s), {L"people"}, CompParmsOverrides(), BOTHSET, 0, 0, r);
    EXPECT_EQ(ids(r), std::vector<std::wstring>{L"1"});
    EXPECT_EQ(r.queryId, 3);
    scoring.search(4, query(s), {L"people"}, L"Strict", UNKNOWNSET, 0, -1, r);
    EXPECT_EQ(ids(r), std::vector<std::wstring>{L"1"});
    EXPECT_EQ(r.queryId, 4);
    EXPECT_EQ(r.queryName.surnameCulture, 1);  // the query's own culture stays
}

// ---- name servers ----

namespace {

// A search reply of the fake name server: one NAME element per match
// (id, surname, given name, score in hundredths).
std::string reply(const std::vector<std::tuple<const char*, const char*, const char*, int>>& names) {
    std::string r = "<QSServerMessage protocol_version='3.2'>\n<REQUEST_ID value='{request_id}'/>\n";
    for (const auto& n : names) {
        char score[16];
        std::snprintf(score, sizeof score, "0.%02d", std::get<3>(n));
        if (std::get<3>(n) == 100) std::snprintf(score, sizeof score, "1.0");
        r += std::string("<NAME GN='") + std::get<2>(n) + "' SN='" + std::get<1>(n) + "' NEC='P' CULTURE_SN='1' " +
             "CULTURE_GN='1' NAME_ID='" + std::get<0>(n) + "' FULL_NAME_SCORE='" + score + "' GN_SCORE='" + score +
             "' SN_SCORE='" + score + "' ALT_PARSE='N' IS_REG='N'/>\n";
    }
    return r + "</QSServerMessage>";
}

}  // namespace

TEST(SearchFanout, OneFailingServerFailsTheSearchNamingItsDatalistOnce) {
    IScoring s(configuration());
    fakens::FakeNameServer a({}, fakens::Action::reply(reply({{"1", "SMITH", "JOHN", 90}})));
    fakens::FakeNameServer c({}, fakens::Action::reply(reply({{"2", "SMITH", "JON", 85}})));
    ASSERT_TRUE(a.listening() && c.listening());
    ExternalDatalist::create(L"dl", nsfix::record(1, {a.port(), nsfix::closedPort(), c.port()}), s);
    EXPECT_EQ(errorText([&] { search(s, {L"dl"}, query(s)); }), "QLMW026E: dl|111;");
    // Every server was asked, the failing one too.
    EXPECT_TRUE(a.waitForMessages(1, 5000));
    EXPECT_TRUE(c.waitForMessages(1, 5000));
}

TEST(SearchFanout, ServersAndListsMergeIntoOneResult) {
    IScoring s(configuration());
    // Two servers of one datalist know id 1 under the same name: one match,
    // the better score. Id 3 comes from a list of another datalist.
    fakens::FakeNameServer a({},
                             fakens::Action::reply(reply({{"1", "SMITH", "JOHN", 80}, {"2", "SMYTH", "JOHN", 95}})));
    fakens::FakeNameServer b({}, fakens::Action::reply(reply({{"1", "SMITH", "JOHN", 90}})));
    ASSERT_TRUE(a.listening() && b.listening());
    ExternalDatalist::create(L"remote", nsfix::record(2, {a.port(), b.port()}), s);
    EmbeddedDatalist& local = datalist(s, L"local", 1);
    person(local, 0, "3", "SMITH", "JOHN");
    const SearchResults r = search(s, {L"remote", L"local"}, query(s), 0, 85);
    ASSERT_EQ(r.matches.size(), 3u);
    EXPECT_EQ(r.matches[0].nameId, L"3");
    EXPECT_EQ(r.matches[0].datalist, L"local");
    EXPECT_EQ(r.matches[1].nameId, L"2");
    EXPECT_EQ(r.matches[1].nameScore, 95);
    EXPECT_EQ(r.matches[2].nameId, L"1");
    EXPECT_EQ(r.matches[2].nameScore, 90);  // the 80 of the first server went
    EXPECT_EQ(r.matches[2].datalist, L"remote");
    EXPECT_EQ(r.matches[2].fullName, L"JOHN SMITH");
    // Each server got the search with the query's id and the threshold.
    ASSERT_EQ(a.messages().size(), 1u);
    EXPECT_NE(a.messages()[0].find("request_type='S' request_id='5'"), std::string::npos) << a.messages()[0];
    EXPECT_NE(a.messages()[0].find("NAME_THRESH='0.85'"), std::string::npos) << a.messages()[0];
}

TEST(SearchFanout, ADatalistNamedManyTimesIsSearchedOnce) {
    IScoring s(configuration());
    fakens::FakeNameServer a({}, fakens::Action::reply(reply({{"1", "SMITH", "JOHN", 90}})));
    ASSERT_TRUE(a.listening());
    ExternalDatalist::create(L"remote", nsfix::record(1, {a.port()}), s);
    EmbeddedDatalist& local = datalist(s, L"local", 2);
    person(local, 1, "3", "SMITH", "JOHN");
    const SearchResults r = search(s, {L"remote", L"local", L"remote", L"local", L"remote"}, query(s));
    EXPECT_EQ(ids(r), (std::vector<std::wstring>{L"3", L"1"}));
    EXPECT_EQ(datalistsOf(r), (std::vector<std::wstring>{L"local", L"remote"}));
    // The server heard of the search once.
    ASSERT_TRUE(a.waitForMessages(1, 5000));
    EXPECT_EQ(a.messages().size(), 1u);
}

// ---- with workers ----

namespace {

class ThrowingSearcher : public Searcher {
public:
    ThrowingSearcher(const CompParmsOverrides& o, int kind)
        : Searcher(9, "dl", o, 0, BOTHSET, -1, 0, PERSONALSET, "", "", "", 0, 0, 0, "", "", 0), kind_(kind) {}
    void search() override {
        if (kind_ == 0) throw std::runtime_error("broken searcher");
        if (kind_ == 1) throw 42;
        results.push_back(MatchedName());
    }

private:
    int kind_;
};

}  // namespace

TEST(SearchWorkers, NothingLeavesAWorkerAndEverySearcherIsMarkedDone) {
    IN_A_FRESH_PROCESS();
    ASSERT_EQ(IScoring::startWorkers(1), 1);
    EXPECT_EQ(IScoring::runningWorkers(), 1);
    CompParmsOverrides o;
    ThrowingSearcher standard(o, 0), unknown(o, 1), fine(o, 2);
    IScoring::searcherQueue.push(&standard);
    IScoring::searcherQueue.push(&unknown);
    IScoring::searcherQueue.push(&fine);
    standard.waitUntilDone();
    unknown.waitUntilDone();
    fine.waitUntilDone();
    EXPECT_EQ(standard.error, "broken searcher");
    EXPECT_EQ(unknown.error, "QLMW000E: [unknown C++ exception]");
    EXPECT_EQ(fine.error, "");
    EXPECT_EQ(fine.results.size(), 1u);
}

TEST(SearchWorkers, SearchesFromSeveralThreadsEachGetTheirOwnResults) {
    IN_A_FRESH_PROCESS();
    scratch::Files files("search_workers_log_", ".log");
    const std::string log = files.write("");
    auto fill = [](IScoring& s) {
        EmbeddedDatalist& d = datalist(s, L"people", 3);
        const char* surnames[] = {"SMITH", "JONES", "BROWN", "TAYLOR", "WILSON", "DAVIES"};
        for (int i = 0; i < 60; ++i)
            person(d, i % 3, (surnames[i % 6] + std::to_string(i)).c_str(), surnames[i % 6],
                   (i / 6) % 2 ? "JOHN" : "MARY");
    };
    // What each query finds on the calling thread, before any worker runs.
    IScoring alone(configuration());
    fill(alone);
    std::vector<std::wstring> queries = {L"SMITH", L"JONES", L"BROWN", L"TAYLOR"};
    std::vector<std::vector<std::wstring>> expected;
    for (const std::wstring& q : queries) expected.push_back(ids(search(alone, {L"people"}, query(alone, q.c_str()))));
    for (const auto& e : expected) ASSERT_EQ(e.size(), 5u);  // the five JOHNs of that surname

    setenv("DEBUGLOG", log.c_str(), 1);
    Configuration c = configuration();
    c.maxThreads = 2;
    IScoring s(c);
    unsetenv("DEBUGLOG");
    ASSERT_EQ(IScoring::runningWorkers(), 2);
    fill(s);
    std::vector<std::thread> callers;
    std::vector<int> wrong(queries.size(), 0);
    for (size_t t = 0; t < queries.size(); ++t)
        callers.emplace_back([&, t] {
            for (int i = 0; i < 30; ++i)
                if (ids(search(s, {L"people"}, query(s, queries[t].c_str()))) != expected[t]) ++wrong[t];
        });
    for (std::thread& t : callers) t.join();
    for (size_t t = 0; t < queries.size(); ++t) EXPECT_EQ(wrong[t], 0) << t;

    // The searches went to the workers: start and end lines of worker 0 or 1.
    const std::string text = readFile(log);
    EXPECT_GT(count(text, " TS:0 ID:5\n") + count(text, " TS:1 ID:5\n"), 0u);
    EXPECT_EQ(count(text, " TS:"), count(text, " TE:"));
    EXPECT_EQ(count(text, " TS:"), 3u * 30u * queries.size());
    EXPECT_EQ(count(text, "SQ Search:"), 0u);
}

TEST(SearchWorkers, AServiceWithoutWorkersOfItsOwnUsesThoseOfAnother) {
    IN_A_FRESH_PROCESS();
    Configuration c = configuration();
    c.maxThreads = 2;
    std::unique_ptr<IScoring> owner(new IScoring(c));
    IScoring s(configuration());  // starts none itself
    owner.reset();                // the workers stay
    EmbeddedDatalist& d = datalist(s, L"people", 2);
    person(d, 0, "1", "SMITH", "JOHN");
    person(d, 1, "2", "SMITH", "JOHN");
    EXPECT_EQ(ids(search(s, {L"people"}, query(s))), (std::vector<std::wstring>{L"1", L"2"}));
    EXPECT_EQ(IScoring::threadPool.size(), 2u);
    EXPECT_EQ(IScoring::runningWorkers(), 2);
}
