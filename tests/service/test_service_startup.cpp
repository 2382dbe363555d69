// Start-up of the scoring service from a configuration: comparison files and
// their errors, defaults file, date rules, the small informational
// operations, the datalist catalogue and teardown.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "engine/CompParms.h"
#include "runtime/pxexcept.h"
#include "runtime/zylio.h"
#include "service/Datalist.h"
#include "service/iscoring.h"
#include "service/scoring.h"
#include "service/service_fixture.h"
#include "support/fresh_process.h"
#include "support/scratch_files.h"

using namespace onomix;

namespace {

using svcfix::errorText;
using svcfix::readFile;

}  // namespace

// NaN is kept as it is, so whatever replaces negative factors with 0.97 lets it through: -1 and
// -0.5 become 0.97, while 0, 0.5 and 1 are kept as given.
TEST(ServiceStartup, DefaultAlternativeScoreFactor) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double configured, kept;
    } cases[] = {{-1.0, 0.97}, {-0.5, 0.97}, {0.0, 0.0}, {1.0, 1.0}, {0.5, 0.5}};
    // Each case builds its own IScoring from a fresh Configuration, so one case's factor cannot
    // carry over to the next.
    for (const Case& c : cases) {
        Configuration cfg;
        cfg.defaultAltScoreFactor = c.configured;
        IScoring s(cfg);
        EXPECT_EQ(s.defaultAltScoreFactor, c.kept) << c.configured;
    }
    Configuration cfg;
    cfg.defaultAltScoreFactor = nan;
    IScoring s(cfg);
    EXPECT_TRUE(std::isnan(s.defaultAltScoreFactor));
    // overrideFPU is on when the configuration leaves it alone, and follows the configuration once
    // it is set to false.
    EXPECT_TRUE(s.overrideFPU);
    cfg.overrideFPU = false;
    EXPECT_FALSE(IScoring(cfg).overrideFPU);
}

// Every kind of comparison file reports a missing file the same way: the startup error wraps the
// file error, which ends with the configuration key and the path, e.g. "QLMW019E: QLMW031E: TAQ="
// followed by the path.
TEST(ServiceStartup, MissingComparisonFileNamesItsKeyAndPath) {
    const std::string missing = svcfix::data("no_such_reference.txt");
    const std::wstring wmissing = svcfix::wdata("no_such_reference.txt");
    struct Case {
        const char* key;
        // set puts the missing path into exactly one list or slot of the comparison files, so each
        // case tests one key alone.
        std::function<void(Configuration::ComparisonFiles&)> set;
    } cases[] = {
        {"TAQ=", [&](Configuration::ComparisonFiles& f) { f.taqFiles.push_back(wmissing); }},
        {"SNV=", [&](Configuration::ComparisonFiles& f) { f.snvFiles.push_back(wmissing); }},
        {"GNV=", [&](Configuration::ComparisonFiles& f) { f.gnvFiles.push_back(wmissing); }},
        {"ONV=", [&](Configuration::ComparisonFiles& f) { f.onvFiles.push_back(wmissing); }},
        {"ONTERM=", [&](Configuration::ComparisonFiles& f) { f.onTermFiles.push_back(wmissing); }},
        {"NativeVar=",
         [&](Configuration::ComparisonFiles& f) {
             // Chinese script is used here because a Japanese entry fails with this same message
             // even for an existing file, so only a Chinese entry shows that the path itself is
             // what failed.
             f.nativeVarFiles.push_back({CHINESESCRIPT, wmissing});
         }},
        {"PNREG=", [&](Configuration::ComparisonFiles& f) { f.pnRegFiles[1] = wmissing; }},
        {"ONREG=", [&](Configuration::ComparisonFiles& f) { f.onRegFiles[0] = wmissing; }},
    };
    for (const Case& c : cases) {
        Configuration cfg;
        // A fresh Configuration per case leaves every other comparison list empty, so the error
        // can only come from the key being set.
        c.set(cfg.comparisonFiles);
        // The Scoring is built inside the lambda so that the failure of its constructor is what
        // errorText reports.
        EXPECT_EQ(errorText([&] { Scoring s(cfg); }), "QLMW019E: QLMW031E: " + std::string(c.key) + missing) << c.key;
    }
}

// Blanks, tabs and line ends around a path are removed before the file is opened, and the error
// names the trimmed path.
TEST(ServiceStartup, ComparisonFilePathsAreTrimmed) {
    Configuration cfg;
    cfg.comparisonFiles.taqFiles.push_back(L" \t" + svcfix::wsample("taqs.txt") + L"\r\n");
    // This only has to build: the padded sample file must be found once it is trimmed.
    IScoring ok(cfg);  // found once trimmed
    // A second, padded path that is missing makes startup fail, even though the first file loads.
    cfg.comparisonFiles.taqFiles.push_back(L"  " + svcfix::wdata("gone.txt") + L" ");
    EXPECT_EQ(errorText([&] { IScoring s(cfg); }), "QLMW019E: QLMW031E: TAQ=" + svcfix::data("gone.txt"));
}

