#ifndef ONOMIX_TESTS_SERVICE_SERVICE_FIXTURE_H
#define ONOMIX_TESTS_SERVICE_SERVICE_FIXTURE_H

// Paths and configurations shared by the tests of the scoring service.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstddef>
#include <functional>
#include <string>
#include <utility>

#include "runtime/Configuration.h"
#include "runtime/pxexcept.h"
#include "runtime/ustring.h"
#include "service/scoring.h"
#include "support/error_text.h"

namespace svcfix {

inline std::string errorText(const std::function<void()>& action) {
    return testsupport::errorText<onomix::PxException>(action, "(no PxException)");
}
using testsupport::readFile;

// How often `what` stands in `text` (overlapping places too), e.g. lines of a log.
inline size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// A fixture file of tests/data/service.
inline std::string data(const std::string& name) { return std::string(ONOMIX_TEST_DATA) + "/service/" + name; }
inline std::wstring wdata(const std::string& name) { return onomix::toWstring(data(name)); }

// A file of the shipped sample data (data/sample).
inline std::string sample(const std::string& name) { return std::string(ONOMIX_SAMPLE_DIR) + "/" + name; }
inline std::wstring wsample(const std::string& name) { return onomix::toWstring(sample(name)); }

// The service of the shipped sample configuration, one for the test
// program. The configuration names its files relative to the repository
// root, so the test moves there first.
inline onomix::Scoring& sampleService() {
    static const bool moved = chdir((std::string(ONOMIX_SAMPLE_DIR) + "/../..").c_str()) == 0;
    static onomix::Scoring s(L"data/sample/onomix.cfg");
    EXPECT_TRUE(moved);
    return s;
}

// A wide text as UTF-8, for the messages of the tests.
inline std::string narrow(const std::wstring& w) { return onomix::ustring(w); }

// Two persons' texts, each read whole, compared by the sample service under
// its own strategy; the log is kept when `explain`.
inline onomix::CompareData compared(const std::wstring& a, const std::wstring& b, bool explain = false) {
    onomix::Scoring& s = sampleService();
    onomix::CompareData d;
    s.compare(s.createName(onomix::PERSONALSET, a), s.createName(onomix::PERSONALSET, b), L"", explain, d);
    return d;
}

// How often the entry `id` stands among the matches of a search, and the
// score of its last match (-1 when it has none).
struct EntryHits {
    int hits = 0;
    int score = -1;
};
inline EntryHits hitsOf(const onomix::SearchResults& found, const std::wstring& id) {
    EntryHits out;
    for (const onomix::SearchMatch& m : found.matches)
        if (m.nameId == id) {
            ++out.hits;
            out.score = m.nameScore;
        }
    return out;
}

// The sample filter's two rule files, words first.
inline std::wstring sampleRules() { return wsample("filter_words.rules") + L":" + wsample("filter_main.rules"); }

// The test modules for Cyrillic and Han script (a few characters of the
// latter), and nothing else.
inline onomix::Configuration scriptConfiguration() {
    onomix::Configuration c;
    c.transliterationModules.push_back(wdata("cyrillic.rules"));
    c.transliterationModules.push_back(wdata("han.rules"));
    return c;
}

// The script modules above, the sample filter rules, custom cultures and
// reference files; no strategy, no defaults file.
inline onomix::Configuration sampleConfiguration() {
    onomix::Configuration c = scriptConfiguration();
    c.sievraRules = sampleRules();
    c.customCultures.push_back(wsample("custom_cultures.ini"));
    onomix::Configuration::ComparisonFiles& f = c.comparisonFiles;
    f.taqFiles.push_back(wsample("taqs.txt"));
    f.snvFiles.push_back(wsample("surnames.txt"));
    f.gnvFiles.push_back(wsample("given_names.txt"));
    f.onvFiles.push_back(wsample("organisations.txt"));
    f.onTermFiles.push_back(wsample("organisation_terms.txt"));
    f.nativeVarFiles.push_back(std::make_pair(onomix::CHINESESCRIPT, wsample("native_variants.txt")));
    return c;
}

}  // namespace svcfix

#endif
