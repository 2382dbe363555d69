// The name-server protocol: the requests as they go on the wire, the
// reading of replies, and exchanges over pooled connections against the fake
// name server, failures included. Every wait in here is bounded.

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "fakens.h"
#include "runtime/pxexcept.h"
#include "service/ExternalDatalist.h"
#include "service/nameserver_fixture.h"
#include "service/searcher.h"
#include "service/service_fixture.h"

using namespace onomix;
using fakens::Action;
using fakens::FakeNameServer;

namespace {

using svcfix::errorText;

// Each expected request below begins with this header line, so a change to the protocol version or
// its line feed needs to be made only here.
const std::string HEAD = "<QSServerMessage protocol_version='3.2'>\n";

// The apostrophe in the surname shows that every attribute escapes it as &apos;. The originals
// differ in case from the upper-case texts, so each ORIG_ attribute shows which field it came
// from. Cultures 1 and 7 differ, so CULTURE_SN and CULTURE_GN cannot be mixed up unseen.
ExternalDatalist::NameTexts obrien() {
    ExternalDatalist::NameTexts t;
    t.surname = "O'BRIEN";
    t.givenName = "JOHN";
    t.fullName = "JOHN O'BRIEN";
    t.originalSurname = "O'Brien";
    t.originalGivenName = "John";
    t.nec = "P";
    t.surnameCulture = 1;
    t.givenNameCulture = 7;
    return t;
}

// The element of that name in a message, from "<NAME " to its "/>".
std::string element(const std::string& message, const std::string& name) {
    // The blank after the name keeps a longer tag that starts the same way from being taken:
    // looking for NAME skips NAME_TO_ADD. The second search catches an element written with no
    // attributes at all.
    size_t at = message.find("<" + name + " ");
    if (at == std::string::npos) at = message.find("<" + name + "/");
    if (at == std::string::npos) return "";
    // The length runs through the first "/>" after the start, two characters added for the "/>"
    // itself. An element that is not found gives an empty string, which the expectations then
    // compare against.
    return message.substr(at, message.find("/>", at) + 2 - at);
}

// Waits up to three seconds until the pooled connection of a one-connection
// server turns readable.
bool becomesReadable(ExternalDatalist::Server& s) {
    // 150 tries 20 ms apart bound the wait at three seconds.
    for (int i = 0; i < 150; ++i) {
        // The connection goes back to the pool before any sleep or return, so the pool is whole
        // again whatever the answer. A connection with no socket counts as not readable.
        ExternalDatalist::Server::ConnectionPool::Connection* c = s.pool.take();
        const bool pending = c->socket && c->socket->hasPendingInput();
        s.pool.give(c);
        if (pending) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

}  // namespace

// ---- requests ----

TEST(NameServerMessages, AddAndUpdateCarryTheNameEscapedOnce) {
    // Add and update carry the same name attributes. Their messages differ only in request type,
    // element tag and the id elements after the name. obrien() leaves altParse untouched, and the
    // message shows 'N'.
    const std::string nameAttributes =
        " SN='O&apos;BRIEN' GN='JOHN' NAME='JOHN O&apos;BRIEN' NEC='P' CULTURE_SN='1' CULTURE_GN='7' ALT_PARSE='N' "
        " ORIG_TYPE='0' ORIG_SN='O&apos;Brien' ORIG_GN='John' ORIG_NAME='O&apos;Brien' ";
    // An add always carries request_id -1. The caller's id goes into NAME_ID, where '&' becomes
    // &amp;.
    EXPECT_EQ(ExternalDatalist::addMessage(obrien(), "id&1"),
              HEAD + "<BASIC_REQUEST_INFO request_type='A' request_id='-1'/>\n<NAME_TO_ADD" + nameAttributes +
                  "NAME_ID='id&amp;1'/>\n</QSServerMessage>\n");
    // The new id goes into NAME_ID and the old one into RECORD_ID_TO_UPDATE. '<', '>' and '"' are
    // escaped in both.
    EXPECT_EQ(ExternalDatalist::updateMessage(obrien(), "new<1>", "old\"2"),
              HEAD + "<BASIC_REQUEST_INFO request_type='U' request_id='-1'/>\n<UPDATED_NAME" + nameAttributes +
                  "NAME_ID='new&lt;1&gt;'/>\n<RECORD_ID_TO_UPDATE value='old&quot;2'/>\n</QSServerMessage>\n");

    // Without original texts the ORIG_ attributes stay out; a text that
    // already holds an entity is escaped again, never left as it is.
    ExternalDatalist::NameTexts t;
    // The expected NAME='A&amp;amp;B' shows that the '&' of an existing entity is escaped like any
    // other.
    t.fullName = "A&amp;B";
    t.nec = "O";
    // altParse set gives ALT_PARSE='Y'. Cultures of zero are still written, not left out.
    t.altParse = true;
    t.surnameCulture = 0;
    t.givenNameCulture = 0;
    EXPECT_EQ(element(ExternalDatalist::addMessage(t, "7"), "NAME_TO_ADD"),
              "<NAME_TO_ADD SN='' GN='' NAME='A&amp;amp;B' NEC='O' CULTURE_SN='0' CULTURE_GN='0' ALT_PARSE='Y' "
              "NAME_ID='7'/>");
}

// A delete carries only the record id, with its apostrophe escaped. A fetch puts its id in a
// NAME_ID element with a value attribute.
TEST(NameServerMessages, DeleteAndFetch) {
    EXPECT_EQ(ExternalDatalist::deleteMessage("r'1"),
              HEAD + "<BASIC_REQUEST_INFO request_type='D' request_id='-1'/>\n<RECORD_ID_TO_DELETE value='r&apos;1'/>\n"
                     "</QSServerMessage>\n");
    // The fetch alone ends without a line feed.
    EXPECT_EQ(ExternalDatalist::fetchMessage("42"),
              HEAD +
                  "<BASIC_REQUEST_INFO request_type='G' request_id='-1'/>\n<NAME_ID value='42'/>\n</QSServerMessage>");
}

// The NUL text is built with an explicit length of 3; a plain literal would end at the NUL and the
// case would test only "A".
TEST(NameServerMessages, ControlCharactersAreRefusedUnsent) {
    // A NUL would end the request on the wire and let the rest of a name
    // pass for a second request.
    const std::string refused[] = {std::string("A\0B", 3), "A\x01",
                                   "A\x1f"
                                   "B",
                                   "\x1b[0m"};
    // The same refusal text comes from three places: appendValue directly, addMessage through the
    // original given name, and deleteMessage through the record id. So every route into a message
    // checks its texts.
    for (const std::string& text : refused) {
        std::string m;
        EXPECT_EQ(errorText([&] { ExternalDatalist::appendValue(m, text); }), "QLMW031E: control character in name");
        ExternalDatalist::NameTexts t = obrien();
        t.originalGivenName = text;
        EXPECT_EQ(errorText([&] { ExternalDatalist::addMessage(t, "1"); }), "QLMW031E: control character in name");
        EXPECT_EQ(errorText([&] { ExternalDatalist::deleteMessage(text); }), "QLMW031E: control character in name");
    }
    std::string m;
    // Tab, line feed, carriage return, DEL and the two bytes of a UTF-8 é pass through unchanged.
    // The refused bytes in these cases all lie below blank, and these three are let through.
    ExternalDatalist::appendValue(m, "A\tB\nC\rD\x7f\xc3\xa9");
    EXPECT_EQ(m, "A\tB\nC\rD\x7f\xc3\xa9");
}

// The search element orders its attributes differently from an add: GN before SN. It puts the
// query id into request_id and the categories into SRCH_OPT. A personal query category gives
// NEC='P'. Only the part before GENERAL_PARMS is compared here; the next test covers the rest.
TEST(NameServerMessages, SearchQuery) {
    ExternalDatalist::SearchRequest q;
    q.queryId = 42;
    q.queryCategory = PERSONALSET;
    q.surname = "O'BRIEN";
    q.givenName = "JOHN";
    q.fullName = "JOHN O'BRIEN";
    q.originalSurname = "O'Brien";
    q.originalGivenName = "John";
    q.surnameCulture = 1;
    q.givenNameCulture = 19;
    q.categories = 3;
    const std::string m = ExternalDatalist::searchMessage(q);
    EXPECT_EQ(m.substr(0, m.find("<GENERAL_PARMS")),
              HEAD + "<BASIC_REQUEST_INFO request_type='S' request_id='42'/>\n"
                     "<SEARCH_NAME GN='JOHN' SN='O&apos;BRIEN' NAME='JOHN O&apos;BRIEN' ORIG_GN='John' "
                     "ORIG_SN='O&apos;Brien' ORIG_NAME='O&apos;Brien' ORIG_TYPE='0' CULTURE_SN='1' CULTURE_GN='19' "
                     "NEC='P' SRCH_OPT='3'/>\n");

    // An organisation sends its original-script name in ORIG_NAME only.
    ExternalDatalist::SearchRequest o;
    // For an organisation, GN, ORIG_GN and ORIG_SN come out empty. The original surname goes into
    // ORIG_NAME, and the original given name is dropped although it is set. NEC becomes 'O'.
    o.queryCategory = ORGANIZATIONSET;
    o.fullName = "ACME";
    o.surname = "ACME";
    o.originalSurname = "Acme";
    o.originalGivenName = "ignored";
    o.surnameCulture = o.givenNameCulture = 0;
    o.categories = 2;
    EXPECT_EQ(element(ExternalDatalist::searchMessage(o), "SEARCH_NAME"),
              "<SEARCH_NAME GN='' SN='ACME' NAME='ACME' ORIG_GN='' ORIG_SN='' ORIG_NAME='Acme' ORIG_TYPE='0' "
              "CULTURE_SN='0' CULTURE_GN='0' NEC='O' SRCH_OPT='2'/>");

    // Reusing q with only the surname changed shows that the search message checks its fields for
    // control characters as add and delete do.
    q.surname = std::string("X\0Y", 3);
    EXPECT_EQ(errorText([&] { ExternalDatalist::searchMessage(q); }), "QLMW031E: control character in name");
}

// RETURN_ORIG_NAMES is 'Y' for datalist type 1 and 'N' for 2. A threshold or maximum of 0 or -1
// leaves its attribute out, and so does a factor of -1 or NaN. A factor of 0 is still written. The
// threshold is sent as a fraction: 85 gives '0.85' and 100 gives '1', with no trailing zeros.
TEST(NameServerMessages, SearchGeneralParameters) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        int type, threshold, maximum;
        double factor;
        const char* expected;
    } cases[] = {
        {2, 0, 0, -1, "<GENERAL_PARMS RETURN_ORIG_NAMES='N'/>"},
        {2, -1, -1, nan, "<GENERAL_PARMS RETURN_ORIG_NAMES='N'/>"},
        {1, 85, 10, 0.97,
         "<GENERAL_PARMS RETURN_ORIG_NAMES='Y' NAME_THRESH='0.85' MAX_RETURN_NAMES='10' ALT_SCORE_FACTOR='0.97'/>"},
        {1, 100, 1, 0,
         "<GENERAL_PARMS RETURN_ORIG_NAMES='Y' NAME_THRESH='1' MAX_RETURN_NAMES='1' ALT_SCORE_FACTOR='0'/>"},
    };
    for (const Case& c : cases) {
        ExternalDatalist::SearchRequest q;
        q.datalistType = c.type;
        q.threshold = c.threshold;
        q.maxResults = c.maximum;
        q.altScoreFactor = c.factor;
        const std::string m = ExternalDatalist::searchMessage(q);
        // The threshold is streamed with a failure because it tells the cases apart.
        EXPECT_EQ(element(m, "GENERAL_PARMS"), c.expected) << c.threshold;
        // Without overrides the message ends right after it.
        EXPECT_EQ(m.substr(m.find("<GENERAL_PARMS")), std::string(c.expected) + "\n</QSServerMessage>\n");
    }
}

