// Initialisation of a director from three settings and ten delimited
// strings: the grammar of each string, the order in which they are read,
// every error, and what an initialisation does to the service in place.

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "jni/scoringJAVA_wrap.h"
#include "runtime/pxexcept.h"
#include "service/iscoring.h"

using onomix::Configuration;
using onomix::PxException;
using onomix::Scoring;
using onomix::ScoringDirector;

namespace {

// The ten strings; every one empty except the comparison files, which
// must have their eight sections.
struct Strings {
    // Element n-1 holds string n. Every string defaults to empty except string 8, which defaults
    // to seven '?' separators, that is eight empty sections, because an empty string 8 is refused
    // with "QLMW031E: comparison files".
    std::wstring s[10] = {L"", L"", L"", L"", L"", L"", L"", L"???????", L"", L""};

    // Takes the 1-based string number used throughout the cases and returns the record, so
    // settings chain as in t.set(5, ...).set(7, ...).
    Strings& set(int n, const std::wstring& text) {
        s[n - 1] = text;
        return *this;
    }
};

// Only parses the strings into a Configuration and builds no service. The defaults match the
// settings initialize passes, so a configuration built here matches one a director would receive
// from the same strings.
Configuration build(const Strings& t, int maxThreads = 0, bool overrideFPU = true, double factor = -1.0) {
    return ScoringDirector::buildConfiguration(maxThreads, overrideFPU, factor, t.s[0], t.s[1], t.s[2], t.s[3], t.s[4],
                                               t.s[5], t.s[6], t.s[7], t.s[8], t.s[9]);
}

// The text of the error the strings raise; empty when they build.
std::string errorOf(const Strings& t) {
    // Only PxException is caught; any other exception leaves the test and fails it rather than
    // being read as a message.
    try {
        build(t);
    } catch (const PxException& e) {
        return e.what();
    }
    return "";
}

// Passes the same three settings as build's defaults, so a director and build read each string
// identically.
void initialize(ScoringDirector& d, const Strings& t) {
    d.initialize(0, true, -1.0, t.s[0], t.s[1], t.s[2], t.s[3], t.s[4], t.s[5], t.s[6], t.s[7], t.s[8], t.s[9]);
}

// Call only after a successful initialise: scoring() is null before that, as the empty-strings
// test shows.
const Configuration& configurationOf(ScoringDirector& d) { return d.scoring()->implementation().configuration(); }

// A strategy record of twelve fields with the given overrides.
std::wstring strategy(const std::wstring& name, const std::wstring& sn = L"", const std::wstring& gn = L"",
                      const std::wstring& on = L"") {
    // Twelve '$' fields: the name, eight numbers (MinScore 70, MaxReplies 10, SearchOpt 3,
    // IncludeTAQs 1, AltScoreFactor 0.9, three cultures of -1), then the surname, given-name and
    // organisation override fields.
    return name + L"$70$10$3$1$0.9$-1$-1$-1$" + sn + L"$" + gn + L"$" + on;
}

}  // namespace

// ---------------------------------------------------------------------------
// Every error, each from strings that are otherwise fine.

