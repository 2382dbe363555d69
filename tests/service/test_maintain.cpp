// Adding, updating, deleting and fetching names through the service, on
// server-backed datalists against fake name servers. Every wait in here is
// bounded.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "fakens.h"
#include "runtime/pxexcept.h"
#include "service/EmbeddedDatalist.h"
#include "service/ExternalDatalist.h"
#include "service/iscoring.h"
#include "service/nameserver_fixture.h"
#include "service/scoring.h"
#include "service/searcher.h"
#include "service/service_fixture.h"
#include "support/fresh_process.h"
#include "support/scratch_files.h"

using namespace onomix;
using fakens::Action;
using fakens::FakeNameServer;

namespace {

using svcfix::errorText;

// One service for the tests of a process: the test modules for Cyrillic
// and a few Han characters, no datalists configured (the tests enter
// their own into the catalogue).
Scoring& scoring() {
    // Built on first use and shared by every test in the process, so catalogue entries outlive the
    // test that made them; each test enters its datalists afresh and relies on the later entry
    // under a name being the one the service finds.
    static Scoring s(svcfix::scriptConfiguration());
    return s;
}

// The service's implementation, whose catalogue enter and enterEmbedded fill and whose datalists
// the helpers below build against.
IScoring& impl() { return scoring().implementation(); }

// Enters a server-backed datalist of that name, one server per port, every
// server taking additions unless `adds` says otherwise.
ExternalDatalist& enter(const std::wstring& name, int type, const std::vector<unsigned short>& ports,
                        const std::vector<bool>& adds = {}, bool includeTaqs = false) {
    // nsfix::record gives one server entry per port; `adds` must be no longer than `ports`,
    // because its flags are written by index into `record.servers`, and missing flags leave the
    // record's own setting.
    Configuration::Datalist record = nsfix::record(type, ports, includeTaqs);
    for (size_t i = 0; i < adds.size(); ++i) record.servers[i].add = adds[i];
    // Both builds the datalist and enters it in the catalogue (CreatedAtStartUp finds the returned
    // object by name), so callers may keep the reference or drop it.
    return ExternalDatalist::create(name, record, impl());
}

Name person(const std::wstring& surname, const std::wstring& givenName) {
    // The two numbers after the script become the culture attributes a server hears: an update of
    // person(L"Smith", L"John") goes out with CULTURE_SN='1' CULTURE_GN='7'.
    return Name(surname, givenName, L"", L"", NOSCRIPT, 1, 7, NOTSPECIFIEDSET, NOTSPECIFIEDSET);
}

Name organisation(const std::wstring& text) {
    // The text fills two fields: after validation one reaches a server unchanged as SN and
    // ORIG_SN, and the other upper-cased as NAME ('Acme & Co' gives SN='Acme &amp; Co' and
    // NAME='ACME &amp; CO').
    return Name(ORGANIZATIONSET, text, text, L"", L"", L"", L"", L"", NOSCRIPT, -1, -1, -1, NOTSPECIFIEDSET,
                NOTSPECIFIEDSET, NOTSPECIFIEDSET);
}

// The element of that name in a request.
std::string element(const std::string& message, const std::string& name) {
    // The space after the name keeps a search for "NAME" from stopping at "<NAME_ID" or
    // "<NAME_TO_ADD"; no such element gives "".
    size_t at = message.find("<" + name + " ");
    if (at == std::string::npos) return "";
    // The length runs through the closing "/>" so the element comes back whole; with no "/>" after
    // it, the unsigned sum wraps and substr returns the rest of the message.
    return message.substr(at, message.find("/>", at) + 2 - at);
}

// Enters an embedded datalist of that name with `lists` empty lists, the
// first `addable` of them taking additions.
EmbeddedDatalist& enterEmbedded(const std::wstring& name, size_t lists = 1, size_t addable = 1,
                                bool includeTaqs = false) {
    // Owned through a unique_ptr until the catalogue takes it, so the object lives as long as its
    // catalogue entry.
    auto d = std::make_unique<EmbeddedDatalist>(0, includeTaqs);
    for (size_t i = 0; i < lists; ++i) {
        d->addList();
        // back() is the list just appended; e.g. lists 2 and addable 1 leave list 0 taking
        // additions and list 1 not.
        d->lists.back()->addable = i < addable;
    }
    // The reference is taken before the move; moving the unique_ptr empties `d` but leaves the
    // datalist where it is, so `made` stays valid.
    EmbeddedDatalist& made = *d;
    impl().catalog.add(name, std::move(d));
    return made;
}

// The matches of every list for a query of that surname and given name
// (an organisation when the given name is null).
std::vector<MatchedName> stored(EmbeddedDatalist& d, const char* surname, const char* givenName) {
    std::vector<MatchedName> out;
    // No overrides, so every list is searched with its own comparison parameters.
    const CompParmsOverrides none;
    const bool person = givenName != nullptr;
    // Queries use stored, validated forms: a person's full text is "given surname" (e.g. "DR JOHN
    // SMITH"), an organisation's is its surname argument alone.
    const std::string full = person ? std::string(givenName) + " " + surname : surname;
    // Each list is searched in turn and its matches appended to `out`, so a record held in two
    // lists can appear twice.
    for (unsigned i = 0; i < d.lists.size(); ++i)
        d.search("local", i, none, -1, person ? PERSONALSET : ORGANIZATIONSET, -1, 90,
                 person ? PERSONALSET : ORGANIZATIONSET, person ? surname : "", person ? givenName : "", full,
                 person ? 1 : 0, person ? 1 : 0, 0, surname, person ? givenName : "", 0, out);
    return out;
}

// Ids in match order, duplicates kept, so comparing with a one-element vector also proves no
// second list matched.
std::vector<std::string> ids(const std::vector<MatchedName>& matches) {
    std::vector<std::string> out;
    for (const MatchedName& m : matches) out.push_back(m.nameId);
    return out;
}

// An empty server message: every exchange answered with it counts as a success.
const char* OK = "<QSServerMessage protocol_version='3.2'>\n</QSServerMessage>\n";

}  // namespace

