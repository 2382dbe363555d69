// What the service says about broken inputs: files that cannot be read or
// hold a bad line, configuration files with lines that say nothing, strategies
// no call could use, name servers that answer with anything but a message of
// the protocol, and the name-server time-out setting. Where a message's text
// is fixed (a record number, a character position, no text at all), the debug
// log names the file and the line or record. Every wait in here is bounded.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fakens.h"
#include "runtime/Configuration.h"
#include "runtime/pxexcept.h"
#include "service/ExternalDatalist.h"
#include "service/iscoring.h"
#include "service/nameserver_fixture.h"
#include "service/scoring.h"
#include "service/service_fixture.h"
#include "support/fresh_process.h"
#include "support/scratch_files.h"

using namespace onomix;
using fakens::Action;
using fakens::FakeNameServer;

namespace {

// The debug log of the test's process (each test runs in a process of its
// own), named before the first service is built.
class DebugLog {
public:
    // The member initialiser may call files_ because members are built in declaration order and
    // files_ is declared before path_; moving path_ above it would use files_ before it exists.
    // setenv is told to overwrite, so a DEBUGLOG already set in the environment is replaced with
    // the scratch path.
    DebugLog() : path_(files_.write("")) { ::setenv("DEBUGLOG", path_.c_str(), 1); }
    // Unsets DEBUGLOG so that nothing built after this object goes out of scope in the same
    // process is pointed at this log.
    ~DebugLog() { ::unsetenv("DEBUGLOG"); }

    // The lines written since the last call, without their time stamps.
    std::vector<std::string> take() {
        // Reads the whole file again on each call and keeps only what lies past seen_. Each call
        // therefore returns only the lines written since the previous call, and a test can call it
        // between cases to keep one case's lines out of the next.
        const std::string all = svcfix::readFile(path_);
        const std::string fresh = all.substr(seen_);
        // seen_ moves to the end of everything read, including any bytes after the last '\n'.
        // Those bytes are counted here but are not returned as a line.
        seen_ = all.size();
        std::vector<std::string> lines;
        size_t start = 0;
        // Only text that ends in '\n' becomes a line. start marks the first byte after the
        // previous '\n'.
        for (size_t end = fresh.find('\n'); end != std::string::npos; end = fresh.find('\n', start)) {
            // Each line is expected to begin with a STAMP-character time stamp, which is cut off.
            // For example, 24 stamp characters followed by "Xlit failed: x" yield "Xlit failed:
            // x".
            lines.push_back(fresh.substr(start + STAMP, end - start - STAMP));
            start = end + 1;
        }
        return lines;
    }

private:
    // The width is the 10 characters of the date, a space, the 12 characters of the time with
    // milliseconds, and a space: 10 + 1 + 12 + 1 = 24.
    static const size_t STAMP = 24;  // "YYYY-MM-DD HH:MM:SS.mmm "
    scratch::Files files_{"broken_inputs_log_", ".log"};
    std::string path_;
    // A byte offset into the log file, not a count of lines.
    size_t seen_ = 0;
};

// Swaps every "{path}" in an expected message for the real scratch path, so the cases can be
// written before their paths exist.
std::string replaced(std::string text, const std::string& path) {
    // Replaces 6 characters, the length of "{path}". The next search starts just past the inserted
    // path, so a path that itself contains "{path}" is not expanded again and the loop ends.
    for (size_t at = text.find("{path}"); at != std::string::npos; at = text.find("{path}", at + path.size()))
        text.replace(at, 6, path);
    return text;
}

// The text of whatever the action raises: start-up lets the errors of the
// name filter pass as they are, so not only PxException.
std::string failureOf(const std::function<void()>& action) {
    // Only std::exception and its subclasses become text; anything else thrown passes out of this
    // function.
    try {
        action();
    } catch (const std::exception& e) {
        return e.what();
    }
    // The sentinel that tests compare against when an action must succeed.
    return "(no failure)";
}

// Formats the logged lines for a failure message, one per line with a two-space indent, so a
// mismatch shows everything that was written.
std::string lines(const std::vector<std::string>& v) {
    std::string out;
    for (const std::string& s : v) out += "  " + s + "\n";
    return out;
}

// Needs an exact match of the whole line; a substring does not count.
bool contains(const std::vector<std::string>& v, const std::string& line) {
    for (const std::string& s : v)
        if (s == line) return true;
    return false;
}

const std::string VERSION = "[version]\n1.0\n\n";

// A rules-file module that reads as it should up to its rules.
std::string module(const std::string& rules) {
    return "Module-Name: Broken\nTransliterator-ID: Broken-Latin\nAuto-Detect: true\n"
           "Chars-Handled: [\\u0370-\\u03FF]\n\n%%Broken-Latin: Rules\n" +
           rules;
}

// Builds a datalist of type 0 whose only list is the given file, with every other field left at
// its default.
Configuration::Datalist embedded(const std::wstring& list) {
    Configuration::Datalist d;
    d.type = 0;
    Configuration::Datalist::List l;
    l.file = list;
    d.lists.push_back(l);
    return d;
}

}  // namespace

// ---- files: each broken kind, its message, and the debug-log line that
// names the file ----