TEST(InitStrings, EveryMalformedItemIsRefusedWithItsOwnText) {
    struct Case {
        int string;
        std::wstring text;
        const char* error;
    };
    // Field counts are fixed: "Strict$90" has too few fields, and a trailing '$' adds a
    // thirteenth. Within an override field, items are split on ';', so a trailing ';' leaves an
    // empty item. A datalist takes a server or a list file as its type requires; type 0 with a
    // server, type -1 with both, and type 2 with a list are all refused.
    const Case cases[] = {
        {4, L"HRH", "QLMW031E: term type"},
        {4, L"HRH=TITLE=TITLE", "QLMW031E: term type"},
        {4, L"HRH=TITLE^", "QLMW031E: term type"},  // the empty last item
        {4, L"HRH=Title", "QLMW031E: term type name"},
        {5, L"EII", "QLMW031E: rule type"},
        {5, L"EII=50=1", "QLMW031E: rule type"},
        {5, L"eii=50", "QLMW031E: rule type name"},
        {5, L"XYZ=50", "QLMW031E: rule type name"},
        {8, L"", "QLMW031E: comparison files"},
        {8, L"??????", "QLMW031E: comparison files"},
        {8, L"????????", "QLMW031E: comparison files"},
        {8, L"?????Anglo??", "QLMW031E: per reg"},
        {8, L"?????Anglo=a=b??", "QLMW031E: per reg"},
        {8, L"??????Anglo?", "QLMW031E: org reg"},
        {8, L"?????Martian=f.txt??", "QLMW031E: invalid culture"},
        {8, L"??????Martian=f.txt?", "QLMW031E: invalid culture"},
        {8, L"???????CHINESESCRIPT", "QLMW031E: native var"},
        {8, L"???????Chinese=native.txt", "QLMW031E: script type name"},
        {7, L"Strict$90", "QLMW031E: strategy"},
        {7, strategy(L"Strict") + L"$", "QLMW031E: strategy"},
        {7, strategy(L"Strict") + L"^" + strategy(L"Strict"), "QLMW040E"},
        {7, strategy(L"Strict", L"FIELD_THRESH=0.8;"), "QLMW031E: sur override"},
        {7, strategy(L"Strict", L"", L"INITIAL_TOKEN_SCORE"), "QLMW031E: giv override"},
        {7, strategy(L"Strict", L"", L"", L"A=1=2"), "QLMW031E: org override"},
        {6, L"people$0$$1$1$0$0$???????$", "QLMW031E: datalist"},
        {6, L"people$0$$1$1$0$0$???????$$$", "QLMW031E: datalist"},
        {6, L"people$1$$$$$$$h|1|0$^people$1$$$$$$$h|1|0$", "QLMW040E"},
        {6, L"people$0$$1$1$0$0$$$", "QLMW031E: comparison files"},
        {6, L"people$0$$1$1$0$0$???????$h|1|0$", "QLMW039E: Invalid datalist type"},
        {6, L"people$-1$$$$$$$h|1|0$f.csv|0", "QLMW039E: Invalid datalist type"},
        {6, L"people$2$$$$$$$$f.csv|0", "QLMW039E: Invalid datalist type"},
        {6, L"people$1$$$$$$$host|7000$", "QLMW031E: server"},
        {6, L"people$1$$$$$$$host|7000|1|x$", "QLMW031E: server"},
        {6, L"people$0$$1$1$0$0$???????$$f.csv", "QLMW031E: list"},
        {9, L"Invalid=x", "QLMW031E: invalid culture"},
        {9, L"Martian=x", "QLMW031E: invalid culture"},
        {9, L"Custom1=Alpine^invalid=x", "QLMW031E: invalid culture"},
        // A string holding what is no text is refused whole: read up to a
        // NUL, or without a lone surrogate, a path would name another file
        // and the items after a NUL would vanish.
        {3, std::wstring(L"cyrillic.rules\0.old", 19), "QLMW031E: invalid character in name: U+0000"},
        {7, std::wstring(L"Fast$90$10$3$1$0.9$-1$-1$-1$FIELD_THRESH=0.5\09$$", 48),
         "QLMW031E: invalid character in name: U+0000"},
        {6, std::wstring(L"people$1$$$$$$$h|7000|1$^") + wchar_t(0xDC00),
         "QLMW031E: invalid character in name: U+DC00"},
        {10, std::wstring(L"a.ini^b") + wchar_t(0xFFFE) + L".ini", "QLMW031E: invalid character in name: U+FFFE"},
    };
    // Each case changes exactly one string, so the error can only come from that string; the
    // streamed text names the string and its content when a case fails.
    for (const Case& c : cases) {
        Strings t;
        t.set(c.string, c.text);
        EXPECT_EQ(c.error, errorOf(t)) << "s" << c.string << " = " << onomix::ustring(c.text);
    }
}