// ---- adding ----

TEST(MaintainServed, AddGoesToTheFirstServerTakingAdditions) {
    // All three reply alike; only the add flags given to enter differ, so which server hears the
    // request shows how the addition is routed.
    FakeNameServer refuses({}, Action::reply(OK)), takes({}, Action::reply(OK)), alsoTakes({}, Action::reply(OK));
    // With flags false, true, true the add skips the first server and stops at the second; the
    // third, which also takes additions, must hear nothing.
    enter(L"people", 1, {refuses.port(), takes.port(), alsoTakes.port()}, {false, true, true});
    Name n(PERSONALSET, L"", L"O'Brien", L"John", L"", L"", L"O'Brien", L"John", NOSCRIPT, -1, 1, 7, NOTSPECIFIEDSET,
           NOTSPECIFIEDSET, NOTSPECIFIEDSET);
    // The final true is sent as ALT_PARSE='Y'; the same flag false gives 'N' in the other
    // messages.
    scoring().addName(L"people", n, L"id'1", true);

    // Bounded wait for a count of messages within 2000 milliseconds, so a routing failure ends the
    // test instead of hanging.
    ASSERT_TRUE(takes.waitForMessages(1, 2000));
    EXPECT_TRUE(refuses.messages().empty());
    EXPECT_TRUE(alsoTakes.messages().empty());
    // The validated copy's texts (Latin upper case), escaped once.
    EXPECT_EQ(takes.messages()[0],
              "<QSServerMessage protocol_version='3.2'>\n<BASIC_REQUEST_INFO request_type='A' request_id='-1'/>\n"
              "<NAME_TO_ADD SN='O&apos;BRIEN' GN='JOHN' NAME='JOHN O&apos;BRIEN' NEC='P' CULTURE_SN='1' "
              "CULTURE_GN='7' ALT_PARSE='Y'  ORIG_TYPE='0' ORIG_SN='O&apos;Brien' ORIG_GN='John' "
              "ORIG_NAME='O&apos;Brien' NAME_ID='id&apos;1'/>\n</QSServerMessage>\n");
}