TEST(BrokenInputs, EveryBrokenFileIsNamed) {
    // The debug log is chosen through DEBUGLOG before any service is built, so this test needs a
    // process in which no service has been built yet.
    IN_A_FRESH_PROCESS();
    DebugLog log;
    // One kind of broken input: how to produce it, the exact text that start-up throws, and
    // debug-log lines that must appear among those written.
    struct Case {
        const char* kind;
        // Writes what the case needs into the configuration and returns the
        // path of the broken file; `fromFile` cases return the path of a
        // configuration file instead and the service reads that.
        std::function<std::string(scratch::Files&, Configuration&)> setUp;
        // The exact what() text, with "{path}" standing for the broken file's path.
        std::string error;
        // Each line must be present in the log, and other lines may appear as well. An empty list
        // checks nothing in the log.
        std::vector<std::string> logged;
        // When true, the service is built from the path returned by setUp and the prepared
        // Configuration is ignored.
        bool fromFile = false;
    };
    // Nothing is ever written at this name; each case adds its own suffix to get a path that does
    // not exist.
    const std::string missing = ::testing::TempDir() + "broken_inputs_no_such_file";
    const Case cases[] = {
        {"configuration file that cannot be read",
         [&](scratch::Files&, Configuration&) { return missing + ".cfg"; },
         "QLMW001E: {path}: cannot be read: no such file",
         {"Configuration file cannot be read: {path}: no such file"},
         true},
        {"configuration file refused",
         [](scratch::Files& f, Configuration&) { return f.write("[General]\nMaxThreads=-2\n"); },
         "QLMW031E: MaxThreads=-2",
         {"Configuration file refused: {path}: QLMW031E: MaxThreads=-2"},
         true},
        {"transliteration module that cannot be read",
         [&](scratch::Files&, Configuration& c) {
             // The same missing path is returned, so the expected message can name it through
             // "{path}".
             c.transliterationModules.push_back(toWstring(missing + ".rules"));
             return missing + ".rules";
         },
         "QLMW002E: QLMT031E {path}",
         {"Xlit failed: {path}: QLMT031E {path}"}},
        {"transliteration module with a header line without ':'",
         [](scratch::Files& f, Configuration& c) {
             const std::string p = f.write("Module-Name: Broken\nTransliterator-ID Broken-Latin\n\n::Null;\n");
             c.transliterationModules.push_back(toWstring(p));
             return p;
         },
         "QLMW002E: {path}: line 2: QLMT036E 2",
         {"Xlit failed: {path}: line 2: QLMT036E 2"}},
        {"transliteration module whose rules do not compile",
         [](scratch::Files& f, Configuration& c) {
             // A rule without its operator: ICU's U_MISSING_OPERATOR (65547).
             const std::string p = f.write(module("abc;\n"));
             c.transliterationModules.push_back(toWstring(p));
             return p;
         },
         "QLMW002E: {path}: line 7: QLMT044E 65547:U_MISSING_OPERATOR at '|abc;'",
         {"Xlit failed: {path}: line 7: QLMT044E 65547:U_MISSING_OPERATOR at '|abc;'"}},
        {"name-filter rule file with a bad category",
         [](scratch::Files& f, Configuration& c) {
             const std::string p = f.write("// names\n<titles> ==\nmr == MISTER,80\n");
             c.sievraRules = toWstring(p);
             return p;
         },
         "QLMS052E {path}: line 3: bad category string",
         {"Rules failed: {path}: line 3: QLMS052E bad category string"}},
        {"second name-filter rule file that cannot be read",
         [&](scratch::Files&, Configuration& c) {
             // The rule files are joined with ':'. The first is a readable sample, so the error
             // must name the second file, proving that each file of the list is opened.
             c.sievraRules = svcfix::wsample("filter_words.rules") + L":" + toWstring(missing + ".rules");
             return missing + ".rules";
         },
         "QLMS051E {path}",
         {"Rules failed: {path}: QLMS051E {path}"}},
        {"custom-culture file that cannot be read",
         [&](scratch::Files&, Configuration& c) {
             // For this kind only the thrown text is checked, not the log.
             c.customCultures.push_back(toWstring(missing + ".ini"));
             return missing + ".ini";
         },
         "QLMW041E: {path}",
         {}},
        {"custom-culture file with a bad entry",
         [](scratch::Files& f, Configuration& c) {
             const std::string p = f.write("[Overrides]\nS-kim=KIM,5\nS-x=X,99\n");
             c.customCultures.push_back(toWstring(p));
             return p;
         },
         "QLMW031E: {path}: line 3: S-x=X,99: cultures: not numbers 0-20 or 41-60 joined by ':'",
         {"Culture overrides failed: {path}: line 3: QLMW031E: S-x=X,99: cultures: not numbers 0-20 or 41-60 joined by "
          "':'"}},
        {"custom-culture file with a bad rule",
         [](scratch::Files& f, Configuration& c) {
             const std::string p = f.write("[Overrides]\nS-kim=KIM,5\n\n[Rules]\nG-alpine=CH:AT,41,0,10\n");
             c.customCultures.push_back(toWstring(p));
             return p;
         },
         "QLMW031E: {path}: line 5: G-alpine=CH:AT,41,0,10: significance: not a number from 1 to 100",
         {"Culture overrides failed: {path}: line 5: QLMW031E: G-alpine=CH:AT,41,0,10: significance: not a number "
          "from 1 to 100"}},
        {"comparison-parameter defaults file that cannot be read",
         [&](scratch::Files&, Configuration& c) {
             // For a missing defaults file the thrown text is checked and the log is not.
             c.compParmsDefaults = toWstring(missing + ".ini");
             return missing + ".ini";
         },
         "QLMW019E: QLMW035E: {path}",
         {}},
        {"comparison-parameter defaults file with a bad entry",
         [](scratch::Files& f, Configuration& c) {
             const std::string p = f.write("[parmsGenericSn]\nFIELD_THRESH=0.8\nBOGUS=1\n");
             c.compParmsDefaults = toWstring(p);
             return p;
         },
         "QLMW019E: QLMW035E: {path}: line 3: QLMI040E BOGUS=1",
         {"CompParmsDefaults failed: {path}: line 3: QLMI040E BOGUS=1"}},
        {"title file that cannot be read",
         [&](scratch::Files&, Configuration& c) {
             // The thrown text names only the file, with no reason. The log line carries QLMH002E,
             // so the file is named in both places.
             c.comparisonFiles.taqFiles.push_back(toWstring(missing + ".txt"));
             return missing + ".txt";
         },
         "QLMW019E: QLMW031E: TAQ={path}",
         {"Taq file failed: {path}: QLMH002E {path}"}},
        {"title file with a bad row",
         [](scratch::Files& f, Configuration& c) {
             const std::string p = f.write(VERSION + "[taqs]\nMR,5,F,A\nDR,8,F,A\n");
             c.comparisonFiles.taqFiles.push_back(toWstring(p));
             return p;
         },
         "QLMW019E: QLMW031E: TAQ={path}",
         {"Taq file failed: {path}: line 6: QLMH016E DR,8,F,A"}},
        {"surname variant file with a bad row",
         [](scratch::Files& f, Configuration& c) {
             const std::string p = f.write(VERSION + "[variants]\n0.9,SMITH:SMYTH,A\n0.9,JONES:JONS,x\n");
             c.comparisonFiles.snvFiles.push_back(toWstring(p));
             return p;
         },
         "QLMW019E: QLMW031E: SNV={path}",
         {"Var file failed: {path}: line 6: QLMH015E 0.9,JONES:JONS,x"}},
        {"organisation term file with a bad row",
         [](scratch::Files& f, Configuration& c) {
             const std::string p = f.write(VERSION + "[terms]\nAND,0.2,A\nLTD,1.5,A\n");
             c.comparisonFiles.onTermFiles.push_back(toWstring(p));
             return p;
         },
         "QLMW019E: QLMW031E: ONTERM={path}",
         {"Trm file failed: {path}: line 6: QLMH012E LTD,1.5,A"}},
        {"native-script variant file with a bad row",
         [](scratch::Files& f, Configuration& c) {
             const std::string p = f.write("# chars\n0.9,張:张,3\n0.9,陳:陈,x\n");
             // Native-script variant files are registered as pairs of a script and a path.
             c.comparisonFiles.nativeVarFiles.push_back(std::make_pair(CHINESESCRIPT, toWstring(p)));
             return p;
         },
         "QLMW019E: QLMW031E: NativeVar={path}",
         {"Script file failed: {path}: line 3: QLMH015E 0.9,陳:陈,x"}},
        {"regularisation rules file with a header line without ':'",
         [](scratch::Files& f, Configuration& c) {
             const std::string p = f.write("Module-Name: Reg\nTransliterator-ID Reg-Anglo\n\n::Null;\n");
             // The file is placed at index 1 of pnRegFiles.
             c.comparisonFiles.pnRegFiles[1] = toWstring(p);
             return p;
         },
         "QLMW019E: QLMW031E: PNREG={path}",
         {"Reg file failed: {path}: line 2: QLMT036E 2"}},
        {"datalist's own title file with a bad row",
         [](scratch::Files& f, Configuration& c) {
             const std::string p = f.write(VERSION + "[taqs]\nMR,5,X,A\n");
             Configuration::Datalist d;
             d.type = 0;
             d.comparisonFiles.taqFiles.push_back(toWstring(p));
             c.datalists[L"people"] = d;
             return p;
         },
         "QLMW031E: TAQ={path}",
         {"Taq file failed: {path}: line 5: QLMH060E MR,5,X,A"}},
        {"datalist's own defaults file with a bad entry",
         [](scratch::Files& f, Configuration& c) {
             const std::string p = f.write("[parmsAngloGn]\n\nWEIGHT=2\n");
             Configuration::Datalist d;
             d.type = 0;
             d.compParmsDefaults = toWstring(p);
             c.datalists[L"people"] = d;
             return p;
         },
         "QLMW035E: {path}: QLMI012E WEIGHT=2",
         {"CompParmsDefaults failed: {path}: line 3: QLMI012E WEIGHT=2"}},
        {"configuration file with a NUL byte",
         [](scratch::Files& f, Configuration&) {
             return f.write(std::string("[General]\nMaxThreads=2\n\0[Datalist:people]\nList=names.csv\n", 48));
         },
         "QLMW001E: {path}: line 3: a NUL byte ends the text here; the rest is not read",
         {"Configuration file refused: {path}: QLMW001E: {path}: line 3: a NUL byte ends the text here; the rest is "
          "not read"},
         true},
        {"configuration file of garbage bytes",
         [](scratch::Files& f, Configuration&) { return f.write("\x89PNG\r\n\x1A\n\x01\x02\xFF\xFE"); },
         "QLMW001E: {path}: line 1: a byte that is not text: 0x89",
         {},
         true},
        {"configuration file with a section header without ']'",
         [](scratch::Files& f, Configuration&) { return f.write("[General]\nMaxThreads=2\n[DateCompare\nEEE=90\n"); },
         "QLMW001E: {path}: line 3: a section header without its closing ']': [DateCompare",
         {},
         true},
        {"configuration file with a line without '='",
         [](scratch::Files& f, Configuration&) { return f.write("[General]\nMaxThreads 2\n"); },
         "QLMW001E: {path}: line 2: neither a section header, a key line nor a comment: MaxThreads 2",
         {},
         true},
        {"custom-culture file with a section header without ']'",
         [](scratch::Files& f, Configuration& c) {
             const std::string p = f.write("[Overrides\nS-kim=KIM,5\n");
             c.customCultures.push_back(toWstring(p));
             return p;
         },
         "QLMW041E: {path}: line 1: a section header without its closing ']': [Overrides",
         {}},
        {"comparison-parameter defaults file with a control byte",
         [](scratch::Files& f, Configuration& c) {
             const std::string p = f.write("[parmsGenericSn]\nFIELD_THRESH=0.8\x07\n");
             c.compParmsDefaults = toWstring(p);
             return p;
         },
         "QLMW019E: QLMW035E: {path}: line 2: a byte that is not text: 0x07",
         {}},
        {"datalist's own defaults file with a line without '='",
         [](scratch::Files& f, Configuration& c) {
             const std::string p = f.write("[parmsAngloGn]\nWEIGHT 0.5\n");
             Configuration::Datalist d;
             d.type = 0;
             d.compParmsDefaults = toWstring(p);
             c.datalists[L"people"] = d;
             return p;
         },
         "QLMW035E: {path}: line 2: neither a section header, a key line nor a comment: WEIGHT 0.5",
         {}},
        {"list file that cannot be read",
         [&](scratch::Files&, Configuration& c) {
             c.datalists[L"people"] = embedded(toWstring(missing + ".csv"));
             return missing + ".csv";
         },
         "QLMW032E: {path}",
         {}},
        {"list file with a refused record",
         [](scratch::Files& f, Configuration& c) {
             const std::string p = f.write("1,P,SMITH,JOHN,1,1\n2,X,JONES\n");
             c.datalists[L"people"] = embedded(toWstring(p));
             return p;
         },
         "QLMW033E: {path}: 2: field 2 (category code): not B, P or O: 2,X,JONES",
         {"List file refused: {path}: record 2: QLMW033E: 2: field 2 (category code): not B, P or O: 2,X,JONES"}},
        {"list file with a blank line between records",
         [](scratch::Files& f, Configuration& c) {
             const std::string p = f.write("1,P,SMITH,JOHN,1,1\n\n3,P,JONES,MARY,1,1\n");
             c.datalists[L"people"] = embedded(toWstring(p));
             return p;
         },
         "QLMW033E: {path}: 2: a blank line",
         {"List file refused: {path}: record 2: QLMW033E: 2: a blank line"}},
        {"list file with a name in a script no module reads",
         [](scratch::Files& f, Configuration& c) {
             const std::string p = f.write("1,P,SMITH,JOHN,1,1\n2,O,Ωμέγα\n");
             c.datalists[L"people"] = embedded(toWstring(p));
             return p;
         },
         "QLMW004E: {path}: record 2: QLMT049E 0",
         {"Xlit refused: no installed transliteration module handles the character at position 0 of the text: "
          "QLMT049E 0",
          "List file refused: {path}: record 2: QLMW004E: QLMT049E 0"}},
    };
    // Each case gets a fresh scratch directory and a fresh script configuration, so files and
    // settings from one case never reach the next.
    for (const Case& c : cases) {
        scratch::Files files("broken_inputs_", ".txt");
        Configuration cfg = svcfix::scriptConfiguration();
        // setUp runs before the service is built, so its changes to cfg and the files it writes
        // are all in place for construction.
        const std::string path = c.setUp(files, cfg);
        // The service exists only long enough to be built. Success of construction alone yields
        // "(no failure)".
        const std::string error = failureOf([&] {
            if (c.fromFile)
                Scoring s(toWstring(path));
            else
                Scoring s(cfg);
        });
        // The case's kind is shown on failure, because every case runs inside this single test.
        EXPECT_EQ(error, replaced(c.error, path)) << c.kind;
        // take() runs after every case, even one with no expected lines, so that each case sees
        // only its own log lines.
        const std::vector<std::string> logged = log.take();
        for (const std::string& line : c.logged)
            EXPECT_TRUE(contains(logged, replaced(line, path)))
                << c.kind << ": no line\n  " << replaced(line, path) << "\nin\n"
                << lines(logged);
    }
}