TEST(InitStrings, PortsOutsideOneTo65535AreRefusedInsteadOfWrapping) {
    struct Case {
        const wchar_t* port;
        int stored;  // 0: refused
    };
    // The last three values are 2^32 + 81 and -2^32 + 7000, plus one far past any fixed width. A
    // parser that wraps would store 81 and 7000 for the first two, which is why they are refused
    // here.
    const Case cases[] = {
        {L"1", 1},
        {L"65535", 65535},
        {L" +8080 ", 8080},
        {L"0", 0},
        {L"65536", 0},
        {L"-7000", 0},
        // Read into a 32-bit int by wrapping, these would be 81 and 7000.
        {L"4294967377", 0},
        {L"-4294960296", 0},
        {L"99999999999999999999999", 0},
    };
    for (const Case& c : cases) {
        Strings t;
        // A type-1 datalist whose six middle fields are empty, since a server datalist never reads
        // them; the third server piece is the add flag.
        t.set(6, std::wstring(L"people$1$$$$$$$host|") + c.port + L"|1$");
        if (c.stored == 0) {
            EXPECT_EQ("QLMW031E: server", errorOf(t)) << onomix::ustring(c.port);
        } else {
            // A value that is accepted is stored as given, after its blanks and its '+' sign are
            // dropped.
            EXPECT_EQ(c.stored, build(t).datalists.at(L"people").servers.at(0).port) << onomix::ustring(c.port);
        }
    }
}

TEST(InitStrings, ANumberThatIsNotANumberIsRefusedNamingItsField) {
    // Read as far as it went, "abc" would set 0 and "7000abc" 7000.
    struct Case {
        int string;
        std::wstring text;
        std::string error;
    };
    // Name, type 1 and six empty fields, so the text a case appends is the server field.
    const std::wstring server = L"people$1$$$$$$$";
    // Name, type 0 and an empty defaults file, so the text a case appends starts at
    // CompressedBitSig.
    const std::wstring embedded = L"people$0$$";
    // Each message names the record, the field and its full text. Partial reads are refused:
    // "7000abc" is rejected even though it starts with a number. An overflowing double such as
    // 1e999 is also refused, as are a comma decimal and a lone '.'.
    const Case cases[] = {
        {5, L"ESS=abc", "QLMW031E: date rule ESS=abc: not a number"},
        {5, L"ESS=", "QLMW031E: date rule ESS=: not a number"},
        {5, L"ESS=90 points", "QLMW031E: date rule ESS=90 points: not a number"},
        {7, L"Fast$abc$10$3$1$0.9$-1$-1$-1$$$", "QLMW031E: strategy Fast: MinScore=abc: not a number"},
        {7, L"Fast$90$1.5$3$1$0.9$-1$-1$-1$$$", "QLMW031E: strategy Fast: MaxReplies=1.5: not a number"},
        {7, L"Fast$90$10$$1$0.9$-1$-1$-1$$$", "QLMW031E: strategy Fast: SearchOpt=: not a number"},
        {7, L"Fast$90$10$3$yes$0.9$-1$-1$-1$$$", "QLMW031E: strategy Fast: IncludeTAQs=yes: not a number"},
        {7, L"Fast$90$10$3$1$0,9$-1$-1$-1$$$", "QLMW031E: strategy Fast: AltScoreFactor=0,9: not a number"},
        {7, L"Fast$90$10$3$1$.$-1$-1$-1$$$", "QLMW031E: strategy Fast: AltScoreFactor=.: not a number"},
        {7, L"Fast$90$10$3$1$1e999$-1$-1$-1$$$", "QLMW031E: strategy Fast: AltScoreFactor=1e999: not a number"},
        {7, L"Fast$90$10$3$1$0.9$Anglo$-1$-1$$$", "QLMW031E: strategy Fast: SNCulture=Anglo: not a number"},
        {7, L"Fast$90$10$3$1$0.9$-1$1x$-1$$$", "QLMW031E: strategy Fast: GNCulture=1x: not a number"},
        {7, L"Fast$90$10$3$1$0.9$-1$-1$--1$$$", "QLMW031E: strategy Fast: ONCulture=--1: not a number"},
        {6, L"people$zero$$$$$$$$", "QLMW031E: datalist people: Type=zero: not a number"},
        {6, embedded + L"x$1$0$0$???????$$", "QLMW031E: datalist people: CompressedBitSig=x: not a number"},
        {6, embedded + L"1$$0$0$???????$$", "QLMW031E: datalist people: IncludeTAQs=: not a number"},
        {6, embedded + L"1$1$no$0$???????$$", "QLMW031E: datalist people: OnToPn=no: not a number"},
        {6, embedded + L"1$1$0$0.0$???????$$", "QLMW031E: datalist people: MultiLine=0.0: not a number"},
        {6, server + L"host|7000abc|1$", "QLMW031E: datalist people: server port=7000abc: not a number"},
        {6, server + L"host|x|1$", "QLMW031E: datalist people: server port=x: not a number"},
        {6, server + L"host|7000|add$", "QLMW031E: datalist people: server add=add: not a number"},
        {6, embedded + L"1$1$0$0$???????$$f.csv|yes", "QLMW031E: datalist people: list add=yes: not a number"},
        // The field's text is quoted as an error quotes a value beside a
        // name: in its first 160 bytes, the name in its first 40.
        {7, L"Fast$" + std::wstring(300, L'9') + L"x$10$3$1$0.9$-1$-1$-1$$$",
         "QLMW031E: strategy Fast: MinScore=" + std::string(160, '9') + "...(cut): not a number"},
        {7, std::wstring(100, L'F') + L"$x$10$3$1$0.9$-1$-1$-1$$$",
         "QLMW031E: strategy " + std::string(40, 'F') + "...(cut): MinScore=x: not a number"},
    };
    for (const Case& c : cases) {
        Strings t;
        t.set(c.string, c.text);
        EXPECT_EQ(c.error, errorOf(t)) << "s" << c.string << " = " << onomix::ustring(c.text);
    }
    // Blanks around a number, and an exponent in a decimal, are numbers.
    Strings t;
    // The strategy reads SearchOpt -1, IncludeTAQs " 1 " and AltScoreFactor " 1.5e-1 ", which is
    // 0.15. The blanks are trimmed before reading, not kept as text.
    t.set(5, L"ESS= 90 ").set(7, L"Fast$ 90$+10 $-1$ 1 $ 1.5e-1 $-1$-1$0$$$");
    const Configuration c = build(t);
    EXPECT_EQ(90, c.dateRules.at(Configuration::ESS));
    EXPECT_EQ(90, c.strategies.at(L"Fast").minScore);
    EXPECT_EQ(10, c.strategies.at(L"Fast").maxReplies);
    EXPECT_DOUBLE_EQ(0.15, c.strategies.at(L"Fast").altScoreFactor);
}