// A native-variant file that exists is still refused when paired with Japanese script, and the
// text is the same as for a missing file.
TEST(ServiceStartup, NativeVariantsOfAnotherScriptAreRefused) {
    Configuration cfg;
    cfg.comparisonFiles.nativeVarFiles.push_back({JAPANESESCRIPT, svcfix::wsample("native_variants.txt")});
    EXPECT_EQ(errorText([&] { IScoring s(cfg); }),
              "QLMW019E: QLMW031E: NativeVar=" + svcfix::sample("native_variants.txt"));
}

// An unreadable defaults file fails startup with QLMW035E and the path, wrapped in the startup
// error.
TEST(ServiceStartup, DefaultsFileThatCannotBeReadIsCode19) {
    Configuration cfg;
    cfg.compParmsDefaults = svcfix::wdata("no_such_defaults.ini");
    EXPECT_EQ(errorText([&] { Scoring s(cfg); }), "QLMW019E: QLMW035E: " + svcfix::data("no_such_defaults.ini"));
}

// The file's values go only into this service's parmsDefaults table. Plain CompParms for record
// (1, 2) and a service built without the file both keep the threshold 0.4899.
TEST(ServiceStartup, DefaultsFileRewritesTheServiceDefaultsOnly) {
    Configuration cfg;
    cfg.compParmsDefaults = svcfix::wdata("compparms_defaults.ini");
    Scoring s(cfg);
    const questor::CompParms& anglo = s.implementation().parmsDefaults.record(1, 2);
    EXPECT_EQ(anglo.threshold, 0.3);
    EXPECT_EQ(anglo.nameThreshold, 0.55);
    // Neither the engine's defaults nor a service without the file see it.
    EXPECT_EQ(questor::CompParms(1, 2).threshold, 0.4899);
    // Braces rather than parentheses, because Scoring plain(Configuration()) would declare a
    // function instead of an object.
    Scoring plain{Configuration()};
    EXPECT_EQ(plain.implementation().parmsDefaults.record(1, 2).threshold, 0.4899);
}

// A value out of range fails startup. The message gives the path, the line within the file (2,
// after the section header) and the entry's own error with its text.
TEST(ServiceStartup, BadDefaultsEntryIsCode19WithItsText) {
    scratch::Files files("startup_defaults_", ".ini");
    Configuration cfg;
    const std::string path = files.write("[parmsAngloSn]\nFIELD_THRESH=1.5\n");
    cfg.compParmsDefaults = toWstring(path);
    EXPECT_EQ(errorText([&] { Scoring s(cfg); }),
              "QLMW019E: QLMW035E: " + path + ": line 2: QLMI012E FIELD_THRESH=1.5");
}

// The shipped sample defaults file must load; records (1, 2) and (3, 2) show its values were
// taken.
TEST(ServiceStartup, SampleDefaultsFileLoads) {
    Configuration cfg;
    cfg.compParmsDefaults = svcfix::wsample("compparms_defaults.ini");
    Scoring s(cfg);
    EXPECT_EQ(s.implementation().parmsDefaults.record(1, 2).nameThreshold, 0.70);
    EXPECT_EQ(s.implementation().parmsDefaults.record(3, 2).threshold, 0.75);
}

TEST(ServiceStartup, DateRuleScoresAreApplied) {
    // Month and day swapped: ESS holds (99 by default). With ESS at 50 the
    // best rule left that holds is EII, same year only (100 - 12).
    Configuration cfg;
    // Both results start at -1, so a call that never writes its output fails the checks.
    int before = -1, after = -1;
    Scoring plain(cfg);
    plain.dateCompare(L"19800312", L"19801203", before);
    EXPECT_EQ(before, 99);
    cfg.dateRules[Configuration::ESS] = 50;
    Scoring changed(cfg);
    changed.dateCompare(L"19800312", L"19801203", after);
    EXPECT_EQ(after, 88);
    // 2000 is a leap year, so 28 February to 1 March spans 29 February and gives 2 days, not 1.
    int days = 0;
    changed.dateDifference(L"20000228", L"20000301", days);
    EXPECT_EQ(days, 2);
}