TEST(MaintainServed, AddedTextsFollowTheDatalistAndTheCategory) {
    FakeNameServer server({}, Action::reply(OK));
    struct Case {
        bool includeTaqs;
        Name name;
        const char* expected;  // the attributes before ALT_PARSE
    } cases[] = {
        {true,
         Name(PERSONALSET, L"", L"Smith", L"John", L"Dr", L"Jr", L"", L"", NOSCRIPT, -1, 1, 1, NOTSPECIFIEDSET,
              NOTSPECIFIEDSET, NOTSPECIFIEDSET),
         "SN='SMITH JR' GN='DR JOHN' NAME='DR JOHN SMITH JR' NEC='P'"},
        {false,
         Name(PERSONALSET, L"", L"Smith", L"John", L"Dr", L"Jr", L"", L"", NOSCRIPT, -1, 1, 1, NOTSPECIFIEDSET,
              NOTSPECIFIEDSET, NOTSPECIFIEDSET),
         "SN='SMITH' GN='JOHN' NAME='DR JOHN SMITH JR' NEC='P'"},
        // A title with no given name stands alone.
        {true,
         Name(PERSONALSET, L"", L"Smith", L"", L"Dr", L"", L"", L"", NOSCRIPT, -1, 1, 1, NOTSPECIFIEDSET,
              NOTSPECIFIEDSET, NOTSPECIFIEDSET),
         "SN='SMITH' GN='DR' NAME='DR SMITH' NEC='P'"},
        {false,
         Name(BOTHSET, L"", L"Smith", L"John", L"", L"", L"", L"", NOSCRIPT, -1, 1, 1, NOTSPECIFIEDSET, NOTSPECIFIEDSET,
              NOTSPECIFIEDSET),
         "SN='SMITH' GN='JOHN' NAME='JOHN SMITH' NEC='A'"},
        // Validation transliterates an organisation's full name only.
        {false, organisation(L"Acme & Co"), "SN='Acme &amp; Co' GN='' NAME='ACME &amp; CO' NEC='O'"},
    };
    size_t sent = 0;
    for (const Case& c : cases) {
        // Re-entered each case so includeTaqs follows the case, always against the same server,
        // which keeps every message it has heard.
        enter(L"people", 1, {server.port()}, {}, c.includeTaqs);
        scoring().addName(L"people", c.name, L"1", false);
        // The count is cumulative, because the server's messages are never cleared between cases.
        ASSERT_TRUE(server.waitForMessages(++sent, 2000));
        const std::string added = element(server.messages().back(), "NAME_TO_ADD");
        // Only the attributes before CULTURE_SN are compared; `added` is printed on failure.
        EXPECT_EQ(added.substr(0, added.find(" CULTURE_SN")), "<NAME_TO_ADD " + std::string(c.expected)) << added;
    }
    // An organisation is validated to cultures 0; the original text is the
    // caller's full name.
    EXPECT_NE(server.messages().back().find("CULTURE_SN='0' CULTURE_GN='0' ALT_PARSE='N'  ORIG_TYPE='0' ORIG_SN='Acme "
                                            "&amp; Co' ORIG_GN='' ORIG_NAME='Acme &amp; Co' "),
              std::string::npos)
        << server.messages().back();
}