TEST(InitStrings, StringsAreReadInTheirOwnOrder) {
    // s1 to s5, s8, s7, s6, s9, s10: of two faulty strings the one read
    // first reports.
    struct Case {
        int first, second;
        std::wstring firstText, secondText;
        const char* error;
    };
    // Read order, not numeric order, decides which error reports: in {8, 7}, the empty s8 reports
    // before the faulty s7, because s8 is read first.
    const Case cases[] = {
        {4, 5, L"x", L"x", "QLMW031E: term type"},        {5, 8, L"x", L"", "QLMW031E: rule type"},
        {8, 7, L"", L"x", "QLMW031E: comparison files"},  {7, 6, L"x", L"x", "QLMW031E: strategy"},
        {6, 9, L"x", L"Invalid=x", "QLMW031E: datalist"},
    };
    for (const Case& c : cases) {
        Strings t;
        t.set(c.first, c.firstText).set(c.second, c.secondText);
        EXPECT_EQ(c.error, errorOf(t)) << "s" << c.first << " and s" << c.second;
    }
}

TEST(InitStrings, ParseRuleTypeKnowsTheFortySixNamesExactly) {
    const std::pair<const wchar_t*, Configuration::RuleType> named[] = {
        {L"EEE", Configuration::EEE}, {L"ESS", Configuration::ESS}, {L"XII", Configuration::XII},
        {L"OB1", Configuration::OB1}, {L"OB5", Configuration::OB5}, {L"EEC", Configuration::EEC},
        {L"MEE", Configuration::MEE}, {L"IEE", Configuration::IEE},
    };
    // Only eight of the names are sampled; each must map to its own enumerator.
    for (const auto& n : named) EXPECT_EQ(n.second, ScoringDirector::parseRuleType(n.first));
    // The four-character string keeps its NUL, so a parser that stopped at the NUL would see "IEE"
    // and wrongly accept it. The lowercase name, the trailing blank and OB6 must also be refused.
    for (const std::wstring& text : {std::wstring(L""), std::wstring(L"eee"), std::wstring(L"EEE "),
                                     std::wstring(L"OB6"), std::wstring(L"IEE\0", 4)}) {
        try {
            ScoringDirector::parseRuleType(text);
            ADD_FAILURE() << "accepted " << onomix::ustring(text);
        } catch (const PxException& e) {
            EXPECT_STREQ("QLMW031E: rule type name", e.what());
        }
    }
}

