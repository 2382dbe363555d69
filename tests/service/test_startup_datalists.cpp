// Start-up of the configured datalists: embedded datalists created with their
// defaults, loaded (in parallel where there are several) and entered into the
// catalogue, and the worker threads of the process. Every test runs in a
// process of its own, so the worker pool starts empty in each.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/CompParms.h"
#include "runtime/pxexcept.h"
#include "service/EmbeddedDatalist.h"
#include "service/ExternalDatalist.h"
#include "service/iscoring.h"
#include "service/scoring.h"
#include "service/service_fixture.h"
#include "support/fresh_process.h"
#include "support/scratch_files.h"

using namespace onomix;

namespace {

using svcfix::count;
using svcfix::errorText;
using svcfix::readFile;

// `count` persons with ids prefix0, prefix1, ... (six fields: no
// classification, the parser reads each the same way).
std::string persons(const std::string& prefix, int count, const char* surname = "SMITH") {
    std::string out;
    // Each record holds the prefix and index, P, the surname, JOHN, 1 and 1, so persons("a", 2)
    // gives a0 and a1. Two calls with one prefix repeat ids, as the big list below does with a0.
    for (int i = 0; i < count; ++i) out += prefix + std::to_string(i) + ",P," + surname + ",JOHN,1,1\n";
    return out;
}

// Builds a type-0 record with one list per file, in the order given. Only the list whose index
// equals addable is marked for additions, and the default -1 matches no index, so embedded({x, y,
// z}, 2) marks the third list alone.
Configuration::Datalist embedded(const std::vector<std::string>& files, int addable = -1) {
    Configuration::Datalist d;
    d.type = 0;
    for (size_t i = 0; i < files.size(); ++i) {
        Configuration::Datalist::List l;
        l.file = toWstring(files[i]);
        l.add = static_cast<int>(i) == addable;
        d.lists.push_back(l);
    }
    return d;
}

EmbeddedDatalist& embeddedOf(Scoring& s, const wchar_t* name) {
    // Finds the datalist in the catalogue by its configured name, then checks its kind before the
    // static cast to the embedded class.
    Datalist& d = s.implementation().catalog.find(name);
    EXPECT_TRUE(d.isEmbedded());
    return static_cast<EmbeddedDatalist&>(d);
}

// Searches for JOHN with the given surname, categories 1 and 1, over the named datalists, and
// returns the matched ids in result order. Where 3000 matches are expected, the caller raises
// maximum from its default of 1000 to 5000.
std::vector<std::wstring> ids(Scoring& s, const std::vector<std::wstring>& datalists, const wchar_t* surname = L"SMITH",
                              int maximum = 1000) {
    SearchResults r;
    s.search(1, s.createName(surname, L"JOHN", 1, 1), datalists, CompParmsOverrides(), BOTHSET, maximum, 0, r);
    std::vector<std::wstring> out;
    for (const SearchMatch& m : r.matches) out.push_back(m.nameId);
    return out;
}

}  // namespace

// A server-backed datalist record: servers on ports where nothing listens
// (start-up connects to none of them).
Configuration::Datalist served(int type, int servers) {
    Configuration::Datalist d;
    d.type = type;
    for (int i = 0; i < servers; ++i) {
        Configuration::Datalist::Server server;
        server.host = L"127.0.0.1";
        // Ports run upward from 9, so two servers get ports 9 and 10.
        server.port = 9 + i;
        d.servers.push_back(server);
    }
    return d;
}