TEST(MaintainServed, AddFailures) {
    // The three scripted replies are used one per exchange in order, so each case that reaches
    // this server gets the next reply.
    FakeNameServer errors(
        {Action::reply("<QSServerMessage><ERROR error_code='E5' error_msg='full'/></QSServerMessage>"),
         Action::reply("<QSServerMessage error_code=''/>"),
         Action::reply("<QSServerMessage><NAME error_code='E6'/></QSServerMessage>")});
    // A port with no listener, so every exchange with it fails; the error then carries the
    // datalist name and a code after the bar.
    const unsigned short down = nsfix::closedPort();
    struct Case {
        std::vector<unsigned short> ports;
        std::vector<bool> adds;
        Name name;
        const char* error;
    } cases[] = {
        {{}, {}, person(L"Smith", L"John"), "QLMW023E: Datalist with no server data"},
        {{errors.port(), errors.port()}, {false, false}, person(L"Smith", L"John"), "QLMW027E: Datalist add"},
        {{down}, {}, person(L"Smith", L"John"), "QLMW027E: people|111"},
        {{errors.port()}, {}, person(L"Smith", L"John"), "QLMW027E: people|E5"},
        // An error code without a value is still an error of a maintenance
        // request.
        {{errors.port()}, {}, person(L"Smith", L"John"), "QLMW027E: people|"},
        // An error_code inside a returned name is no error.
        {{errors.port()}, {}, person(L"Smith", L"John"), ""},
        // A NUL is refused as in every text, before any server hears of it.
        {{errors.port()},
         {},
         person(L"Smith", std::wstring(L"Jo\0hn", 5)),
         "QLMW031E: invalid character in name: U+0000"},
    };
    for (const Case& c : cases) {
        // Type 2 each time; add failures depend only on the ports, flags and name of the case.
        enter(L"people", 2, c.ports, c.adds);
        std::string error = errorText([&] { scoring().addName(L"people", c.name, L"1", false); });
        // errorText reports "(no PxException)" when the call throws none, mapped to "" to match
        // the case that expects success.
        EXPECT_EQ(error == "(no PxException)" ? "" : error, c.error);
    }
    // Only the three exchanges reached the server.
    EXPECT_EQ(errors.messages().size(), 3u);
    // An unknown datalist is refused by name.
    EXPECT_EQ(errorText([] { scoring().addName(L"nosuch", person(L"Smith", L"John"), L"1", false); }),
              "QLMW021E: nosuch");
}

// ---- deleting and updating: every server ----

TEST(MaintainServed, DeleteReachesEveryServerAndListsEachFailure) {
    // A delete goes to every server whatever its add flag; failures are joined with ';' in server
    // order, as the first two cases show with the same servers swapped.
    const unsigned short down = nsfix::closedPort();
    FakeNameServer e17({}, Action::reply("<QSServerMessage><ERROR error_code='E17'/></QSServerMessage>"));
    FakeNameServer fine({}, Action::reply(OK));
    struct Case {
        std::vector<unsigned short> ports;
        const char* error;
    } cases[] = {
        {{down, e17.port()}, "QLMW029E: people|111;people|E17"},
        {{e17.port(), down}, "QLMW029E: people|E17;people|111"},
        {{down, down}, "QLMW029E: people|111;people|111"},
        {{fine.port(), fine.port()}, "(no PxException)"},
        {{}, "QLMW023E: Datalist with no server data"},
    };
    for (const Case& c : cases) {
        enter(L"people", 1, c.ports);
        // The id's apostrophe must arrive escaped as &apos;.
        EXPECT_EQ(errorText([] { scoring().deleteName(L"people", L"r'7"); }), c.error);
    }
    // Only the two-server "fine" case reaches this server, hence two messages.
    ASSERT_TRUE(fine.waitForMessages(2, 2000));
    for (const std::string& m : fine.messages())
        EXPECT_EQ(m,
                  "<QSServerMessage protocol_version='3.2'>\n<BASIC_REQUEST_INFO request_type='D' request_id='-1'/>\n"
                  "<RECORD_ID_TO_DELETE value='r&apos;7'/>\n</QSServerMessage>\n");
    EXPECT_EQ(errorText([] { scoring().deleteName(L"nosuch", L"1"); }), "QLMW021E: nosuch");
}