// ---------------------------------------------------------------------------
// What each string fills.

TEST(InitStrings, ScalarsPathsAndListsAreTakenAsWritten) {
    Strings t;
    t.set(1, L" rules/a.rules:rules/b.rules ")
        .set(2, L"defaults.ini")
        .set(3, L"cyrillic.rules^")
        .set(10, L"^a.ini^^b.ini");
    // Four threads, FPU override off and a factor of 0.5 are passed through to the configuration
    // unchanged.
    const Configuration c = build(t, 4, false, 0.5);
    EXPECT_EQ(4, c.maxThreads);
    EXPECT_FALSE(c.overrideFPU);
    EXPECT_EQ(0.5, c.defaultAltScoreFactor);
    // s1 is kept as one string, blanks and ':' included, and never split.
    EXPECT_EQ(L" rules/a.rules:rules/b.rules ", c.sievraRules);
    EXPECT_EQ(L"defaults.ini", c.compParmsDefaults);
    // s3 is split on '^', and the empty item after the trailing separator is kept as "".
    EXPECT_EQ((std::vector<std::wstring>{L"cyrillic.rules", L""}), c.transliterationModules);
    // Leading and doubled separators likewise give empty entries, in position.
    EXPECT_EQ((std::vector<std::wstring>{L"", L"a.ini", L"", L"b.ini"}), c.customCultures);

    // An entirely empty string gives empty lists, not a list holding one empty entry.
    const Configuration empty = build(Strings());
    EXPECT_TRUE(empty.transliterationModules.empty());
    EXPECT_TRUE(empty.customCultures.empty());
    EXPECT_TRUE(empty.sievraRules.empty());
}

TEST(InitStrings, TokensAndDateRulesKeepTheLaterOfTwoItems) {
    Strings t;
    // Token names keep their blanks, so " Hrh " is its own key, while the type name must be exact
    // uppercase. ESQ appears twice and the later SUFFIX replaces QUALIFIER, which leaves three
    // tokens.
    t.set(4, L" Hrh =TITLE^ESQ=QUALIFIER^ESQ=SUFFIX^VAN=PREFIX")
        .set(5, L"EII=60^EEE=10^EII=75^VII=0^XII=-5^XTT=99999999999");
    const Configuration c = build(t);
    EXPECT_EQ(3u, c.customTokens.size());
    EXPECT_EQ(Configuration::TITLE, c.customTokens.at(L" Hrh "));
    EXPECT_EQ(Configuration::SUFFIX, c.customTokens.at(L"ESQ"));
    EXPECT_EQ(Configuration::PREFIX, c.customTokens.at(L"VAN"));
    EXPECT_EQ(75, c.dateRules.at(Configuration::EII));
    EXPECT_EQ(10, c.dateRules.at(Configuration::EEE));
    EXPECT_EQ(0, c.dateRules.at(Configuration::VII));
    EXPECT_EQ(-5, c.dateRules.at(Configuration::XII));
    // A date rule value too large for an int is stored as INT_MAX, whereas an out-of-range port is
    // refused.
    EXPECT_EQ(INT_MAX, c.dateRules.at(Configuration::XTT));
}