TEST(ServiceStartup, DebugLogRecordsTheFilesLoaded) {
    // The environment variable is changed only inside a fresh process, and it is unset again
    // before the log is read.
    IN_A_FRESH_PROCESS();
    scratch::Files files("startup_log_", ".log");
    const std::string log = files.write("");
    setenv("DEBUGLOG", log.c_str(), 1);
    Configuration cfg = svcfix::sampleConfiguration();
    cfg.compParmsDefaults = svcfix::wsample("compparms_defaults.ini");
    { Scoring s(cfg); }
    unsetenv("DEBUGLOG");
    const std::string text = readFile(log);
    // Each expected entry must appear whole, with a space before it and a newline after it, so a
    // path that is only a prefix of a longer one does not count.
    for (const std::string& line :
         {"CompParmsDefaults=" + svcfix::sample("compparms_defaults.ini"), "Taq file: " + svcfix::sample("taqs.txt"),
          "Var file: " + svcfix::sample("surnames.txt"), "Var file: " + svcfix::sample("given_names.txt"),
          "Trm file: " + svcfix::sample("organisation_terms.txt"),
          "Script file: " + svcfix::sample("native_variants.txt") + " (1)"})
        EXPECT_NE(text.find(" " + line + "\n"), std::string::npos) << line << "\n" << text;
    // The global order: defaults, titles, variants, native variants, terms.
    EXPECT_LT(text.find("CompParmsDefaults="), text.find("Taq file: "));
    // organisations.txt is a variant file too; every variant file must be logged before the first
    // native-variant line.
    EXPECT_LT(text.find("Taq file: "), text.find("Var file: " + svcfix::sample("surnames.txt")));
    EXPECT_LT(text.find("Var file: " + svcfix::sample("organisations.txt")), text.find("Script file: "));
    EXPECT_LT(text.find("Script file: "), text.find("Trm file: "));
}

// A missing file and a folder each give QLMW001E with a reason. A path holding a NUL or a lone
// surrogate is refused with QLMW031E, which names the code point.
TEST(ServiceStartup, ConfigurationFileThatCannotBeRead) {
    const std::string sample = svcfix::sample("onomix.cfg");
    const struct {
        std::wstring path;
        std::string error;
    } cases[] = {
        {svcfix::wdata("no_such.cfg"), "QLMW001E: " + svcfix::data("no_such.cfg") + ": cannot be read: no such file"},
        {svcfix::wdata(""), "QLMW001E: " + svcfix::data("") + ": cannot be read: a folder, not a file"},
        // A path that is no text is refused rather than cut short or
        // changed, which would open the sample's file.
        {toWstring(sample) + std::wstring(L"\0.old", 5), "QLMW031E: invalid character in name: U+0000"},
        {toWstring(sample + ".") + wchar_t(0xD800) + L"old", "QLMW031E: invalid character in name: U+D800"},
    };
    // Here the Scoring is built from the path itself, so the configuration file is read by the
    // constructor.
    for (const auto& c : cases) EXPECT_EQ(errorText([&] { Scoring s(c.path); }), c.error) << ustring(c.path);
}

// Strategy A is declared after B and datalist Zeta before Alpha, yet both lists come back sorted
// by name.
TEST(ServiceStartup, ConfigurationFileWithStrategies) {
    scratch::Files files("startup_cfg_", ".cfg");
    scratch::Files lists("startup_list_", ".csv");
    const std::string zeta = lists.write("1,P,SMITH,JOHN,1,1\n");
    const std::string path = files.write("[Comparison Files]\nTAQ=" + svcfix::sample("taqs.txt") +
                                         "\n[Strategy:B]\nMinScore=70\n[Strategy:A]\n[SNParms:A]\nFIELD_THRESH=0.7\n"
                                         "[Datalist:Zeta]\nList=" +
                                         zeta +
                                         "\n[Datalist:Alpha]\nServer=localhost|7000|x\n"
                                         "[Culture Names]\nAnglo=English\n");
    Scoring s(toWstring(path));
    // names starts with leftover entries to show that strategyNames replaces the vector's contents
    // rather than appending to them.
    std::vector<std::wstring> names = {L"left", L"over"};
    s.strategyNames(names);
    EXPECT_EQ(names, (std::vector<std::wstring>{L"A", L"B"}));
    s.datalistNames(names);
    EXPECT_EQ(names, (std::vector<std::wstring>{L"Alpha", L"Zeta"}));
    // The [Culture Names] entry Anglo=English renames culture 1.
    EXPECT_EQ(s.getCultureNameText(1), L"English");
    // A datalist given by List= is embedded; one given by Server= has type 1.
    EXPECT_TRUE(s.implementation().catalog.find(L"Zeta").isEmbedded());
    EXPECT_EQ(s.implementation().catalog.find(L"Alpha").type, 1);
}

TEST(ServiceStartup, Version) {
    Scoring s{Configuration()};
    EXPECT_EQ(s.getVersion(), L"5.0.0.1-KQ-VRX-uPak005");
}