// Each map that has a usable entry becomes one COMP_PARMS_ element with its suffix. Entries with
// empty values are dropped, so the GN map, holding only one, writes no element. Keys come out in
// key order: ANCHOR_TYPE before NAME_THRESH. The value a'b is escaped.
TEST(NameServerMessages, OverridesBecomeOneElementPerField) {
    CompParmsOverrides o;
    o.snOverrides[L"NAME_THRESH"] = L"0.8";
    o.snOverrides[L"EMPTY_VALUE"] = L"";
    o.snOverrides[L"ANCHOR_TYPE"] = L"a'b";
    o.gnOverrides[L"UNUSED"] = L"";  // nothing usable: no element
    o.onOverrides[L"WEIGHT"] = L"0.5";
    ExternalDatalist::SearchRequest q;
    q.overrides = &o;
    const std::string m = ExternalDatalist::searchMessage(q);
    // The substring starts three characters past the "/>\n" that ends GENERAL_PARMS, which is
    // where the overrides begin.
    EXPECT_EQ(m.substr(m.find("/>\n", m.find("<GENERAL_PARMS")) + 3),
              "<COMP_PARMS_SN ANCHOR_TYPE='a&apos;b' NAME_THRESH='0.8'/>\n<COMP_PARMS_ON WEIGHT='0.5'/>\n"
              "</QSServerMessage>\n");

    // Keys are written unescaped, so anything that could end the attribute
    // or the element is refused with the entry.
    const wchar_t* badKeys[] = {L"A B", L"A'B", L"A/>", L"A=B", L"\u00c9T\u00c9"};
    // The refused keys hold a blank, a quote, "/>", "=" and letters beyond ASCII. The error text
    // names the key, in UTF-8, and its value.
    for (const wchar_t* key : badKeys) {
        std::map<std::wstring, std::wstring> map{{key, L"1"}};
        std::string msg;
        EXPECT_EQ(errorText([&] { ExternalDatalist::addParms(msg, "GN", map); }),
                  "QLMW037E: " + std::string(ustring(std::wstring(key))) + "=1");
    }
    // The length of 6 keeps the NUL and the "<x/>" after it inside the wide string, so the check
    // sees the whole value rather than "1".
    std::map<std::wstring, std::wstring> nulValue{{L"WEIGHT", std::wstring(L"1\0<x/>", 6)}};
    std::string msg;
    EXPECT_EQ(errorText([&] { ExternalDatalist::addParms(msg, "GN", nulValue); }),
              "QLMW031E: control character in name");
}