TEST(InitStrings, ComparisonFilesFillEverySection) {
    Configuration::ComparisonFiles f;
    // Sections in order: TAQ, organisation terms, surname, given-name and organisation variants,
    // personal and organisation regularisation, then native variants. '*' separates entries within
    // a section.
    ScoringDirector::parseComparisonFiles(L"t1*t2?term?sn*?gn?on?Generic=p0*ARABIC=p2*Generic=p0b?Custom20=o60*"
                                          L"Invalid=o21?CHINESESCRIPT=n1*NOSCRIPT=n0",
                                          f);
    EXPECT_EQ((std::vector<std::wstring>{L"t1", L"t2"}), f.taqFiles);
    EXPECT_EQ((std::vector<std::wstring>{L"term"}), f.onTermFiles);
    // "sn*" ends with a separator, so an empty second entry is kept.
    EXPECT_EQ((std::vector<std::wstring>{L"sn", L""}), f.snvFiles);
    EXPECT_EQ((std::vector<std::wstring>{L"gn"}), f.gnvFiles);
    EXPECT_EQ((std::vector<std::wstring>{L"on"}), f.onvFiles);
    // Generic appears twice, and the later p0b replaces p0. ARABIC resolves to culture 2.
    EXPECT_EQ((std::map<onomix::Culture, std::wstring>{{0, L"p0b"}, {2, L"p2"}}), f.pnRegFiles);
    // "Invalid" is a name of the table (culture 21); the engine treats such
    // an entry as no rule set.
    EXPECT_EQ((std::map<onomix::Culture, std::wstring>{{21, L"o21"}, {60, L"o60"}}), f.onRegFiles);
    // Native variant files stay a vector of pairs in written order, so repeated scripts would both
    // be kept.
    ASSERT_EQ(2u, f.nativeVarFiles.size());
    EXPECT_EQ(onomix::CHINESESCRIPT, f.nativeVarFiles[0].first);
    EXPECT_EQ(L"n1", f.nativeVarFiles[0].second);
    EXPECT_EQ(onomix::NOSCRIPT, f.nativeVarFiles[1].first);

    // A second text appends; a refused one leaves the record as it was.
    ScoringDirector::parseComparisonFiles(L"t3???????", f);
    EXPECT_EQ((std::vector<std::wstring>{L"t1", L"t2", L"t3"}), f.taqFiles);
    // JAPANESESCRIPT is refused in the native section; the counts below show that nothing from
    // this call was added, not even t4.
    EXPECT_THROW(ScoringDirector::parseComparisonFiles(L"t4???????JAPANESESCRIPT", f), PxException);
    EXPECT_EQ(3u, f.taqFiles.size());
    EXPECT_EQ(2u, f.nativeVarFiles.size());

    // s8 replaces the global comparison files as a whole.
    Strings t;
    t.set(8, L"taqs.txt???????");
    // Built from strings, s8 gives exactly its own entries, with nothing added to them.
    EXPECT_EQ((std::vector<std::wstring>{L"taqs.txt"}), build(t).comparisonFiles.taqFiles);
}

