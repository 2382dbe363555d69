// Error texts for huge refused inputs stay short: a refused line, record,
// value or name is quoted in at most 200 bytes, so no error text grows past
// about 300 bytes besides the path of the file it names, whatever the size
// of what was refused.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/Questor.h"
#include "runtime/ConfigParser.h"
#include "runtime/Configuration.h"
#include "runtime/pxexcept.h"
#include "runtime/ustring.h"
#include "service/scoring.h"
#include "service/service_fixture.h"
#include "support/scratch_files.h"

using namespace onomix;

namespace {

const size_t MB = 1 << 20;
// An error text may be this long besides the paths it names.
const size_t LONGEST = 300;

// The text of whatever the action raises; start-up lets the name filter's
// own errors pass, so not only PxException.
std::string failureOf(const std::function<void()>& action) {
    // Returns the text of any std::exception the action throws. It returns an empty text when the
    // action finishes, so the test reads an empty result as "not refused". Anything thrown that is
    // not a std::exception leaves this function and fails the test as an uncaught exception.
    try {
        action();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

// The text without every occurrence of the path.
std::string withoutPath(std::string text, const std::string& path) {
    // Needed for cases that name no path: find("") matches at every position, and erasing nothing
    // never moves past it, so the loop below would never end.
    if (path.empty()) return text;
    // The next search starts at the same position because the erase has moved the rest of the text
    // left onto it. A path quoted twice, for example "cannot read P: P", loses both copies.
    for (size_t at = text.find(path); at != std::string::npos; at = text.find(path, at)) text.erase(at, path.size());
    return text;
}

// Builds a datalist of type 0 that takes one list file, given by its narrow path and marked as
// added. The same shape is used for the "people" list in the cases below.
Configuration::Datalist embedded(const std::string& list) {
    Configuration::Datalist d;
    d.type = 0;
    Configuration::Datalist::List l;
    l.file = toWstring(list);
    l.add = true;
    d.lists.push_back(l);
    return d;
}

}  // namespace

TEST(ErrorLengths, HugeRefusedInputsGiveShortErrorTexts) {
    // About a million characters of one letter. A quote of the refused input can be checked
    // against the 300-byte bound only if the quote is cut well short of this.
    const std::string huge(MB, 'W');
    const std::string tenMB(10 * MB, 'x');
    const std::wstring wideHuge(MB, L'W');
    struct Case {
        const char* kind;
        // Writes the refused input and returns the path an error may name
        // ("" for none) and the action that is refused.
        std::function<std::string(scratch::Files&, std::function<void()>&)> setUp;
    };
    // The text becomes a whole configuration file, and the refused action is building a service
    // from its path. The path is returned so that its copies can be taken out of the error before
    // it is measured.
    const auto fromFile = [](const std::string& text) {
        return [text](scratch::Files& f, std::function<void()>& action) {
            const std::string path = f.write(text);
            action = [path] { Scoring s(toWstring(path)); };
            return path;
        };
    };
    // Starts from the script configuration and lets fill write a file and hook it in. The lambda
    // holds the configuration by value, so it can run after setUp has returned.
    const auto withConfiguration = [](std::function<std::string(scratch::Files&, Configuration&)> fill) {
        return [fill](scratch::Files& f, std::function<void()>& action) {
            Configuration c = svcfix::scriptConfiguration();
            const std::string path = fill(f, c);
            action = [c] { Scoring s(c); };
            return path;
        };
    };
    // Builds a working service during setUp: a one-record "people" list and a default "Plain"
    // strategy. A failure to build it therefore throws out of setUp and is not taken for the
    // refusal under test. The shared pointer keeps that one service alive for as long as the
    // action exists. Caller texts name no file, so the returned path is empty.
    const auto onService = [](std::function<void(Scoring&)> call) {
        return [call](scratch::Files& f, std::function<void()>& action) {
            Configuration c = svcfix::scriptConfiguration();
            c.datalists[L"people"] = embedded(f.write("1,P,BRANDT,ERIK,1,1\n"));
            c.strategies[L"Plain"] = Configuration::Strategy();
            auto s = std::make_shared<Scoring>(c);
            action = [s, call] { call(*s); };
            return std::string();
        };
    };
    // The query and stored name for the caller cases: an ordinary two-part name, so only the huge
    // argument can be the reason for a refusal.
    const Name erik(L"BRANDT", L"ERIK", L"", L"", NOSCRIPT, -1, -1, NOTSPECIFIEDSET, NOTSPECIFIEDSET);
    const Case cases[] = {
        // List files.
        {"a list record of a 1 MB given name", withConfiguration([&](scratch::Files& f, Configuration& c) {
             // The first record is valid. Only the second carries the huge given name, so the
             // refusal has to quote a later record, not the first line.
             const std::string p = f.write("1,P,BRANDT,ERIK,1,1\n2,P,WEBER," + huge + ",1,1\n");
             c.datalists[L"people"] = embedded(p);
             return p;
         })},
        {"a list record of a 1 MB id and a bad category code",
         withConfiguration([&](scratch::Files& f, Configuration& c) {
             const std::string p = f.write(huge + ",X,WEBER\n");
             c.datalists[L"people"] = embedded(p);
             return p;
         })},
        {"a list record of a million fields", withConfiguration([&](scratch::Files& f, Configuration& c) {
             std::string record;
             // After "1,P" these 1,048,576 commas make a record of 1,048,578 fields, most of them
             // empty.
             for (size_t i = 0; i < MB; ++i) record += ",";
             const std::string p = f.write("1,P" + record + "\n");
             c.datalists[L"people"] = embedded(p);
             return p;
         })},
        {"a list record of a 1 MB run of control characters",
         withConfiguration([&](scratch::Files& f, Configuration& c) {
             // The field is a run of byte 0x01, so any quote of it is made of control characters.
             const std::string p = f.write("1,X," + std::string(MB, '\x01') + "\n");
             c.datalists[L"people"] = embedded(p);
             return p;
         })},
        // The main configuration file.
        {"a 10 MB line without '='", fromFile("[General]\n" + tenMB + "\n")},
        {"a 10 MB section header without ']'", fromFile("[General\n" + tenMB + "\n")},
        {"a 1 MB MaxThreads value", fromFile("[General]\nMaxThreads=" + huge + "x\n")},
        {"a 1 MB custom token", fromFile("[Custom Tokens]\n" + huge + "=Nickname\n")},
        {"a 1 MB custom token of a 1 MB type", fromFile("[Custom Tokens]\n" + huge + "=" + huge + "\n")},
        {"a 1 MB culture name", fromFile("[Culture Names]\n" + huge + "=x\n")},
        {"a 1 MB date rule", fromFile("[DateCompare]\n" + huge + "=50\n")},
        {"a 1 MB server value", fromFile("[Datalist:people]\nServer=" + huge + "|1\n")},
        {"a 1 MB port", fromFile("[Datalist:people]\nServer=h|" + std::string(MB, '9') + "|x\n")},
        {"a 1 MB datalist name", fromFile("[Datalist:" + huge + "]\nServer=h\n")},
        {"a 1 MB native-script variant entry", fromFile("[Comparison Files]\nNativeVar=" + huge + "\n")},
        {"a 1 MB strategy name", fromFile("[Strategy:" + huge + "]\nSNCulture=30\n")},
        {"a 1 MB strategy name and override",
         fromFile("[Strategy:" + huge + "]\n[SNParms:" + huge + "]\n" + huge + "=" + huge + "\n")},
        {"a 1 MB override in a strategy", fromFile("[Strategy:Fast]\n[SNParms:Fast]\nFIELD_THRESH=" + huge + "\n")},
        {"a configuration path of 10,000 bytes",
         [](scratch::Files&, std::function<void()>& action) {
             // No file is written and no path is returned, so nothing is stripped. The 10,000-byte
             // path itself must be quoted shortly to stay under 300 bytes.
             action = [] { Scoring s(std::wstring(10000, L'c')); };
             return std::string();
         }},
        // The files a configuration names.
        {"a 1 MB custom-culture entry", withConfiguration([&](scratch::Files& f, Configuration& c) {
             const std::string p = f.write("[Overrides]\nS-" + huge + "=X,99" + huge + "\n");
             c.customCultures.push_back(toWstring(p));
             return p;
         })},
        {"a 1 MB comparison-parameter default", withConfiguration([&](scratch::Files& f, Configuration& c) {
             const std::string p = f.write("[parmsGenericSn]\nFIELD_THRESH=" + huge + "\n");
             c.compParmsDefaults = toWstring(p);
             return p;
         })},
        {"a 1 MB datalist's own comparison-parameter default",
         withConfiguration([&](scratch::Files& f, Configuration& c) {
             const std::string p = f.write("[parmsAngloGn]\nFIELD_WEIGHT=" + huge + "\n");
             Configuration::Datalist d;
             d.type = 0;
             d.compParmsDefaults = toWstring(p);
             c.datalists[L"people"] = d;
             return p;
         })},
        {"a 1 MB title-file row", withConfiguration([&](scratch::Files& f, Configuration& c) {
             const std::string p = f.write("[version]\n1.0\n\n[taqs]\n" + huge + ",8,F,A\n");
             c.comparisonFiles.taqFiles.push_back(toWstring(p));
             return p;
         })},
        {"a 1 MB name-filter rule", withConfiguration([&](scratch::Files& f, Configuration& c) {
             // A failure here comes from the name filter's own loader. That is why failureOf
             // catches std::exception and not only PxException.
             const std::string p = f.write("// names\n<titles> ==\nmr == " + huge + ",80\n");
             c.sievraRules = toWstring(p);
             return p;
         })},
        // A caller's texts.
        {"a 1 MB datalist name in a search", onService([&](Scoring& s) {
             SearchResults r;
             // The wide huge text is passed as the one datalist name to search.
             s.search(-1, erik, {wideHuge}, L"", UNKNOWNSET, 5, 0, r);
         })},
        {"a 1 MB strategy name", onService([&](Scoring& s) {
             CompareData d;
             s.compare(erik, erik, wideHuge, false, d);
         })},
        {"a 1 MB override key", onService([&](Scoring& s) {
             CompParmsOverrides o;
             o.snOverrides[wideHuge] = L"1";
             CompareData d;
             s.compare(erik, erik, o, false, d);
         })},
        {"a 1 MB override key of a 1 MB value", onService([&](Scoring& s) {
             CompParmsOverrides o;
             o.gnOverrides[wideHuge] = wideHuge;
             SearchResults r;
             s.search(-1, erik, {L"people"}, o, UNKNOWNSET, 5, 0, r);
         })},
        {"a 1 MB override value", onService([&](Scoring& s) {
             CompParmsOverrides o;
             o.snOverrides[L"FIELD_THRESH"] = wideHuge;
             SearchResults r;
             s.search(-1, erik, {L"people"}, o, UNKNOWNSET, 5, 0, r);
         })},
        {"a 1 MB record id that is not there",
         onService([&](Scoring& s) { s.updateName(L"people", wideHuge, erik, L"1", false); })},
        {"a 1 MB name", onService([&](Scoring& s) { s.createName(wideHuge); })},
    };
    // Each case gets scratch files of its own, so no case reads a file written for another.
    for (const Case& c : cases) {
        scratch::Files files("error_lengths_", ".txt");
        std::function<void()> action;
        const std::string path = c.setUp(files, action);
        const std::string error = failureOf(action);
        EXPECT_FALSE(error.empty()) << c.kind << ": not refused";
        // Only the first 400 bytes of a failing error are printed, so a long error does not flood
        // the log with megabytes.
        EXPECT_LE(withoutPath(error, path).size(), LONGEST) << c.kind << ": " << error.substr(0, 400);
    }
}

// The engine's own loaders, called directly, quote the refused line as the
// service does.
TEST(ErrorLengths, EngineLoadersQuoteAHugeRefusedLineShortly) {
    scratch::Files files("error_lengths_engine_", ".txt");
    // A title file whose one data row starts with a million 'T' characters. Loading it has to be
    // refused.
    const std::string path = files.write("[version]\n1.0\n\n[taqs]\n" + std::string(MB, 'T') + ",8,F,A\n");
    questor::Questor engine;
    const std::string error = failureOf([&] { engine.loadTaqs(path); });
    EXPECT_FALSE(error.empty());
    EXPECT_LE(withoutPath(error, path).size(), LONGEST) << error.substr(0, 400);
    // The quote keeps exactly the first 200 bytes of the line and then the marker. A run of 200
    // 'T' directly followed by "...(cut)" shows both the length and the marker.
    EXPECT_NE(error.find(std::string(200, 'T') + "...(cut)"), std::string::npos) << error.substr(0, 400);
}