TEST(StartupDatalists, WithoutMaxThreadsNoWorkerStartsAndSearchesStayOnTheCallingThread) {
    IN_A_FRESH_PROCESS();
    scratch::Files files("startup_dl_", ".csv");
    scratch::Files logs("startup_dl_log_", ".log");
    // An empty log file, named to the service through DEBUGLOG only while the service is built.
    const std::string log = logs.write("");
    Configuration c;
    // Two files of two persons each, so the search below must return all four ids.
    c.datalists[L"people"] = embedded({files.write(persons("a", 2)), files.write(persons("b", 2))});
    c.datalists[L"remote"] = served(2, 2);
    setenv("DEBUGLOG", log.c_str(), 1);
    Scoring s(c);
    unsetenv("DEBUGLOG");
    // This configuration sets no maxThreads, so the process-wide pool stays empty.
    EXPECT_EQ(IScoring::runningWorkers(), 0);
    EXPECT_TRUE(IScoring::threadPool.empty());
    EXPECT_EQ(ids(s, {L"people"}).size(), 4u);
    // The log is read after the search, though the variable was removed right after start-up, and
    // it must hold exactly two search lines for the people search.
    EXPECT_EQ(count(readFile(log), " SQ Search:1\n"), 2u);
    // Server-backed datalists still get one connection per server.
    Datalist& d = s.implementation().catalog.find(L"remote");
    ASSERT_FALSE(d.isEmbedded());
    ExternalDatalist& remote = static_cast<ExternalDatalist&>(d);
    ASSERT_EQ(remote.servers.size(), 2u);
    // Each of the two servers holds one idle connection even though nothing listens on its port.
    for (const auto& server : remote.servers) EXPECT_EQ(server->pool.idle(), 1u);
}

TEST(StartupDatalists, EveryConfiguredNameIsFoundAndListsKeepTheirConfiguredOrder) {
    scratch::Files files("startup_dl_", ".csv");
    Configuration c;
    // The first file is the largest, so that its load ends last.
    const std::string big = files.write(persons("a", 3000, "JONES") + persons("a", 1));
    // Index 2 makes the third list the one for additions. The other datalist has one list of four
    // persons.
    c.datalists[L"three"] = embedded({big, files.write(persons("b", 3)), files.write(persons("c", 2))}, 2);
    c.datalists[L"other"] = embedded({files.write(persons("d", 4))});
    Scoring s(c);

    EmbeddedDatalist& three = embeddedOf(s, L"three");
    ASSERT_EQ(three.listCount(), 3u);
    CompParmsOverrides none;
    // Searches one list by index for SMITH JOHN and joins the first letter of each matched id. The
    // list of b0, b1 and b2 gives bbb, and lists out of their configured order would show as wrong
    // letters.
    auto listIds = [&](unsigned index) {
        std::vector<MatchedName> m;
        three.search("three", index, none, -1, BOTHSET, 1000, 0, PERSONALSET, "SMITH", "JOHN", "", 1, 1, 0, "", "", 0,
                     m);
        std::string first;
        for (const MatchedName& n : m) first += n.nameId.substr(0, 1);
        return first;
    };
    EXPECT_EQ(listIds(0), "a");
    EXPECT_EQ(listIds(1), "bbb");
    EXPECT_EQ(listIds(2), "cc");
    // The list for additions is the third, as configured.
    EXPECT_EQ(three.findAddList(), three.lists[2].get());
    EXPECT_FALSE(three.lists[0]->addable);

    // One SMITH from the big list, three and two from the other lists, and four from other: ten
    // across both datalists.
    EXPECT_EQ(ids(s, {L"three", L"other"}).size(), 1u + 3u + 2u + 4u);
    EXPECT_EQ(ids(s, {L"three"}, L"JONES", 5000).size(), 3000u);
}

TEST(StartupDatalists, ADatalistWithoutListFilesGetsOneListForAdditions) {
    Configuration c;
    // With no files at all, start-up still creates one list, and that list is the one marked for
    // additions.
    c.datalists[L"empty"] = embedded({});
    Scoring s(c);
    EmbeddedDatalist& d = embeddedOf(s, L"empty");
    ASSERT_EQ(d.listCount(), 1u);
    EXPECT_TRUE(d.lists[0]->addable);
    EXPECT_TRUE(ids(s, {L"empty"}).empty());
    // The addition goes into that single list, and the search then finds only the added id.
    s.addName(L"empty", s.createName(L"Smith", L"John", 1, 1), L"new", false);
    EXPECT_EQ(ids(s, {L"empty"}), std::vector<std::wstring>{L"new"});
}