TEST(InitStrings, StrategyRecordsFillEveryField) {
    Strings t;
    // A's surname overrides hold three ';' items; the later FIELD_THRESH (0.7) wins, and OOPS is
    // accepted because keys are not checked while parsing.
    t.set(7, L"A$0$25$-1$0$0.85$4$25$-3$FIELD_THRESH=0.8;OOPS=1;FIELD_THRESH=0.7$$K=V^"
             L"B$90$10$6$2$0$-1$-1$-1$$X=1=$");
    // "X=1=" in B's given-name field has three pieces.
    EXPECT_EQ("QLMW031E: giv override", errorOf(t));

    // The same two records with B's given-name field emptied.
    t.set(7, L"A$0$25$-1$0$0.85$4$25$-3$FIELD_THRESH=0.8;OOPS=1;FIELD_THRESH=0.7$$K=V^B$90$10$6$2$0$-1$-1$-1$$$");
    const Configuration c = build(t);
    const Configuration::Strategy& a = c.strategies.at(L"A");
    EXPECT_EQ(0, a.minScore);
    EXPECT_EQ(25, a.maxReplies);
    // SearchOpt keeps only its two low bits: -1 gives 3, and 6 (binary 110) gives 2.
    EXPECT_EQ(3, a.searchOpt);
    EXPECT_FALSE(a.includeTAQs);
    EXPECT_DOUBLE_EQ(0.85, a.altScoreFactor);
    // Cultures are taken as written; the service refuses them when it uses them.
    EXPECT_EQ(4, a.snCulture);
    EXPECT_EQ(25, a.gnCulture);
    EXPECT_EQ(-3, a.onCulture);
    EXPECT_EQ((std::map<std::wstring, std::wstring>{{L"FIELD_THRESH", L"0.7"}, {L"OOPS", L"1"}}),
              a.overrides.snOverrides);
    EXPECT_TRUE(a.overrides.gnOverrides.empty());
    EXPECT_EQ((std::map<std::wstring, std::wstring>{{L"K", L"V"}}), a.overrides.onOverrides);
    const Configuration::Strategy& b = c.strategies.at(L"B");
    EXPECT_EQ(90, b.minScore);
    EXPECT_EQ(2, b.searchOpt);  // 6: its two low bits
    // IncludeTAQs is true for any nonzero value, here 2.
    EXPECT_TRUE(b.includeTAQs);
    EXPECT_EQ(0.0, b.altScoreFactor);
}

TEST(InitStrings, DatalistRecordsFollowTheirType) {
    Strings t;
    // emb is type 0 with two list files; srv is type -1 with servers and junk in its unread
    // fields; lst is type -1 with one list file; none is type -1 with neither; big is type 5 with
    // a server.
    t.set(6, L"emb$0$d.ini$0$0$1$1$taq.txt???????$$a.csv|1*b.csv|0^"
             L"srv$-1$junk$x$y$z$w$not comparison files$h1|7001|1*h2|7002|0$^"
             L"lst$-1$junk$0$0$1$1$?$$c.csv|0^"
             L"none$-1$$$$$$$$^"
             L"big$5$$$$$$$h|1|1$");
    const Configuration c = build(t);
    const Configuration::Datalist& emb = c.datalists.at(L"emb");
    EXPECT_EQ(0, emb.type);
    EXPECT_EQ(L"d.ini", emb.compParmsDefaults);
    EXPECT_FALSE(emb.compressedBitSig);
    EXPECT_FALSE(emb.includeTAQs);
    EXPECT_TRUE(emb.onToPn);
    EXPECT_TRUE(emb.multiLine);
    EXPECT_EQ((std::vector<std::wstring>{L"taq.txt"}), emb.comparisonFiles.taqFiles);
    ASSERT_EQ(2u, emb.lists.size());
    EXPECT_EQ(L"a.csv", emb.lists[0].file);
    EXPECT_TRUE(emb.lists[0].add);
    EXPECT_FALSE(emb.lists[1].add);

    // Type -1 with a server becomes 1, and fields 2 to 7 are never looked at.
    const Configuration::Datalist& srv = c.datalists.at(L"srv");
    EXPECT_EQ(1, srv.type);
    EXPECT_TRUE(srv.compParmsDefaults.empty());
    // These values come from fields that were never read, not from the junk text "x" and "y"
    // written in them.
    EXPECT_TRUE(srv.compressedBitSig);
    EXPECT_TRUE(srv.includeTAQs);
    EXPECT_FALSE(srv.onToPn);
    EXPECT_FALSE(srv.multiLine);
    ASSERT_EQ(2u, srv.servers.size());
    EXPECT_EQ(L"h1", srv.servers[0].host);
    EXPECT_EQ(7001, srv.servers[0].port);
    EXPECT_TRUE(srv.servers[0].add);
    EXPECT_FALSE(srv.servers[1].add);

    // Type -1 with a list file becomes 0, still without fields 2 to 7.
    const Configuration::Datalist& lst = c.datalists.at(L"lst");
    EXPECT_EQ(0, lst.type);
    EXPECT_TRUE(lst.compParmsDefaults.empty());
    EXPECT_FALSE(lst.multiLine);
    EXPECT_EQ(1u, lst.lists.size());

    // With neither servers nor lists, type -1 is kept as written.
    EXPECT_EQ(-1, c.datalists.at(L"none").type);
    EXPECT_EQ(5, c.datalists.at(L"big").type);
}