// ---- configuration files: a file that cannot be read whole is refused,
// every line passed over goes to the debug log ----

TEST(BrokenInputs, ConfigurationFilesReadOnlyInPartAreRefused) {
    // The log must be set through DEBUGLOG before the first service in this process is built.
    IN_A_FRESH_PROCESS();
    DebugLog log;
    struct Case {
        const char* kind;
        std::string text;
        std::string error;  // "" for a service that starts
        // Unlike the first test, this list is compared exactly, in order and in number, against
        // every "Configuration file: " line the case produced.
        std::vector<std::string> logged;
    } cases[] = {
        {"empty file: the default configuration", "", "", {}},
        {"unclosed header",
         "[General\nMaxThreads=4\n",
         "QLMW001E: {path}: line 1: a section header without its closing ']': [General",
         {"Configuration file: {path}: line 1: a section header without its closing ']': [General",
          "Configuration file: {path}: line 2: stands above every section header and is not read: MaxThreads=4"}},
        {"lines without '='",
         "# sample\n[General]\nMaxThreads 3\n\nMaxThreads=2\n[Strategy:A]\n  MinScore: 80  # note\n",
         "QLMW001E: {path}: line 3: neither a section header, a key line nor a comment: MaxThreads 3",
         {"Configuration file: {path}: line 3: neither a section header, a key line nor a comment: MaxThreads 3",
          "Configuration file: {path}: line 7: neither a section header, a key line nor a comment: MinScore: 80"}},
        {"binary bytes and a NUL",
         std::string("[General]\nMaxThreads=2\n\x01\xFE\n\0[Strategy:X]\n", 40),
         "QLMW001E: {path}: line 3: a byte that is not text: 0x01",
         {"Configuration file: {path}: line 3: a byte that is not text: 0x01",
          "Configuration file: {path}: line 3: neither a section header, a key line nor a comment: <U+0001><0xFE>",
          "Configuration file: {path}: line 4: a NUL byte ends the text here; the rest is not read"}},
        // A name read as '?' would be listed so, or make two strategies one.
        {"a non-character in a strategy's name",
         "[General]\nMaxThreads=2\n[Strategy:Fast\xEF\xBF\xBE]\nMinScore=80\n",
         "QLMW001E: {path}: line 3: a non-character, which no text may hold: U+FFFE",
         {"Configuration file: {path}: line 3: a non-character, which no text may hold: U+FFFE"}},
        {"a strategy defined twice",
         "[Strategy:Fast]\nMinScore=80\n[General]\nMaxThreads=2\n[Strategy:Fast]\nMinScore=70\n",
         "QLMW040E: {path}: line 5: strategy Fast is defined already at line 1",
         {"Configuration file: {path}: line 5: a second section of this name, which is not read: [Strategy:Fast]"}},
        {"UTF-8 text, a byte order mark and line ends of both kinds",
         "\xEF\xBB\xBF[General]\r\nMaxThreads=2\r\n[Culture Names]\nAnglo=Angl\xC3\xA8s\n",
         "",
         {}},
        // Files in use may carry the keys of other versions: the service
        // starts, and each key or section it does not read is named.
        {"keys and sections this version does not read",
         "[General]\nMaxThreads=2\nMaxThread=4\nMaxThreads =3\n[NoSuchSection]\nKey=1\n[general]\nBogus=1\n"
         "[Strategy:A]\nminscore=50\nMinScores=40\n[snparms:a]\nFIELD_THRESH=0.5\n[GNParms:B]\nFIELD_THRESH=0.5\n"
         "[Datalist:people]\nontopn=no\nSorted=1\n[Custom Tokens]\nDR=Title\n[DateCompare]\nESS=90\n"
         "[Comparison Files]\nNATIVE=x\n[Reference Files]\nCustomCulture=x\n[Transliteration Modules]\nModules=x\n",
         "",
         {"Configuration file: {path}: line 3: a key this version does not read; passed over: MaxThread",
          "Configuration file: {path}: line 4: a key this version does not read; passed over: MaxThreads ",
          "Configuration file: {path}: line 5: a section this version does not read; passed over: [NoSuchSection]",
          "Configuration file: {path}: line 7: a second section of this name, which is not read: [general]",
          "Configuration file: {path}: line 11: a key this version does not read; passed over: MinScores",
          "Configuration file: {path}: line 14: a section this version does not read; passed over: [GNParms:B]",
          "Configuration file: {path}: line 18: a key this version does not read; passed over: Sorted",
          "Configuration file: {path}: line 24: a key this version does not read; passed over: NATIVE",
          "Configuration file: {path}: line 26: a key this version does not read; passed over: CustomCulture",
          "Configuration file: {path}: line 28: a key this version does not read; passed over: Modules"}},
    };
    // Each case writes its text to a fresh .cfg file and builds the service from that file.
    for (const Case& c : cases) {
        scratch::Files files("broken_inputs_", ".cfg");
        const std::string path = files.write(c.text);
        // An empty expected error means the file must start a service.
        EXPECT_EQ(failureOf([&] { Scoring s(toWstring(path)); }),
                  c.error.empty() ? "(no failure)" : replaced(c.error, path))
            << c.kind;
        // Other log lines, such as those of start-up itself, are left out; only the configuration
        // reader's remarks are compared.
        std::vector<std::string> remarks;
        for (const std::string& line : log.take())
            if (line.rfind("Configuration file: ", 0) == 0) remarks.push_back(line);
        std::vector<std::string> expected;
        for (const std::string& line : c.logged) expected.push_back(replaced(line, path));
        // Because the comparison is exact, a line passed over without a remark, or a remark with a
        // wrong line number, fails the case.
        EXPECT_EQ(remarks, expected) << c.kind;
    }
}