TEST(StartupDatalists, OwnComparisonFilesSwitchesAndDefaults) {
    scratch::Files files("startup_dl_", ".ini");
    Configuration c;
    Configuration::Datalist d = embedded({});
    d.comparisonFiles.taqFiles.push_back(svcfix::wsample("taqs.txt"));
    d.comparisonFiles.gnvFiles.push_back(svcfix::wsample("given_names.txt"));
    // Each switch is set opposite to what plain shows below, so the datalist's own value can be
    // told apart from the default.
    d.compressedBitSig = false;
    d.onToPn = true;
    d.includeTAQs = false;
    // Only the surname section's threshold is given, so defaultParms for the surname row and
    // category 1 returns 0.3. For plain, which has no such file, it returns null.
    d.compParmsDefaults = toWstring(files.write("[parmsAngloSn]\nFIELD_THRESH=0.3\n"));
    c.datalists[L"own"] = d;
    c.datalists[L"plain"] = embedded({});
    Scoring s(c);
    EmbeddedDatalist& own = embeddedOf(s, L"own");
    EXPECT_FALSE(own.engine.compressedBitsig());
    EXPECT_TRUE(own.engine.onToPNListSearch());
    EXPECT_FALSE(own.includeTaqs);
    ASSERT_NE(own.defaultParms(EmbeddedDatalist::SURNAME_ROW, 1), nullptr);
    EXPECT_EQ(own.defaultParms(EmbeddedDatalist::SURNAME_ROW, 1)->threshold, 0.3);
    EmbeddedDatalist& plain = embeddedOf(s, L"plain");
    EXPECT_TRUE(plain.engine.compressedBitsig());
    EXPECT_FALSE(plain.engine.onToPNListSearch());
    EXPECT_TRUE(plain.includeTaqs);
    EXPECT_EQ(plain.defaultParms(EmbeddedDatalist::SURNAME_ROW, 1), nullptr);
    // The given-name variants are the datalist's own: JON finds JOHN there
    // only.
    own.addName("1", "SMITH", "JOHN", 1, 1, "SMITH", "JOHN", NOSCRIPT, false);
    plain.addName("1", "SMITH", "JOHN", 1, 1, "SMITH", "JOHN", NOSCRIPT, false);
    SearchResults r;
    // Searches both datalists at once, and each match carries the name of the datalist it came
    // from.
    s.search(1, s.createName(L"SMITH", L"JON", 1, 1), {L"own", L"plain"}, CompParmsOverrides(), BOTHSET, 0, 0, r);
    int ownScore = -1, plainScore = -1;
    // A datalist with no match leaves its score at -1. Plain finding nothing still satisfies the
    // comparison below, while own must find JOHN.
    for (const SearchMatch& m : r.matches) (m.datalist == L"own" ? ownScore : plainScore) = m.nameScore;
    EXPECT_GE(ownScore, 0);
    EXPECT_GT(ownScore, plainScore);
}