// ---- replies ----

TEST(NameServerReplies, AttributesByExactName) {
    // Values that hold other attributes' names and texts, attributes in an
    // order that a first-occurrence lookup would misread, both quote forms
    // and an unquoted value.
    ServerReply r(
        "<QSServerMessage protocol_version='3.2'>\n<REQUEST_ID value=17/>\n"
        "<NAME CULTURE_GN='5' GN=\"A' FULL_NAME_SCORE='1\" SN='X/>Y' MY_NAME='M' NAME='&lt;NAME &amp; CO&gt;' "
        "FULL_NAME_SCORE=0.5 NEC=P/>\n</QSServerMessage>");
    // The opening QSServerMessage, REQUEST_ID and NAME make three elements. The closing tag is not
    // counted as one.
    ASSERT_EQ(r.elements().size(), 3u);
    const ServerReply::Element& n = r.elements()[2];
    EXPECT_EQ(n.tag, "NAME");
    // A double-quoted value may hold a single quote and text that looks like another attribute.
    // The real FULL_NAME_SCORE comes later, unquoted. MY_NAME sits before NAME, yet the lookup of
    // NAME skips it. text() decodes the entities.
    EXPECT_EQ(n.text("GN"), "A' FULL_NAME_SCORE='1");
    EXPECT_EQ(n.text("SN"), "X/>Y");
    EXPECT_EQ(n.text("NAME"), "<NAME & CO>");
    EXPECT_EQ(n.text("CULTURE_GN"), "5");
    // raw() hands back the value undecoded. score() turns "0.5" into 50.
    EXPECT_EQ(ServerReply::score(*n.raw("FULL_NAME_SCORE")), 50);
    EXPECT_EQ(n.text("NEC"), "P");
    // An absent attribute reports false from has() and an empty string from text(). A caller that
    // needs to tell absent from empty must ask has().
    EXPECT_FALSE(n.has("CULTURE_SN"));
    EXPECT_EQ(n.text("CULTURE_SN"), "");
    // The request id comes from the unquoted value of the REQUEST_ID element.
    EXPECT_EQ(r.requestId(), 17);

    // Unquoted values end at a blank, "<", "/" or ">".
    ServerReply u("<E A=1 B=2/><F C=x>y</F><G D=z<H E=w>");
    // "</F>" and the text "y" are not counted as elements. G's unquoted value stops at the '<'
    // that begins H, so H is read as an element of its own.
    ASSERT_EQ(u.elements().size(), 4u);
    EXPECT_EQ(u.elements()[0].text("A"), "1");
    EXPECT_EQ(u.elements()[0].text("B"), "2");
    EXPECT_EQ(u.elements()[1].text("C"), "x");
    EXPECT_EQ(u.elements()[2].text("D"), "z");
    EXPECT_EQ(u.elements()[3].tag, "H");
    EXPECT_EQ(u.elements()[3].text("E"), "w");
}