TEST(MaintainServed, UpdateSendsOneMessageToEveryServer) {
    // An error code on any element of the reply fails the update, here one named E.
    FakeNameServer first({}, Action::reply(OK)),
        second({}, Action::reply("<QSServerMessage><E error_code='E2'/></QSServerMessage>"));
    // Both servers refuse additions, yet the update still reaches each of them.
    enter(L"people", 2, {first.port(), second.port()}, {false, false});
    EXPECT_EQ(errorText([] { scoring().updateName(L"people", L"old", person(L"Smith", L"John"), L"new", false); }),
              "QLMW028E: people|E2");
    ASSERT_TRUE(first.waitForMessages(1, 2000));
    ASSERT_TRUE(second.waitForMessages(1, 2000));
    // One message is built and sent to every server, so both copies match byte for byte.
    EXPECT_EQ(first.messages()[0], second.messages()[0]);
    EXPECT_EQ(element(first.messages()[0], "UPDATED_NAME"),
              "<UPDATED_NAME SN='SMITH' GN='JOHN' NAME='JOHN SMITH' NEC='P' CULTURE_SN='1' CULTURE_GN='7' "
              "ALT_PARSE='N'  ORIG_TYPE='0' ORIG_SN='Smith' ORIG_GN='John' ORIG_NAME='Smith' NAME_ID='new'/>");
    EXPECT_NE(first.messages()[0].find("\n<RECORD_ID_TO_UPDATE value='old'/>\n</QSServerMessage>\n"),
              std::string::npos);

    // A name with no text to store is refused before any server hears of it.
    const Name blanks[] = {person(L"", L""), Name(ORGANIZATIONSET, L"Acme", L"", L"", L"", L"", L"", L"", NOSCRIPT, -1,
                                                  -1, -1, NOTSPECIFIEDSET, NOTSPECIFIEDSET, NOTSPECIFIEDSET)};
    // Neither a person with empty names nor an organisation whose only text is in its surname is
    // stored.
    for (const Name& blank : blanks)
        EXPECT_EQ(errorText([&] { scoring().updateName(L"people", L"old", blank, L"new", false); }),
                  "QLMW031E: blank name");
    // The refusals sent nothing: each server still holds only the first update.
    EXPECT_EQ(first.messages().size(), 1u);
    EXPECT_EQ(second.messages().size(), 1u);

    // A datalist with no servers fails before any exchange.
    enter(L"people", 2, {});
    EXPECT_EQ(errorText([] { scoring().updateName(L"people", L"old", person(L"Smith", L"John"), L"new", false); }),
              "QLMW023E: Datalist with no server data");
    EXPECT_EQ(errorText([] { scoring().updateName(L"nosuch", L"old", person(L"Smith", L"John"), L"new", false); }),
              "QLMW021E: nosuch");
}

// ---- fetching ----

TEST(MaintainServed, FetchFromEveryServerOfATypeTwoDatalist) {
    // Two names per reply, both with NAME_ID 7.
    const std::string names =
        "<QSServerMessage protocol_version='3.2'>\n"
        "<NAME GN='JOHN' SN='SMITH' NAME='JOHN SMITH' NEC='P' CULTURE_SN='1' CULTURE_GN='1' NAME_ID='7' "
        "ALT_PARSE='N' IS_REG='N'/>\n"
        "<NAME GN='' SN='' NAME='ACME' NEC='O' CULTURE_SN='0' CULTURE_GN='0' NAME_ID='7' ALT_PARSE='N' IS_REG='N'/>\n"
        "</QSServerMessage>";
    FakeNameServer a({}, Action::reply(names)), b({}, Action::reply(names));
    enter(L"people", 2, {a.port(), b.port()});
    // Starts with three entries to show dataFetch clears the vector before filling it.
    std::vector<OriginalName> found(3);  // emptied first
    scoring().dataFetch(L"people", L"7", found);
    // Two names from each of the two servers, appended in server order.
    ASSERT_EQ(found.size(), 4u);
    EXPECT_EQ(found[0].category, PERSONALSET);
    EXPECT_EQ(found[0].fullName, L"JOHN SMITH");
    EXPECT_EQ(found[1].category, ORGANIZATIONSET);
    EXPECT_EQ(found[1].fullName, L"ACME");
    EXPECT_EQ(found[2].fullName, L"JOHN SMITH");
    EXPECT_EQ(a.messages()[0],
              "<QSServerMessage protocol_version='3.2'>\n<BASIC_REQUEST_INFO request_type='G' request_id='-1'/>\n"
              "<NAME_ID value='7'/>\n</QSServerMessage>");
}