// ---- strategies: checked at start-up by the rules of a call ----

TEST(BrokenInputs, StrategiesAreCheckedAtStartUp) {
    // This test reads no debug log, so it needs neither its own process nor a DebugLog.
    struct Case {
        const char* text;  // configuration file
        // The exact what() text, or "(no failure)" for a file whose strategies must be accepted.
        const char* error;
    } cases[] = {
        {"[Strategy:Screening]\n[SNParms:Screening]\nFIELD_THRESH=7\n", "QLMW031E: strategy Screening: FIELD_THRESH=7"},
        {"[Strategy:S]\n[GNParms:S]\nNOT_A_PARM=1\n", "QLMW031E: strategy S: NOT_A_PARM=1"},
        {"[Strategy:S]\n[ONParms:S]\nWEIGHT_ADJ=-1\n", "QLMW031E: strategy S: WEIGHT_ADJ=-1"},
        {"[Strategy:S]\n[SNParms:S]\nnameThreshold=0.5\n", "QLMW031E: strategy S: nameThreshold=0.5"},
        {"[Strategy:S]\n[GNParms:S]\nMATCH_INITIALS=maybe\n", "QLMW031E: strategy S: MATCH_INITIALS=maybe"},
        {"[Strategy:S]\nMinScore=200\n", "QLMW031E: strategy S: MinScore=200"},
        {"[Strategy:S]\nMinScore=-2\n", "QLMW031E: strategy S: MinScore=-2"},
        {"[Strategy:S]\nAltScoreFactor=1.5\n", "QLMW031E: strategy S: AltScoreFactor=1.5"},
        {"[General]\nDefaultAltScoreFactor=2\n[Strategy:S]\n", "QLMW031E: strategy S: AltScoreFactor=2"},
        {"[Strategy:S]\nSNCulture=25\n", "QLMW031E: strategy S: SNCulture=25"},
        // The first strategy in name order that fails is the one named.
        {"[Strategy:B]\nMinScore=101\n[Strategy:A]\n[SNParms:A]\nX=1\n", "QLMW031E: strategy A: X=1"},
        // Every value a call takes starts the service.
        {"[Strategy:S]\nMinScore=100\nMaxReplies=0\nAltScoreFactor=1\nSNCulture=41\n[SNParms:S]\nFIELD_THRESH=0.7\n"
         "FIELD_THRESH_ADJ=1.2\n[ONParms:S]\nthreshold=0\n",
         "(no failure)"},
        {"[Strategy:S]\nMinScore=-1\nAltScoreFactor=0\n", "(no failure)"},
    };
    // Each configuration text is written to its own .cfg file and the service is built from it.
    for (const Case& c : cases) {
        scratch::Files files("broken_inputs_", ".cfg");
        const std::string path = files.write(c.text);
        // On failure the configuration text itself is printed, since these cases carry no kind.
        EXPECT_EQ(failureOf([&] { Scoring s(toWstring(path)); }), c.error) << c.text;
    }

    // A configuration built without a file is checked the same way.
    Configuration cfg;
    // operator[] creates a default Strategy named Screening, so this single override is all that
    // the strategy holds.
    cfg.strategies[L"Screening"].overrides.snOverrides[L"FIELD_THRESH"] = L"7";
    EXPECT_EQ(failureOf([&] { Scoring s(cfg); }), "QLMW031E: strategy Screening: FIELD_THRESH=7");
    // Resetting the strategy clears the previous bad override, so the next check can only fail on
    // gnCulture.
    cfg.strategies[L"Screening"] = Configuration::Strategy();
    // A culture number above the ranges accepted elsewhere in this file, set directly on the
    // strategy rather than as an override.
    cfg.strategies[L"Screening"].gnCulture = 61;
    EXPECT_EQ(failureOf([&] { Scoring s(cfg); }), "QLMW031E: strategy Screening: GNCulture=61");

    // Values given at call time keep the codes of the call.
    cfg.strategies.clear();
    // With no strategies left, start-up has nothing to refuse, so the bad values below reach the
    // service only at call time.
    Scoring s(cfg);
    const Name a = s.createName(L"Smith", L"John", -1, -1);
    CompParmsOverrides o;
    // At call time the same value that a strategy makes fail with QLMW031E gives QLMW038E, and no
    // strategy is named.
    o.snOverrides[L"FIELD_THRESH"] = L"7";
    CompareData d;
    // The same name is compared with itself, so only the override can cause the failure.
    EXPECT_EQ(failureOf([&] { s.compare(a, a, o, false, d); }), "QLMW038E: FIELD_THRESH=7");
    // Cleared so that the next call fails on the unknown gn key alone.
    o.snOverrides.clear();
    o.gnOverrides[L"NOT_A_PARM"] = L"1";
    // An unknown parameter name at call time gives QLMW037E instead.
    EXPECT_EQ(failureOf([&] { s.compare(a, a, o, false, d); }), "QLMW037E: NOT_A_PARM=1");
    SearchResults r;
    // Here the search's own check gives a generic message that names no key.
    EXPECT_EQ(failureOf([&] { s.search(-1, a, {}, L"", BOTHSET, 10, 200, r); }), "QLMW031E: Invalid parameter value");
}