// A configured text replaces the built-in name (1 becomes English) and also names numbers that
// otherwise read Invalid (25 and -1). 61 stays Invalid, and 41 and 60 read Custom1 and Custom20.
TEST(ServiceStartup, CultureNameTexts) {
    Configuration cfg;
    cfg.cultureTexts[1] = L"English";
    cfg.cultureTexts[25] = L"Twenty-five";
    cfg.cultureTexts[-1] = L"None";
    Scoring configured(cfg);
    Scoring plain{Configuration()};
    struct Case {
        Culture culture;
        const wchar_t* plain;
        const wchar_t* configured;
    } cases[] = {{0, L"Ambiguous", L"Ambiguous"},  {1, L"Anglo", L"English"},    {20, L"Han", L"Han"},
                 {25, L"Invalid", L"Twenty-five"}, {41, L"Custom1", L"Custom1"}, {60, L"Custom20", L"Custom20"},
                 {61, L"Invalid", L"Invalid"},     {-1, L"Invalid", L"None"}};
    for (const Case& c : cases) {
        EXPECT_EQ(plain.getCultureNameText(c.culture), c.plain) << c.culture;
        EXPECT_EQ(configured.getCultureNameText(c.culture), c.configured) << c.culture;
    }
}

// The custom culture of the sample configuration adds bit 41 to the STANDARD set.
TEST(ServiceStartup, DefinedCulturesIncludeCustomOnes) {
    Scoring plain{Configuration()};
    EXPECT_EQ(plain.getDefinedCultureSet().value(), STANDARD);
    Scoring custom(svcfix::sampleConfiguration());
    EXPECT_EQ(custom.getDefinedCultureSet().value(), STANDARD | (int64_t(1) << 41));
}

// A custom culture file that cannot be loaded is not wrapped in QLMW019E: its QLMW041E error
// reaches the caller unchanged.
TEST(ServiceStartup, FailureOfTheSharedEnginesPassesThrough) {
    Configuration cfg;
    cfg.customCultures.push_back(svcfix::wdata("no_such_cultures.ini"));
    EXPECT_EQ(errorText([&] { Scoring s(cfg); }), "QLMW041E: " + svcfix::data("no_such_cultures.ini"));
}

TEST(ServiceStartup, ServicesBuiltOneAfterAnotherAndSideBySide) {
    // A second service of the same modules installs nothing new and works
    // beside the first; destroying one leaves the other usable.
    std::unique_ptr<Scoring> first(new Scoring(svcfix::scriptConfiguration()));
    // The second service is built while the first still exists.
    Scoring second(svcfix::scriptConfiguration());
    // The first service is destroyed before the second is used, so the second must not depend on
    // anything the first owned.
    first.reset();
    EXPECT_EQ(second.createName(L"Путин", L"", -1, -1).surname, L"PUTIN");
}

// ---- datalist catalogue ----

namespace {

// A Datalist that appends its name to a shared log when it is destroyed, which lets the test see
// the order in which the catalogue deletes its lists. The log is held by reference, so it must
// outlive every instance.
struct RecordedDatalist : Datalist {
    RecordedDatalist(int type, std::vector<std::string>& log, const std::string& name)
        : Datalist(type, true), log_(log), name_(name) {}
    ~RecordedDatalist() override { log_.push_back(name_); }
    std::vector<std::string>& log_;
    std::string name_;
};

}  // namespace

// Lookup needs the exact name: a different case or an unknown name throws QLMW021E with the name
// asked for. When the catalogue goes out of scope, its lists are destroyed in name order, not in
// the order they were added.
TEST(DatalistCatalog, FindsByExactNameAndDeletesInNameOrder) {
    std::vector<std::string> deleted;
    {
        DatalistCatalog catalog;
        catalog.add(L"Watch", std::unique_ptr<Datalist>(new RecordedDatalist(0, deleted, "Watch")));
        catalog.add(L"Alpha", std::unique_ptr<Datalist>(new RecordedDatalist(2, deleted, "Alpha")));
        catalog.add(L"Mid", std::unique_ptr<Datalist>(new RecordedDatalist(1, deleted, "Mid")));
        EXPECT_EQ(catalog.find(L"Alpha").type, 2);
        EXPECT_TRUE(catalog.find(L"Watch").isEmbedded());
        EXPECT_EQ(errorText([&] { catalog.find(L"watch"); }), "QLMW021E: watch");
        EXPECT_EQ(errorText([&] { catalog.find(L"Überwachung"); }), "QLMW021E: Überwachung");
        EXPECT_EQ(catalog.size(), 3u);
    }
    // This is checked after the block, once the catalogue's destructor has run.
    EXPECT_EQ(deleted, (std::vector<std::string>{"Alpha", "Mid", "Watch"}));
}
