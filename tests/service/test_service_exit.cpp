// A process that ends while calls are running in it (a Java System.exit
// during native calls, an exit from main while threads still work) ends
// cleanly: what the calls read lives until the process is gone, however
// the exit handlers run meanwhile. Each run is a process of its own, forked
// before this one builds anything: it builds a service, starts callers of
// every kind (names of Latin and other scripts, comparisons under the
// default strategy and with overrides, searches on the workers,
// categorisation, search analysis) and calls exit while they work. Under
// AddressSanitizer a call that reads freed memory fails the run.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "runtime/ustring.h"
#include "service/scoring.h"
#include "service/service_fixture.h"
#include "support/child_process.h"
#include "support/fresh_process.h"
#include "support/sanitized.h"
#include "support/scratch_files.h"
#include "transliteration/NameTransliterator.h"

using namespace onomix;

namespace {

const int Runs = 10;
const int Callers = 6;

// Calls of one kind, in a loop that ends with the process; `calls` counts
// the ones done.
void call(Scoring& s, int kind, std::atomic<long>& calls) {
    static const wchar_t* const texts[] = {
        L"Dr. John Smith",
        L"SMITH, JON",
        L"Acme Trading Ltd",
        L"Jos\u00E9 \u00C1lvarez",
        L"\u0418\u0432\u0430\u043D \u041F\u0435\u0442\u0440\u043E\u0432",
        L"\u5F20\u4F1F",
    };
    for (size_t i = 0;; ++i) {
        const wchar_t* text = texts[i % 6];
        try {
            switch (kind) {
            case 0:
                s.createName(text);
                break;
            case 1: {
                CompareData d;
                s.compare(s.createName(text), s.createName(texts[(i + 1) % 6]), L"", i % 4 == 0, d);
                break;
            }
            case 2: {
                CompareData d;
                CompParmsOverrides o;
                o.snOverrides[L"FIELD_THRESH"] = L"0.6";
                s.compare(s.createName(L"Smith", L"John", -1, -1), s.createName(text), o, false, d);
                break;
            }
            case 3: {
                SearchResults found;
                s.search(-1, s.createName(text), {L"people"}, L"", UNKNOWNSET, 10, 0, found);
                break;
            }
            case 4: {
                CategorizeData d;
                s.categorize(text, d);
                break;
            }
            default: {
                std::vector<QueryName> readings;
                s.analyzeForSearch(text, 50, readings);
            }
            }
        } catch (const std::exception&) {
            // Refusals are answers too; only what the calls read matters.
        }
        ++calls;
    }
}

}  // namespace

TEST(ServiceExit, ExitWhileCallsRunEndsCleanly) {
    IN_A_FRESH_PROCESS();
    ASSERT_EQ(xlit::autoDetect, nullptr) << "run in a process of its own (ctest does)";
    scratch::Files files("service_exit_", ".csv");
    Configuration c = svcfix::sampleConfiguration();
    c.maxThreads = 2;
    c.compParmsDefaults = svcfix::wsample("compparms_defaults.ini");
    Configuration::Datalist d;
    d.type = 0;
    for (const char* records : {"1,P,SMITH,JOHN\n2,O,ACME TRADING LTD\n3,P,PETROV,IVAN\n", "4,P,ZHANG,WEI,3,3\n"}) {
        Configuration::Datalist::List l;
        l.file = toWstring(files.write(records));
        d.lists.push_back(l);
    }
    c.datalists[L"people"] = d;

    int failed = 0;
    std::string firstFailure;
    for (int run = 0; run < Runs; ++run) {
        const testsupport::ChildRun child = testsupport::runInChild(
            [&c](int) {
                Scoring* s = new Scoring(c);  // left to the exit, as a process that ends leaves it
                std::vector<std::atomic<long>> calls(Callers);
                for (int k = 0; k < Callers; ++k) std::thread([s, k, &calls] { call(*s, k, calls[k]); }).detach();
                // Every caller is at work before the exit.
                const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
                for (int k = 0; k < Callers; ++k)
                    while (calls[k] < 3 && std::chrono::steady_clock::now() < limit)
                        std::this_thread::sleep_for(std::chrono::milliseconds(1));
                std::exit(0);
            },
            true, 180);
        if (child.exitedWith(0) && child.output.find("Sanitizer") == std::string::npos &&
            child.output.find("runtime error") == std::string::npos)
            continue;
        if (failed++ == 0) firstFailure = "run " + std::to_string(run) + ": " + child.describe() + "\n" + child.output;
    }
    EXPECT_EQ(failed, 0) << "runs that did not end cleanly, of " << Runs << "; the first:\n" << firstFailure;
}