// ---- name servers: a reply that is no message of the protocol fails ----

TEST(BrokenInputs, NameServerRepliesThatAreNoMessageFail) {
    // The debug log is set before any service exists in this process.
    IN_A_FRESH_PROCESS();
    DebugLog log;
    // The reply is passed as it stands, including its "{request_id}" text; this test does not
    // replace that placeholder.
    const std::string noMatches =
        "<QSServerMessage protocol_version='3.2'>\n<REQUEST_ID value='{request_id}'/>\n</QSServerMessage>\n";
    // What the fake server sends back, and what each of the three calls to a datalist on that
    // server must throw.
    struct Case {
        const char* kind;
        Action action;
        const char* search;  // its error, "" when it succeeds with no match
        const char* add;
        const char* remove;
        // Only this prefix of each matching log line is compared, so a reply that varies need not
        // be spelled out in full.
        std::string logged;  // after "Name server 127.0.0.1:PORT: ", "" for none
    } cases[] = {
        {"random bytes", Action::random(64, 7), "QLMW026E: people|74;", "QLMW027E: people|74", "QLMW029E: people|74",
         "reply of 64 bytes is no QSServerMessage: "},
        {"<<<<", Action::reply("<<<<"), "QLMW026E: people|74;", "QLMW027E: people|74", "QLMW029E: people|74",
         "reply of 4 bytes is no QSServerMessage: <<<<"},
        {"an empty reply ending in its NUL", Action::reply(""), "QLMW026E: people|74;", "QLMW027E: people|74",
         "QLMW029E: people|74", "reply of 0 bytes is no QSServerMessage"},
        {"another root element", Action::reply("<QSServerMessages><NAME SN='X'/></QSServerMessages>"),
         "QLMW026E: people|74;", "QLMW027E: people|74", "QLMW029E: people|74",
         "reply of 51 bytes is no QSServerMessage: <QSServerMessages><NAME SN='X'/></QSServ..."},
        // A web server on the port answers without the NUL and closes.
        {"HTTP", Action::partial("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n"), "QLMW026E: people|104;",
         "QLMW027E: people|104", "QLMW029E: people|104", ""},
        {"conforming: no matches", Action::reply(noMatches), "", "", "", ""},
        {"conforming: bare success", Action::reply("<QSServerMessage/>"), "", "", "", ""},
    };
    // Each case starts its own fake server and its own service, so no reply or connection is
    // carried over to the next case.
    for (const Case& c : cases) {
        FakeNameServer server({}, c.action);
        // If the server could not bind, the test stops here instead of reporting every later check
        // as a failure.
        ASSERT_TRUE(server.listening());
        Configuration cfg = svcfix::scriptConfiguration();
        // A server-backed datalist whose single server is the fake's port.
        Configuration::Datalist d = nsfix::record(1, {server.port()});
        cfg.datalists[L"people"] = d;
        Scoring s(cfg);
        // Start-up lines are discarded, so the count below sees only the lines written during the
        // three exchanges.
        log.take();
        const Name query = s.createName(L"Smith", L"John", 1, 1);
        SearchResults r;
        // A stale entry is placed in the results beforehand, so that an empty result after a
        // succeeding search proves the search cleared it.
        r.matches.resize(1);
        EXPECT_EQ(failureOf([&] { s.search(-1, query, {L"people"}, L"", BOTHSET, 10, -1, r); }),
                  c.search[0] ? c.search : "(no failure)")
            << c.kind;
        if (!c.search[0]) {
            EXPECT_TRUE(r.matches.empty()) << c.kind;
        }
        // add and delete use the same key, "7", and run even after the search has failed, each on
        // its own exchange.
        EXPECT_EQ(failureOf([&] { s.addName(L"people", query, L"7", false); }), c.add[0] ? c.add : "(no failure)")
            << c.kind;
        EXPECT_EQ(failureOf([&] { s.deleteName(L"people", L"7"); }), c.remove[0] ? c.remove : "(no failure)") << c.kind;
        // Exactly three requests reach the server, one for each call, whether or not its reply was
        // refused.
        EXPECT_EQ(server.messages().size(), 3u) << c.kind;

        // For "another root element", the 51-byte reply is shown by its first 40 characters,
        // "<QSServerMessages><NAME SN='X'/></QSServ", followed by "...".
        const std::string head = "Name server 127.0.0.1:" + std::to_string(server.port()) + ": ";
        size_t named = 0;
        for (const std::string& line : log.take()) {
            // Lines about other servers or about start-up are passed over.
            if (line.rfind(head, 0) != 0) continue;
            ++named;
            // Only head plus the expected text is compared, so any text after it, such as the
            // random bytes shown, is not checked here.
            EXPECT_EQ(line.substr(0, head.size() + c.logged.size()), head + c.logged) << c.kind;
        }
        // A refused reply writes exactly one line per exchange, which makes three, while an HTTP
        // answer or a conforming reply writes none.
        EXPECT_EQ(named, c.logged.empty() ? 0u : 3u) << c.kind;
        // Stopped inside the loop, so that each case's server is gone before the next one is
        // started.
        server.stop();
    }
}