TEST(StartupDatalists, FailuresPassUnchanged) {
    scratch::Files files("startup_dl_", ".csv");
    const std::string good = files.write(persons("a", 2));
    const std::string bad = files.write(persons("b", 3) + "b9,X,SMITH\n");
    const std::string missing = svcfix::data("no_such_list.csv");
    // Alone, and as the second of three files of a datalist loaded beside
    // another datalist: the same error.
    for (bool alone : {true, false}) {
        Configuration c;
        // Here the bad file sits between two good files and beside a second datalist. Its error
        // must still come through with exactly the text it has alone.
        c.datalists[L"dl"] = alone ? embedded({bad}) : embedded({good, bad, good});
        if (!alone) c.datalists[L"another"] = embedded({good});
        EXPECT_EQ(errorText([&] { Scoring s(c); }),
                  "QLMW033E: " + bad + ": 4: field 2 (category code): not B, P or O: b9,X,SMITH")
            << alone;
    }
    Configuration c;
    // A missing list file gives QLMW032E with just its path, even after a good file in the same
    // datalist has loaded.
    c.datalists[L"dl"] = embedded({good, missing});
    EXPECT_EQ(errorText([&] { Scoring s(c); }), "QLMW032E: " + missing);

    // The datalist's own files are not wrapped in 19 as the service's are.
    const std::wstring noTaq = svcfix::wdata("no_such_taqs.txt");
    c = Configuration();
    c.datalists[L"dl"] = embedded({good});
    c.datalists[L"dl"].comparisonFiles.taqFiles.push_back(noTaq);
    EXPECT_EQ(errorText([&] { Scoring s(c); }), "QLMW031E: TAQ=" + svcfix::data("no_such_taqs.txt"));

    scratch::Files inis("startup_dl_", ".ini");
    // The parameter parser refuses FIELD_THRESH=2, and its QLMI012E text is carried inside the
    // QLMW035E message that names the defaults file.
    const std::string defaults = inis.write("[parmsGenericSn]\nFIELD_THRESH=2\n");
    c = Configuration();
    c.datalists[L"dl"] = embedded({good});
    c.datalists[L"dl"].compParmsDefaults = toWstring(defaults);
    EXPECT_EQ(errorText([&] { Scoring s(c); }), "QLMW035E: " + defaults + ": QLMI012E FIELD_THRESH=2");
}

TEST(StartupDatalists, DebugLogNamesDatalistsInNameOrderAndTheirOwnFiles) {
    IN_A_FRESH_PROCESS();
    scratch::Files files("startup_dl_", ".csv");
    scratch::Files logs("startup_dl_log_", ".log");
    const std::string log = logs.write("");
    const std::string list = files.write(persons("a", 1));
    Configuration c;
    // The datalists are inserted as zulu, alpha, kilo, mike. The log must still show alpha, kilo,
    // mike, zulu, embedded and server-backed alike.
    c.datalists[L"zulu"] = embedded({list});
    c.datalists[L"alpha"] = embedded({list});
    c.datalists[L"kilo"] = served(1, 1);
    // Only mike has its own comparison files, added here in an order other than the one the log
    // must show.
    Configuration::Datalist& m = c.datalists[L"mike"] = embedded({list});
    m.comparisonFiles.snvFiles.push_back(svcfix::wsample("surnames.txt"));
    m.comparisonFiles.onTermFiles.push_back(svcfix::wsample("organisation_terms.txt"));
    m.comparisonFiles.taqFiles.push_back(svcfix::wsample("taqs.txt"));
    m.comparisonFiles.nativeVarFiles.push_back({CHINESESCRIPT, svcfix::wsample("native_variants.txt")});
    setenv("DEBUGLOG", log.c_str(), 1);
    { Scoring s(c); }
    unsetenv("DEBUGLOG");
    const std::string text = readFile(log);
    // Each name is searched for with its trailing newline, so one name cannot match as the prefix
    // of a longer one.
    const size_t alpha = text.find(" Embedded=alpha\n"), mike = text.find(" Embedded=mike\n"),
                 zulu = text.find(" Embedded=zulu\n");
    ASSERT_NE(alpha, std::string::npos) << text;
    ASSERT_NE(mike, std::string::npos) << text;
    ASSERT_NE(zulu, std::string::npos) << text;
    const size_t kilo = text.find(" External=kilo\n");
    ASSERT_NE(kilo, std::string::npos) << text;
    EXPECT_LT(alpha, kilo);
    EXPECT_LT(kilo, mike);
    EXPECT_LT(mike, zulu);
    // A datalist's own order: titles, terms, variants, native variants.
    const size_t taq = text.find(" Taq file: " + svcfix::sample("taqs.txt"));
    const size_t trm = text.find(" Trm file: " + svcfix::sample("organisation_terms.txt"));
    const size_t var = text.find(" Var file: " + svcfix::sample("surnames.txt"));
    const size_t script = text.find(" Script file: " + svcfix::sample("native_variants.txt"));
    ASSERT_NE(script, std::string::npos) << text;
    EXPECT_LT(zulu, taq);  // loaders run once every datalist is made
    EXPECT_LT(taq, trm);
    EXPECT_LT(trm, var);
    EXPECT_LT(var, script);
}