TEST(MaintainServed, FetchFailures) {
    // One organisation per reply from this server.
    const std::string oneName = "<QSServerMessage><NAME NEC='O' NAME='ACME' NAME_ID='7'/></QSServerMessage>";
    FakeNameServer names({}, Action::reply(oneName)),
        e3({}, Action::reply("<QSServerMessage><E error_code='E3'/></QSServerMessage>"));
    const unsigned short down = nsfix::closedPort();

    // Once a server has failed, later replies are not read, though every
    // server is asked; what earlier servers returned stays in the vector.
    struct Case {
        std::vector<unsigned short> ports;
        const char* error;
        size_t kept;
    } cases[] = {
        {{e3.port(), names.port()}, "QLMW030E: people|E3", 0},
        {{names.port(), down, names.port()}, "QLMW030E: people|111", 1},
        {{down, e3.port()}, "QLMW030E: people|111;people|E3", 0},
        {{}, "QLMW023E: Datalist with no server data", 0},
    };
    for (const Case& c : cases) {
        enter(L"people", 2, c.ports);
        std::vector<OriginalName> found;
        EXPECT_EQ(errorText([&] { scoring().dataFetch(L"people", L"7", found); }), c.error);
        EXPECT_EQ(found.size(), c.kept) << c.error;
    }
    // Case one asks this server once and case two twice; the failure in case two does not stop the
    // third server being asked.
    EXPECT_EQ(names.messages().size(), 3u);

    // Only type 2 fetches: type 1 and embedded datalists are refused by name.
    enter(L"typeone", 1, {names.port()});
    // A plain Datalist, neither server-backed nor of type 2.
    impl().catalog.add(L"local", std::make_unique<Datalist>(0, true));
    // One entry in advance, to show a refused fetch still leaves the vector empty.
    std::vector<OriginalName> found(1);
    EXPECT_EQ(errorText([&] { scoring().dataFetch(L"typeone", L"7", found); }), "QLMW039E: typeone");
    EXPECT_EQ(errorText([&] { scoring().dataFetch(L"local", L"7", found); }), "QLMW039E: local");
    EXPECT_TRUE(found.empty());
    EXPECT_EQ(errorText([&] { scoring().dataFetch(L"nosuch", L"7", found); }), "QLMW021E: nosuch");
    // The refused fetches and the unknown name reached no server.
    EXPECT_EQ(names.messages().size(), 3u);
}

// ---- start-up of a server-backed datalist ----

TEST(MaintainServed, CreatedAtStartUp) {
    // Runs in its own process, so the log variable is read by this test's service alone.
    IN_A_FRESH_PROCESS();
    scratch::Files files("external_log_", ".log");
    const std::string log = files.write("");
    // Set only while the service is built and unset right after.
    setenv("DEBUGLOG", log.c_str(), 1);
    Configuration cfg;
    // The pool of each server starts with this many idle connections.
    cfg.maxThreads = 3;
    IScoring service(cfg);
    unsetenv("DEBUGLOG");

    Configuration::Datalist bad = nsfix::record(2, {1000, 1000});
    // 70000 is outside the range of TCP ports (at most 65535), so creation must be refused.
    bad.servers[1].port = 70000;
    EXPECT_EQ(errorText([&] { ExternalDatalist::create(L"broken", bad, service); }),
              "QLMW031E: invalid server port: 70000");
    // A datalist whose creation failed is never left in the catalogue.
    EXPECT_EQ(errorText([&] { service.catalog.find(L"broken"); }), "QLMW021E: broken");

    ExternalDatalist& made = ExternalDatalist::create(L"people", nsfix::record(2, {1000, 2000}, true), service);
    EXPECT_EQ(&service.catalog.find(L"people"), &made);
    EXPECT_EQ(made.type, 2);
    EXPECT_TRUE(made.includeTaqs);
    ASSERT_EQ(made.servers.size(), 2u);
    // Connections are counted as idle, none of them open yet.
    EXPECT_EQ(made.servers[0]->pool.idle(), 3u);  // MaxThreads connections, none opened
    EXPECT_EQ(made.servers[1]->port, 2000);

    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    // The log names even the datalist whose creation then failed.
    EXPECT_NE(text.str().find(" External=broken\n"), std::string::npos) << text.str();
    EXPECT_NE(text.str().find(" External=people\n"), std::string::npos) << text.str();
}

// ---- embedded datalists ----