TEST(BrokenInputs, RandomRepliesAreWrittenToTheLogAsPrintableText) {
    // The reply must reach a log opened in this process, so a fresh process and DEBUGLOG are
    // needed.
    IN_A_FRESH_PROCESS();
    DebugLog log;
    // 300 bytes from seed 11. The same seed given to randomBytes below is taken to produce the
    // same bytes that were sent.
    FakeNameServer server({}, Action::random(300, 11));
    auto d = nsfix::datalistOn({server.port()});
    std::string reply;
    // A reference to the first server of the datalist, used to run one exchange directly without a
    // service.
    ExternalDatalist::Server& target = *d->servers[0];
    ASSERT_TRUE(server.listening());
    // A datalist outside a service logs once some service has opened the log.
    Scoring s(Configuration{});
    // The service's start-up lines are dropped, so the single line left is the exchange's own.
    log.take();
    // The reply is refused as NOT_A_MESSAGE and the output string stays empty.
    EXPECT_EQ(target.exchange(ExternalDatalist::deleteMessage("1"), reply), ExternalDatalist::NOT_A_MESSAGE);
    EXPECT_EQ(reply, "");
    const std::vector<std::string> logged = log.take();
    // The one exchange must write exactly one line.
    ASSERT_EQ(logged.size(), 1u);
    const std::string& line = logged[0];
    EXPECT_EQ(line.rfind("Name server 127.0.0.1:" + std::to_string(server.port()) +
                             ": reply of 300 bytes is no QSServerMessage: ",
                         0),
              0u)
        << line;
    // 300 bytes are longer than the 40 bytes shown, so the line ends with "...".
    EXPECT_EQ(line.substr(line.size() - 3), "...");
    // Every character must be printable ASCII from 0x20 to 0x7E, so no raw byte of the reply may
    // reach the log.
    for (char c : line) EXPECT_TRUE(c >= 0x20 && c < 0x7F) << line;
    // The bytes shown are the reply's first 40, escaped.
    const std::string bytes = fakens::randomBytes(300, 11);
    std::string shown;
    // Rebuilds the expected form of the first 40 bytes. A printable byte stands as itself and any
    // other byte becomes "\x" with two uppercase hex digits.
    for (size_t i = 0; i < 40; ++i) {
        const unsigned char b = static_cast<unsigned char>(bytes[i]);
        char hex[8];
        // The four characters of the escape and the closing NUL fit in hex[8].
        std::snprintf(hex, sizeof hex, "\\x%02X", b);
        shown += b >= 0x20 && b < 0x7F ? std::string(1, static_cast<char>(b)) : std::string(hex);
    }
    // The escaped bytes must appear right after ": " and right before the "...".
    EXPECT_NE(line.find(": " + shown + "..."), std::string::npos) << line;
}