// An error code counts only on an element that is not NAME, whether that is a child like ERROR or
// the root itself. An empty code is still an error. Attribute names must match exactly, so
// x_error_code is ignored. error_msg is decoded like any text.
TEST(NameServerReplies, ErrorsCountOnlyOutsideNames) {
    struct Case {
        const char* reply;
        bool error;
        const char* code;
        const char* message;
    } cases[] = {
        {"<R><ERROR error_code='E1'/></R>", true, "E1", ""},
        {"<R error_code='E2' error_msg='bad &amp; worse'/>", true, "E2", "bad & worse"},
        {"<R error_code=''/>", true, "", ""},
        // A stored name that holds the words is a name, not an error.
        {"<R><NAME NAME='error_code=E9' error_code='E9' error_msg='no'/></R>", false, "", ""},
        {"<R><NAME error_code='E9'/><ERROR error_code='E3' error_msg='m'/></R>", true, "E3", "m"},
        {"<R x_error_code='E4'/>", false, "", ""},
    };
    for (const auto& c : cases) {
        ServerReply r(c.reply);
        EXPECT_EQ(r.hasError(), c.error) << c.reply;
        EXPECT_EQ(r.errorCode(), c.code) << c.reply;
        EXPECT_EQ(r.errorMessage(), c.message) << c.reply;
    }
}

TEST(NameServerReplies, Numbers) {
    struct Score {
        const char* text;
        int value;
    } scores[] = {{"0.87", 87}, {"0.58", 57}, {"1", 100},   {"1.5", 100}, {"-0.25", 0},  {"abc", 0},
                  {"nan", 0},   {"inf", 0},   {"1e999", 0}, {"", 0},      {" 0.5 ", 50}, {"+0.3", 30}};
    for (const Score& s : scores) EXPECT_EQ(ServerReply::score(s.text), s.value) << s.text;

    // The cultures accepted are -1, 0 through 20 and 41 through 60. Any other number, trailing
    // text or a value too large for int gives -1; 4294967297 exceeds 32 bits by one, and is
    // refused rather than wrapped. Empty text gives 0. Blanks around the number are accepted.
    struct Culture {
        const char* text;
        int value;
    } cultures[] = {{"-1", -1}, {"0", 0},   {"20", 20},         {"21", -1}, {"40", -1},
                    {"41", 41}, {"60", 60}, {"61", -1},         {"-2", -1}, {"99999999999", -1},
                    {"x", -1},  {"", 0},    {"4294967297", -1}, {" 7 ", 7}, {"7x", -1}};
    for (const Culture& c : cultures) EXPECT_EQ(ServerReply::culture(c.text), c.value) << c.text;

    // An integer is held at the ends of the int range instead of failing. A non-number gives 0.
    // Unlike a culture, "12abc" keeps its leading digits.
    struct Integer {
        const char* text;
        int value;
    } integers[] = {
        {"3", 3}, {"-3", -3},   {"99999999999999999999", 2147483647}, {"-99999999999", -2147483647 - 1}, {"x", 0},
        {"", 0},  {"12abc", 12}};
    for (const Integer& i : integers) EXPECT_EQ(ServerReply::integer(i.text), i.value) << i.text;

    // The request id is -1 when REQUEST_ID is missing, has an empty value or has no value. A value
    // too large is held at the int maximum, as with integer().
    EXPECT_EQ(ServerReply("<R/>").requestId(), -1);
    EXPECT_EQ(ServerReply("<REQUEST_ID value=''/>").requestId(), -1);
    EXPECT_EQ(ServerReply("<REQUEST_ID/>").requestId(), -1);
    EXPECT_EQ(ServerReply("<REQUEST_ID value='99999999999'/>").requestId(), 2147483647);
}

// readOriginalNames builds one OriginalName per NAME element, in reply order.
TEST(NameServerReplies, FetchedNames) {
    ServerReply r(
        "<QSServerMessage>\n"
        "<NAME GN='JOHN' SN='SMITH' NAME='ignored' NEC='P' CULTURE_SN='1' CULTURE_GN='61' NAME_ID='p&amp;1' "
        "ALT_PARSE='Y' IS_REG='N'/>\n"
        "<NAME GN='X' SN='Y' NAME='ACME &amp; CO' NEC='O' CULTURE_SN='5' CULTURE_GN='5' NAME_ID='o1' ALT_PARSE='N' "
        "IS_REG='Y'/>\n"
        "<NAME SN='SOLO' NEC='P' NAME_ID='p2' ALT_PARSE='y'/>\n"
        "</QSServerMessage>");
    std::vector<OriginalName> names;
    readOriginalNames(r, names);
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names[0].category, PERSONALSET);
    // For a person, the full name is built from GN and SN. The NAME attribute is ignored.
    EXPECT_EQ(names[0].fullName, L"JOHN SMITH");
    EXPECT_EQ(names[0].givenName, L"JOHN");
    EXPECT_EQ(names[0].surname, L"SMITH");
    EXPECT_EQ(names[0].surnameCulture, 1);
    EXPECT_EQ(names[0].givenNameCulture, -1);  // 61 is no culture
    // NAME_ID is decoded: &amp; becomes '&'.
    EXPECT_EQ(names[0].nameId, L"p&1");
    EXPECT_TRUE(names[0].altParse);
    EXPECT_FALSE(names[0].isReg);

    EXPECT_EQ(names[1].category, ORGANIZATIONSET);
    // For an organisation, the full name is the decoded NAME attribute. The given name, surname
    // and cultures are emptied or zeroed, even though the reply gave 'X', 'Y' and 5.
    EXPECT_EQ(names[1].fullName, L"ACME & CO");
    EXPECT_EQ(names[1].givenName, L"");
    EXPECT_EQ(names[1].surname, L"");
    EXPECT_EQ(names[1].surnameCulture, 0);
    EXPECT_EQ(names[1].givenNameCulture, 0);
    EXPECT_TRUE(names[1].isReg);

    // No given name: the surname alone, no blank; only "Y" is yes.
    EXPECT_EQ(names[2].fullName, L"SOLO");
    // A missing CULTURE_SN reads as 0, as the empty text does in the Numbers test.
    EXPECT_EQ(names[2].surnameCulture, 0);
    EXPECT_FALSE(names[2].altParse);
}