TEST(MaintainEmbedded, AddUpdateDelete) {
    // Two lists with only list 0 taking additions, and titles kept, so Dr joins the stored given
    // name.
    EmbeddedDatalist& d = enterEmbedded(L"local", 2, 1, true);
    Name n(PERSONALSET, L"", L"Smith", L"John", L"Dr", L"", L"", L"", NOSCRIPT, -1, 1, 1, NOTSPECIFIEDSET,
           NOTSPECIFIEDSET, NOTSPECIFIEDSET);
    scoring().addName(L"local", n, L"1", false);
    // Stored upper-case, with the title joined to the given name.
    std::vector<MatchedName> found = stored(d, "SMITH", "DR JOHN");
    ASSERT_EQ(ids(found), std::vector<std::string>{"1"});
    EXPECT_EQ(d.lists[0]->list.size(), 1u);  // the addable list

    // Replaces id 1 with id 2; the final true is stored as altParse.
    scoring().updateName(L"local", L"1", person(L"Jones", L"Mary"), L"2", true);
    EXPECT_TRUE(stored(d, "SMITH", "DR JOHN").empty());
    found = stored(d, "JONES", "MARY");
    ASSERT_EQ(ids(found), std::vector<std::string>{"2"});
    EXPECT_TRUE(found[0].altParse);

    scoring().addName(L"local", organisation(L"Acme Trading"), L"3", false);
    EXPECT_EQ(ids(stored(d, "ACME TRADING", nullptr)), std::vector<std::string>{"3"});

    scoring().deleteName(L"local", L"2");
    // Deleting an id that is not there is no error.
    scoring().deleteName(L"local", L"no such id");
    EXPECT_TRUE(stored(d, "JONES", "MARY").empty());
    EXPECT_EQ(ids(stored(d, "ACME TRADING", nullptr)), std::vector<std::string>{"3"});

    std::vector<OriginalName> fetched;
    // Embedded datalists do not fetch.
    EXPECT_EQ(errorText([&] { scoring().dataFetch(L"local", L"3", fetched); }), "QLMW039E: local");
}

TEST(MaintainEmbedded, ChineseScriptOrganisationIsAddedAsThePersonValidationMakesOfIt) {
    EmbeddedDatalist& d = enterEmbedded(L"local");
    Name n(ORGANIZATIONSET, L"\u5f20\u4f1f", L"", L"", L"", L"", L"", L"", NOSCRIPT, -1, -1, -1, NOTSPECIFIEDSET,
           NOTSPECIFIEDSET, NOTSPECIFIEDSET);
    // The configured Han module turns the text into a person's surname and given name.
    scoring().addName(L"local", n, L"zw", false);
    std::vector<MatchedName> found = stored(d, "ZHANG", "WEI");
    ASSERT_EQ(ids(found), std::vector<std::string>{"zw"});
    // Stored as a person, whatever category the caller gave.
    EXPECT_EQ(found[0].category, "P");
}

TEST(MaintainEmbedded, UpdateRefusesBeforeTheOldRecordGoes) {
    // No list takes additions (two lists, neither addable): the add would
    // fail, so the record to replace stays.
    EmbeddedDatalist& d = enterEmbedded(L"local", 2, 2);
    // Added while both lists take additions, then both are closed.
    scoring().addName(L"local", person(L"Smith", L"John"), L"1", false);
    d.lists[0]->addable = false;
    d.lists[1]->addable = false;
    const char* const noList = "QLMW027E: Datalist add: no list of the datalist takes additions";
    EXPECT_EQ(errorText([] { scoring().addName(L"local", person(L"Jones", L"Mary"), L"2", false); }), noList);
    // The update fails with the add's reason before the record it would replace is removed.
    EXPECT_EQ(errorText([] { scoring().updateName(L"local", L"1", person(L"Jones", L"Mary"), L"2", false); }), noList);
    EXPECT_EQ(ids(stored(d, "SMITH", "JOHN")), std::vector<std::string>{"1"});

    // No text for the form the addition would use.
    d.lists[0]->addable = true;
    EXPECT_EQ(errorText([] { scoring().updateName(L"local", L"1", person(L"", L""), L"2", false); }),
              "QLMW031E: blank name");
    // An organisation is stored by its full name, whatever its surname says.
    Name emptyOrganisation = organisation(L"Acme");
    // With the full name cleared, the surname alone does not save it from being blank.
    emptyOrganisation.fullName.clear();
    EXPECT_EQ(errorText([&] { scoring().updateName(L"local", L"1", emptyOrganisation, L"2", false); }),
              "QLMW031E: blank name");
    EXPECT_EQ(ids(stored(d, "SMITH", "JOHN")), std::vector<std::string>{"1"});

    // An organisation whose text stands in its full name alone is no blank
    // name to a datalist that stores organisations by their full name.
    const Name fullNameOnly(ORGANIZATIONSET, L"Acme Trading", L"", L"", L"", L"", L"", L"", NOSCRIPT, -1, -1, -1,
                            NOTSPECIFIEDSET, NOTSPECIFIEDSET, NOTSPECIFIEDSET);
    // Takes the place of id 1 because the full name holds the text.
    scoring().updateName(L"local", L"1", fullNameOnly, L"2", false);
    EXPECT_TRUE(stored(d, "SMITH", "JOHN").empty());
    EXPECT_EQ(ids(stored(d, "ACME TRADING", nullptr)), std::vector<std::string>{"2"});
}