// ---- the name-server time-out: decimal seconds, anything else refused at
// start-up ----

TEST(BrokenInputs, NameServerTimeOutSetting) {
    // This test reads no log, so it needs no fresh process.
    Configuration cfg;
    // A server-backed datalist is needed, since the time-out setting is read only for such
    // datalists.
    cfg.datalists[L"people"] = nsfix::record(1, {1000});
    struct Case {
        const char* value;
        const char* error;
        // The expected time-out in milliseconds; it is ignored for a value that must be refused.
        long long ms;
    } cases[] = {
        {"0.5", "(no failure)", 500},
        {"120", "(no failure)", 120000},
        {"0.5s", "QLMW031E: ONOMIX_NAMESERVER_TIMEOUT=0.5s", 0},
        {"0", "QLMW031E: ONOMIX_NAMESERVER_TIMEOUT=0", 0},
        {"100000", "QLMW031E: ONOMIX_NAMESERVER_TIMEOUT=100000", 0},
    };
    // "0.5" gives 500 ms and "120" gives 120000 ms. A unit suffix, zero, and 100000 are each
    // refused at start-up.
    for (const Case& c : cases) {
        // env lives for one pass of the loop, so each case sees only its own value.
        nsfix::ScopedEnv env("ONOMIX_NAMESERVER_TIMEOUT", c.value);
        // Built inside the lambda but held outside it, so that a service that starts can still be
        // inspected afterwards.
        std::unique_ptr<Scoring> s;
        EXPECT_EQ(failureOf([&] { s.reset(new Scoring(cfg)); }), c.error) << c.value;
        // When start-up fails, s stays empty and there is nothing to inspect.
        if (!s) continue;
        // A cast to a reference throws std::bad_cast if "people" is not an ExternalDatalist, which
        // makes the test fail with an exception rather than a comparison.
        auto& people = dynamic_cast<ExternalDatalist&>(s->implementation().catalog.find(L"people"));
        // count() is compared in milliseconds, matching the ms column of the case.
        EXPECT_EQ(people.servers[0]->timeout.count(), c.ms) << c.value;
    }
    // Without server-backed datalists the setting is not read.
    nsfix::ScopedEnv env("ONOMIX_NAMESERVER_TIMEOUT", "soon");
    // With no datalists in the configuration, the unreadable value "soon" must not stop the
    // service from starting.
    EXPECT_EQ(failureOf([] { Scoring s(Configuration{}); }), "(no failure)");
}