// ---- the datalist ----

TEST(ExternalDatalist, PortsAndPools) {
    // Valid ports are 1 through 65535. One bad port among several servers makes the constructor
    // throw, and the message cites that port.
    struct Case {
        int port;
        const char* error;
    } cases[] = {{0, "QLMW031E: invalid server port: 0"},
                 {70000, "QLMW031E: invalid server port: 70000"},
                 {-1, "QLMW031E: invalid server port: -1"},
                 {1, ""},
                 {65535, ""}};
    for (const Case& c : cases) {
        std::vector<Configuration::Datalist::Server> servers{nsfix::server(1000), nsfix::server(1000)};
        servers[1].port = c.port;
        std::string error;
        try {
            ExternalDatalist d(1, false, servers, 0);
        } catch (const PxException& e) {
            error = e.what();
        }
        EXPECT_EQ(error, c.error) << c.port;
    }

    // max(MaxThreads, 1) connections per server, none opened.
    for (int threads : {-3, 0, 1, 4}) {
        // datalistOn takes the ports, then the datalist type, then MaxThreads. A zero or negative
        // MaxThreads still gives every server one pooled connection.
        auto d = nsfix::datalistOn({1000, 2000}, 1, threads);
        ASSERT_EQ(d->servers.size(), 2u);
        for (const auto& s : d->servers) EXPECT_EQ(s->pool.idle(), static_cast<size_t>(std::max(threads, 1)));
        // Servers keep the order of their ports.
        EXPECT_EQ(d->servers[1]->port, 2000);
    }
}

// 0.0015 rounds up to 2 ms, while 0.0009 rounds below 1 ms and is refused like 0. Exponents,
// signs, commas and units are refused too.
TEST(ExternalDatalist, TimeOutFromTheEnvironment) {
    // Decimal seconds from a millisecond to a day, to the nearest millisecond;
    // unset or blank: 30 seconds; anything else refuses the datalist.
    struct Case {
        const char* value;
        long long ms;  // -1: refused
    } cases[] = {
        {nullptr, 30000}, {"", 30000},  {"  ", 30000}, {"5", 5000},       {" 12 ", 12000},     {"0.5", 500},
        {".25", 250},     {"2.", 2000}, {"0.001", 1},  {"0.0015", 2},     {"86400", 86400000}, {"86400.000", 86400000},
        {"0.0009", -1},   {"0", -1},    {"0.0", -1},   {"86400.001", -1}, {"86401", -1},       {"99999999999", -1},
        {"-3", -1},       {"+3", -1},   {"abc", -1},   {"1.5.1", -1},     {"1e3", -1},         {".", -1},
        {"1,5", -1},      {"3 s", -1}};
    for (const Case& c : cases) {
        const std::string shown = c.value ? c.value : "(unset)";
        // A null value stands for the variable being unset, the case shown as "(unset)".
        nsfix::ScopedEnv env("ONOMIX_NAMESERVER_TIMEOUT", c.value);
        if (c.ms < 0) {
            const std::string expected = "QLMW031E: ONOMIX_NAMESERVER_TIMEOUT=" + std::string(c.value);
            // The static reader and the datalist's construction throw the same text, so a bad
            // value stops the datalist from being made at all.
            EXPECT_EQ(errorText([] { ExternalDatalist::timeoutFromEnvironment(); }), expected) << shown;
            EXPECT_EQ(errorText([] { nsfix::datalistOn({1000}); }), expected) << shown;
            continue;
        }
        EXPECT_EQ(ExternalDatalist::timeoutFromEnvironment().count(), c.ms) << shown;
        auto d = nsfix::datalistOn({1000});
        // The datalist and each of its servers carry the same time-out.
        EXPECT_EQ(d->timeout.count(), c.ms) << shown;
        EXPECT_EQ(d->servers[0]->timeout.count(), c.ms) << shown;
    }
}

// With a 0.2 s time-out, the lower bound of 150 ms leaves room for timer slack. The upper bound of
// three seconds shows that the exchange gives up long before the server's five-second hold.
TEST(NameServerExchange, SubSecondTimeOutBoundsTheReply) {
    nsfix::ScopedEnv env("ONOMIX_NAMESERVER_TIMEOUT", "0.2");
    FakeNameServer server({Action::stall()});
    server.holdLimitMs = 5000;
    auto d = nsfix::datalistOn({server.port()});
    std::string reply;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(d->servers[0]->exchange("request", reply), ETIMEDOUT);
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(150));
    EXPECT_LT(waited, std::chrono::seconds(3));  // bounded: the server would hold it for 5
}

// ---- exchanges ----