// The list refuses the new name or id only when it is asked to store it:
// the old record must still be there afterwards, in every list that held it.
TEST(MaintainEmbedded, AnUpdateTheListRefusesLeavesTheRecord) {
    EmbeddedDatalist& d = enterEmbedded(L"local", 2, 1);
    scoring().addName(L"local", person(L"Smith", L"John"), L"1", false);
    // Entered straight into list 1 under id 1, so the id is held by both lists, one of them not
    // taking additions.
    ASSERT_TRUE(d.lists[1]->list.add(questor::Name{"JON", "SMITH", 1, 1, 1, "", "", 0}, "1", 0, false));
    // 999999 characters of k, one byte each in the stored form, one over the limit the error
    // states.
    const std::wstring longId(999999, L'k');
    const std::string tooLong = "QLMW027E: Datalist add: id: too long to store: 999999 bytes, at most 999998";
    struct Case {
        const char* what;
        Name name;
        std::wstring id;
        std::string error;
    };
    const Case cases[] = {
        {"a person of digits", person(L"1", L"2"), L"2",
         "QLMW027E: Datalist add: surname and given name: no letter to store"},
        {"a person of digits under the old id", person(L"1", L"2"), L"1",
         "QLMW027E: Datalist add: surname and given name: no letter to store"},
        {"a new id too long to store", person(L"Jones", L"Mary"), longId, tooLong},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string error = errorText([&] { scoring().updateName(L"local", L"1", c.name, c.id, false); });
        EXPECT_EQ(error, c.error);
        // Each refusal leaves both entries under id 1 in place and the new id unstored.
        EXPECT_EQ(d.lists[0]->list.entries("1").size(), 1u);
        EXPECT_EQ(d.lists[1]->list.entries("1").size(), 1u);
        EXPECT_EQ(ids(stored(d, "SMITH", "JOHN")), std::vector<std::string>{"1"});
        EXPECT_TRUE(d.lists[0]->list.entries("2").empty());
        // No list is left marked as being written after a refused update.
        EXPECT_FALSE(d.lists[0]->writing);
        EXPECT_FALSE(d.lists[1]->writing);
    }
    // Adding refuses the same names with the same reasons.
    EXPECT_EQ(errorText([] { scoring().addName(L"local", person(L"1", L"2"), L"2", false); }),
              "QLMW027E: Datalist add: surname and given name: no letter to store");
    EXPECT_EQ(errorText([&] { scoring().addName(L"local", person(L"Jones", L"Mary"), longId, false); }), tooLong);

    // An update under the old id then replaces both entries with one.
    scoring().updateName(L"local", L"1", person(L"Jones", L"Mary"), L"1", false);
    EXPECT_TRUE(stored(d, "SMITH", "JOHN").empty());
    EXPECT_EQ(ids(stored(d, "JONES", "MARY")), std::vector<std::string>{"1"});
    EXPECT_EQ(d.lists[0]->list.entries("1").size(), 1u);
    EXPECT_TRUE(d.lists[1]->list.entries("1").empty());
    scoring().deleteName(L"local", L"1");
    EXPECT_TRUE(stored(d, "JONES", "MARY").empty());
}