TEST(StartupDatalists, WorkersJoinOneProcessWidePool) {
    IN_A_FRESH_PROCESS();
    scratch::Files files("startup_dl_", ".csv");
    Configuration c;
    // The first service takes two workers and the second one more, so the pool grows to three and
    // keeps all three after the first service goes.
    c.maxThreads = 2;
    c.datalists[L"people"] = embedded({files.write(persons("a", 3)), files.write(persons("b", 3))});
    std::unique_ptr<Scoring> first(new Scoring(c));
    EXPECT_EQ(IScoring::runningWorkers(), 2);
    c.maxThreads = 1;
    Scoring second(c);
    EXPECT_EQ(IScoring::runningWorkers(), 3);
    EXPECT_EQ(IScoring::threadPool.size(), 3u);
    first.reset();
    // The workers stay and serve the second service.
    EXPECT_EQ(IScoring::runningWorkers(), 3);
    // Repeated searches show that the workers left by the first service serve the second one,
    // finding all six records.
    for (int i = 0; i < 20; ++i) EXPECT_EQ(ids(second, {L"people"}).size(), 6u);
}

TEST(StartupDatalists, ServicesStartedAgainAndAgainLeaveNothingBehind) {
    IN_A_FRESH_PROCESS();
    // A Java director re-initialised on every configuration change: the
    // next service is built before the one it replaces goes, the next after
    // that once it has gone. The pool keeps the workers of two services at
    // once, the engine's default tables gain no record (each service keeps
    // its defaults to itself), and the same configuration scores the same
    // at every start.
    scratch::Files files("startup_dl_", ".csv");
    Configuration c;
    // Two workers per service: while two services overlap the pool holds four, and later starts
    // reuse those four rather than adding more.
    c.maxThreads = 2;
    c.compParmsDefaults = toWstring(std::string(ONOMIX_TEST_DATA) + "/service/compparms_defaults.ini");
    c.datalists[L"people"] = embedded({files.write(persons("a", 3)), files.write(persons("b", 3))});
    // Custom3 given names: the file halves the score of an initial.
    auto score = [](Scoring& s) {
        CompareData r;
        s.compare(s.createName(L"SMITH", L"J", 43, 43), s.createName(L"SMITH", L"JOHN", 43, 43), CompParmsOverrides(),
                  false, r);
        return r.givenNameScore;
    };
    std::unique_ptr<Scoring> current(new Scoring(c));
    const int firstScore = score(*current);
    // The number of default records the engine keeps after the first start. Every later start must
    // leave it unchanged.
    const size_t records = questor::CompParms::keptDefaultRecords();
    for (int start = 2; start <= 7; ++start) {
        SCOPED_TRACE("start " + std::to_string(start));
        // Even starts build the new service before the old one goes, so for a moment both hold two
        // workers each. Odd starts free the old service first.
        if (start % 2 == 0) {
            std::unique_ptr<Scoring> next(new Scoring(c));
            current = std::move(next);
        } else {
            current.reset();
            current.reset(new Scoring(c));
        }
        EXPECT_EQ(IScoring::runningWorkers(), 4);
        EXPECT_EQ(IScoring::threadPool.size(), 4u);
        // Four workers are in the pool with one two-worker service running, so two sit idle.
        EXPECT_EQ(IScoring::idleWorkers(), 2);
        EXPECT_EQ(questor::CompParms::keptDefaultRecords(), records);
        EXPECT_EQ(score(*current), firstScore);
        EXPECT_EQ(ids(*current, {L"people"}).size(), 6u);
    }
    current.reset();
    EXPECT_EQ(IScoring::idleWorkers(), 4);
    // A service of more workers takes the idle ones and starts the rest.
    c.maxThreads = 5;
    // Five are wanted while four are idle, so all four are taken and one more is started.
    Scoring larger(c);
    EXPECT_EQ(IScoring::runningWorkers(), 5);
    EXPECT_EQ(IScoring::idleWorkers(), 0);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(ids(larger, {L"people"}).size(), 6u);
}