TEST(NameServerExchange, RequestAndReplyKeepTheConnection) {
    // Both replies come over a single accepted connection. The connection stays in the pool
    // between exchanges, and the server records the messages in the order sent.
    FakeNameServer server({Action::reply("<QSServerMessage n='1'/>"), Action::reply("<QSServerMessage n='2'/>")});
    auto d = nsfix::datalistOn({server.port()});
    ExternalDatalist::Server& s = *d->servers[0];
    std::string reply;
    EXPECT_EQ(s.exchange("first", reply), 0);
    EXPECT_EQ(reply, "<QSServerMessage n='1'/>");
    EXPECT_EQ(s.exchange("second", reply), 0);
    EXPECT_EQ(reply, "<QSServerMessage n='2'/>");
    EXPECT_EQ(server.connectionsAccepted(), 1);
    auto records = server.records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].message, "first");
    EXPECT_EQ(records[1].message, "second");
}

TEST(NameServerExchange, FailureCodes) {
    // A short time-out where the case is about the time-out; a long one for
    // the flood, whose 16 MiB must arrive before it under a sanitizer on a
    // busy machine too.
    struct Case {
        const char* what;
        Action action;
        int code;
        const char* timeout;
    } cases[] = {
        {"stall", Action::stall(), ETIMEDOUT, "1"},
        {"drip slower than the time-out", Action::drip(300, "<QSServerMessage/>"), ETIMEDOUT, "1"},
        {"flood", Action::flood(), EMSGSIZE, "60"},
        {"partial", Action::partial("<QSServerMessage><NAME NAME='HALF"), ECONNRESET, "1"},
        {"close", Action::close(), ECONNRESET, "1"},
        {"reset", Action::reset(), ECONNRESET, "1"},
    };
    for (const Case& c : cases) {
        nsfix::ScopedEnv env("ONOMIX_NAMESERVER_TIMEOUT", c.timeout);
        // The second argument is the action for any request past the scripted list, so the retry
        // after the failure gets a normal reply.
        FakeNameServer server({c.action}, Action::reply("<QSServerMessage ok='1'/>"));
        server.holdLimitMs = 5000;
        auto d = nsfix::datalistOn({server.port()});
        ExternalDatalist::Server& s = *d->servers[0];
        std::string reply;
        // Each failure maps to its own code and leaves the reply empty. A half reply counts as a
        // reset, not a short success.
        EXPECT_EQ(s.exchange("request", reply), c.code) << c.what;
        EXPECT_EQ(reply, "") << c.what;
        // The connection is back in its pool, its socket gone; the next
        // request opens a new one and gets its own reply.
        EXPECT_EQ(s.pool.idle(), 1u);
        EXPECT_EQ(s.exchange("again", reply), 0) << c.what;
        EXPECT_EQ(reply, "<QSServerMessage ok='1'/>") << c.what;
        // The second connection shows that the failed one was not reused.
        EXPECT_EQ(server.connectionsAccepted(), 2) << c.what;
        // Stopping the server at the end of each case keeps its stalls and floods from running
        // into the next case.
        server.stop();
    }
}

// A refused connect returns ECONNREFUSED and still leaves the connection idle in the pool.
TEST(NameServerExchange, FailedConnectSendsNothing) {
    auto d = nsfix::datalistOn({nsfix::closedPort()});
    std::string reply;
    EXPECT_EQ(d->servers[0]->exchange("request", reply), ECONNREFUSED);
    EXPECT_EQ(d->servers[0]->pool.idle(), 1u);

    // The host name uses the reserved .invalid domain, so resolution cannot succeed. Only a
    // nonzero code is required, since the code a resolver failure gives is not pinned here.
    auto unresolvable = std::make_unique<ExternalDatalist>(
        2, false, std::vector<Configuration::Datalist::Server>{{L"no-such-host.invalid", 1000, true}}, 0);
    EXPECT_NE(unresolvable->servers[0]->exchange("request", reply), 0);
}

// The reply arrives at 1.5 s, after the 1 s time-out. The 700 ms sleep puts the second request
// after that arrival. A timed-out exchange drops its socket, as FailureCodes shows, so the late
// bytes cannot be read as the second reply.
TEST(NameServerExchange, LateReplyNeverAnswersTheNextRequest) {
    nsfix::ScopedEnv env("ONOMIX_NAMESERVER_TIMEOUT", "1");
    FakeNameServer server(
        {Action::late(1500, "<QSServerMessage n='late'/>"), Action::reply("<QSServerMessage n='second'/>")});
    auto d = nsfix::datalistOn({server.port()});
    std::string reply;
    EXPECT_EQ(d->servers[0]->exchange("first", reply), ETIMEDOUT);
    std::this_thread::sleep_for(std::chrono::milliseconds(700));  // the late reply is on its way by now
    EXPECT_EQ(d->servers[0]->exchange("second", reply), 0);
    EXPECT_EQ(reply, "<QSServerMessage n='second'/>");
}

TEST(NameServerExchange, KeptConnectionsThatTurnedReadableAreReplaced) {
    // Closed by the server after its reply, or holding bytes nobody asked
    // for: either way the kept connection is not used for the next request.
    const Action firsts[] = {Action::replyThenClose("<QSServerMessage n='1'/>"),
                             Action::reply(nsfix::nul("<QSServerMessage n='1'/>", "<QSServerMessage n='stray'/>"))};
    for (const Action& first : firsts) {
        FakeNameServer server({first, Action::reply("<QSServerMessage n='2'/>")});
        auto d = nsfix::datalistOn({server.port()});
        ExternalDatalist::Server& s = *d->servers[0];
        std::string reply;
        ASSERT_EQ(s.exchange("a", reply), 0);
        EXPECT_EQ(reply, "<QSServerMessage n='1'/>");
        // Waiting until the kept socket reads as having input makes the next exchange meet that
        // state. Without the wait, it could race the server's close or stray bytes and pass for
        // the wrong reason.
        ASSERT_TRUE(becomesReadable(s));
        EXPECT_EQ(s.exchange("b", reply), 0);
        EXPECT_EQ(reply, "<QSServerMessage n='2'/>");
        EXPECT_EQ(server.connectionsAccepted(), 2);
        ASSERT_EQ(server.records().size(), 2u);
        // The second request went over the server's second connection, so the readable one was
        // replaced rather than drained and reused.
        EXPECT_EQ(server.records()[1].connection, 2);
    }
}

