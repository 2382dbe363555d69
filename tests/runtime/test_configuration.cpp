/*
 * Tests how Util::parseConfig fills a Configuration record from a file, along with the record's
 * defaults, enumeration values, map ordering and copies. The ConfigurationTest fixture writes each
 * text to a scratch file. It then either parses the file into a fresh record or returns the
 * PxException's message with that file's path replaced by "{path}", so expected messages stay the
 * same from run to run. The two dump overloads print every value of a record one per line, so
 * records are compared whole and a mismatch shows the first line that differs. Table tests pair
 * input texts with the exact code and message that must be raised. A seeded generator builds
 * random files to check that each parse ends either in a record within range or in a known code.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/ConfigParser.h"
#include "runtime/Configuration.h"
#include "runtime/pxexcept.h"
#include "runtime/ustring.h"
#include "support/scratch_files.h"

using namespace onomix;

namespace {

// Folder of the sample files. The trailing slash lets a bare file name such as "full.cfg" be
// appended directly.
const std::string kData = std::string(ONOMIX_TEST_DATA) + "/runtime/config/";

// Reads the file in binary mode so that carriage returns and the byte order mark arrive unchanged.
// A file that cannot be opened gives an empty string instead of throwing.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Goes through ustring's conversions so that wide names and paths can be written into the narrow
// dump text.
std::string narrow(const std::wstring& w) { return ustring(w); }

// Every value of a configuration as text, so that two records can be
// compared whole and a difference shows where it is.
std::string dump(const Configuration::ComparisonFiles& f) {
    // Collections are printed one after another with a fixed tag for each kind. An empty set of
    // comparison files therefore prints as "", which the tests use as the mark of a record with no
    // files.
    std::ostringstream o;
    for (const auto& x : f.taqFiles) o << "taq " << narrow(x) << "\n";
    for (const auto& x : f.onTermFiles) o << "onterm " << narrow(x) << "\n";
    for (const auto& x : f.snvFiles) o << "snv " << narrow(x) << "\n";
    for (const auto& x : f.gnvFiles) o << "gnv " << narrow(x) << "\n";
    for (const auto& x : f.onvFiles) o << "onv " << narrow(x) << "\n";
    // nativeVarFiles is a sequence of pairs printed in insertion order. pnRegFiles and onRegFiles
    // are maps keyed by culture, so they print in ascending culture order; in the full sample,
    // pnreg 1 comes before pnreg 2.
    for (const auto& x : f.nativeVarFiles) o << "native " << x.first << " " << narrow(x.second) << "\n";
    for (const auto& x : f.pnRegFiles) o << "pnreg " << x.first << " " << narrow(x.second) << "\n";
    for (const auto& x : f.onRegFiles) o << "onreg " << x.first << " " << narrow(x.second) << "\n";
    return o.str();
}

std::string dump(const Configuration& c) {
    std::ostringstream o;
    // Booleans print as 0 or 1. Doubles use the stream's default precision of six significant
    // digits, so two factors that differ only beyond that would dump alike.
    o << "maxThreads " << c.maxThreads << "\noverrideFPU " << c.overrideFPU << "\nalt " << c.defaultAltScoreFactor
      << "\ncompParms " << narrow(c.compParmsDefaults) << "\nsievra " << narrow(c.sievraRules) << "\n";
    for (const auto& x : c.transliterationModules) o << "module " << narrow(x) << "\n";
    for (const auto& x : c.customTokens) o << "token " << narrow(x.first) << " " << x.second << "\n";
    for (const auto& x : c.dateRules) o << "rule " << x.first << " " << x.second << "\n";
    for (const auto& x : c.cultureTexts) o << "culture " << x.first << " " << narrow(x.second) << "\n";
    for (const auto& x : c.customCultures) o << "customCulture " << narrow(x) << "\n";
    o << dump(c.comparisonFiles);
    // Strategies print in map key order with the name in brackets, so an empty name shows as "[]".
    // Each override line is indented by one blank so it sits under its strategy.
    for (const auto& s : c.strategies) {
        const Configuration::Strategy& v = s.second;
        o << "strategy [" << narrow(s.first) << "] " << v.minScore << " " << v.maxReplies << " " << v.searchOpt << " "
          << v.includeTAQs << " " << v.altScoreFactor << " " << v.snCulture << " " << v.gnCulture << " " << v.onCulture
          << "\n";
        for (const auto& x : v.overrides.snOverrides) o << " sn " << narrow(x.first) << "=" << narrow(x.second) << "\n";
        for (const auto& x : v.overrides.gnOverrides) o << " gn " << narrow(x.first) << "=" << narrow(x.second) << "\n";
        for (const auto& x : v.overrides.onOverrides) o << " on " << narrow(x.first) << "=" << narrow(x.second) << "\n";
    }
    for (const auto& d : c.datalists) {
        const Configuration::Datalist& v = d.second;
        // The four flags follow without separators, in the order compressedBitSig, includeTAQs,
        // onToPn, multiLine. A default datalist prints them as 1100.
        o << "datalist [" << narrow(d.first) << "] " << v.type << " " << narrow(v.compParmsDefaults) << " "
          << v.compressedBitSig << v.includeTAQs << v.onToPn << v.multiLine << "\n";
        for (const auto& x : v.servers) o << " server " << narrow(x.host) << " " << x.port << " " << x.add << "\n";
        for (const auto& x : v.lists) o << " list " << narrow(x.file) << " " << x.add << "\n";
        o << dump(v.comparisonFiles);
    }
    return o.str();
}

class ConfigurationTest : public ::testing::Test {
protected:
    // Hands the bytes to the scratch files member and returns the path it reports, which callers
    // pass to the parser or read back.
    std::string write(const std::string& bytes) { return files_.write(bytes); }

    // Parses into a default record, so every value the text does not set keeps its default. A
    // refusal escapes as PxException and fails the calling test.
    Configuration parse(const std::string& text) {
        Configuration c;
        // The path string returned by write lives until the end of this full expression, so the
        // pointer from c_str stays valid for the whole parse.
        Util::parseConfig(c, write(text).c_str());
        return c;
    }

    // The text of the PxException that parsing raises, "" when it succeeds.
    // The error's text with the file's path written "{path}".
    std::string parseError(const std::string& text, int* code = nullptr) {
        Configuration c;
        // Kept in a named string so that the same path can be searched for in the message after
        // the throw.
        const std::string path = write(text);
        try {
            Util::parseConfig(c, path.c_str());
        } catch (const PxException& e) {
            // The code is written only on a throw. Callers start it at -1, so a parse that
            // succeeds shows up as a code mismatch.
            if (code) *code = e.code();
            std::string what = e.what();
            const size_t at = what.find(path);
            // Only the first occurrence is replaced. Messages without the path, such as value
            // refusals that quote only the key line, come back unchanged.
            if (at != std::string::npos) what.replace(at, path.size(), "{path}");
            return what;
        }
        // An empty result never equals an expected message, so a row whose text is accepted fails
        // its comparison.
        return "";
    }

    // Prefix and suffix for the names of the scratch files this fixture writes.
    scratch::Files files_{"onomix_config_", ".cfg"};
};

}  // namespace

// Pins the default of every field, since EmptyFileGivesTheDefaults and many parse results are
// compared against a default record. searchOpt starts at 3, while the scores, replies, cultures
// and datalist type start at -1.
TEST(ConfigurationModel, Defaults) {
    Configuration c;
    EXPECT_EQ(c.maxThreads, 0);
    EXPECT_TRUE(c.overrideFPU);
    EXPECT_EQ(c.defaultAltScoreFactor, -1.0);
    EXPECT_TRUE(c.compParmsDefaults.empty());
    EXPECT_TRUE(c.sievraRules.empty());
    EXPECT_TRUE(c.transliterationModules.empty());
    EXPECT_TRUE(c.customTokens.empty());
    EXPECT_TRUE(c.dateRules.empty());
    EXPECT_TRUE(c.datalists.empty());
    EXPECT_TRUE(c.strategies.empty());
    EXPECT_TRUE(c.cultureTexts.empty());
    EXPECT_TRUE(c.customCultures.empty());
    // The dump of empty comparison files must be "", which DatalistShapes also expects of a
    // datalist without files.
    EXPECT_EQ(dump(c.comparisonFiles), "");

    Configuration::Strategy s;
    EXPECT_EQ(s.minScore, -1);
    EXPECT_EQ(s.maxReplies, -1);
    EXPECT_EQ(s.searchOpt, 3);
    EXPECT_TRUE(s.includeTAQs);
    EXPECT_EQ(s.altScoreFactor, -1.0);
    EXPECT_EQ(s.snCulture, -1);
    EXPECT_EQ(s.gnCulture, -1);
    EXPECT_EQ(s.onCulture, -1);
    EXPECT_TRUE(s.overrides.snOverrides.empty() && s.overrides.gnOverrides.empty() && s.overrides.onOverrides.empty());

    Configuration::Datalist d;
    EXPECT_EQ(d.type, -1);
    EXPECT_TRUE(d.compressedBitSig);
    EXPECT_TRUE(d.includeTAQs);
    EXPECT_FALSE(d.onToPn);
    EXPECT_FALSE(d.multiLine);
    EXPECT_TRUE(d.servers.empty() && d.lists.empty());

    Configuration::Datalist::Server server;
    EXPECT_EQ(server.port, 0);
    EXPECT_FALSE(server.add);
    Configuration::Datalist::List list;
    EXPECT_FALSE(list.add);
}

TEST(ConfigurationModel, EnumerationValues) {
    EXPECT_EQ(Configuration::GIVENNAME, 0);
    EXPECT_EQ(Configuration::CONJUNCTION, 7);
    EXPECT_EQ(Configuration::EEE, 0);
    EXPECT_EQ(Configuration::ESS, 1);
    EXPECT_EQ(Configuration::OB1, 24);
    EXPECT_EQ(Configuration::EEC, 29);
    EXPECT_EQ(Configuration::IEE, 45);
    EXPECT_EQ(Configuration::RULE_COUNT, 46);
    // The file's rule table names every rule but EEE, in order.
    ASSERT_EQ(Util::TAG_COUNT, 45);
    // Entry i must hold rule i + 1, so index 0 is ESS and EEE has no entry. That is why EEE=50 is
    // refused with the same code 18 as an unknown name such as XYZ. The name is streamed to label
    // a failing index.
    for (int i = 0; i < Util::TAG_COUNT; ++i) EXPECT_EQ(Util::tags[i].rule, i + 1) << Util::tags[i].name;
    EXPECT_STREQ(Util::tags[0].name, "ESS");
    EXPECT_STREQ(Util::tags[23].name, "OB1");
    EXPECT_STREQ(Util::tags[44].name, "IEE");
}

// Strategy names are ordered by wchar_t value, with no case folding or locale. 'B' is 66, 'a' is
// 97 and U+00E9 is 233, which gives the order B, a, é.
TEST(ConfigurationModel, MapsIterateInCodeUnitOrderAndCopiesAreIndependent) {
    Configuration c;
    // operator[] creates each strategy with its defaults before minScore is set.
    c.strategies[L"a"].minScore = 1;
    c.strategies[L"B"].minScore = 2;
    c.strategies[L"\u00e9"].minScore = 3;
    std::vector<std::wstring> order;
    for (const auto& s : c.strategies) order.push_back(s.first);
    EXPECT_EQ(order, (std::vector<std::wstring>{L"B", L"a", L"\u00e9"}));

    c.datalists[L"x"].lists.push_back(Configuration::Datalist::List());
    c.comparisonFiles.pnRegFiles[1] = L"r";
    // The copy must be deep. Changing the nested overrides, a datalist's lists or a comparison
    // file in the copy must leave the original untouched, as the three checks below confirm.
    Configuration copy(c);
    copy.strategies[L"a"].overrides.snOverrides[L"K"] = L"V";
    copy.datalists[L"x"].lists.clear();
    copy.comparisonFiles.pnRegFiles[1] = L"changed";
    EXPECT_TRUE(c.strategies[L"a"].overrides.snOverrides.empty());
    EXPECT_EQ(c.datalists[L"x"].lists.size(), 1u);
    EXPECT_EQ(c.comparisonFiles.pnRegFiles[1], L"r");
}

TEST_F(ConfigurationTest, AFileThatCannotBeReadIsCodeOneNamingItsPathAndWhy) {
    const std::string readable = write("[General]\nMaxThreads=2\n");
    const std::string locked = write("[General]\nMaxThreads=2\n");
    ::chmod(locked.c_str(), 0);
    // Five paths that cannot be read, each paired with the reason the message must give. Since
    // readable is a file, appending "/onomix.cfg" puts a file where a folder is needed.
    struct Case {
        std::string path;
        const char* why;
        bool skip;  // permissions do not hold for the superuser
    } cases[] = {
        {testing::TempDir() + "onomix_no_such_config.cfg", "no such file", false},
        {testing::TempDir(), "a folder, not a file", false},
        {readable + "/onomix.cfg", "a folder on its path is not a folder", false},
        {locked, "no permission to read it", ::geteuid() == 0},
        {std::string(5000, 'x') + ".cfg", "the path is too long", false},
    };
    for (const Case& c : cases) {
        if (c.skip) continue;
        Configuration cfg;
        try {
            Util::parseConfig(cfg, c.path.c_str());
            // Reached only if the parse returned, which no case here allows.
            ADD_FAILURE() << c.path;
        } catch (const PxException& e) {
            EXPECT_EQ(e.code(), PX_CONFIG_LOAD);
            // The path as an error quotes a text: its first 200 bytes.
            const std::string path = c.path.size() > 200 ? c.path.substr(0, 200) + "...(cut)" : c.path;
            EXPECT_EQ(std::string(e.what()), "QLMW001E: " + path + ": cannot be read: " + c.why);
        }
    }
}

TEST_F(ConfigurationTest, EmptyFileGivesTheDefaults) {
    // The default record is dumped once, and each text below must parse to exactly this dump.
    const std::string defaults = dump(Configuration());
    // Empty text, only the byte order mark, only blank CRLF lines, a comment, and an unknown
    // section with a key: none of them sets a value or raises an error.
    for (const char* text : {"", "\xEF\xBB\xBF", "\r\n\r\n", "# nothing\n", "[Unknown Section]\nKey=1\n"})
        EXPECT_EQ(dump(parse(text)), defaults) << text;
}

TEST_F(ConfigurationTest, FullFile) {
    Configuration c;
    // The sample file in the data folder, parsed directly rather than through the fixture.
    Util::parseConfig(c, (kData + "full.cfg").c_str());

    EXPECT_EQ(c.maxThreads, 4);
    EXPECT_FALSE(c.overrideFPU);
    EXPECT_DOUBLE_EQ(c.defaultAltScoreFactor, 0.9);
    EXPECT_EQ(c.compParmsDefaults, L"/opt/onomix/parms.cfg");
    // The second module is expected with a leading blank, so module values are stored without
    // trimming. The same holds for the second custom culture below.
    EXPECT_EQ(c.transliterationModules,
              (std::vector<std::wstring>{L"/opt/onomix/xlit/arabic.rules", L" /opt/onomix/xlit/cyrillic.rules",
                                         L"/opt/onomix/xlit/greek.rules"}));
    std::map<std::wstring, Configuration::TermType> tokens = {{L"MR", Configuration::TITLE},
                                                              {L"VAN", Configuration::PREFIX},
                                                              {L"JR", Configuration::QUALIFIER},
                                                              {L"AND", Configuration::CONJUNCTION}};
    EXPECT_EQ(c.customTokens, tokens);
    // Culture names land under culture numbers 0, 1 and 43, and the accented text arrives intact
    // in the wide string.
    std::map<Culture, std::wstring> texts = {{0, L"Other"}, {1, L"English"}, {43, L"Nord\u00e9"}};
    EXPECT_EQ(c.cultureTexts, texts);
    EXPECT_EQ(c.sievraRules, L"/opt/onomix/sievra.rules");
    EXPECT_EQ(c.customCultures, (std::vector<std::wstring>{L"/opt/onomix/cc1.cfg", L" /opt/onomix/cc2.cfg"}));

    // Top-level comparison files in dump order: the list kinds first, then the native, pnreg and
    // onreg entries with their culture numbers.
    EXPECT_EQ(dump(c.comparisonFiles),
              "taq /opt/taq1.dat\ntaq /opt/taq2.dat\nonterm /opt/terms.dat\nsnv /opt/snv.dat\ngnv /opt/gnv.dat\n"
              "onv /opt/onv.dat\nnative 1 /opt/native.dat\npnreg 1 /opt/pnreg_an.rules\n"
              "pnreg 2 /opt/pnreg_ar.rules\nonreg 0 /opt/onreg.rules\n");

    std::map<Configuration::RuleType, int> rules = {
        {Configuration::ESS, 40}, {Configuration::EET, 60}, {Configuration::IEE, 100}};
    EXPECT_EQ(c.dateRules, rules);

    ASSERT_EQ(c.strategies.size(), 2u);
    const Configuration::Strategy& fast = c.strategies.at(L"Fast");
    EXPECT_EQ(fast.minScore, 70);
    EXPECT_EQ(fast.maxReplies, 25);
    EXPECT_EQ(fast.searchOpt, 1);
    EXPECT_FALSE(fast.includeTAQs);
    EXPECT_DOUBLE_EQ(fast.altScoreFactor, 0.5);
    EXPECT_EQ(fast.snCulture, 2);
    EXPECT_EQ(fast.gnCulture, 41);
    EXPECT_EQ(fast.onCulture, -1);
    // Override keys and values keep their surrounding blanks, as "FIELD_THRESH " and " 0.7" show.
    // Numeric values, by contrast, are trimmed, as with MaxThreads in GeneralSettings.
    std::map<std::wstring, std::wstring> sn = {{L"NAME_THRESH", L"0.8"}, {L"FIELD_THRESH ", L" 0.7"}};
    std::map<std::wstring, std::wstring> gn = {{L"INIT_ADJ", L"0.2"}};
    EXPECT_EQ(fast.overrides.snOverrides, sn);
    EXPECT_EQ(fast.overrides.gnOverrides, gn);
    EXPECT_TRUE(fast.overrides.onOverrides.empty());

    const Configuration::Strategy& dflt = c.strategies.at(L"Default");
    EXPECT_EQ(dflt.minScore, -1);
    EXPECT_EQ(dflt.maxReplies, -1);
    EXPECT_EQ(dflt.searchOpt, 3);
    EXPECT_TRUE(dflt.includeTAQs);
    EXPECT_DOUBLE_EQ(dflt.altScoreFactor, 0.9);  // the general default
    EXPECT_EQ(dflt.snCulture, -1);
    EXPECT_EQ(dflt.gnCulture, -1);
    // The file sets onCulture to 0, while the other two cultures stay at -1.
    EXPECT_EQ(dflt.onCulture, 0);

    // Three datalists, one of each type: 0, 1 and 2.
    ASSERT_EQ(c.datalists.size(), 3u);
    const Configuration::Datalist& local = c.datalists.at(L"Local");
    EXPECT_EQ(local.type, 0);
    EXPECT_EQ(local.compParmsDefaults, L"local_parms.cfg");
    EXPECT_FALSE(local.compressedBitSig);
    EXPECT_TRUE(local.includeTAQs);
    EXPECT_TRUE(local.onToPn);
    EXPECT_FALSE(local.multiLine);
    ASSERT_EQ(local.lists.size(), 2u);
    EXPECT_EQ(local.lists[0].file, L"names.csv");
    EXPECT_FALSE(local.lists[0].add);
    EXPECT_EQ(local.lists[1].file, L"more.csv");
    EXPECT_TRUE(local.lists[1].add);
    EXPECT_TRUE(local.servers.empty());
    // A datalist holds its own comparison files, separate from the record's top-level ones.
    EXPECT_EQ(dump(local.comparisonFiles), "taq local_taq.dat\npnreg 43 local.rules\n");

    const Configuration::Datalist& remote = c.datalists.at(L"Remote");
    EXPECT_EQ(remote.type, 1);
    ASSERT_EQ(remote.servers.size(), 2u);
    EXPECT_EQ(remote.servers[0].host, L"host");
    EXPECT_EQ(remote.servers[0].port, 8080);
    EXPECT_TRUE(remote.servers[0].add);
    EXPECT_EQ(remote.servers[1].host, L"backup");
    EXPECT_EQ(remote.servers[1].port, 9090);
    EXPECT_FALSE(remote.servers[1].add);

    const Configuration::Datalist& archive = c.datalists.at(L"Archive");
    EXPECT_EQ(archive.type, 2);
    ASSERT_EQ(archive.servers.size(), 1u);
    EXPECT_EQ(archive.servers[0].host, L"archive.example");
    EXPECT_EQ(archive.servers[0].port, 7000);
    EXPECT_FALSE(archive.servers[0].add);   // five pieces
    EXPECT_TRUE(archive.compressedBitSig);  // not read for servers
}

TEST_F(ConfigurationTest, ByteOrderMarkAndCarriageReturnsReadTheSame) {
    // The whole sample, including any lines before the first header.
    std::string plain = readFile(kData + "full.cfg");
    // Start at the first header, so that the mark stands right before it.
    plain.erase(0, plain.find('['));
    // If no '[' were found, erase would clear the string, and this assertion would stop the test
    // before a meaningless comparison.
    ASSERT_EQ(plain.compare(0, 9, "[General]"), 0);
    std::string crlf = "\xEF\xBB\xBF";
    // Puts the byte order mark first and a carriage return before every line feed.
    for (char ch : plain) {
        if (ch == '\n') crlf += '\r';
        crlf += ch;
    }
    Configuration a;
    Util::parseConfig(a, (kData + "full.cfg").c_str());
    // Compared with the parse of the unchanged file rather than with fixed values, so every field
    // must come out the same, whether FullFile checks it or not.
    EXPECT_EQ(dump(parse(crlf)), dump(a));
}

TEST_F(ConfigurationTest, GeneralSettings) {
    // Section and key names match regardless of case, and a numeric value is read with its
    // surrounding blanks removed.
    Configuration c = parse("[general]\nmaxthreads= 8 \n");
    EXPECT_EQ(c.maxThreads, 8);
    EXPECT_TRUE(c.overrideFPU);
    EXPECT_EQ(c.defaultAltScoreFactor, -1.0);
    // A blank before '=' hides the key.
    EXPECT_EQ(parse("[General]\nMaxThreads =5\n").maxThreads, 0);
    // A leading plus sign is accepted, unlike the minus in Refusals, where MaxThreads=-02 is
    // refused.
    EXPECT_EQ(parse("[General]\nMaxThreads=+0\n").maxThreads, 0);
}

TEST_F(ConfigurationTest, StrategyKeys) {
    struct {
        const char* lines;
        int searchOpt;
    } opts[] = {{"", 3},
                {"SearchOpt=-1\n", 3},
                {"SearchOpt=0\n", 0},
                {"SearchOpt=1\n", 1},
                {"SearchOpt=2\n", 2},
                {"SearchOpt=3\n", 3},
                {"SearchOpt=+2\n", 2}};
    // Each row adds its lines to a strategy section. Both -1 and no line give 3, and "+2" reads as
    // 2. The row text labels a failure.
    for (const auto& row : opts)
        EXPECT_EQ(parse(std::string("[Strategy:S]\n") + row.lines).strategies.at(L"S").searchOpt, row.searchOpt)
            << row.lines;

    // Culture numbers 0, 60 and 20 are accepted here, while Refusals shows SNCulture=21,
    // GNCulture=61 and ONCulture=-2 refused.
    Configuration c = parse("[Strategy:S]\nSNCulture=0\nGNCulture=60\nONCulture=20\n");
    EXPECT_EQ(c.strategies.at(L"S").snCulture, 0);
    EXPECT_EQ(c.strategies.at(L"S").gnCulture, 60);
    EXPECT_EQ(c.strategies.at(L"S").onCulture, 20);
    // Without a DefaultAltScoreFactor in General, a strategy's factor stays at -1.
    EXPECT_DOUBLE_EQ(c.strategies.at(L"S").altScoreFactor, -1.0);
}

TEST_F(ConfigurationTest, StrategySectionsAndCompanions) {
    // Section words and the names in companion sections match regardless of case, so SNParms:FAST
    // and ONParms:fast both attach to strategy Fast.
    Configuration c = parse("[strategy:Fast]\nMinScore=80\n[SNParms:FAST]\nK=v\n[ONParms:fast]\nO=1\n");
    ASSERT_EQ(c.strategies.count(L"Fast"), 1u);
    EXPECT_EQ(c.strategies.at(L"Fast").overrides.snOverrides.at(L"K"), L"v");
    EXPECT_EQ(c.strategies.at(L"Fast").overrides.onOverrides.at(L"O"), L"1");

    // Same name in another case: two strategies, both read from the first section.
    c = parse("[Strategy:Fast]\nMinScore=80\n[Strategy:FAST]\nMinScore=10\n[GNParms:Fast]\nG=1\n");
    ASSERT_EQ(c.strategies.size(), 2u);
    // The two names differ only in case, so they are kept as two entries, yet both read keys from
    // the first section. GNParms:Fast reaches FAST as well.
    EXPECT_EQ(c.strategies.at(L"Fast").minScore, 80);
    EXPECT_EQ(c.strategies.at(L"FAST").minScore, 80);
    EXPECT_EQ(c.strategies.at(L"FAST").overrides.gnOverrides.at(L"G"), L"1");

    // "[Strategy:]" defines the empty name. "[Strategy]" without a colon and the misspelt
    // "[Strateg:X]" define nothing and raise no error.
    c = parse("[Strategy:]\nMaxReplies=5\n[Strategy]\n[Strateg:X]\n");
    ASSERT_EQ(c.strategies.size(), 1u);
    EXPECT_EQ(c.strategies.at(L"").maxReplies, 5);

    // A strategy without its own AltScoreFactor takes the general default, and one with its own
    // keeps it.
    c = parse("[General]\nDefaultAltScoreFactor=0.75\n[Strategy:A]\n[Strategy:B]\nAltScoreFactor=0.25\n");
    EXPECT_DOUBLE_EQ(c.strategies.at(L"A").altScoreFactor, 0.75);
    EXPECT_DOUBLE_EQ(c.strategies.at(L"B").altScoreFactor, 0.25);

    // Companion sections without a strategy are ignored.
    c = parse("[SNParms:Ghost]\nK=v\n");
    EXPECT_TRUE(c.strategies.empty());
}

TEST_F(ConfigurationTest, CustomTokensCultureNamesAndDateRules) {
    // Token names are stored in upper case, and the type is read from the text before the comma,
    // so "Title,anything" is a title.
    Configuration c = parse("[Custom Tokens]\nmr=Title,anything\nde la=Prefix\n"
                            "[Culture Names]\nGeneric=Other\nCustom3=North\nambiguous=Again\n"
                            "[DateCompare]\ness=40\nOB1= 7\nMEE=1\n");
    std::map<std::wstring, Configuration::TermType> tokens = {{L"MR", Configuration::TITLE},
                                                              {L"DE LA", Configuration::PREFIX}};
    EXPECT_EQ(c.customTokens, tokens);
    // Generic and ambiguous both land on culture 0, and the later line wins. Custom3 lands on 43.
    std::map<Culture, std::wstring> texts = {{0, L"Again"}, {43, L"North"}};
    EXPECT_EQ(c.cultureTexts, texts);
    // Rule names match regardless of case and values are trimmed, so "ess=40" and "OB1= 7" are
    // both read.
    std::map<Configuration::RuleType, int> rules = {
        {Configuration::ESS, 40}, {Configuration::OB1, 7}, {Configuration::MEE, 1}};
    EXPECT_EQ(c.dateRules, rules);
    // Only the leading number is taken, so "40 points" gives 40. Refusals shows that "points"
    // alone is refused.
    EXPECT_EQ(parse("[DateCompare]\nESS=40 points\n").dateRules.at(Configuration::ESS), 40);
}

TEST_F(ConfigurationTest, DatalistShapes) {
    // A datalist with no lines and no servers is type 0, with every other value at its default.
    Configuration c = parse("[Datalist:Empty]\n");
    const Configuration::Datalist& e = c.datalists.at(L"Empty");
    EXPECT_EQ(e.type, 0);
    EXPECT_TRUE(e.lists.empty() && e.servers.empty());
    EXPECT_EQ(dump(e.comparisonFiles), "");
    EXPECT_TRUE(e.compressedBitSig && e.includeTAQs && !e.onToPn && !e.multiLine);

    // A Server line alone makes the datalist type 1. Trailing text after the port digits is
    // dropped, so "80x" gives 80.
    c = parse("[Datalist:R]\nServer=host|80x|x\n");
    EXPECT_EQ(c.datalists.at(L"R").type, 1);
    EXPECT_EQ(c.datalists.at(L"R").servers.at(0).port, 80);

    // An empty or signed port gives 0. The last field decides add: "add" sets it and "nope" leaves
    // it false. 65535 is accepted here, while Refusals shows 70000 refused.
    c = parse("[Datalist:R]\nServer=h||x|add\nServer= h2 |-5|x|nope\nServer=h3|65535||\n");
    const auto& s = c.datalists.at(L"R").servers;
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(s[0].port, 0);
    EXPECT_TRUE(s[0].add);
    // Blanks around the host are trimmed.
    EXPECT_EQ(s[1].host, L"h2");
    EXPECT_EQ(s[1].port, 0);  // a sign is no digit
    EXPECT_FALSE(s[1].add);
    EXPECT_EQ(s[2].port, 65535);

    // A List line is a file with an optional flag after '|'. The flag is trimmed and matched
    // regardless of case, so " Add" sets add, and the file " b.csv " is trimmed.
    c = parse("[Datalist:L]\nList=names.csv\nList=a.csv| Add\nList= b.csv |x\n");
    const auto& l = c.datalists.at(L"L").lists;
    ASSERT_EQ(l.size(), 3u);
    EXPECT_FALSE(l[0].add);
    EXPECT_TRUE(l[1].add);
    EXPECT_EQ(l[2].file, L"b.csv");
    EXPECT_FALSE(l[2].add);

    // A server datalist does not read the embedded keys.
    c = parse("[Datalist:R]\nType=1\nServer=h|1|x\nOnToPn=maybe\nNativeVar=bad\nCompParmsDefaults=p\n");
    EXPECT_FALSE(c.datalists.at(L"R").onToPn);
    EXPECT_TRUE(c.datalists.at(L"R").compParmsDefaults.empty());

    // Datalist names keep their case, so b and B are two datalists, and the empty name is a
    // datalist too.
    c = parse("[Datalist:]\n[Datalist:b]\n[Datalist:B]\n");
    EXPECT_EQ(c.datalists.size(), 3u);
    EXPECT_EQ(c.datalists.count(L""), 1u);
}

TEST_F(ConfigurationTest, ComparisonFileKeys) {
    // Culture words after the comma are trimmed and matched regardless of case. A later file for
    // the same culture replaces the earlier one, so Anglo's rules.txt gives way to later.txt.
    Configuration c = parse("[Comparison Files]\nNativeVar=file.txt, chinese \nPNREG=rules.txt,Anglo\n"
                            "PNREG=generic.txt,Generic\nONREG=x.txt,Invalid\nPNREG=later.txt,anglo\nTAQ = a.txt\n"
                            "TAQ=\n");
    ASSERT_EQ(c.comparisonFiles.nativeVarFiles.size(), 1u);
    EXPECT_EQ(c.comparisonFiles.nativeVarFiles[0].first, CHINESESCRIPT);
    EXPECT_EQ(c.comparisonFiles.nativeVarFiles[0].second, L"file.txt");
    std::map<Culture, std::wstring> pn = {{0, L"generic.txt"}, {1, L"later.txt"}};
    EXPECT_EQ(c.comparisonFiles.pnRegFiles, pn);
    // "Invalid" keeps its culture 21 for regularisation files.
    std::map<Culture, std::wstring> on = {{21, L"x.txt"}};
    EXPECT_EQ(c.comparisonFiles.onRegFiles, on);
    // "TAQ = a.txt" is not read because of the blank before '=', while "TAQ=" adds one empty path.
    EXPECT_EQ(c.comparisonFiles.taqFiles, std::vector<std::wstring>{L""});
}

// Each row gives a text, the code its PxException must carry, and the exact message. Line-level
// errors (codes 1 and 40) name the file and line, while value errors quote the key line. Numbers
// that overflow are refused rather than wrapped: 4294967297 is 2^32 + 1, which would wrap to a
// valid 1, and 4294967336 would wrap to 40. A parsed number is quoted in its read form, so "-02"
// appears as -2 and "+04" as 4.
TEST_F(ConfigurationTest, Refusals) {
    struct {
        std::string text;
        int code;
        std::string what;
    } rows[] = {
        {"[General]\nMaxThreads=-02\n", 31, "QLMW031E: MaxThreads=-2"},
        {"[General]\nMaxThreads=\n", 31, "QLMW031E: MaxThreads="},
        {"[General]\nMaxThreads=4294967297\n", 31, "QLMW031E: MaxThreads=4294967297"},
        {"[General]\nMaxThreads=2147483648\n", 31, "QLMW031E: MaxThreads=2147483648"},
        {"[General]\nMaxThreads=four\n", 31, "QLMW031E: MaxThreads=four"},
        {"[General]\nOverrideFPU= yes\n", 31, "QLMW031E: OverrideFPU= yes"},
        {"[General]\nDefaultAltScoreFactor=1e-3\n", 31, "QLMW031E: DefaultAltScoreFactor=1e-3"},
        {"[Custom Tokens]\nx=Nickname\n", 8, "QLMW008E: x=Nickname"},
        {"[Custom Tokens]\nx\n", 1, "QLMW001E: {path}: line 2: neither a section header, a key line nor a comment: x"},
        {"[Custom Tokens]\nx= Title\n", 8, "QLMW008E: x= Title"},
        {"[Custom Tokens]\nx=\n", 8, "QLMW008E: x="},
        {"[Culture Names]\nInvalid=x\n", 31, "QLMW031E: invalid culture"},
        {"[Culture Names]\nMartian=x\n", 31, "QLMW031E: Martian=x"},
        {"[Culture Names]\nAnglo =x\n", 31, "QLMW031E: Anglo =x"},
        {"[Culture Names]\nCustom21=x\n", 31, "QLMW031E: Custom21=x"},
        {"[DateCompare]\nEEE=50\n", 18, "QLMW018E: EEE=50"},
        {"[DateCompare]\nXYZ=50\n", 18, "QLMW018E: XYZ=50"},
        {"[DateCompare]\nESS =50\n", 18, "QLMW018E: ESS =50"},
        {"[DateCompare]\nESS=0\n", 31, "QLMW031E: ESS=0"},
        {"[DateCompare]\nESS=101\n", 31, "QLMW031E: ESS=101"},
        {"[DateCompare]\nESS=-40\n", 31, "QLMW031E: ESS=-40"},
        {"[DateCompare]\nESS=points\n", 31, "QLMW031E: ESS=points"},
        {"[DateCompare]\nESS=4294967336\n", 31, "QLMW031E: ESS=4294967336"},
        {"[Strategy:S]\nSearchOpt=4\n", 31, "QLMW031E: SearchOpt=4"},
        {"[Strategy:S]\nSearchOpt=-2\n", 31, "QLMW031E: SearchOpt=-2"},
        {"[Strategy:S]\nSearchOpt=+04\n", 31, "QLMW031E: SearchOpt=4"},
        {"[Strategy:S]\nSearchOpt=4294967297\n", 31, "QLMW031E: SearchOpt=4294967297"},
        {"[Strategy:S]\nMinScore=x\n", 31, "QLMW031E: MinScore=x"},
        {"[Strategy:S]\nMaxReplies=1.5\n", 31, "QLMW031E: MaxReplies=1.5"},
        {"[Strategy:S]\nIncludeTAQs=maybe\n", 31, "QLMW031E: IncludeTAQs=maybe"},
        {"[Strategy:S]\nAltScoreFactor=0,5\n", 31, "QLMW031E: AltScoreFactor=0,5"},
        {"[Strategy:S]\nSNCulture=21\n", 31, "QLMW031E: strategy S: SNCulture=21"},
        {"[Strategy:S]\nGNCulture=61\n", 31, "QLMW031E: strategy S: GNCulture=61"},
        {"[Strategy:S]\nONCulture=-2\n", 31, "QLMW031E: strategy S: ONCulture=-2"},
        {"[Strategy:S]\nSNCulture=4294967297\n", 31, "QLMW031E: SNCulture=4294967297"},
        {"[Strategy:Fast]\n[Strategy:Fast]\n", 40,
         "QLMW040E: {path}: line 2: strategy Fast is defined already at line 1"},
        {"[Strategy:Fast]\n[strategy:Fast]\n", 40,
         "QLMW040E: {path}: line 2: strategy Fast is defined already at line 1"},
        {"[Datalist:D]\nType=1\n", 22, "QLMW022E: Missing Server Tag"},
        {"[Datalist:D]\nType=2\nServer\n", 1,
         "QLMW001E: {path}: line 3: neither a section header, a key line nor a comment: Server"},
        {"[Datalist:D]\nType=2\nServer=\n", 22, "QLMW022E: D:"},
        {"[Datalist:D]\nType=3\n", 39, "QLMW039E: Invalid datalist type"},
        {"[Datalist:D]\nType=-1\n", 39, "QLMW039E: Invalid datalist type"},
        {"[Datalist:D]\nType=x\n", 31, "QLMW031E: Type=x"},
        {"[Datalist:D]\nType=\n", 31, "QLMW031E: Type="},
        {"[Datalist:D]\nType=0\nServer=h|1|x\n", 39, "QLMW039E: Invalid datalist type"},
        {"[Datalist:D]\nType=1\nServer=h|1|x\nList=a.csv\n", 39, "QLMW039E: Invalid datalist type"},
        {"[Datalist:D]\nServer=h|1|x\nList=a.csv\n", 39, "QLMW039E: D"},
        {"[Datalist:D]\nServer=host|8080\n", 22, "QLMW022E: D:host|8080"},
        {"[Datalist:D]\nList=names.csv|add|more\n", 22, "QLMW022E: D:names.csv|add|more"},
        {"[Datalist:D]\nServer=h|70000|x\n", 31, "QLMW031E: Server=h|70000|x"},
        {"[Datalist:D]\nServer=h|4294967377|x\n", 31, "QLMW031E: Server=h|4294967377|x"},
        {"[Datalist:D]\nCompressedBitSig=2\n", 31, "QLMW031E: CompressedBitSig=2"},
        {"[Datalist:D]\nNativeVar=x\n", 31, "QLMW031E: NativeVar=x"},
        {"[Datalist:D]\n[DATALIST:D]\n", 40, "QLMW040E: {path}: line 2: datalist D is defined already at line 1"},
        {"[Comparison Files]\nNativeVar=file.txt\n", 31, "QLMW031E: NativeVar=file.txt"},
        {"[Comparison Files]\nNativeVar=file.txt,Japanese\n", 31, "QLMW031E: NativeVar=file.txt,Japanese"},
        {"[Comparison Files]\nNativeVar=a, Chinese,b\n", 31, "QLMW031E: NativeVar=a, Chinese,b"},
        {"[Comparison Files]\nPNREG=rules.txt\n", 31, "QLMW031E: PNREG=rules.txt"},
        {"[Comparison Files]\nONREG=r.txt,Martian\n", 31, "QLMW031E: ONREG=r.txt,Martian"},
        {"[Comparison Files]\nONREG=r.txt,Anglo,x\n", 31, "QLMW031E: ONREG=r.txt,Anglo,x"},
    };
    // Every row must throw with both its code and its message. A row that parses leaves the code
    // at -1 and the message "", so both checks fail.
    for (const auto& row : rows) {
        int code = -1;
        EXPECT_EQ(parseError(row.text, &code), row.what) << row.text;
        EXPECT_EQ(code, row.code) << row.text;
    }
}

// Sections are checked in a fixed order by kind, not in file order: General before Custom Tokens,
// Custom Tokens before Culture Names, Comparison Files before DateCompare, and strategies before
// datalists.
TEST_F(ConfigurationTest, FirstProblemInParseOrderWins) {
    struct {
        const char* text;
        const char* what;
    } rows[] = {
        // General before custom tokens, whatever the file order.
        {"[Custom Tokens]\nx=Bad\n[General]\nMaxThreads=-1\n", "QLMW031E: MaxThreads=-1"},
        {"[Custom Tokens]\nx=Bad\n[Culture Names]\nMars=x\n", "QLMW008E: x=Bad"},
        {"[DateCompare]\nXXX=1\n[Comparison Files]\nPNREG=x\n", "QLMW031E: PNREG=x"},
        // Strategies before datalists.
        {"[Datalist:D]\nType=3\n[Strategy:S]\nSearchOpt=9\n", "QLMW031E: SearchOpt=9"},
        // A strategy's keys before its duplicate check.
        {"[Strategy:S]\n[Strategy:S]\nMinScore=x\n",
         "QLMW040E: {path}: line 2: strategy S is defined already at line 1"},
        {"[Strategy:S]\nMinScore=x\n[Strategy:S]\n", "QLMW031E: MinScore=x"},
    };
    // In the last two rows, the first section's keys are read before the second header is checked.
    // A bad key in the second section is never reached, while a bad key in the first section wins
    // over the duplicate.
    for (const auto& row : rows) EXPECT_EQ(parseError(row.text), row.what) << row.text;
}

// A name defined twice is refused with the place of both sections and the
// name as the second writes it, whether the two are written alike or only
// read alike; a non-character, which would be read as '?', is refused where
// it stands.
TEST_F(ConfigurationTest, NamesDefinedTwiceAreRefusedWithTheirPlace) {
    const std::string fffe = "\xEF\xBF\xBE", ffff = "\xEF\xBF\xBF";
    // U+F0000 and U+F0001: characters the library's texts read as '?'.
    const std::string f0000 = "\xF3\xB0\x80\x80", f0001 = "\xF3\xB0\x80\x81";
    struct {
        std::string text;
        int code;
        std::string what;
    } rows[] = {
        {"[Strategy:Fast]\nMinScore=80\n[General]\nMaxThreads=2\n[Strategy:Fast]\nMinScore=70\n", 40,
         "QLMW040E: {path}: line 5: strategy Fast is defined already at line 1"},
        {"[Strategy:A]\n[Strategy:Slow]\n# x\n[STRATEGY:Slow]\n", 40,
         "QLMW040E: {path}: line 4: strategy Slow is defined already at line 2"},
        {"[Strategy:]\n[Strategy:]\n", 40, "QLMW040E: {path}: line 2: strategy  is defined already at line 1"},
        {"[Strategy:Fast" + f0000 + "]\nMinScore=1\n[Strategy:Fast" + f0001 + "]\n", 40,
         "QLMW040E: {path}: line 3: strategy Fast" + f0001 + " is defined already at line 1"},
        {"[Strategy:Fast?]\n[Strategy:Fast" + f0000 + "]\n", 40,
         "QLMW040E: {path}: line 2: strategy Fast" + f0000 + " is defined already at line 1"},
        // U+FFFD, the replacement character, is read as '?' too.
        {"[Strategy:Fast\xEF\xBF\xBD]\n[Strategy:Fast?]\n", 40,
         "QLMW040E: {path}: line 2: strategy Fast? is defined already at line 1"},
        {"[Datalist:people]\n[Strategy:people]\n[Datalist:people]\n", 40,
         "QLMW040E: {path}: line 3: datalist people is defined already at line 1"},
        {"[Datalist:p" + f0000 + "]\n[Datalist:p" + f0001 + "]\n", 40,
         "QLMW040E: {path}: line 2: datalist p" + f0001 + " is defined already at line 1"},
        // A name longer than an error quotes is cut, the place kept.
        {"[Strategy:" + std::string(60, 'n') + "]\n[Strategy:" + std::string(60, 'n') + "]\n", 40,
         "QLMW040E: {path}: line 2: strategy " + std::string(40, 'n') + "...(cut) is defined already at line 1"},
        // Non-characters, in a name or anywhere else, before any section is read.
        {"[Strategy:Fast" + fffe + "]\n", 1,
         "QLMW001E: {path}: line 1: a non-character, which no text may hold: U+FFFE"},
        {"[Strategy:Fast" + fffe + "]\n[Strategy:Fast" + ffff + "]\n", 1,
         "QLMW001E: {path}: line 1: a non-character, which no text may hold: U+FFFE"},
        {"[Strategy:Fast]\n[Strategy:Fast" + ffff + "]\n", 1,
         "QLMW001E: {path}: line 2: a non-character, which no text may hold: U+FFFF"},
        {"[Transliteration Modules]\nModule=a\xEF\xB7\x90.rules\n", 1,
         "QLMW001E: {path}: line 2: a non-character, which no text may hold: U+FDD0"},
        {"[General]\nMaxThreads=2 # \xF4\x8F\xBF\xBF\n", 1,
         "QLMW001E: {path}: line 2: a non-character, which no text may hold: U+10FFFF"},
    };
    // Duplicates are found after names are read as the library's text. U+F0000, U+F0001, U+FFFD
    // and '?' all become '?', so "Fast" followed by any of them counts as one name, and the
    // message quotes the second spelling. A 60-letter name is quoted as its first 40 letters plus
    // the cut mark. A non-character is refused with code 1 at its own line, before any duplicate
    // check, so of two such lines the first is reported.
    for (const auto& row : rows) {
        int code = -1;
        EXPECT_EQ(parseError(row.text, &code), row.what) << row.text;
        EXPECT_EQ(code, row.code) << row.text;
    }

    // Names that only look alike stay apart, each with its own keys.
    const Configuration c = parse("[Strategy:Fast]\nMinScore=80\n[Strategy:Fest]\nMinScore=70\n[Strategy:Fast" + f0000 +
                                  "]\nMinScore=60\n");
    ASSERT_EQ(c.strategies.size(), 3u);
    EXPECT_EQ(c.strategies.at(L"Fast").minScore, 80);
    EXPECT_EQ(c.strategies.at(L"Fest").minScore, 70);
    EXPECT_EQ(c.strategies.at(L"Fast?").minScore, 60);
}

TEST_F(ConfigurationTest, RecordChangesOnlyWhenTheWholeFileIsAccepted) {
    Configuration c;
    // Seeds the record with a module, a strategy and a thread count that the file does not
    // mention.
    c.transliterationModules.push_back(L"given.rules");
    c.strategies[L"Kept"].minScore = 5;
    c.maxThreads = 9;

    Util::parseConfig(c, write("[Transliteration Modules]\nModule=file.rules\n[Strategy:New]\n").c_str());
    // Lists and maps are added to, not replaced: the given module stays ahead of the file's, and
    // Kept survives beside New.
    EXPECT_EQ(c.transliterationModules, (std::vector<std::wstring>{L"given.rules", L"file.rules"}));
    EXPECT_EQ(c.strategies.size(), 2u);
    EXPECT_EQ(c.maxThreads, 0);  // read with its default

    const std::string before = dump(c);
    // MaxThreads=3 is valid but SearchOpt=7 is not, so the whole parse fails.
    EXPECT_THROW(Util::parseConfig(c, write("[General]\nMaxThreads=3\n[Strategy:X]\nSearchOpt=7\n").c_str()),
                 PxException);
    // Nothing from the refused file reaches the record, not even the valid MaxThreads that came
    // first.
    EXPECT_EQ(dump(c), before);
    // A strategy the record already holds counts as defined twice.
    const std::string kept = write("\n[Strategy:Kept]\n");
    try {
        Util::parseConfig(c, kept.c_str());
        ADD_FAILURE() << "a strategy the record holds was taken again";
    } catch (const PxException& e) {
        EXPECT_EQ(std::string(e.what()), "QLMW040E: " + kept + ": line 2: strategy Kept is defined already");
    }
    EXPECT_EQ(dump(c), before);
}

// Files assembled from plausible and broken lines: every outcome is either a
// record or one of the parser's coded errors.
TEST_F(ConfigurationTest, MalformedFilesFailWithCodedErrorsOnly) {
    // Forty-six line kinds, mixing valid keys, values out of range, unknown names, broken headers,
    // a bare '=', the byte order mark and an empty line.
    const char* lines[] = {"[General]",
                           "MaxThreads=2",
                           "MaxThreads=-1",
                           "MaxThreads=99999999999",
                           "DefaultAltScoreFactor=0.5",
                           "DefaultAltScoreFactor=.",
                           "OverrideFPU=t",
                           "[Custom Tokens]",
                           "x=Title",
                           "y=Bogus",
                           "=Surname",
                           "[Culture Names]",
                           "Han=H",
                           "Invalid=i",
                           "[DateCompare]",
                           "ESS=50",
                           "ESS=500",
                           "ZZZ=1",
                           "[Strategy:A]",
                           "[Strategy:a]",
                           "SNCulture=45",
                           "SNCulture=30",
                           "SearchOpt=2",
                           "[SNParms:A]",
                           "K=V",
                           "[Datalist:D]",
                           "[Datalist:E]",
                           "Type=1",
                           "Type=2",
                           "Type=7",
                           "Server=h|1|x",
                           "Server=h|1",
                           "List=a.csv",
                           "List=a|b|c",
                           "[Comparison Files]",
                           "TAQ=t",
                           "NativeVar=n,Chinese",
                           "NativeVar=n",
                           "PNREG=p,Thai",
                           "PNREG=p,Nowhere",
                           "#",
                           "[",
                           "]",
                           "=",
                           "\xEF\xBB\xBF",
                           ""};
    const size_t count = sizeof lines / sizeof lines[0];
    uint32_t seed = 777;
    // A linear congruential generator that wraps modulo 2^32 through uint32_t. The fixed seed
    // makes every run build the same files, and dropping the low 8 bits skips the bits with the
    // shortest cycles.
    auto next = [&seed]() {
        seed = seed * 1103515245u + 12345u;
        return seed >> 8;
    };
    int accepted = 0;
    for (int round = 0; round < 300; ++round) {
        std::string text;
        // Each file holds 0 to 11 lines. A line ends in a line feed three times in four and in
        // CRLF otherwise.
        size_t n = next() % 12;
        for (size_t i = 0; i < n; ++i) text += std::string(lines[next() % count]) + (next() % 4 ? "\n" : "\r\n");
        Configuration c;
        try {
            Util::parseConfig(c, write(text).c_str());
            ++accepted;
            // An accepted record must keep the ranges the refusals enforce: searchOpt from 0 to 3,
            // cultures either -1 or valid, datalist types 0 to 2 with servers for types 1 and 2,
            // and date rule values from 1 to 100.
            for (const auto& s : c.strategies) {
                EXPECT_GE(s.second.searchOpt, 0);
                EXPECT_LE(s.second.searchOpt, 3);
                for (int culture : {s.second.snCulture, s.second.gnCulture, s.second.onCulture})
                    EXPECT_TRUE(culture == -1 || info::Culture::isValid(culture)) << text;
            }
            for (const auto& d : c.datalists) {
                EXPECT_TRUE(d.second.type >= 0 && d.second.type <= 2);
                EXPECT_TRUE(d.second.type == 0 || !d.second.servers.empty());
            }
            for (const auto& r : c.dateRules) EXPECT_TRUE(r.second >= 1 && r.second <= 100);
            for (const auto& t : c.cultureTexts) EXPECT_TRUE(info::Culture::isValid(t.first));
        } catch (const PxException& e) {
            int code = e.code();
            // 1 only for a file the reader could not read whole, named.
            const bool whole = CfgReader(write(text).c_str()).remarks().empty();
            // Any other code means the parser raised an error outside its known set.
            EXPECT_TRUE(code == 8 || code == 18 || code == 22 || code == 31 || code == 39 || code == 40 ||
                        (code == 1 && !whole))
                << code << " for:\n"
                << text;
        }
    }
    // At least one of the 300 files must be accepted, so that the checks on accepted records
    // actually run.
    EXPECT_GT(accepted, 0);
}