TEST(StartupDatalists, TheSameMatchesWithAndWithoutWorkers) {
    IN_A_FRESH_PROCESS();
    scratch::Files files("startup_dl_", ".csv");
    Configuration c;
    // Six surnames close to SMITH cycle through the records, shifted by file, and every third
    // record has JON. Scores therefore vary across the 120 records in four files.
    const char* surnames[] = {"SMITH", "SMYTH", "SMITHE", "SMIT", "SCHMIDT", "SMITHS"};
    std::vector<std::string> lists;
    for (int f = 0; f < 4; ++f) {
        std::string text;
        for (int i = 0; i < 30; ++i)
            text += "f" + std::to_string(f) + "_" + std::to_string(i) + ",P," + surnames[(i + f) % 6] + "," +
                    (i % 3 ? "JOHN" : "JON") + ",1,1\n";
        lists.push_back(files.write(text));
    }
    c.datalists[L"people"] = embedded(lists);
    auto run = [](Scoring& s) {
        SearchResults r;
        s.search(1, s.createName(L"SMITH", L"JOHN", 1, 1), {L"people"}, CompParmsOverrides(), BOTHSET, 0, 0, r);
        std::vector<std::wstring> out;
        for (const SearchMatch& m : r.matches)
            out.push_back(m.nameId + L":" + std::to_wstring(m.nameScore) + L":" + std::to_wstring(m.surnameScore) +
                          L":" + std::to_wstring(m.givenNameScore));
        return out;
    };
    // Zero threads first, so the expected results come from a service whose searches have no
    // workers.
    c.maxThreads = 0;
    Scoring inlineOnly(c);
    ASSERT_EQ(IScoring::runningWorkers(), 0);
    const std::vector<std::wstring> expected = run(inlineOnly);
    ASSERT_GT(expected.size(), 10u);
    c.maxThreads = 8;
    Scoring withWorkers(c);
    ASSERT_EQ(IScoring::runningWorkers(), 8);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(run(withWorkers), expected);
    EXPECT_EQ(run(inlineOnly), expected);  // now on the workers too
}

TEST(StartupDatalists, MultiLineListFilesKeepQuotedLineBreaks) {
    scratch::Files files("startup_dl_", ".csv");
    Configuration c;
    // One organisation whose quoted name runs over two physical lines.
    const std::string list = files.write("o1,O,ACME,\"Acme\nTrading\"\n");
    c.datalists[L"orgs"] = embedded({list});
    c.datalists[L"orgs"].multiLine = true;
    Scoring s(c);
    SearchResults r;
    s.search(1, s.createName(ORGANIZATIONSET, L"ACME"), {L"orgs"}, CompParmsOverrides(), BOTHSET, 0, 0, r);
    ASSERT_EQ(r.matches.size(), 1u);
    EXPECT_EQ(r.matches[0].fullName, L"Acme\nTrading");  // the stored original
    // Without multiLine the same file fails, because its second physical line is read as a record
    // of one field.
    c.datalists[L"orgs"].multiLine = false;
    EXPECT_EQ(errorText([&] { Scoring t(c); }),
              "QLMW033E: " + list + ": 2: a record has 3 to 11 fields, this one 1: Trading");
}