TEST(NameServerExchange, ConcurrentRequestsShareThePool) {
    // One connection (MaxThreads 0): the second request waits for the first
    // and goes over the same connection. Two connections: both at once.
    for (int threads : {0, 2}) {
        // Every request gets the default action: a reply after 200 ms that carries the request's
        // own id. The 200 ms delay keeps both exchanges in flight at once.
        FakeNameServer server({}, Action::late(200, "<QSServerMessage id='{request_id}'/>"));
        auto d = nsfix::datalistOn({server.port()}, 2, threads);
        ExternalDatalist::Server& s = *d->servers[0];
        std::string replies[2];
        // The codes start at -1, so a thread that never stored its result fails the check instead
        // of passing as 0.
        int codes[2] = {-1, -1};
        std::thread t0([&] { codes[0] = s.exchange(ExternalDatalist::deleteMessage("0"), replies[0]); });
        std::thread t1([&] { codes[1] = s.exchange(ExternalDatalist::deleteMessage("1"), replies[1]); });
        t0.join();
        t1.join();
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(codes[i], 0);
            // Delete requests always carry request_id -1, so both replies read -1.
            EXPECT_EQ(replies[i], "<QSServerMessage id='-1'/>");
        }
        // The server accepts exactly one connection per pooled slot, and afterwards all of them
        // are idle again.
        EXPECT_EQ(server.connectionsAccepted(), std::max(threads, 1)) << threads;
        EXPECT_EQ(s.pool.idle(), static_cast<size_t>(std::max(threads, 1)));
    }
}

// ---- the searcher of one server ----

namespace {

// The default for searcherOf: no overrides at all.
const CompParmsOverrides NO_OVERRIDES;

// The searcher works on the first server. Its fixed arguments show up in the expected message of
// SearchesItsServer: query id 42, datalist "people", threshold 70 as 0.7, at most 10 names, factor
// 0.5, cultures 1 and 19. The surname parameter lets a test pass a text the request must refuse.
std::unique_ptr<ExternalSearcher> searcherOf(ExternalDatalist& d, const CompParmsOverrides& o = NO_OVERRIDES,
                                             const std::string& surname = "O'BRIEN") {
    return std::make_unique<ExternalSearcher>(d.servers[0].get(), d.type, 42, "people", o, 0.5, BOTHSET, 10, 70,
                                              PERSONALSET, surname, "JOHN", "JOHN " + surname, 1, 19, 0, "O'Brien",
                                              "John", NOSCRIPT);
}

// The fake server fills {request_id} with the id of the request it answers, so the reply carries
// 42 back. The organisation's score of 0.58 shows the truncation to 57.
const char* TWO_MATCHES =
    "<QSServerMessage protocol_version='3.2'>\n<REQUEST_ID value='{request_id}'/>\n"
    "<NAME GN='JOHN' SN='O&apos;BRIEN' NAME='JOHN O&apos;BRIEN' NEC='P' NAME_ID='a&amp;1' NAME_CNT='4' "
    "FULL_NAME_SCORE='0.87' GN_SCORE='0.9' SN_SCORE='0.85' ALT_PARSE='Y' IS_REG='N' CULTURE_SN='1' CULTURE_GN='19'/>\n"
    "<NAME GN='' SN='' NAME='ACME' NEC='O' NAME_ID='b2' NAME_CNT='2' FULL_NAME_SCORE='0.58' GN_SCORE='0.58' "
    "SN_SCORE='0' ALT_PARSE='N' IS_REG='Y' CULTURE_SN='0' CULTURE_GN='0'/>\n"
    "</QSServerMessage>";

}  // namespace

// Both datalist types send the same request except for RETURN_ORIG_NAMES. The gn override becomes
// a COMP_PARMS_GN element.
TEST(ExternalSearcher, SearchesItsServer) {
    for (int type : {1, 2}) {
        FakeNameServer server({Action::reply(TWO_MATCHES)});
        auto d = nsfix::datalistOn({server.port()}, type);
        CompParmsOverrides o;
        o.gnOverrides[L"WEIGHT"] = L"0.4";
        auto s = searcherOf(*d, o);
        s->search();
        EXPECT_EQ(s->error, "");
        EXPECT_EQ(s->queryId, 42);

        ASSERT_EQ(server.messages().size(), 1u);
        EXPECT_EQ(server.messages()[0],
                  "<QSServerMessage protocol_version='3.2'>\n<BASIC_REQUEST_INFO request_type='S' request_id='42'/>\n"
                  "<SEARCH_NAME GN='JOHN' SN='O&apos;BRIEN' NAME='JOHN O&apos;BRIEN' ORIG_GN='John' "
                  "ORIG_SN='O&apos;Brien' ORIG_NAME='O&apos;Brien' ORIG_TYPE='0' CULTURE_SN='1' CULTURE_GN='19' "
                  "NEC='P' SRCH_OPT='3'/>\n<GENERAL_PARMS RETURN_ORIG_NAMES='" +
                      std::string(type == 1 ? "Y" : "N") +
                      "' NAME_THRESH='0.7' MAX_RETURN_NAMES='10' ALT_SCORE_FACTOR='0.5'/>\n"
                      "<COMP_PARMS_GN WEIGHT='0.4'/>\n</QSServerMessage>\n");

        ASSERT_EQ(s->results.size(), 2u);
        const MatchedName& p = s->results[0];
        EXPECT_EQ(p.givenName, "JOHN");
        EXPECT_EQ(p.surname, "O'BRIEN");
        EXPECT_EQ(p.fullName, "JOHN O'BRIEN");
        EXPECT_EQ(p.category, "P");
        // NAME_ID is decoded, and the datalist name comes from the searcher, not from the reply.
        EXPECT_EQ(p.nameId, "a&1");
        EXPECT_EQ(p.datalist, "people");
        EXPECT_EQ(p.nameCount, type == 2 ? 4 : 0);  // counts come from type 2 only
        EXPECT_EQ(p.score, 87);
        EXPECT_EQ(p.givenNameScore, 90);
        EXPECT_EQ(p.surnameScore, 85);
        EXPECT_TRUE(p.altParse);
        EXPECT_FALSE(p.isReg);
        EXPECT_EQ(p.surnameCulture, 1);
        EXPECT_EQ(p.givenNameCulture, 19);
        const MatchedName& o2 = s->results[1];
        EXPECT_EQ(o2.category, "O");
        EXPECT_EQ(o2.fullName, "ACME");
        EXPECT_EQ(o2.score, 57);  // 0.58 times 100, truncated
        EXPECT_TRUE(o2.isReg);
    }
}