TEST(InitStrings, CultureNamesResolveWithoutRegardToCase) {
    Strings t;
    // Names resolve whatever their case: arabic is 2, GENERIC is 0 and custom1 is 41. The item
    // without '=' and the empty item add nothing. The final custom1=Alps gives culture 41 its
    // text, whatever the earlier Custom1 item produced.
    t.set(9, L"arabic=Arabian^no equals sign^^GENERIC=All^Custom1=Alpine=Swiss^custom1=Alps");
    const Configuration c = build(t);
    EXPECT_EQ((std::map<onomix::Culture, std::wstring>{{0, L"All"}, {2, L"Arabian"}, {41, L"Alps"}}), c.cultureTexts);
}

// ---------------------------------------------------------------------------
// The service the strings build, and the one in place.

TEST(InitStrings, EmptyStringsBuildAServiceWithNothingConfigured) {
    ScoringDirector d;
    // A new director has no service until it is initialised.
    EXPECT_EQ(nullptr, d.scoring());
    initialize(d, Strings());
    ASSERT_NE(nullptr, d.scoring());
    const Configuration& c = configurationOf(d);
    EXPECT_TRUE(c.transliterationModules.empty());
    EXPECT_TRUE(c.customTokens.empty());
    EXPECT_TRUE(c.dateRules.empty());
    EXPECT_TRUE(c.datalists.empty());
    EXPECT_TRUE(c.strategies.empty());
    EXPECT_TRUE(c.comparisonFiles.taqFiles.empty());
    EXPECT_TRUE(c.cultureTexts.empty());
    EXPECT_TRUE(c.customCultures.empty());
    // A negative factor is the service's built-in one.
    EXPECT_EQ(0.97, d.scoring()->implementation().defaultAltScoreFactor);
}

TEST(InitStrings, AFailedInitialisationKeepsTheServiceInPlace) {
    ScoringDirector d;
    Strings first;
    first.set(7, strategy(L"First"));
    initialize(d, first);
    // The pointer is kept so that each failure below can be checked to leave the very same service
    // object in place.
    const std::shared_ptr<Scoring> before = d.scoring();

    struct Case {
        Strings strings;
        const char* error;
    };
    Case cases[3];
    // A duplicate strategy name fails while the strings are parsed, before any service is built.
    cases[0].strings.set(7, strategy(L"Second") + L"^" + strategy(L"Second"));
    cases[0].error = "QLMW040E";
    // A string error and failures of the service's own construction: a
    // reference file, a strategy whose override no call could apply.
    cases[1].strings.set(8, L"/no/such/dir/taqs.txt???????");
    cases[1].error = "QLMW019E";
    // This record parses, but building the service rejects its given-name override key.
    cases[2].strings.set(7, L"Broken$0$0$3$1$-1$-1$-1$-1$$NO_SUCH_KEY=1$");
    cases[2].error = "QLMW031E: strategy Broken: NO_SUCH_KEY=1";
    for (const Case& c : cases) {
        try {
            initialize(d, c.strings);
            ADD_FAILURE() << "initialised";
        } catch (const PxException& e) {
            // Only the message prefix is compared, since the text after the code varies with the
            // failure.
            EXPECT_EQ(0, std::string(e.what()).rfind(c.error, 0)) << e.what();
        }
        EXPECT_EQ(before, d.scoring());
    }
    try {
        // The file-based overload fails with PX_CONFIG_LOAD and likewise leaves the service in
        // place.
        d.initialize(L"/no/such/onomix.cfg");
        ADD_FAILURE() << "initialised from a missing file";
    } catch (const PxException& e) {
        EXPECT_EQ(onomix::PX_CONFIG_LOAD, e.code());
    }
    EXPECT_EQ(before, d.scoring());
    // The configuration still holds the first initialisation's strategy, which confirms that no
    // partial state replaced it.
    EXPECT_EQ(1u, configurationOf(d).strategies.count(L"First"));
}