// The three names come back in reply order. Out-of-range scores, cultures and counts are held or
// refused by the same rules as the Numbers test. Culture 41 in the third name is kept.
TEST(ExternalSearcher, ReplyNumbersOutOfRange) {
    FakeNameServer server({Action::badNumbers()});
    auto d = nsfix::datalistOn({server.port()}, 2);
    auto s = searcherOf(*d);
    s->search();
    ASSERT_EQ(s->error, "");
    ASSERT_EQ(s->results.size(), 3u);
    struct Expected {
        int score, gnScore, snScore, snCulture, gnCulture, count;
    } expected[] = {{100, 0, 0, -1, -1, 2147483647}, {0, 0, 0, -1, -1, -2147483647 - 1}, {87, 90, 85, 1, 41, 3}};
    for (size_t i = 0; i < 3; ++i) {
        const MatchedName& m = s->results[i];
        EXPECT_EQ(m.score, expected[i].score) << i;
        EXPECT_EQ(m.givenNameScore, expected[i].gnScore) << i;
        EXPECT_EQ(m.surnameScore, expected[i].snScore) << i;
        EXPECT_EQ(m.surnameCulture, expected[i].snCulture) << i;
        EXPECT_EQ(m.givenNameCulture, expected[i].gnCulture) << i;
        EXPECT_EQ(m.nameCount, expected[i].count) << i;
    }
}

// An ERROR element becomes "code:message", with nothing after the colon when there is no message.
// Any error leaves no results.
TEST(ExternalSearcher, FailuresBecomeItsErrorText) {
    nsfix::ScopedEnv env("ONOMIX_NAMESERVER_TIMEOUT", "1");
    struct Case {
        Action action;
        const char* error;
        int queryId;
    } cases[] = {
        {Action::reply("<QSServerMessage><ERROR error_code='E1'/></QSServerMessage>"), "E1:", 42},
        {Action::reply("<QSServerMessage><ERROR error_code='E2' error_msg='busy &amp; tired'/></QSServerMessage>"),
         "E2:busy & tired", 42},
        // An empty code is no error in a search; without REQUEST_ID the id
        // becomes -1.
        {Action::reply("<QSServerMessage error_code=''><NAME NEC='P' SN='X' FULL_NAME_SCORE='0.9'/></QSServerMessage>"),
         "", -1},
        // Half a reply is no reply: its names are not taken.
        {Action::partial(std::string(TWO_MATCHES).substr(0, 300)), "104", 42},
        {Action::stall(), "110", 42},
    };
    for (const Case& c : cases) {
        FakeNameServer server({c.action});
        server.holdLimitMs = 5000;
        auto d = nsfix::datalistOn({server.port()}, 2);
        auto s = searcherOf(*d);
        s->search();
        EXPECT_EQ(s->error, c.error);
        EXPECT_EQ(s->queryId, c.queryId) << c.error;
        // An empty error means exactly one name was taken: in the surviving case, the reply holds
        // one NAME element.
        EXPECT_EQ(s->results.size(), c.error[0] ? 0u : 1u) << c.error;
        server.stop();
    }

    // A closed port fails the searcher at connect time.
    auto down = nsfix::datalistOn({nsfix::closedPort()}, 1);
    auto s = searcherOf(*down);
    s->search();
    EXPECT_EQ(s->error, "111");

    // Texts the request cannot carry fail the searcher before anything is
    // sent.
    FakeNameServer server({}, Action::reply(TWO_MATCHES));
    // The server has no scripted actions, so a request would have been answered. The count of zero
    // messages below therefore shows that both refusals happened before anything was sent.
    auto d = nsfix::datalistOn({server.port()}, 2);
    auto control = searcherOf(*d, NO_OVERRIDES, std::string("O\0BRIEN", 7));
    control->search();
    EXPECT_EQ(control->error, "QLMW031E: control character in name");
    CompParmsOverrides bad;
    bad.snOverrides[L"NAME THRESH"] = L"0.8";
    auto badKey = searcherOf(*d, bad);
    badKey->search();
    // A key with a blank is refused with the same QLMW037E text addParms gives, key and value
    // included.
    EXPECT_EQ(badKey->error, "QLMW037E: NAME THRESH=0.8");
    EXPECT_EQ(server.messages().size(), 0u);
    EXPECT_TRUE(control->results.empty() && badKey->results.empty());
}
